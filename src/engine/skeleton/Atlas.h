#pragma once
// A texture atlas in the common text format of 2D skeleton tools: pages (a picture file each, with size,
// format, filter and repeat lines) and the named regions packed on them. Both the older keys ("xy", "size",
// "orig", "offset") and the newer ones ("bounds", "offsets") are read; "rotate: true" (or "90") means the
// region is stored turned a quarter turn clockwise on its page. Lines this reader does not use (format,
// repeat, index, split, pad) are skipped.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace hearth::engine {

class Texture;

struct AtlasPage {
    std::string file;                  // the picture's file name, relative to the atlas
    int width = 0, height = 0;         // from "size:", else the picture's own size
    bool linear = false;               // "filter: Linear,..."
    std::shared_ptr<Texture> texture;  // set by whoever loads the pictures
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0;                  // top left of its area on the page, pixels from the page's top left
    int width = 0, height = 0;         // packed size, unturned
    int origWidth = 0, origHeight = 0; // the picture's size before blank edges were stripped
    int offsetX = 0, offsetY = 0;      // where the packed part sits in the original, from its bottom left
    bool rotate = false;
};

class Atlas {
public:
    // Throws core::Error naming `fileName` and the line for text that is no atlas.
    static std::shared_ptr<Atlas> parse(const std::string& text, const std::string& fileName);

    std::vector<AtlasPage>& pages() { return pages_; }
    const std::vector<AtlasPage>& pages() const { return pages_; }
    // Null when the atlas has no region of that name.
    const AtlasRegion* findRegion(const std::string& name) const;
    std::size_t regionCount() const { return regions_.size(); }
    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
    std::unordered_map<std::string, std::size_t> byName_;
};

} // namespace hearth::engine
