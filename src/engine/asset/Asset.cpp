/*
 * Frees an asset's data and reads it back on demand: unloadData() marks the data as gone, and the
 * next ensureData() runs the reload callback and moves the fresh copy's data into the same object.
 */
#include "engine/asset/Asset.h"

#include <typeinfo>

namespace hearth::engine {

void Asset::unloadData() {
    if (destroyed() || dataUnloaded_ || !reload_) return; // nothing to read it back from: the data stays
    releaseData();
    dataUnloaded_ = true;
}

bool Asset::ensureData() const {
    if (!dataUnloaded_) return true;
    std::shared_ptr<Asset> fresh = reload_();
    // The exact type must match because adoptData() downcasts unchecked; on failure the flag stays
    // set, so the next use tries again.
    if (!fresh || typeid(*fresh) != typeid(*this)) return false;
    const_cast<Asset*>(this)->adoptData(*fresh);
    dataUnloaded_ = false;
    return true;
}

void TextAsset::adoptData(Asset& fresh) { bytes_ = std::move(static_cast<TextAsset&>(fresh).bytes_); }
void JsonDocumentAsset::adoptData(Asset& fresh) { json_ = std::move(static_cast<JsonDocumentAsset&>(fresh).json_); }

} // namespace hearth::engine
