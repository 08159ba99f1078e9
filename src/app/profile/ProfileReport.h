#pragma once
// What `hearth run --profile FILE` writes and prints, from the samples of the scripts (bridge::ScriptProfiler)
// and the measured time of each frame phase (engine::FramePhases).
//
// The file holds collapsed stacks, the input of flame-graph tools: one "PHASE;root;...;leaf COUNT" line per
// stack, the most sampled first. Counts are samples. Besides the script stacks, each frame phase gets a line of
// its own "PHASE COUNT" for the time the engine spent in it outside the scripts (its measured time in samples,
// less the script samples taken in it), so the widths of the phases in a flame graph are about their shares of
// the frame.
//
// The summary names the functions with the most samples of their own (the running one, the stack's leaf) and
// in all (anywhere on the stack, once per sample), and the share of each frame phase in the frame time.
#include <array>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object/FramePhases.h"

namespace hearth::app {

class ProfileReport {
public:
    struct Data {
        std::unordered_map<std::string, long> stacks; // "PHASE;root;...;leaf" -> samples
        std::array<double, engine::FramePhases::kCount> phaseSeconds{};
        int intervalMs = 1;             // the interval asked for
        double secondsPerSample = 0.001; // what one sample stood for, measured
        long engineSamples = 0;          // reported at a script but taken while the engine ran
        long frames = 0;
    };
    using Ranking = std::vector<std::pair<std::string, long>>;

    explicit ProfileReport(Data data);

    // The collapsed stacks (see above), one line each, most samples first.
    std::string collapsed() const;
    // The printed summary; `file` is where the collapsed stacks went.
    std::string summary(const std::string& file, std::size_t top = 10) const;

    // Functions by samples of their own and by samples in all, most first (ties by name).
    Ranking bySelf() const;
    Ranking byTotal() const;
    long scriptSamples() const;

private:
    Data data_;
};

} // namespace hearth::app
