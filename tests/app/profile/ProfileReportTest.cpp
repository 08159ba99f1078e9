#include <gtest/gtest.h>

#include "app/profile/ProfileReport.h"

using hearth::app::ProfileReport;
using hearth::engine::FramePhases;

namespace {

// Samples under two phases, with a recursive pair (a calls b calls a calls b) and an engine-only phase.
ProfileReport sample() {
    ProfileReport::Data d;
    d.stacks = {{"beats;a;b;hot", 50}, {"beats;a;warm", 20}, {"scripts;a;b;a;b", 5}, {"beats", 2}};
    d.phaseSeconds[FramePhases::Beats] = 0.100;
    d.phaseSeconds[FramePhases::Scripts] = 0.005;
    d.phaseSeconds[FramePhases::Render] = 0.020;
    d.phaseSeconds[FramePhases::Outside] = 5.0; // boot and sleeping: never a line of its own
    d.intervalMs = 1;
    d.secondsPerSample = 0.001;
    d.frames = 10;
    return ProfileReport(std::move(d));
}

} // namespace

TEST(ProfileReport, RanksFunctionsBySelfAndByTotalCountingARecursiveOneOncePerSample) {
    const ProfileReport r = sample();
    EXPECT_EQ(r.scriptSamples(), 77);
    const ProfileReport::Ranking self{{"hot", 50}, {"warm", 20}, {"b", 5}};
    EXPECT_EQ(r.bySelf(), self);
    const ProfileReport::Ranking total{{"a", 75}, {"b", 55}, {"hot", 50}, {"warm", 20}};
    EXPECT_EQ(r.byTotal(), total);
}

TEST(ProfileReport, CollapsedStacksGiveEachPhaseItsEngineTimeBesideTheScripts) {
    // beats: 100 ms = 100 samples, 72 of them sampled -> 28 more beside the 2 of the bare phase, so its lines
    // add up to its 100; render: 20 of its own; scripts: all 5 sampled in scripts -> no line of its own.
    EXPECT_EQ(sample().collapsed(), "beats;a;b;hot 50\n"
                                    "beats 30\n"
                                    "beats;a;warm 20\n"
                                    "render 20\n"
                                    "scripts;a;b;a;b 5\n");
}

TEST(ProfileReport, SummaryListsTheHotFunctionFirstAndThePhaseShares) {
    const std::string s = sample().summary("out.txt");
    const auto self = s.find("top functions by self time");
    ASSERT_NE(self, std::string::npos);
    EXPECT_NE(s.find("      50   64.9%  hot\n", self), std::string::npos) << s;
    EXPECT_LT(s.find("  hot\n", self), s.find("  warm\n", self));
    // Shares of the 125 ms of frame time; the time outside frames is reported apart.
    EXPECT_NE(s.find("  beats             80.0%"), std::string::npos) << s;
    EXPECT_NE(s.find("  render            16.0%"), std::string::npos) << s;
    EXPECT_NE(s.find("10 frames took 0.125 s"), std::string::npos) << s;
    EXPECT_NE(s.find("outside frames: boot and the waits between frames, 5000.000 ms"), std::string::npos) << s;
}
