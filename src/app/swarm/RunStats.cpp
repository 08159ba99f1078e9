/*
 * Publishes a run's progress in a small file that another process can read while the run goes on.
 * afterFrame() limits how often it writes, finish() writes regardless, and both go through
 * write(), which fills a neighbouring file and renames it over the real one. A reader therefore
 * opens either the old line or the new one.
 */
#include "app/swarm/RunStats.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "net/websocket/WsCounters.h"

namespace hearth::app {

namespace {
constexpr auto kPeriod = std::chrono::milliseconds(250);
}

RunStats::RunStats(std::string path) : path_(std::move(path)) {}

void RunStats::afterFrame(long frames) {
    if (path_.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    // The first frame writes whatever the clock says. After that a frame 100 ms after the last
    // write is skipped, and one at 250 ms writes.
    if (written_ && now - last_ < kPeriod) return;
    last_ = now;
    write(frames, false);
}

void RunStats::finish(long frames) {
    if (!path_.empty()) write(frames, true);
}

void RunStats::write(long frames, bool done) {
    const std::string temp = path_ + ".part";
    {
        // Closed at the end of this block, so that the line is written out before the rename.
        std::ofstream out(temp, std::ios::trunc);
        out << "frames " << frames << " sent " << net::WsCounters::sent() << " received "
            << net::WsCounters::received() << " done " << (done ? 1 : 0) << "\n";
        if (!out) {
            // Once only: a load test goes on without its figures rather than stopping.
            if (!written_) core::Log::error("cannot write the stats file " + temp);
            written_ = true;
            return;
        }
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0 && !written_)
        core::Log::error("cannot replace the stats file " + path_);
    written_ = true;
}

std::optional<RunFigures> RunStats::read(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    std::istringstream words(line);
    std::string f, s, r, d;
    RunFigures figures;
    int done = 0;
    // The words are checked along with the numbers, so a line of another form gives nothing.
    if (!(words >> f >> figures.frames >> s >> figures.sent >> r >> figures.received >> d >> done) ||
        f != "frames" || s != "sent" || r != "received" || d != "done")
        return std::nullopt;
    figures.done = done != 0;
    return figures;
}

} // namespace hearth::app
