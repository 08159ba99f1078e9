#pragma once
// The stats file of a run (the setting stats_file): one line "frames F sent S received R done D", the frames
// run so far and the game connection's frames sent and received (net::WsCounters), replaced whole (a write to
// a neighbour and a rename) after the first frame, then at most four times a second, and once more at the
// end with done 1. `hearth swarm` reads its clients' figures from it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace hearth::app {

struct RunFigures {
    long frames = 0;
    std::uint64_t sent = 0, received = 0;
    bool done = false;
};

class RunStats {
public:
    explicit RunStats(std::string path); // empty: no file
    void afterFrame(long frames);
    void finish(long frames);

    // The figures of a stats file; nothing when it is missing or not (yet) in that form.
    static std::optional<RunFigures> read(const std::string& path);

private:
    void write(long frames, bool done);

    std::string path_;
    std::chrono::steady_clock::time_point last_{};
    bool written_ = false;
};

} // namespace hearth::app
