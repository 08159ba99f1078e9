/*
 * Loads a whole recording into memory and hands it out in order. The constructor reads one JSON
 * object per line, the header first, and sorts the records into three stores: frame times by
 * frame, sends in one list, and incoming events in a queue for each family. due() and next()
 * remove what they return, so a record is delivered once. expect() walks the list of sends with
 * nextSent_, and missing() looks at what that walk has left.
 */
#include "app/session/Replayer.h"

#include <fstream>
#include <iterator>

#include "core/Error.h"

namespace hearth::app::session {

namespace {

// "ws.open" gives "ws". Without a dot, find() returns npos and the whole name is the family.
std::string family(const std::string& channel) { return channel.substr(0, channel.find('.')); }

// A record's value: its fields without the frame, the channel and the direction.
nlohmann::json valueOf(const nlohmann::json& record) {
    nlohmann::json v = record;
    v.erase("f");
    v.erase("ch");
    v.erase("out");
    return v;
}

// Long Base64 payloads are cut in the message: both values stay recognisable, the line stays readable.
std::string shown(const nlohmann::json& v) {
    std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::size_t kLongest = 240;
    if (s.size() > kLongest) s = s.substr(0, kLongest) + "... (" + std::to_string(s.size()) + " characters)";
    return s;
}

} // namespace

Replayer::Replayer(const std::string& path) : path_(path), secrets_(Recorder::secretSettings()) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw core::Error("replay: cannot read " + path);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        // Blank lines are counted too, so that messages give the true line number in the file.
        ++number;
        if (line.empty()) continue;
        // With exceptions off, a bad line comes back as discarded, and the error thrown below can
        // name the file and the line.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (j.is_discarded() || !j.is_object()) throw core::Error("replay: " + where + "not a JSON object");
        if (!header) {
            if (j.value("format", "") != Recorder::kFormat)
                throw core::Error("replay: " + where + "not a session recording (no \"format\": \"" +
                                  Recorder::kFormat + "\" header)");
            if (j.value("version", 0) != Recorder::kVersion)
                throw core::Error("replay: " + where + "recording version " + std::to_string(j.value("version", 0)) +
                                  ", this build reads version " + std::to_string(Recorder::kVersion));
            // The seed is hexadecimal text: "ff" gives 255.
            seed_ = std::stoull(j.value("seed", "0"), nullptr, 16);
            header = true;
            continue;
        }
        if (!j.contains("f") || !j["f"].is_number_integer() || !j.contains("ch") || !j["ch"].is_string())
            throw core::Error("replay: " + where + "a record needs \"f\" (the frame) and \"ch\" (the channel)");
        // The frame and the channel are copied out first, because j is moved into its store below
        // and cannot be read after that.
        const long f = j["f"].get<long>();
        const std::string ch = j["ch"].get<std::string>();
        if (ch == "frame") frameTimes_[f] = j.value("dt", 0.0);
        else if (j.value("out", false)) sent_.push_back(std::move(j));
        else incoming_[family(ch)].push_back(std::move(j));
    }
    if (!header) throw core::Error("replay: " + path + " is empty");
}

std::optional<double> Replayer::frameTime(long frame) const {
    // The last change at or before the frame.
    auto it = frameTimes_.upper_bound(frame);
    // With changes at frames 0 and 10, frame 9 finds the entry of 10 and steps back to that of 0,
    // while frame 10 finds the end and steps back to its own. At begin() there is nothing to step
    // back to: the frame comes before the first change.
    if (it == frameTimes_.begin()) return std::nullopt;
    return std::prev(it)->second;
}

std::vector<nlohmann::json> Replayer::due(const std::string& fam, long frame) {
    std::vector<nlohmann::json> out;
    auto it = incoming_.find(fam);
    if (it == incoming_.end()) return out;
    auto& q = it->second;
    // Only the front is tested, so this relies on the file being in frame order: a record behind
    // one of a later frame waits for it.
    while (!q.empty() && q.front()["f"].get<long>() <= frame) {
        out.push_back(std::move(q.front()));
        q.pop_front();
    }
    return out;
}

std::optional<nlohmann::json> Replayer::next(const std::string& fam) {
    auto it = incoming_.find(fam);
    if (it == incoming_.end() || it->second.empty()) return std::nullopt;
    nlohmann::json j = std::move(it->second.front());
    it->second.pop_front();
    return j;
}

std::optional<std::string> Replayer::expect(long frame, const std::string& channel, const nlohmann::json& fields) {
    const std::string actual = shown(fields);
    if (nextSent_ >= sent_.size())
        return "replay diverged at frame " + std::to_string(frame) + " on " + channel +
               ": the recording has nothing more sent, the scripts sent " + actual;
    // The position moves on even when the comparison fails, so each call uses up one recorded
    // send.
    const nlohmann::json& r = sent_[nextSent_++];
    const long rf = r["f"].get<long>();
    const std::string rch = r["ch"].get<std::string>();
    const nlohmann::json rv = valueOf(r);
    // The frame counts as well as the value: the same fields sent one frame late are a divergence.
    if (rf == frame && rch == channel && rv == fields) return std::nullopt;
    std::string msg = "replay diverged at frame " + std::to_string(frame) + " on " + channel + ": recorded ";
    if (rch != channel || rf != frame) msg += rch + " at frame " + std::to_string(rf) + " ";
    return msg + shown(rv) + ", the scripts sent " + actual;
}

std::optional<std::string> Replayer::missing(long frame) const {
    if (nextSent_ >= sent_.size()) return std::nullopt;
    const nlohmann::json& r = sent_[nextSent_];
    return "replay diverged at frame " + std::to_string(frame) + " on " + r["ch"].get<std::string>() +
           ": recorded at frame " + std::to_string(r["f"].get<long>()) + " " + shown(valueOf(r)) +
           ", the scripts sent nothing";
}

} // namespace hearth::app::session
