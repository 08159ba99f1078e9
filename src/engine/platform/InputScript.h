#pragma once
// Scripted input for headless and repeatable runs (`hearth run --input FILE`).
//
// The file holds one JSON object a line; blank lines and lines starting with '#' are skipped. Every object
// has "frame" (an integer >= 0: the frame number as the frame loop counts it, Time.frameCount during that
// frame's platform events) and exactly one event:
//
//   {"frame": 3, "key": "down", "code": 27}        key down; "up" releases it; "press" is down and up in the
//   {"frame": 3, "key": "press", "code": "Escape"}  same frame. "code" is a key code or its name (KeyCode.h)
//   {"frame": 5, "touch": "down", "id": 0, "x": 100, "y": 200}   a touch begins; "id" defaults to 0
//   {"frame": 6, "touch": "move", "x": 120, "y": 210}           it moves
//   {"frame": 7, "touch": "up"}                     it ends ("cancel" likewise); x/y default to its last place
//   {"frame": 8, "text": "hello"}                   typed text, for the focused input field
//   {"frame": 9, "pause": true}                     the application is paused (false: resumed)
//   {"frame": 10, "focus": false}                   the application loses (true: gains) the focus
//   {"frame": 12, "quit": 0}                        the application is asked to quit with that exit status
//                                                   (0 to 255)
//
// x and y are pixels with the origin at the top left, as a person reads the screen; they are turned into
// the engine's bottom-left positions with the screen height when applied. Lines need not be in frame order:
// events of one frame are delivered in file order. A frame that the loop skips loses nothing: apply(n)
// delivers every event of frames up to n that was not delivered yet. Unknown fields, two events on one line
// and missing values are errors naming the file and the line ("input.jsonl:4: ...").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/PlatformSink.h"
#include "engine/platform/Screen.h"

namespace hearth::engine {

class InputScript {
public:
    enum class Kind { KeyDown, KeyUp, KeyPress, Touch, Text, Pause, Focus, Quit };

    struct Event {
        std::int64_t frame = 0;
        int line = 0; // in the file, from 1
        Kind kind = Kind::KeyDown;
        int code = 0;        // key code; exit status for Quit
        int id = 0;          // touch id
        TouchPhase phase = TouchPhase::Began;
        double x = 0, y = 0; // top-left pixels
        std::string text;
        bool flag = false;   // Pause, Focus
    };

    InputScript() = default;

    // Reads a file; throws core::Error naming it (and the line, for a bad line).
    static InputScript load(const std::string& path);
    // The same from text; `fileName` names it in errors.
    static InputScript parse(std::string_view text, std::string_view fileName);

    // Delivers the events of every frame up to `frameNumber` that are still due, in order.
    void apply(std::int64_t frameNumber, PlatformSink& sink) { apply(frameNumber, sink, Screen::height()); }
    void apply(std::int64_t frameNumber, PlatformSink& sink, int screenHeight);

    // All events, sorted by frame (file order within a frame).
    const std::vector<Event>& events() const { return events_; }
    bool finished() const { return next_ == events_.size(); }
    // The frame of the last event, or -1 for an empty script.
    std::int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    void rewind() { next_ = 0; }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
};

} // namespace hearth::engine
