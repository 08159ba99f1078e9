/*
 * Stores and looks up attachments by slot index and name together; adding under a pair already
 * present replaces the earlier attachment.
 */
#include "engine/skeleton/Skin.h"

namespace hearth::engine {

void Skin::add(int slotIndex, const std::string& attachmentName, std::shared_ptr<RegionAttachment> attachment) {
    attachments_[{slotIndex, attachmentName}] = std::move(attachment);
}

// The skin keeps ownership of the attachment returned.
const RegionAttachment* Skin::find(int slotIndex, const std::string& attachmentName) const {
    const auto it = attachments_.find(std::pair<int, std::string>(slotIndex, attachmentName));
    return it == attachments_.end() ? nullptr : it->second.get();
}

} // namespace hearth::engine
