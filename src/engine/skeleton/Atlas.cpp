/*
 * Reads atlas text in one pass over its lines and builds the pages, the regions and an index by
 * name. A line without a colon is a name that opens a page or a region; a line with one is a key
 * and value for the region being read, or else for the latest page. That state is carried by
 * expectPage, region and sizeGiven, and each region is checked and completed when a name, a blank
 * line or the end of the text closes it. Lookups go through the index, which is filled once all
 * regions are in.
 */
#include "engine/skeleton/Atlas.h"

#include <charconv>
#include <sstream>

#include "core/Error.h"

namespace hearth::engine {

namespace {

// Stripping '\r' lets files with Windows line ends parse the same; a line of blanks alone comes
// back empty and so counts as a blank line.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// `want` is a minimum: further numbers are returned too, and the callers here ignore them.
std::vector<int> numbers(const std::string& value, std::size_t want, const std::string& where) {
    std::vector<int> out;
    std::stringstream ss(value);
    std::string part;
    while (std::getline(ss, part, ',')) {
        part = trim(part);
        int n = 0;
        const auto r = std::from_chars(part.data(), part.data() + part.size(), n);
        // The whole part must be consumed, so "12px", "1.5" and an empty part fail, as does a
        // number too large for int.
        if (r.ec != std::errc() || r.ptr != part.data() + part.size()) throw core::Error(where + ": \"" + value + "\" is not a list of numbers");
        out.push_back(n);
    }
    if (out.size() < want) throw core::Error(where + ": " + std::to_string(want) + " numbers expected in \"" + value + "\"");
    return out;
}

} // namespace

std::shared_ptr<Atlas> Atlas::parse(const std::string& text, const std::string& fileName) {
    auto atlas = std::make_shared<Atlas>();
    atlas->fileName_ = fileName;
    std::stringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool expectPage = true; // after a blank line (or at the start) the next name is a page
    AtlasRegion* region = nullptr;
    bool sizeGiven = false;
    auto finishRegion = [&] {
        if (!region) return;
        if (!sizeGiven) throw core::Error("atlas " + fileName + ": region \"" + region->name + "\" has no size");
        // Without "orig" or "offsets" nothing was stripped, so a region packed at 64 x 32 also has
        // an original size of 64 x 32.
        if (region->origWidth == 0 && region->origHeight == 0) {
            region->origWidth = region->width;
            region->origHeight = region->height;
        }
        region = nullptr;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string where = "atlas " + fileName + " line " + std::to_string(lineNo);
        const std::string line = trim(raw);
        if (line.empty()) {
            finishRegion();
            expectPage = true;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            // Closing the region also clears the pointer into regions_, which the push_back below
            // may invalidate by moving the elements.
            finishRegion();
            if (expectPage) {
                atlas->pages_.push_back({line, 0, 0, false, nullptr});
                expectPage = false;
            } else {
                if (atlas->pages_.empty()) throw core::Error(where + ": a region before any page");
                atlas->regions_.push_back({});
                region = &atlas->regions_.back();
                region->name = line;
                region->page = static_cast<int>(atlas->pages_.size()) - 1;
                sizeGiven = false;
            }
            continue;
        }
        if (atlas->pages_.empty()) throw core::Error(where + ": \"" + line + "\" before the first page name");
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        // Keys after a blank line still belong to the latest page, and the next name is then a
        // region, not a new page.
        expectPage = false;
        if (!region) {
            AtlasPage& page = atlas->pages_.back();
            if (key == "size") {
                const auto n = numbers(value, 2, where);
                page.width = n[0];
                page.height = n[1];
            } else if (key == "filter") {
                // Only the start of the value counts: "Linear,Nearest" is linear, "Nearest,Linear"
                // is not.
                page.linear = value.rfind("Linear", 0) == 0;
            }
            continue;
        }
        if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
            if (value != "true" && value != "false" && value != "90" && value != "0")
                throw core::Error(where + ": rotation \"" + value + "\" is not supported (only a quarter turn)");
        } else if (key == "xy") {
            const auto n = numbers(value, 2, where);
            region->x = n[0];
            region->y = n[1];
        } else if (key == "size") {
            const auto n = numbers(value, 2, where);
            region->width = n[0];
            region->height = n[1];
            sizeGiven = true;
        } else if (key == "bounds") {
            // "xy" and "size" in one: "2,4,64,32" puts a 64 x 32 region at x 2, y 4.
            const auto n = numbers(value, 4, where);
            region->x = n[0];
            region->y = n[1];
            region->width = n[2];
            region->height = n[3];
            sizeGiven = true;
        } else if (key == "orig") {
            const auto n = numbers(value, 2, where);
            region->origWidth = n[0];
            region->origHeight = n[1];
        } else if (key == "offset") {
            const auto n = numbers(value, 2, where);
            region->offsetX = n[0];
            region->offsetY = n[1];
        } else if (key == "offsets") {
            // "offset" and "orig" in one, in that order.
            const auto n = numbers(value, 4, where);
            region->offsetX = n[0];
            region->offsetY = n[1];
            region->origWidth = n[2];
            region->origHeight = n[3];
        }
    }
    // The last region may have no line after it to close it, so its size check and original size
    // are settled here.
    finishRegion();
    if (atlas->pages_.empty()) throw core::Error("atlas " + fileName + ": no page");
    // emplace keeps the first entry, so of several regions with one name the earliest is found;
    // the others still count in regionCount(). Positions are stored, not pointers, so they don't
    // depend on where the vector keeps its elements.
    for (std::size_t i = 0; i < atlas->regions_.size(); ++i) atlas->byName_.emplace(atlas->regions_[i].name, i);
    return atlas;
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &regions_[it->second];
}

} // namespace hearth::engine
