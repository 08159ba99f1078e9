#pragma once
// What a skeleton file describes, read once and shared by every skeleton built from it: bones (parent
// first), slots in drawing order with their setup attachment and colour, skins, user events and
// animations. Changing it (a slot's setup attachment, say) shows on every skeleton made from it at its next
// setup pose.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/Skin.h"

namespace hearth::engine {

class Atlas;

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1; // -1: the root
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    core::Color color;
    std::optional<std::string> attachmentName; // shown in the setup pose; none: nothing
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonData {
public:
    std::string fileName; // where it was read from, for messages
    std::string version;  // the editor version the file names
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins; // the "default" skin (when there is one) among them
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<SkeletonClip>> animations;
    std::shared_ptr<Atlas> atlas; // keeps the page textures the attachments draw from

    // Lookups by name; -1 or null when there is none.
    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Skin* defaultSkin() const { return defaultSkin_; }
    const EventData* findEvent(const std::string& name) const;
    const SkeletonClip* findAnimation(const std::string& name) const;

    // Builds the name tables once everything is read.
    void index();

private:
    std::unordered_map<std::string, int> boneIndex_, slotIndex_;
    const Skin* defaultSkin_ = nullptr;
};

} // namespace hearth::engine
