#pragma once
// The immediate-mode utility scripts reach as GUIUtility: the system copy buffer (the clipboard) and the ids
// of the controls holding the pointer and the keyboard. The copy buffer is the system clipboard while SDL's
// video is running (a window is open); headless runs keep it in the process, so a copy is still pasted back.
// Engine::reset() empties it and clears the control ids.
#include <string>

namespace hearth::engine {

class GUIUtility {
public:
    static std::string systemCopyBuffer();
    static void setSystemCopyBuffer(const std::string& text);

    static inline int hotControl = 0;
    static inline int keyboardControl = 0;

    static void reset();
};

} // namespace hearth::engine
