/*
 * Turns sample counts per stack and measured phase times into the collapsed-stack text and the
 * printed summary. A stack is one string with the phase first and the script functions after it;
 * framesOf() and phaseOf() take it apart, and the two rankings add up counts by function and sort
 * them with ranked(). data_ does not change after construction, so the methods can be called in
 * any order.
 */
#include "app/profile/ProfileReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

namespace hearth::app {

namespace {

using engine::FramePhases;

// The script frames of a stack: everything after its phase.
std::vector<std::string_view> framesOf(std::string_view stack) {
    // The views point into the caller's string and must not outlive it. "PHASE;a;b" gives a and b;
    // a phase alone gives an empty list.
    std::vector<std::string_view> frames;
    std::size_t at = stack.find(';');
    while (at != std::string_view::npos) {
        const std::size_t next = stack.find(';', at + 1);
        frames.push_back(stack.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        at = next;
    }
    return frames;
}

std::string_view phaseOf(std::string_view stack) { return stack.substr(0, stack.find(';')); }

ProfileReport::Ranking ranked(const std::map<std::string, long>& counts) {
    ProfileReport::Ranking r(counts.begin(), counts.end());
    // The map delivers its entries by name and the stable sort keeps that order among equal
    // counts: a 5, b 5, c 9 becomes c, a, b.
    std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return r;
}

std::string format(const char* fmt, auto... args) {
    // Text beyond 511 characters is cut off by snprintf(), so a very long name loses its end.
    char line[512];
    std::snprintf(line, sizeof line, fmt, args...);
    return line;
}

} // namespace

ProfileReport::ProfileReport(Data data) : data_(std::move(data)) {}

long ProfileReport::scriptSamples() const {
    long n = 0;
    for (const auto& [stack, count] : data_.stacks) n += count;
    return n;
}

ProfileReport::Ranking ProfileReport::bySelf() const {
    std::map<std::string, long> counts;
    for (const auto& [stack, count] : data_.stacks) {
        const auto frames = framesOf(stack);
        // A stack without script frames is left out here but still counted by scriptSamples(), so
        // the shares can add up to less than 100%.
        if (!frames.empty()) counts[std::string(frames.back())] += count;
    }
    return ranked(counts);
}

ProfileReport::Ranking ProfileReport::byTotal() const {
    // Three samples of "PHASE;a;b;a" add 3 to a, not 6, and 3 to b. As callers count along with
    // callees, the shares can add up to more than 100%.
    std::map<std::string, long> counts;
    for (const auto& [stack, count] : data_.stacks) {
        std::set<std::string_view> seen; // a recursive function counts once per sample
        for (std::string_view f : framesOf(stack))
            if (seen.insert(f).second) counts[std::string(f)] += count;
    }
    return ranked(counts);
}

std::string ProfileReport::collapsed() const {
    std::map<std::string, long> lines(data_.stacks.begin(), data_.stacks.end());
    // Each frame phase's engine time: its measured time in intervals, less what the scripts took in it.
    std::map<std::string_view, long> scripted;
    for (const auto& [stack, count] : data_.stacks) scripted[phaseOf(stack)] += count;
    // Without a measured value the interval asked for is used, which also avoids dividing by zero
    // below.
    const double interval = data_.secondsPerSample > 0 ? data_.secondsPerSample : data_.intervalMs / 1000.0;
    for (int p = FramePhases::Outside + 1; p < FramePhases::kCount; ++p) {
        const char* name = FramePhases::name(static_cast<FramePhases::Phase>(p));
        // With 0.002 s per sample, a phase of 0.050 s is worth 25 samples; 10 script samples in it
        // leave 15 for the engine. Rounding and sampling can push the result below zero, and such
        // a phase gets no line.
        const long own = std::lround(data_.phaseSeconds[p] / interval) - scripted[name];
        if (own > 0) lines[name] += own;
    }
    std::string out;
    for (const auto& [stack, count] : ranked(lines)) out += stack + " " + std::to_string(count) + "\n";
    return out;
}

std::string ProfileReport::summary(const std::string& file, std::size_t top) const {
    const long samples = scriptSamples();
    double frameSeconds = 0;
    for (int p = FramePhases::Outside + 1; p < FramePhases::kCount; ++p) frameSeconds += data_.phaseSeconds[p];

    std::string out = format("profile: %ld script samples and %ld of the engine's (asked every %d ms, one per %.2f ms of "
                             "processor time); %ld frames took %.3f s (%.3f ms a frame); collapsed stacks in %s\n",
                             samples, data_.engineSamples, data_.intervalMs, data_.secondsPerSample * 1000.0,
                             data_.frames, frameSeconds,
                             data_.frames > 0 ? frameSeconds * 1000.0 / static_cast<double>(data_.frames) : 0.0,
                             file.c_str());
    auto list = [&](const char* title, const Ranking& ranking) {
        out += title;
        if (ranking.empty()) out += "  (no script samples)\n";
        for (std::size_t i = 0; i < ranking.size() && i < top; ++i)
            out += format("  %8ld  %5.1f%%  %s\n", ranking[i].second,
                          samples > 0 ? 100.0 * static_cast<double>(ranking[i].second) / static_cast<double>(samples) : 0.0,
                          ranking[i].first.c_str());
    };
    list("top functions by self time (samples, share of the script samples):\n", bySelf());
    list("top functions by total time:\n", byTotal());

    out += "frame phases (share of the frame time):\n";
    for (int p = FramePhases::Outside + 1; p < FramePhases::kCount; ++p) {
        const double s = data_.phaseSeconds[p];
        out += format("  %-16s %5.1f%%  %10.3f ms\n", FramePhases::name(static_cast<FramePhases::Phase>(p)),
                      frameSeconds > 0 ? 100.0 * s / frameSeconds : 0.0, s * 1000.0);
    }
    // This time is not part of frameSeconds, so it is given without a share.
    out += format("  (outside frames: boot and the waits between frames, %.3f ms)\n",
                  data_.phaseSeconds[FramePhases::Outside] * 1000.0);
    return out;
}

} // namespace hearth::app
