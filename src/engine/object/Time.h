#pragma once
// Frame time as scripts and the engine read it. The frame loop advances it; everything else only reads.
namespace hearth::engine {

struct Time {
    static inline double deltaTime = 0;          // scaled time of this frame
    static inline double unscaledDeltaTime = 0;  // real (or simulated) time of this frame
    static inline double timeScale = 1;
    static inline double fixedDeltaTime = 0.02;
    static inline double time = 0;               // scaled time since start
    static inline double unscaledTime = 0;       // unscaled time since start
    static inline double fixedTime = 0;          // scaled time of the current fixed step
    static inline double realtimeSinceStartup = 0;
    static inline long frameCount = 0;
    static inline bool inFixedStep = false;

    static void reset() {
        deltaTime = unscaledDeltaTime = time = unscaledTime = fixedTime = realtimeSinceStartup = 0;
        timeScale = 1;
        fixedDeltaTime = 0.02;
        frameCount = 0;
        inFixedStep = false;
    }
};

} // namespace hearth::engine
