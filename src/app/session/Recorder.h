#pragma once
// The writing half of a session recording (`hearth run --record FILE`): one JSON object a line, a header
// first, then every record stamped with the frame it belongs to. The file is made readable by its owner only
// (it holds the session's keys and so can decrypt the session), and the value of every secret setting is
// masked out of whatever is written.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace hearth::app::session {

class Recorder {
public:
    static constexpr int kVersion = 1;
    static constexpr const char* kFormat = "hearth-session";

    // Creates (or empties) the file with mode 0600 and writes the header. Throws core::Error naming the file.
    Recorder(const std::string& path, std::uint64_t seed, std::optional<double> dt);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // One record of `channel` at the current frame; `out`: something the scripts sent (checked on replay).
    void write(const char* channel, nlohmann::json fields, bool out = false);
    // The same record as write(channel, {{"conn", conn}, {"data", bytes(raw)}}, out), made without building a
    // JSON value: the game connection's frames, the bulk of a recording, go this way.
    void writeData(const char* channel, int conn, std::string_view raw, bool out = false);
    // Bytes as they go into a record: secrets masked, then Base64.
    std::string bytes(std::string_view raw) const { return encodeBytes(raw, secrets_); }
    // Text as it goes into a record: secrets masked.
    std::string text(std::string_view raw) const { return mask(std::string(raw), secrets_); }
    void flush();

    // ---- the rules shared with the replay, which compares what scripts send the same way ----
    // The values of the settings whose names mark them secret (key, token, secret, password), long enough
    // to be told from ordinary text, with their names.
    using Secrets = std::vector<std::pair<std::string, std::string>>;
    static Secrets secretSettings();
    static std::string mask(std::string text, const Secrets& secrets);
    static std::string encodeBytes(std::string_view raw, const Secrets& secrets);

private:
    void put(const std::string& line);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::string line_; // writeData's line, its storage kept from one frame to the next
    Secrets secrets_;
};

} // namespace hearth::app::session
