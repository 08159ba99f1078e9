/*
 * Turns a text of JSON lines into a frame-sorted event list and plays it into a PlatformSink.
 * load() reads the file and hands its text to parse(), which checks each line with a LineParser,
 * sorts the results and fills in touch ends that gave no position. apply() then walks the list
 * with the cursor next_, which only moves forward until rewind(). Bad input is reported while
 * parsing, before an event has reached the sink.
 */
#include "engine/platform/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Error.h"
#include "engine/platform/KeyCode.h"

namespace hearth::engine {

namespace {

using Json = nlohmann::json;

// The one event field of a line, and the fields each event may carry besides "frame".
struct EventField {
    const char* name;
    std::initializer_list<const char*> allowed;
};
// Drives both the search for a line's event and the check for unknown fields. A new event needs an
// entry here and a branch in LineParser::parse(), whose last else treats whatever is left as
// "quit".
const EventField kEventFields[] = {
    {"key", {"code"}},
    {"touch", {"id", "x", "y"}},
    {"text", {}},
    {"pause", {}},
    {"focus", {}},
    {"quit", {}},
};

// Checks one line and knows its place for error messages. It keeps only a view of the file name,
// so the name must outlive the parser.
class LineParser {
public:
    LineParser(std::string_view file, int line) : file_(file), line_(line) {}

    [[noreturn]] void fail(const std::string& message) const {
        throw core::Error(std::string(file_) + ":" + std::to_string(line_) + ": " + message);
    }

    // Accepts whole numbers written as floats, so 3.0 counts as 3 while 3.5 is an error. `max`
    // must not be negative, because it is cast to unsigned for the first comparison.
    std::int64_t integer(const Json& v, const char* field, std::int64_t min, std::int64_t max) const {
        std::int64_t n = 0;
        if (v.is_number_integer()) {
            // Tested before the signed read: 18446744073709551615 would otherwise turn into -1 and
            // be judged as the wrong number.
            if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
                fail(std::string("\"") + field + "\" is out of range");
            n = v.get<std::int64_t>();
        } else if (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>() &&
                   std::abs(v.get<double>()) < 9e15) {
            // The 9e15 limit lies just below 2^53, where a double still holds each integer
            // exactly, so this cast neither rounds nor overflows.
            n = static_cast<std::int64_t>(v.get<double>());
        } else {
            fail(std::string("\"") + field + "\" must be an integer");
        }
        if (n < min || n > max) fail(std::string("\"") + field + "\" is out of range");
        return n;
    }

    double number(const Json& v, const char* field) const {
        if (!v.is_number()) fail(std::string("\"") + field + "\" must be a number");
        const double d = v.get<double>();
        if (!std::isfinite(d)) fail(std::string("\"") + field + "\" must be a finite number");
        return d;
    }

    // The event, and whether it has its position (a touch end may leave it to the touch's last place).
    std::pair<InputScript::Event, bool> parse(std::string_view text) const {
        Json obj;
        try {
            obj = Json::parse(text.begin(), text.end());
        } catch (const Json::parse_error& e) {
            // The byte position serves as the column; it is raised to at least 1 because columns
            // count from 1.
            fail("not valid JSON (column " + std::to_string(std::max<std::size_t>(e.byte, 1)) + ")");
        }
        if (!obj.is_object()) fail("each line must be one JSON object");
        if (!obj.contains("frame")) fail("missing \"frame\"");

        InputScript::Event ev;
        ev.line = line_;
        ev.frame = integer(obj["frame"], "frame", 0, std::numeric_limits<std::int64_t>::max());

        const EventField* which = nullptr;
        // Runs through the whole table instead of stopping at the first match, so that a second
        // event on the line is noticed.
        for (const EventField& f : kEventFields) {
            if (!obj.contains(f.name)) continue;
            if (which) fail(std::string("one event per line: both \"") + which->name + "\" and \"" + f.name + "\"");
            which = &f;
        }
        if (!which) fail("no event: expected one of \"key\", \"touch\", \"text\", \"pause\", \"focus\", \"quit\"");
        // Rejects fields that belong to another event as well as misspelt ones: "x" on a key event
        // fails here instead of being ignored.
        for (auto& [name, value] : obj.items()) {
            if (name == "frame" || name == which->name) continue;
            if (std::find_if(which->allowed.begin(), which->allowed.end(),
                             [&field = name](const char* a) { return field == a; }) == which->allowed.end())
                fail("unknown field \"" + name + "\" for a \"" + which->name + "\" event");
        }

        const std::string kind = which->name;
        const Json& value = obj[kind];
        if (kind == "key") {
            // A value that is not a string becomes "", which matches no action and so ends in the
            // same error as a wrong word.
            const std::string action = value.is_string() ? value.get<std::string>() : "";
            if (action == "down") ev.kind = InputScript::Kind::KeyDown;
            else if (action == "up") ev.kind = InputScript::Kind::KeyUp;
            else if (action == "press") ev.kind = InputScript::Kind::KeyPress;
            else fail("\"key\" must be \"down\", \"up\" or \"press\"");
            if (!obj.contains("code")) fail("a key event needs \"code\"");
            const Json& code = obj["code"];
            // Quotes matter: the string "7" names the digit key and gives its character code 55,
            // while the bare number 7 is taken as key code 7.
            if (code.is_string()) {
                auto named = KeyCodes::fromName(code.get<std::string>());
                if (!named) fail("unknown key name \"" + code.get<std::string>() + "\"");
                ev.code = static_cast<int>(*named);
            } else {
                ev.code = static_cast<int>(integer(code, "code", 0, 0xFFFF));
            }
        } else if (kind == "touch") {
            ev.kind = InputScript::Kind::Touch;
            const std::string action = value.is_string() ? value.get<std::string>() : "";
            if (action == "down") ev.phase = TouchPhase::Began;
            else if (action == "move") ev.phase = TouchPhase::Moved;
            else if (action == "up") ev.phase = TouchPhase::Ended;
            else if (action == "cancel") ev.phase = TouchPhase::Canceled;
            else fail("\"touch\" must be \"down\", \"move\", \"up\" or \"cancel\"");
            if (obj.contains("id")) ev.id = static_cast<int>(integer(obj["id"], "id", 0, 1000));
            const bool hasX = obj.contains("x"), hasY = obj.contains("y");
            if (hasX != hasY) fail("a touch needs both \"x\" and \"y\", or neither");
            if (hasX) {
                ev.x = number(obj["x"], "x");
                ev.y = number(obj["y"], "y");
            } else if (ev.phase == TouchPhase::Began || ev.phase == TouchPhase::Moved) {
                fail("a touch \"" + action + "\" needs \"x\" and \"y\"");
            } else {
                // Only "up" and "cancel" get here. The place cannot be looked up yet, since
                // earlier touches may stand on later lines; InputScript::parse() does it after
                // sorting.
                return {ev, false};
            }
        } else if (kind == "text") {
            if (!value.is_string()) fail("\"text\" must be a string");
            ev.kind = InputScript::Kind::Text;
            ev.text = value.get<std::string>();
        } else if (kind == "pause" || kind == "focus") {
            if (!value.is_boolean()) fail("\"" + kind + "\" must be true or false");
            ev.kind = kind == "pause" ? InputScript::Kind::Pause : InputScript::Kind::Focus;
            ev.flag = value.get<bool>();
        } else {
            ev.kind = InputScript::Kind::Quit;
            // The process keeps only the low byte of its status: 256 would end as 0, a success.
            const std::int64_t status = integer(value, "quit", std::numeric_limits<std::int64_t>::min(),
                                                std::numeric_limits<std::int64_t>::max());
            // integer() was given the full 64-bit range so that a value such as 256 reaches this
            // check and gets the message that explains the limits.
            if (status < 0 || status > 255) fail("\"quit\" is out of range (an exit status is 0 to 255)");
            ev.code = static_cast<int>(status);
        }
        return {ev, true};
    }

private:
    std::string_view file_;
    int line_;
};

// Counting '\r' as blank lets empty lines of a file with CRLF endings be skipped too.
bool skipped(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    return first == std::string_view::npos || line[first] == '#';
}

} // namespace

InputScript InputScript::parse(std::string_view text, std::string_view fileName) {
    std::vector<std::pair<Event, bool>> parsed;
    int lineNumber = 0;
    std::size_t start = 0;
    // With <= the piece after the last newline is also visited. For "a\nb" the starts are 0 and 2,
    // then 4 ends the loop; a final newline merely yields one empty line, which is skipped but
    // still counted.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        if (!skipped(line)) parsed.push_back(LineParser(fileName, lineNumber).parse(line));
        start = end + 1;
    }
    std::stable_sort(parsed.begin(), parsed.end(), [](const auto& a, const auto& b) { return a.first.frame < b.first.frame; });

    // A touch that ends without a position ends where it last was, in the order the events will play.
    InputScript script;
    std::map<int, std::pair<double, double>> last;
    for (auto& [ev, positioned] : parsed) {
        if (ev.kind == Kind::Touch && !positioned) {
            auto it = last.find(ev.id);
            if (it == last.end())
                LineParser(fileName, ev.line).fail("touch " + std::to_string(ev.id) +
                                                   " ends without \"x\"/\"y\" before it ever began");
            ev.x = it->second.first;
            ev.y = it->second.second;
        }
        // Recorded for ends as well, and not erased, so a repeated "up" without a position
        // resolves to the same place. With a down at 100,200 and a move to 120,210, a bare "up"
        // ends at 120,210.
        if (ev.kind == Kind::Touch) last[ev.id] = {ev.x, ev.y};
        script.events_.push_back(std::move(ev));
    }
    return script;
}

InputScript InputScript::load(const std::string& path) {
    // A folder opens like a file here and reads as nothing, which would pass for an empty script.
    std::error_code ec;
    // The error_code form does not throw for a path that does not exist; it returns false and the
    // open below reports the failure.
    if (std::filesystem::is_directory(path, ec)) throw core::Error(path + ": cannot read the input file (it is a folder)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw core::Error(path + ": cannot read the input file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw core::Error(path + ": cannot read the input file");
    return parse(text.str(), path);
}

void InputScript::apply(std::int64_t frameNumber, PlatformSink& sink, int screenHeight) {
    while (next_ < events_.size() && events_[next_].frame <= frameNumber) {
        // The cursor moves before the event is delivered, so an exception from the sink does not
        // make the next call deliver the same event again.
        const Event& ev = events_[next_++];
        switch (ev.kind) {
        case Kind::KeyDown: sink.keyDown(ev.code); break;
        case Kind::KeyUp: sink.keyUp(ev.code); break;
        case Kind::KeyPress:
            sink.keyDown(ev.code);
            sink.keyUp(ev.code);
            break;
        // Flipped here and not while parsing, because the result depends on the screen height at
        // the time of playing.
        case Kind::Touch: sink.touch(ev.phase, ev.id, PlatformSink::fromTopLeft(ev.x, ev.y, screenHeight)); break;
        case Kind::Text: sink.text(ev.text); break;
        case Kind::Pause: sink.pause(ev.flag); break;
        case Kind::Focus: sink.focus(ev.flag); break;
        case Kind::Quit: sink.quit(ev.code); break;
        }
    }
}

} // namespace hearth::engine
