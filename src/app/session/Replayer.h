#pragma once
// The reading half of a session recording (`hearth run --replay FILE`): the seed, the frame times, the
// outside events by channel family ("ws", "input", ...) to deliver at their frames, and the list of what the
// scripts sent, which every send of the replay is checked against in order.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session/Recorder.h"

namespace hearth::app::session {

class Replayer {
public:
    // Reads the whole file; throws core::Error naming it (and the line) when it is not a recording.
    explicit Replayer(const std::string& path);

    std::uint64_t seed() const { return seed_; }
    const Recorder::Secrets& secrets() const { return secrets_; }

    // The frame time in force at `frame` (frame times are recorded when they change), if any.
    std::optional<double> frameTime(long frame) const;
    // The events of a family recorded at `frame` or before and not taken yet, in file order.
    std::vector<nlohmann::json> due(const std::string& family, long frame);

    // The next event of a family whatever its frame (the answers of calls, which come within the call).
    std::optional<nlohmann::json> next(const std::string& family);

    // Compares what the scripts send now with the next recorded send: none when they agree, else the
    // divergence message naming the frame, the channel and both values.
    std::optional<std::string> expect(long frame, const std::string& channel, const nlohmann::json& fields);
    // The first recorded send the replay never made, as a divergence message; none when all were made.
    std::optional<std::string> missing(long frame) const;

private:
    std::string path_;
    std::uint64_t seed_ = 0;
    Recorder::Secrets secrets_;
    std::map<long, double> frameTimes_;
    std::map<std::string, std::deque<nlohmann::json>> incoming_;
    std::vector<nlohmann::json> sent_;
    std::size_t nextSent_ = 0;
};

} // namespace hearth::app::session
