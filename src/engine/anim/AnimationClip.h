#pragma once
// An animation clip: curves over time that set transform, colour and active-state values on a scene object
// and its descendants. Bundles carry clips as `.anim` entries, JSON:
//   {"length": 1.5, "wrapMode": "Loop",
//    "curves": [{"path": "Arm/Hand", "property": "localPosition.x", "keys": [[0, 0], [1.5, 40]]}, ...]}
// `path` is a child path below the animated object ("" or absent: the object itself); `property` is one of
// localPosition.x|y|z, localScale.x|y|z, localEulerAngles.x|y|z, color.r|g|b|a (the object's graphic, or its
// sprite renderer) and active; `keys` are [time, value] pairs. Values between keys are linear; before the
// first and after the last key they hold; `active` steps (on at 0.5 and above). `length` defaults to the last
// key's time, `wrapMode` (Once, Loop, PingPong, ClampForever, or a WrapMode number) to Once.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationModes.h"
#include "engine/asset/Asset.h"

namespace hearth::engine {

class SceneObject;

class AnimationClip : public Asset {
public:
    enum class Target { LocalPosition, LocalScale, LocalEuler, Color, Active };
    struct Curve {
        std::string path;
        Target target = Target::LocalPosition;
        int component = 0; // x y z / r g b a
        std::vector<std::pair<float, float>> keys; // by time
        float evaluate(float time) const;
    };

    bool isEngineOwned() const override { return false; }

    // From `.anim` JSON; throws core::Error naming `label` for a document that is not a clip.
    static std::shared_ptr<AnimationClip> parse(const std::string& json, const std::string& label);

    float length = 0;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<Curve> curves;

    // Sets every curve's value at `time` on `root` and its descendants (curves whose path finds nothing are
    // skipped).
    void SampleAnimation(SceneObject& root, float time) const;

    // Where `time` falls in a clip of `length` played in `mode` (Default counts as Once); `finished` tells
    // that a Once clip has reached its end.
    static float wrapTime(float time, float length, WrapMode mode, bool& finished);
};

} // namespace hearth::engine
