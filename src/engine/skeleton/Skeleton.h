#pragma once
// One posed skeleton built from shared skeleton data: its bones' current local values and world
// transforms, its slots' current attachments and colours, its skin, its own colour and its position and
// horizontal / vertical flip. Animations change the local values; updateWorldTransform() turns them into
// world transforms, parent before child.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "engine/render/RendererAffine.h"
#include "engine/skeleton/SkeletonData.h"

namespace hearth::engine {

struct Bone {
    const BoneData* data = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: a world point is (a x + b y + worldX, c x + d y + worldY) for a bone-local (x, y).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void setToSetupPose();
    // Bone-local -> skeleton space, as the renderer's affine map.
    RendererAffine world() const { return {a, c, b, d, worldX, worldY}; }
    // Rotation and scale of the world transform, as seen (for tests and tools).
    float worldRotationX() const;
    float worldScaleX() const;
};

struct Slot {
    const SlotData* data = nullptr;
    core::Color color;
    const RegionAttachment* attachment = nullptr;
    std::optional<std::string> attachmentName;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<SkeletonData> data);

    const std::shared_ptr<SkeletonData>& data() const { return data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    Bone* findBone(const std::string& name);
    Slot* findSlot(const std::string& name);

    // The skin whose attachments slots use first (then the default skin's); null: the default skin only.
    const Skin* skin() const { return skin_; }
    // Throws core::Error naming the skin when the data has none of that name.
    void setSkin(const std::string& name);
    void setSkin(const Skin* skin);
    // The attachment named `name` for a slot: from the current skin, else from the default skin.
    const RegionAttachment* getAttachment(int slotIndex, const std::string& name) const;
    // Shows the named attachment in the slot (none: nothing). Throws core::Error for a name no skin holds.
    void setAttachment(Slot& slot, const std::optional<std::string>& name);

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void setSlotToSetupPose(Slot& slot);
    void updateWorldTransform();

    core::Color color;
    float x = 0, y = 0;
    bool flipX = false, flipY = false;

private:
    std::shared_ptr<SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    const Skin* skin_ = nullptr;
};

} // namespace hearth::engine
