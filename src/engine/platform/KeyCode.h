#pragma once
// The engine's key codes, as game scripts know them (`Engine.KeyCode.Escape` is 27). The values are the
// ASCII-based codes of the engine: control and printable keys carry their ASCII value (letters in lower case,
// 97-122), the keypad starts at 256, arrows are 273-276, F1 is 282, modifiers start at 300 and the mouse
// buttons are 323-329. Input keeps plain ints, so a code that is not listed here still passes through.
//
// Platform backends translate their own key symbols with fromSdlKey(); the scripted --input file may name a
// key by its name here ("Escape", "a", "UpArrow") as well as by number.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hearth::engine {

enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Clear = 12,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Exclaim = 33,
    DoubleQuote = 34,
    Hash = 35,
    Dollar = 36,
    Percent = 37,
    Ampersand = 38,
    Quote = 39,
    LeftParen = 40,
    RightParen = 41,
    Asterisk = 42,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Colon = 58,
    Semicolon = 59,
    Less = 60,
    Equals = 61,
    Greater = 62,
    Question = 63,
    At = 64,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    Caret = 94,
    Underscore = 95,
    BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    LeftCurlyBracket = 123,
    Pipe = 124,
    RightCurlyBracket = 125,
    Tilde = 126,
    Delete = 127,
    Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod = 266,
    KeypadDivide = 267,
    KeypadMultiply = 268,
    KeypadMinus = 269,
    KeypadPlus = 270,
    KeypadEnter = 271,
    KeypadEquals = 272,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, F13, F14, F15,
    Numlock = 300,
    CapsLock = 301,
    ScrollLock = 302,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    RightCommand = 309,
    LeftCommand = 310,
    LeftWindows = 311,
    RightWindows = 312,
    AltGr = 313,
    Help = 315,
    Print = 316,
    SysReq = 317,
    Break = 318,
    Menu = 319,
    Mouse0 = 323, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
};

struct KeyCodeName {
    std::string_view name;
    KeyCode code;
};

class KeyCodes {
public:
    // Every named code, in ascending order of value; the registration and the name lookups use it.
    static std::span<const KeyCodeName> all();

    // The name of a code ("Escape"), or an empty view for a code without one.
    static std::string_view name(KeyCode code);
    // A code by name, ignoring letter case ("escape", "UpArrow", "a"); nothing for an unknown name.
    static std::optional<KeyCode> fromName(std::string_view name);

    // The code of an SDL key symbol (SDL_Keycode), or KeyCode::None for keys the engine has no code for.
    static KeyCode fromSdlKey(std::int32_t sdlKey);
    // The code of an SDL mouse button (SDL_BUTTON_LEFT = 1 ... ): Mouse0 for the left button, Mouse1 for the
    // right one, Mouse2 for the middle one, then the extra buttons; None past Mouse6.
    static KeyCode fromSdlMouseButton(int button);
};

} // namespace hearth::engine
