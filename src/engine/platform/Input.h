#pragma once
// Keys and touches of the current frame. Platform backends (SDL events, the scripted --input file) feed it
// between frames; the frame loop calls beginFrame() first so "down"/"up" mean "in this frame".
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace hearth::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    core::Vector2 position;       // screen pixels, origin at the bottom left
    core::Vector2 deltaPosition;  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static constexpr int kEscape = 27; // the back key

    static bool GetKeyDown(int code) { return down_.count(code) != 0; }
    static bool GetKeyUp(int code) { return up_.count(code) != 0; }
    static bool GetKey(int code) { return held_.count(code) != 0; }
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const Touch* GetTouch(int index) {
        return index >= 0 && index < touchCount() ? &touches_[static_cast<std::size_t>(index)] : nullptr;
    }
    static const std::vector<Touch>& touches() { return touches_; }
    // Text typed in this frame (UTF-8), for the focused input field.
    static const std::string& inputString() { return text_; }

    // Feeding, between frames.
    static void pressKey(int code) {
        if (held_.insert(code).second) down_.insert(code);
    }
    static void releaseKey(int code) {
        if (held_.erase(code)) up_.insert(code);
    }
    // A pointer event for finger `id` (the mouse is finger 0).
    static void touchDown(int id, core::Vector2 p);
    static void touchMove(int id, core::Vector2 p);
    static void touchUp(int id, core::Vector2 p);
    static void typeText(std::string_view text) { text_ += text; }

    // Called by the frame loop before the platform events of a frame.
    static void beginFrame();
    static void reset();

private:
    static inline std::set<int> held_, down_, up_;
    static inline std::vector<Touch> touches_;
    static inline std::string text_;
};

} // namespace hearth::engine
