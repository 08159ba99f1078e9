/*
 * Turns shared skeleton data into one posed instance. Local bone values and slot contents start
 * from the setup pose, attachment names are resolved through the current skin and then the default
 * one, and a single pass turns local bone values into world matrices. Bones and slots sit at the
 * same positions as in the data, so an index found there also addresses the posed element. After
 * construction nothing here refreshes the world transforms by itself: a change to local values,
 * skeleton position or flip shows in them once updateWorldTransform() runs again.
 */
#include "engine/skeleton/Skeleton.h"

#include <cmath>

#include "core/Error.h"

namespace hearth::engine {

namespace {
constexpr float kDegRad = 3.14159265358979f / 180;
} // namespace

void Bone::setToSetupPose() {
    x = data->x;
    y = data->y;
    rotation = data->rotation;
    scaleX = data->scaleX;
    scaleY = data->scaleY;
    shearX = data->shearX;
    shearY = data->shearY;
}

// Angle of the transformed x axis (a, c), in degrees between -180 and 180, so an unflipped root at
// 270 degrees reads as about -90.
float Bone::worldRotationX() const { return std::atan2(c, a) / kDegRad; }
// Length of the transformed x axis: a = 3 and c = 4 give 5. It is never negative, so mirroring
// does not show in it.
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw core::Error("a skeleton needs skeleton data");
    bones_.resize(data_->bones.size());
    // Bones and slots point straight into the shared vectors. data_ keeps those alive, but adding
    // or removing elements there while a skeleton exists can leave these pointers dangling.
    for (std::size_t i = 0; i < bones_.size(); ++i) bones_[i].data = &data_->bones[i];
    slots_.resize(data_->slots.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots[i];
    // The local values must be in place first, because the world pass reads them.
    setToSetupPose();
    updateWorldTransform();
}

Bone* Skeleton::findBone(const std::string& name) {
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<std::size_t>(i)];
}

Slot* Skeleton::findSlot(const std::string& name) {
    const int i = data_->findSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<std::size_t>(i)];
}

void Skeleton::setSkin(const std::string& name) {
    const Skin* s = data_->findSkin(name);
    if (!s) throw core::Error("skeleton " + data_->fileName + " has no skin \"" + name + "\"");
    setSkin(s);
}

// The skin is held by plain pointer and must outlive its use here. A slot keeps its attachment
// when the new skin lacks the name, and passing null leaves what the slots show untouched until
// they are resolved again.
void Skeleton::setSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        for (Slot& slot : slots_) {
            if (!slot.attachmentName) continue;
            const std::string& name = *slot.attachmentName;
            // With no skin before, the setup attachments come from the new one; otherwise what the old skin
            // showed is swapped for the new skin's attachment of the same name.
            const bool fromOld = skin_ ? skin_->find(slot.data->index, name) == slot.attachment : true;
            if (!fromOld) continue;
            if (const RegionAttachment* a = skin->find(slot.data->index, name)) slot.attachment = a;
        }
    }
    skin_ = skin;
}

const RegionAttachment* Skeleton::getAttachment(int slotIndex, const std::string& name) const {
    if (skin_)
        if (const RegionAttachment* a = skin_->find(slotIndex, name)) return a;
    const Skin* d = data_->defaultSkin();
    return d ? d->find(slotIndex, name) : nullptr;
}

void Skeleton::setAttachment(Slot& slot, const std::optional<std::string>& name) {
    if (!name) {
        slot.attachment = nullptr;
        slot.attachmentName.reset();
        return;
    }
    // A matching name with a null attachment is looked up again, since the skin may have changed
    // since it failed to resolve. The lookup comes before the slot is written, so a throw leaves
    // the slot as it was.
    if (slot.attachmentName == name && slot.attachment) return;
    const RegionAttachment* a = getAttachment(slot.data->index, *name);
    if (!a) throw core::Error("skeleton " + data_->fileName + ": slot \"" + slot.data->name + "\" has no attachment \"" + *name + "\"");
    slot.attachment = a;
    slot.attachmentName = name;
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (Bone& b : bones_) b.setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : slots_) setSlotToSetupPose(s);
}

void Skeleton::setSlotToSetupPose(Slot& slot) {
    slot.color = slot.data->color;
    // A setup name that no skin holds (a slot shown by name that has no such picture) shows nothing.
    slot.attachmentName = slot.data->attachmentName;
    slot.attachment = slot.attachmentName ? getAttachment(slot.data->index, *slot.attachmentName) : nullptr;
}

void Skeleton::updateWorldTransform() {
    const float sx = flipX ? -1.0f : 1.0f, sy = flipY ? -1.0f : 1.0f;
    // One forward pass is enough only because parents come before their children; a child placed
    // earlier would use its parent's matrix from the previous call.
    for (Bone& bone : bones_) {
        float la, lb, lc, ld;
        const float rx = (bone.rotation + bone.shearX) * kDegRad;
        const float cx = std::cos(rx), sx_ = std::sin(rx);
        la = cx * bone.scaleX;
        lc = sx_ * bone.scaleX;
        if (bone.shearY == bone.shearX) {
            // The y axis a quarter turn from the x axis: no second sine and cosine.
            lb = -sx_ * bone.scaleY;
            ld = cx * bone.scaleY;
        } else {
            const float ry = (bone.rotation + 90 + bone.shearY) * kDegRad;
            lb = std::cos(ry) * bone.scaleY;
            ld = std::sin(ry) * bone.scaleY;
        }
        const int parent = bone.data->parent;
        if (parent < 0) {
            // Flip and skeleton position enter at root bones alone, and descendants inherit them
            // through the parent matrix. With flipX, x = 100 and a root at 10, worldX is 10 * -1 +
            // 100 = 90.
            bone.a = la * sx;
            bone.b = lb * sx;
            bone.c = lc * sy;
            bone.d = ld * sy;
            bone.worldX = bone.x * sx + x;
            bone.worldY = bone.y * sy + y;
            continue;
        }
        const Bone& p = bones_[static_cast<std::size_t>(parent)];
        // The local offset goes through the parent's matrix. A parent at (5, 0) turned by 90
        // degrees has a = 0, b = -1, c = 1, d = 0, so a child at (10, 0) lands at (5, 10).
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
        bone.a = p.a * la + p.b * lc;
        bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc;
        bone.d = p.c * lb + p.d * ld;
    }
}

} // namespace hearth::engine
