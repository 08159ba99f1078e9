#pragma once
// Which part of the frame runs now, and how much time each part has taken since measuring started: the
// profiler's view of a frame. The engine marks its own steps (platform events, the network pump, behaviour
// callbacks, tweens, render, its own bookkeeping); the script host marks the frame beats and the event system
// marks the user interface. A part that runs inside another (a script handler called from a UI event) counts
// for the part that called it: the phases are the frame's parts, not who wrote the code.
//
// Off (the default), a mark costs one test of a flag; on, one clock read per change of phase. Main thread only.
#include <cstdint>

namespace hearth::engine {

class FramePhases {
public:
    enum Phase : std::uint8_t { Outside, PlatformEvents, NetworkPump, Scripts, Beats, UI, Tweens, Render, Engine, kCount };

    // "outside frames", "platform events", "network pump", "scripts", "beats", "UI", "tweens", "render", "engine".
    static const char* name(Phase phase);

    // Starts measuring from zero (the time until the first mark counts as outside frames).
    static void start();
    // Stops measuring; the totals stay readable.
    static void stop();
    static bool measuring() { return on_; }
    // The phase running now (Outside when not measuring).
    static Phase current() { return current_; }
    // Seconds spent in the phase while measuring (up to now for the running phase).
    static double seconds(Phase phase);
    // Seconds since the frame last changed phase (a scope began or ended); 0 when not measuring.
    static double secondsSinceChange();

    // Marks the phase for its lifetime, then gives the frame back to the phase it interrupted.
    class Scope {
    public:
        explicit Scope(Phase phase) : active_(on_) {
            if (active_) {
                previous_ = current_;
                enter(phase);
            }
        }
        ~Scope() {
            if (active_) enter(previous_);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool active_;
        Phase previous_ = Outside;
    };

private:
    static void enter(Phase phase);

    static inline bool on_ = false;
    static inline Phase current_ = Outside;
};

} // namespace hearth::engine
