#pragma once
// A skin: the attachments it holds for each slot, by attachment name.
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/skeleton/RegionAttachment.h"

namespace hearth::engine {

class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void add(int slotIndex, const std::string& attachmentName, std::shared_ptr<RegionAttachment> attachment);
    // Null when the skin holds no such attachment for the slot.
    const RegionAttachment* find(int slotIndex, const std::string& attachmentName) const;
    std::size_t size() const { return attachments_.size(); }

private:
    std::string name_;
    std::map<std::pair<int, std::string>, std::shared_ptr<RegionAttachment>, std::less<>> attachments_;
};

} // namespace hearth::engine
