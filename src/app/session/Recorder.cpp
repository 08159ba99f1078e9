/*
 * Writes a session recording line by line and holds the masking rules. The constructor reads the
 * secrets once, opens the file and writes the header; write and writeData then build a line each
 * and pass it to put, which buffers until flush or the destructor. writeData masks its bytes
 * itself, but write does not mask its fields: callers pass values through text or bytes first.
 * Masking comes before Base64, as a secret could not be found in encoded text.
 */
#include "app/session/Recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Error.h"
#include "engine/object/Time.h"
#include "engine/platform/Settings.h"
#include "net/crypto/Base64.h"

namespace hearth::app::session {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The words match anywhere in the lowered name: "apiToken" is secret, and so is "keyboard", for
// its "key".
bool secretName(const std::string& key) {
    const std::string k = lower(key);
    for (const char* word : {"key", "token", "secret", "password", "passwd"})
        if (k.find(word) != std::string::npos) return true;
    return false;
}

// Shorter values ("1", "on") would mask ordinary bytes all over a recording.
constexpr std::size_t kShortestSecret = 4;

// Without indentation, and with line breaks in strings escaped, a record stays on one line.
// Invalid UTF-8 is replaced instead of making dump throw.
std::string dumpLine(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

Recorder::Secrets Recorder::secretSettings() {
    Secrets out;
    for (const std::string& key : engine::Settings::keys()) {
        if (!secretName(key)) continue;
        std::string value = engine::Settings::getString(key, "");
        if (value.size() >= kShortestSecret) out.emplace_back(key, std::move(value));
    }
    // The longest first: a secret that contains another is masked whole.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    return out;
}

std::string Recorder::mask(std::string text, const Secrets& secrets) {
    for (const auto& [name, value] : secrets) {
        const std::string replacement = "[secret " + name + "]";
        // The search resumes behind the replacement, so a value such as "secret", which the
        // replacement itself contains, is not found again without end. Values must not be empty;
        // secretSettings sees to that.
        for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + replacement.size()))
            text.replace(at, value.size(), replacement);
    }
    return text;
}

std::string Recorder::encodeBytes(std::string_view raw, const Secrets& secrets) {
    if (secrets.empty()) return net::Base64::encode(raw);
    return net::Base64::encode(mask(std::string(raw), secrets));
}

Recorder::Recorder(const std::string& path, std::uint64_t seed, std::optional<double> dt)
    : path_(path), secrets_(secretSettings()) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // An existing file keeps its mode through O_CREAT: narrow it.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        // Taken before the close, which may change errno.
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw core::Error("recording: cannot create " + path + ": " + why);
    }
    file_ = ::fdopen(fd, "w");
    // The destructor does not run when the constructor throws, so the descriptor is closed by
    // hand.
    if (!file_) {
        ::close(fd);
        throw core::Error("recording: cannot write " + path);
    }
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16); // flushed at the end of every frame anyway
    // Sixteen digits and the terminating zero: a seed of 255 is written as "00000000000000ff".
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(seed));
    nlohmann::json header = {{"format", kFormat}, {"version", kVersion}, {"seed", hex}};
    header["dt"] = dt ? nlohmann::json(*dt) : nlohmann::json(nullptr);
    // Only the names of the masked settings go into the header, not their values.
    nlohmann::json masked = nlohmann::json::array();
    for (const auto& s : secrets_) masked.push_back(s.first);
    header["masked"] = masked;
    const std::string line = dumpLine(header);
    std::fwrite(line.data(), 1, line.size(), file_);
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

void Recorder::write(const char* channel, nlohmann::json fields, bool out) {
    nlohmann::json record = {{"f", engine::Time::frameCount}, {"ch", channel}};
    if (out) record["out"] = true;
    // Fields go in after the stamps, so one named "f", "ch" or "out" would replace the stamp.
    for (auto& [k, v] : fields.items()) record[k] = std::move(v);
    put(dumpLine(record));
}

// Connection 2 receiving "hi" on channel "ws.binary" at frame 7 gives
// {"ch":"ws.binary","conn":2,"data":"aGk=","f":7}. A change to the layout in write must be made
// here too.
void Recorder::writeData(const char* channel, int conn, std::string_view raw, bool out) {
    // Keys in the order the JSON writer sorts them: ch, conn, data, f, out. The channel and the Base64
    // text need no escaping.
    line_.assign("{\"ch\":\"").append(channel).append("\",\"conn\":").append(std::to_string(conn));
    line_.append(",\"data\":\"").append(bytes(raw)).append("\",\"f\":").append(std::to_string(engine::Time::frameCount));
    line_.append(out ? ",\"out\":true}\n" : "}\n");
    put(line_);
}

void Recorder::put(const std::string& line) {
    // Output is buffered, so a full disk may only show at a later line than the one that did not
    // fit.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size())
        throw core::Error("recording: cannot write " + path_ + " (disk full?)");
}

void Recorder::flush() {
    if (file_) std::fflush(file_);
}

} // namespace hearth::app::session
