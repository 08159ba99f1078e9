/*
 * Answers lookups by name over the loaded skeleton data: bones and slots through hash tables,
 * skins, events and animations by a linear scan. The tables and the default skin are filled by
 * index(), so bone and slot lookups find nothing until it has run.
 */
#include "engine/skeleton/SkeletonData.h"

namespace hearth::engine {

void SkeletonData::index() {
    boneIndex_.clear();
    slotIndex_.clear();
    // emplace keeps an existing entry, so the first of several bones or slots with the same name
    // is the one found.
    for (const BoneData& b : bones) boneIndex_.emplace(b.name, b.index);
    for (const SlotData& s : slots) slotIndex_.emplace(s.name, s.index);
    // Cached as a plain pointer, so index() must run again if the skins are replaced.
    defaultSkin_ = findSkin("default");
}

int SkeletonData::findBone(const std::string& name) const {
    const auto it = boneIndex_.find(name);
    return it == boneIndex_.end() ? -1 : it->second;
}

int SkeletonData::findSlot(const std::string& name) const {
    const auto it = slotIndex_.find(name);
    return it == slotIndex_.end() ? -1 : it->second;
}

const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins)
        if (s->name() == name) return s.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(const std::string& name) const {
    for (const auto& e : events)
        if (e->name == name) return e.get();
    return nullptr;
}

const SkeletonClip* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a->name == name) return a.get();
    return nullptr;
}

} // namespace hearth::engine
