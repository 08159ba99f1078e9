/*
 * Reads a text file of JSON lines into a list of messages ordered by frame, then hands them to the
 * engine as the frames come round. Loading reads the whole file and passes it to parse, which
 * throws at the first bad line, so a script is either complete or not there at all. Delivery moves
 * a cursor through the sorted list and never goes back, so the frame numbers passed in should not
 * decrease.
 */
#include "app/ScriptedHost.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Error.h"
#include "engine/platform/HostMessages.h"

namespace hearth::app {

ScriptedHost ScriptedHost::load(const std::string& path) {
    // A folder opens like a file here and reads as nothing, which would pass for an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw core::Error("cannot read the host message file " + path + " (it is a folder)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw core::Error("cannot read the host message file " + path);
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) throw core::Error("cannot read the host message file " + path);
    return parse(text.str(), path);
}

ScriptedHost ScriptedHost::parse(std::string_view text, std::string_view fileName) {
    ScriptedHost script;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further newline find gives npos, which min turns into the text's size, so a
        // last line with no newline is still read. For "a\nb" the ends are 1 and 3, and 3 equals
        // the size, which stops the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Counting "\r" as blank lets files with Windows line ends through, and a "#" after
        // leading spaces still marks a skipped line.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            throw core::Error(std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + why);
        };
        // With exceptions off, bad JSON comes back as a discarded value, so the error can carry
        // the file name and line number.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) fail("not a JSON object");
        Message m;
        m.line = lineNumber;
        for (const auto& [key, value] : j.items()) {
            if (key == "frame") {
                if (!value.is_number_integer() || value.get<std::int64_t>() < 0) fail("\"frame\" must be a whole number >= 0");
                m.frame = value.get<std::int64_t>();
            } else if (key == "object" || key == "method" || key == "arg") {
                if (!value.is_string()) fail("\"" + key + "\" must be a text");
                (key == "object" ? m.object : key == "method" ? m.method : m.arg) = value.get<std::string>();
            } else {
                fail("unknown field \"" + key + "\"");
            }
        }
        // The frame is looked up in the JSON because m.frame is 0 by default, which is also a
        // valid frame. An empty object or method counts as missing.
        if (!j.contains("frame") || m.object.empty() || m.method.empty()) fail("a message needs \"frame\", \"object\" and \"method\"");
        script.messages_.push_back(std::move(m));
        if (end == text.size()) break;
    }
    // The sort must be stable to keep file order within a frame: lines for frames 30, 5, 30 become
    // 5, then the first 30, then the second.
    std::stable_sort(script.messages_.begin(), script.messages_.end(),
                     [](const Message& a, const Message& b) { return a.frame < b.frame; });
    return script;
}

void ScriptedHost::deliver(std::int64_t frame) {
    // "<=" also sends messages whose frame was passed over. The cursor moves on before the send,
    // so a message that finds no receiver is not tried again.
    while (next_ < messages_.size() && messages_[next_].frame <= frame) {
        const Message& m = messages_[next_++];
        send(m.object, m.method, m.arg);
    }
}

bool ScriptedHost::send(const std::string& objectName, const std::string& method, const std::string& arg) {
    return engine::HostMessages::send(objectName, method, arg);
}

} // namespace hearth::app
