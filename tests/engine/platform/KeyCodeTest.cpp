/*
 * Checks the engine's key codes from three sides: translation from SDL keys and mouse buttons,
 * lookup between names and codes, and the enum as the type registry shows it to scripts. The
 * numbers are written out as literals, so renumbering a key fails here even if the enum and its
 * tables still agree.
 */
#include <gtest/gtest.h>

#include <SDL_keyboard.h>
#include <SDL_keycode.h>
#include <SDL_mouse.h>

#include <set>

#include "core/TypeRegistry.h"
#include "engine/platform/KeyCode.h"

using namespace hearth;
using engine::KeyCode;
using engine::KeyCodes;

TEST(KeyCode, SdlKeysMapToTheEngineCodes) {
    // Digits and letters keep their character codes, such as 97 for a. The back key shares 27 with
    // Escape. Keys without an engine code give 0.
    const std::vector<std::pair<SDL_Keycode, int>> cases = {
        {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_RETURN, 13},   {SDLK_SPACE, 32},
        {SDLK_0, 48},      {SDLK_9, 57},        {SDLK_a, 97},      {SDLK_z, 122},       {SDLK_SLASH, 47},
        {SDLK_DELETE, 127}, {SDLK_UP, 273},     {SDLK_DOWN, 274},  {SDLK_RIGHT, 275},   {SDLK_LEFT, 276},
        {SDLK_F1, 282},    {SDLK_F12, 293},     {SDLK_F15, 296},   {SDLK_KP_0, 256},    {SDLK_KP_9, 265},
        {SDLK_KP_ENTER, 271}, {SDLK_LSHIFT, 304}, {SDLK_RCTRL, 305}, {SDLK_PAGEDOWN, 281}, {SDLK_AC_BACK, 27},
        {SDLK_VOLUMEUP, 0}, {SDLK_UNKNOWN, 0},
    };
    for (const auto& [sdl, code] : cases)
        EXPECT_EQ(static_cast<int>(KeyCodes::fromSdlKey(sdl)), code) << SDL_GetKeyName(sdl);

    EXPECT_EQ(KeyCodes::fromSdlMouseButton(SDL_BUTTON_LEFT), KeyCode::Mouse0);
    EXPECT_EQ(KeyCodes::fromSdlMouseButton(SDL_BUTTON_RIGHT), KeyCode::Mouse1);
    EXPECT_EQ(KeyCodes::fromSdlMouseButton(SDL_BUTTON_MIDDLE), KeyCode::Mouse2);
    // SDL numbers the buttons left 1, middle 2, right 3, so the checks above swap the last two. X2
    // is SDL button 5 and becomes 323 + 4 = 327.
    EXPECT_EQ(static_cast<int>(KeyCodes::fromSdlMouseButton(SDL_BUTTON_X2)), 327);
    EXPECT_EQ(KeyCodes::fromSdlMouseButton(9), KeyCode::None);
}

TEST(KeyCode, NamesAreUniqueSortedAndFoundInAnyCase) {
    std::set<std::string_view> names;
    // Starting at -1 lets a code of 0 come first. Codes must rise strictly, so no two entries
    // share one and name() can give back each entry's own name.
    int previous = -1;
    for (const auto& n : KeyCodes::all()) {
        EXPECT_TRUE(names.insert(n.name).second) << n.name;
        EXPECT_GT(static_cast<int>(n.code), previous) << n.name;
        previous = static_cast<int>(n.code);
        EXPECT_EQ(KeyCodes::name(n.code), n.name);
    }
    EXPECT_EQ(KeyCodes::fromName("escape"), KeyCode::Escape);
    EXPECT_EQ(KeyCodes::fromName("UPARROW"), KeyCode::UpArrow);
    // A key can also be found by the character it types, as with "1" and "/".
    EXPECT_EQ(KeyCodes::fromName("1"), KeyCode::Alpha1);
    EXPECT_EQ(KeyCodes::fromName("Q"), KeyCode::Q);
    EXPECT_EQ(KeyCodes::fromName("/"), KeyCode::Slash);
    // A mere prefix of a name finds nothing.
    EXPECT_EQ(KeyCodes::fromName("Escap"), std::nullopt);
    EXPECT_EQ(KeyCodes::name(static_cast<KeyCode>(999)), "");
}

TEST(KeyCode, ScriptsSeeTheEnum) {
    const core::ClassInfo* keys = core::TypeRegistry::instance().find("Engine.KeyCode");
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->isEnum());
    const std::vector<std::pair<const char*, int>> cases = {
        {"Escape", 27}, {"Return", 13}, {"Space", 32}, {"Alpha0", 48}, {"A", 97},
        {"Z", 122},     {"UpArrow", 273}, {"F1", 282}, {"Mouse0", 323}, {"Mouse6", 329},
    };
    for (const auto& [name, value] : cases) {
        const core::Property* p = keys->findStaticProperty(name);
        ASSERT_NE(p, nullptr) << name;
        // Enum values are static properties, so they are read without an object.
        EXPECT_EQ(p->read(nullptr).asInt64(), value) << name;
    }
}
