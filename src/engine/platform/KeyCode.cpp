/*
 * Translates between key codes, their names and SDL's key and mouse button numbers. One table,
 * kNames, serves the lookups in both directions, decides which character keys fromSdlKey() lets
 * through, and supplies the constants of the registered enum. SDL keys outside the character range
 * go through a switch instead. Input that matches nothing gives an empty name, nullopt or
 * KeyCode::None, depending on the method; none of the lookups throws for it.
 */
#include "engine/platform/KeyCode.h"

#include <SDL_keycode.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "core/ClassBuilder.h"

namespace hearth::engine {

namespace {

// Must stay in ascending order of code, since name() searches it by halves; an entry out of place
// could make its own or other codes appear nameless. Adding an entry also makes the name usable in
// fromName() and in the registered enum.
constexpr KeyCodeName kNames[] = {
    {"None", KeyCode::None}, {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab}, {"Clear", KeyCode::Clear},
    {"Return", KeyCode::Return}, {"Pause", KeyCode::Pause}, {"Escape", KeyCode::Escape}, {"Space", KeyCode::Space},
    {"Exclaim", KeyCode::Exclaim}, {"DoubleQuote", KeyCode::DoubleQuote}, {"Hash", KeyCode::Hash},
    {"Dollar", KeyCode::Dollar}, {"Percent", KeyCode::Percent}, {"Ampersand", KeyCode::Ampersand},
    {"Quote", KeyCode::Quote}, {"LeftParen", KeyCode::LeftParen}, {"RightParen", KeyCode::RightParen},
    {"Asterisk", KeyCode::Asterisk}, {"Plus", KeyCode::Plus}, {"Comma", KeyCode::Comma}, {"Minus", KeyCode::Minus},
    {"Period", KeyCode::Period}, {"Slash", KeyCode::Slash}, {"Alpha0", KeyCode::Alpha0},
    {"Alpha1", KeyCode::Alpha1}, {"Alpha2", KeyCode::Alpha2}, {"Alpha3", KeyCode::Alpha3},
    {"Alpha4", KeyCode::Alpha4}, {"Alpha5", KeyCode::Alpha5}, {"Alpha6", KeyCode::Alpha6},
    {"Alpha7", KeyCode::Alpha7}, {"Alpha8", KeyCode::Alpha8}, {"Alpha9", KeyCode::Alpha9},
    {"Colon", KeyCode::Colon}, {"Semicolon", KeyCode::Semicolon}, {"Less", KeyCode::Less},
    {"Equals", KeyCode::Equals}, {"Greater", KeyCode::Greater}, {"Question", KeyCode::Question},
    {"At", KeyCode::At}, {"LeftBracket", KeyCode::LeftBracket}, {"Backslash", KeyCode::Backslash},
    {"RightBracket", KeyCode::RightBracket}, {"Caret", KeyCode::Caret}, {"Underscore", KeyCode::Underscore},
    {"BackQuote", KeyCode::BackQuote}, {"A", KeyCode::A}, {"B", KeyCode::B}, {"C", KeyCode::C}, {"D", KeyCode::D},
    {"E", KeyCode::E}, {"F", KeyCode::F}, {"G", KeyCode::G}, {"H", KeyCode::H}, {"I", KeyCode::I},
    {"J", KeyCode::J}, {"K", KeyCode::K}, {"L", KeyCode::L}, {"M", KeyCode::M}, {"N", KeyCode::N},
    {"O", KeyCode::O}, {"P", KeyCode::P}, {"Q", KeyCode::Q}, {"R", KeyCode::R}, {"S", KeyCode::S},
    {"T", KeyCode::T}, {"U", KeyCode::U}, {"V", KeyCode::V}, {"W", KeyCode::W}, {"X", KeyCode::X},
    {"Y", KeyCode::Y}, {"Z", KeyCode::Z}, {"LeftCurlyBracket", KeyCode::LeftCurlyBracket}, {"Pipe", KeyCode::Pipe},
    {"RightCurlyBracket", KeyCode::RightCurlyBracket}, {"Tilde", KeyCode::Tilde}, {"Delete", KeyCode::Delete},
    {"Keypad0", KeyCode::Keypad0}, {"Keypad1", KeyCode::Keypad1}, {"Keypad2", KeyCode::Keypad2},
    {"Keypad3", KeyCode::Keypad3}, {"Keypad4", KeyCode::Keypad4}, {"Keypad5", KeyCode::Keypad5},
    {"Keypad6", KeyCode::Keypad6}, {"Keypad7", KeyCode::Keypad7}, {"Keypad8", KeyCode::Keypad8},
    {"Keypad9", KeyCode::Keypad9}, {"KeypadPeriod", KeyCode::KeypadPeriod},
    {"KeypadDivide", KeyCode::KeypadDivide}, {"KeypadMultiply", KeyCode::KeypadMultiply},
    {"KeypadMinus", KeyCode::KeypadMinus}, {"KeypadPlus", KeyCode::KeypadPlus},
    {"KeypadEnter", KeyCode::KeypadEnter}, {"KeypadEquals", KeyCode::KeypadEquals}, {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow}, {"RightArrow", KeyCode::RightArrow}, {"LeftArrow", KeyCode::LeftArrow},
    {"Insert", KeyCode::Insert}, {"Home", KeyCode::Home}, {"End", KeyCode::End}, {"PageUp", KeyCode::PageUp},
    {"PageDown", KeyCode::PageDown}, {"F1", KeyCode::F1}, {"F2", KeyCode::F2}, {"F3", KeyCode::F3},
    {"F4", KeyCode::F4}, {"F5", KeyCode::F5}, {"F6", KeyCode::F6}, {"F7", KeyCode::F7}, {"F8", KeyCode::F8},
    {"F9", KeyCode::F9}, {"F10", KeyCode::F10}, {"F11", KeyCode::F11}, {"F12", KeyCode::F12},
    {"F13", KeyCode::F13}, {"F14", KeyCode::F14}, {"F15", KeyCode::F15}, {"Numlock", KeyCode::Numlock},
    {"CapsLock", KeyCode::CapsLock}, {"ScrollLock", KeyCode::ScrollLock}, {"RightShift", KeyCode::RightShift},
    {"LeftShift", KeyCode::LeftShift}, {"RightControl", KeyCode::RightControl},
    {"LeftControl", KeyCode::LeftControl}, {"RightAlt", KeyCode::RightAlt}, {"LeftAlt", KeyCode::LeftAlt},
    {"RightCommand", KeyCode::RightCommand}, {"LeftCommand", KeyCode::LeftCommand},
    {"LeftWindows", KeyCode::LeftWindows}, {"RightWindows", KeyCode::RightWindows}, {"AltGr", KeyCode::AltGr},
    {"Help", KeyCode::Help}, {"Print", KeyCode::Print}, {"SysReq", KeyCode::SysReq}, {"Break", KeyCode::Break},
    {"Menu", KeyCode::Menu}, {"Mouse0", KeyCode::Mouse0}, {"Mouse1", KeyCode::Mouse1}, {"Mouse2", KeyCode::Mouse2},
    {"Mouse3", KeyCode::Mouse3}, {"Mouse4", KeyCode::Mouse4}, {"Mouse5", KeyCode::Mouse5},
    {"Mouse6", KeyCode::Mouse6},
};

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past a shorter `b`. The casts are needed because std::tolower is undefined for negative char
// values.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A plain cast with no check, so the result may be a code without a name; callers limit the range
// themselves.
KeyCode code(int value) { return static_cast<KeyCode>(value); }

} // namespace

// The span points at the static table and stays valid for the whole run.
std::span<const KeyCodeName> KeyCodes::all() { return kNames; }

// Binary search over kNames. The returned view refers to static text, so callers may keep it; it
// is empty for a code that is not listed.
std::string_view KeyCodes::name(KeyCode code) {
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), code,
                               [](const KeyCodeName& n, KeyCode c) { return n.code < c; });
    // For an unlisted code the search stops at the next higher entry or at the end, so both cases
    // must be ruled out before the name is used.
    return it != std::end(kNames) && it->code == code ? it->name : std::string_view();
}

// Tries the table first, ignoring case, so "escape" and "ESCAPE" both find Escape. The scan is
// linear because the table is sorted by code and not by name.
std::optional<KeyCode> KeyCodes::fromName(std::string_view name) {
    for (const KeyCodeName& n : kNames)
        if (sameIgnoringCase(n.name, name)) return n.code;
    // A single printable character names its own key: "1" is Alpha1, "/" is Slash, "Q" is the q key.
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        // Admits 33 to 126: "/" gives 47. Space, control characters and DEL are left to their
        // table names, and bytes from 128 up are refused, so a stray byte of a UTF-8 character
        // does not become a key.
        if (c > 32 && c < 127) return code(std::tolower(c));
    }
    return std::nullopt;
}

// Maps an SDL keycode in two ranges: values below 128 are kept as characters, the others are
// matched one by one or by their distance from the first key of a run.
KeyCode KeyCodes::fromSdlKey(std::int32_t key) {
    // SDL gives printable and control keys their character (letters in lower case), like the engine does.
    if (key >= 0 && key < 128) {
        // Folds capitals onto the lower-case code, so 'Q' (81) becomes 113 and both forms report
        // the same key.
        if (key >= 'A' && key <= 'Z') return code(key - 'A' + 'a');
        // The character is kept only if kNames lists it. Removing an entry from the table
        // therefore also turns that key into None here.
        return name(code(key)).empty() ? KeyCode::None : code(key);
    }
    switch (key) {
    // SDL numbers F1 to F12 in one run: SDLK_F5 - SDLK_F1 is 4, and F1 + 4 is F5. This relies on
    // the KeyCode values being consecutive as well.
    case SDLK_F1: case SDLK_F2: case SDLK_F3: case SDLK_F4: case SDLK_F5: case SDLK_F6:
    case SDLK_F7: case SDLK_F8: case SDLK_F9: case SDLK_F10: case SDLK_F11: case SDLK_F12:
        return code(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    // A run of its own, because SDL's F13 does not follow directly after its F12; measuring from
    // SDLK_F1 would give a wrong code.
    case SDLK_F13: case SDLK_F14: case SDLK_F15:
        return code(static_cast<int>(KeyCode::F13) + (key - SDLK_F13));
    // Handled apart from the other digits because SDL places keypad 0 after keypad 9, not before
    // keypad 1.
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4: case SDLK_KP_5:
    case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
        // Keypad 3 is two past SDLK_KP_1, so it becomes Keypad1 + 2, which is Keypad3.
        return code(static_cast<int>(KeyCode::Keypad1) + (key - SDLK_KP_1));
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
    case SDLK_CAPSLOCK: return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    // On a PC keyboard under Linux the "GUI" keys are the Windows keys.
    case SDLK_LGUI: return KeyCode::LeftWindows;
    case SDLK_RGUI: return KeyCode::RightWindows;
    case SDLK_MODE: return KeyCode::AltGr;
    case SDLK_HELP: return KeyCode::Help;
    case SDLK_PRINTSCREEN: return KeyCode::Print;
    case SDLK_SYSREQ: return KeyCode::SysReq;
    case SDLK_PAUSE: return KeyCode::Pause;
    case SDLK_CLEAR: return KeyCode::Clear;
    // SDL has two keycodes for a menu key; both are reported as one.
    case SDLK_MENU: case SDLK_APPLICATION: return KeyCode::Menu;
    // A phone's back button arrives as AC_BACK; games treat Escape as the back key.
    case SDLK_AC_BACK: return KeyCode::Escape;
    // Keys without a counterpart end here, so callers must expect None for a real key press.
    default: return KeyCode::None;
    }
}

// SDL counts left, middle, right as 1, 2, 3, while the engine puts right before middle. The first
// three buttons are therefore listed singly instead of being computed by an offset.
KeyCode KeyCodes::fromSdlMouseButton(int button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
    case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
    case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
    default:
        // SDL_BUTTON_X1 is 4, so buttons 4, 5 and 6 become Mouse3, Mouse4 and Mouse5. Higher
        // numbers, and 0 or below, give None.
        if (button >= SDL_BUTTON_X1 && button <= SDL_BUTTON_X1 + 2)
            return code(static_cast<int>(KeyCode::Mouse3) + (button - SDL_BUTTON_X1));
        return KeyCode::None;
    }
}

// Publishes the codes to the type registry as an enum built from kNames, so its constants cannot
// drift from the names used above. The table is constexpr and thus ready before this static object
// is constructed.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<KeyCode> keys(r, "KeyCode", "Engine");
    keys.asEnum();
    for (const KeyCodeName& n : kNames) keys.constant(std::string(n.name), static_cast<int>(n.code));
});

} // namespace hearth::engine
