#pragma once
// What the two skeleton components for scripts share: the operations on a runtime skeleton component found
// on the same scene object when the facade wakes. Everything plays on track 0. Errors name the operation.
#include <string>

#include "engine/object/Behaviour.h"

namespace hearth::engine {
class SkeletonTracks;
class Skeleton;
class SkeletonPlayer;
class TrackEntry;
} // namespace hearth::engine

namespace hearth::ui {

class SpineFacade : public engine::Behaviour {
public:
    void SetSkin(const std::string& name);
    // Makes the first slot called `name` show the attachment of that same name (or nothing) in the shared
    // skeleton data, so every skeleton built from it shows the change at its next setup pose; this one at once.
    void SetSlot(const std::string& name, bool bShow);
    void SetFlipX(bool bFlipX);
    // Colour and opacity are kept apart: each leaves the other as it is.
    void SetColor(float r, float g, float b);
    void SetOpacity(float opacity);
    void SetAnimSpeed(float speed);
    // Replaces what plays on track 0; the duration of the animation now current there, in seconds.
    float SetAnim(const std::string& name, bool loop);
    // Queues after the duration of the animation current on track 0 (not of the last one queued).
    void AddAnim(const std::string& name, bool loop);

protected:
    // The runtime component's player; null when the object has none.
    virtual engine::SkeletonPlayer* player() const = 0;
    // SetSlot's first step (the scene skeleton initialises itself; the graphic does not).
    virtual void prepareForSlots() {}
    engine::Skeleton& skeleton(const char* operation) const;
    engine::SkeletonTracks& state(const char* operation) const;
    const char* kind() const;
};

} // namespace hearth::ui
