/*
 * Checks that the quality, render and GUI settings, which are static state shared by the whole
 * process, return to their defaults on Engine::reset(), and that the quality level is clamped.
 * Each test changes that state directly and ends up resetting the engine, so nothing carries over
 * to the next one.
 */
#include <gtest/gtest.h>

#include "engine/object/Engine.h"
#include "engine/platform/GUIUtility.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"

using namespace hearth::engine;

// The settings scripts change are engine state: a clean engine has the defaults back (headless: the copy
// buffer is the process's own).
TEST(RenderSettingsTest, EngineResetPutsTheQualityAndRenderSettingsBack) {
    QualitySettings::SetQualityLevel(0);
    QualitySettings::state().antiAliasing = 8;
    RenderSettings::state().fog = true;
    RenderSettings::state().fogDensity = 0.5f;
    GUIUtility::setSystemCopyBuffer("left over");
    GUIUtility::hotControl = 4;
    Engine::instance().reset();
    EXPECT_EQ(GUIUtility::systemCopyBuffer(), "");
    EXPECT_EQ(GUIUtility::hotControl, 0);
    // A freshly built State supplies the default, so this holds even if the default level changes.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::State{}.level);
    EXPECT_EQ(QualitySettings::state().antiAliasing, 0);
    EXPECT_FALSE(RenderSettings::state().fog);
    EXPECT_FLOAT_EQ(RenderSettings::state().fogDensity, RenderSettings::State{}.fogDensity);
}

TEST(RenderSettingsTest, TheQualityLevelStaysWithinTheNamedLevels) {
    const int last = static_cast<int>(QualitySettings::names().size()) - 1;
    // Out-of-range requests go to the nearest end instead of being refused: -3 gives 0 and last +
    // 5 gives last.
    for (auto [asked, want] : {std::pair{-3, 0}, {0, 0}, {last, last}, {last + 5, last}}) {
        QualitySettings::SetQualityLevel(asked);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), want) << "asked " << asked;
    }
    Engine::instance().reset();
}
