/*
 * Turns raw font bytes into SDL_ttf handles on demand and reads two fonts from the system's disk.
 * The ".ttf" loader stores just the bytes and a name; SDL_ttf is started and a handle opened when
 * at() or provides() first needs one. Handles stay in sizes_ by pixel size until the destructor
 * closes them. A face that fails to open sets failed_, after which at() tries no further size.
 */
#include "engine/asset/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"

namespace hearth::engine {

namespace {

// The static initialiser runs once, so a failed start is logged once and later calls get the same
// false.
bool initTtf() {
    static const bool ok = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        core::Log::error(std::string("text rendering is off: SDL_ttf failed to start: ") + TTF_GetError());
        return false;
    }();
    return ok;
}

const bool loader = [] {
    AssetTypes::add(".ttf", [](const std::string& fullName, std::string bytes, const Bundle*) -> std::shared_ptr<Asset> {
        auto f = std::make_shared<Font>(std::move(bytes));
        // The name is the file part without its last extension: "fonts/Foo.Bold.ttf" becomes
        // "Foo.Bold".
        const auto slash = fullName.find_last_of('/');
        std::string name = fullName.substr(slash == std::string::npos ? 0 : slash + 1);
        if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
        f->setName(name);
        return f;
    });
    return true;
}();

} // namespace

Font::Font(std::string bytes) : bytes_(std::move(bytes)) {}

Font::~Font() {
    // Handles are closed in the destructor's body because bytes_, which SDL_ttf reads from, is
    // destroyed after it.
    for (auto& [size, f] : sizes_)
        if (f) TTF_CloseFont(f);
}

_TTF_Font* Font::at(int pixelSize) {
    // Clamping comes before the lookup, so 0 and -3 share the handle of size 1, and 9000 shares
    // that of 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = sizes_.find(pixelSize); it != sizes_.end()) return it->second;
    // A failed start of SDL_ttf does not set failed_, so usable() stays true in that case.
    if (failed_ || !initTtf()) return nullptr;
    // SDL_ttf reads the bytes while the font is open: they live in this object as long as it does.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    // The 1 hands rw to SDL_ttf, which frees it even when opening fails.
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!f) {
        failed_ = true;
        core::Log::warning("font \"" + name() + "\" cannot be opened: " + TTF_GetError());
        return nullptr;
    }
    sizes_[pixelSize] = f;
    return f;
}

bool Font::provides(std::uint32_t codePoint) {
    // Any size answers: which glyphs a face has does not depend on the size it is opened at.
    TTF_Font* f = sizes_.empty() ? at(16) : sizes_.begin()->second;
    return f && TTF_GlyphIsProvided32(f, codePoint) != 0;
}

namespace {

// The bytes are not checked here: a file that is no font still gives a Font, which then fails at
// its first at(). `without` ends the warning by telling what the user will see.
std::shared_ptr<Font> systemFont(const std::string& path, const char* name, const std::string& without) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        core::Log::warning(std::string("the font ") + name + " is missing (" + path + "): " + without);
        return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto f = std::make_shared<Font>(bytes.str());
    f->setName(name);
    return f;
}

} // namespace

std::string Font::defaultPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
std::string Font::fallbackPath() { return "/usr/share/fonts/truetype/tlwg/Garuda.ttf"; }

std::shared_ptr<Font> Font::defaultFont() {
    // A missing file is remembered too: the static then holds null for the rest of the process.
    static const std::shared_ptr<Font> font =
        systemFont(defaultPath(), kDefaultName, "texts without a font draw nothing");
    return font;
}

std::shared_ptr<Font> Font::fallbackFont() {
    static const std::shared_ptr<Font> font =
        systemFont(fallbackPath(), "Garuda", "Thai letters draw as boxes");
    return font;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Font>(r, "Font", "Engine").base<Asset>();
});

} // namespace hearth::engine
