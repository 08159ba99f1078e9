/*
 * Converts pictures between PNG or JPEG bytes and RGBA pixels in memory, and gives access to
 * single texels. Decoding goes through SDL_image into a surface, then row by row into a vector
 * that setPixels takes over; encoding wraps the pixels in a borrowed surface and writes through
 * StringSink. Pixel storage runs from the top row down while getPixel and setPixel count from the
 * bottom, so those two flip y. A texture also hands out one shared sprite, cut by settings that
 * parseSpriteSettings reads from JSON.
 */
#include "engine/asset/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"

namespace hearth::engine {

namespace {

// At this limit a square picture takes 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr int kMaxSide = 16384;

void initImage() {
    static const bool done = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)done;
}

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, and 1.0 becomes 255.5, cut to 255. The
// clamp keeps values outside 0..1 from wrapping.
std::uint8_t toByte(float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// An SDL stream that appends what is written to a string: the encoders write through it.
struct StringSink {
    static SDL_RWops* open(std::string& out) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->type = SDL_RWOPS_UNKNOWN;
        // The stream keeps its state in SDL's two spare pointers: the first is the target string,
        // the second holds the write position as a number. The string must outlive the stream.
        rw->hidden.unknown.data1 = &out;
        rw->hidden.unknown.data2 = nullptr;
        rw->size = [](SDL_RWops* c) -> Sint64 { return static_cast<Sint64>(target(c).size()); };
        // A position past the end is allowed; the next write grows the string and fills the gap
        // with zero bytes.
        rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
            Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? position(c) : static_cast<Sint64>(target(c).size());
            Sint64 pos = base + offset;
            if (pos < 0) return -1;
            c->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(pos));
            return pos;
        };
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
            std::string& s = target(c);
            const std::size_t pos = static_cast<std::size_t>(position(c));
            const std::size_t len = size * n;
            // Grows only when needed, so an encoder that seeks back overwrites earlier bytes in
            // place and keeps what follows them.
            if (s.size() < pos + len) s.resize(pos + len);
            std::memcpy(s.data() + pos, p, len);
            c->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(pos + len));
            return n;
        };
        // Frees only the stream; the string with the output stays with the caller.
        rw->close = [](SDL_RWops* c) -> int {
            SDL_FreeRW(c);
            return 0;
        };
        return rw;
    }
    static std::string& target(SDL_RWops* c) { return *static_cast<std::string*>(c->hidden.unknown.data1); }
    static Sint64 position(SDL_RWops* c) { return static_cast<Sint64>(reinterpret_cast<std::intptr_t>(c->hidden.unknown.data2)); }
};

// The surface borrows the texture's pixels without copying, so the texture must outlive it and
// keep its pixels in place. SDL wants a mutable pointer, hence the cast. SDL surfaces also start
// at the top row, so no flip is needed.
SDL_Surface* surfaceOf(const Texture& t) {
    if (t.width() <= 0 || t.height() <= 0) throw core::Error("cannot encode an empty texture");
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(t.pixels().data()), t.width(), t.height(), 32,
                                              t.width() * 4, SDL_PIXELFORMAT_RGBA32);
}

} // namespace

Texture::Texture(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw core::Error("bad texture size " + std::to_string(width) + "x" + std::to_string(height));
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

std::shared_ptr<Texture> Texture::decode(const std::string& bytes, std::string* error) {
    auto t = std::make_shared<Texture2D>();
    // loadImage leaves its reason in SDL's error text, which is read right after the failure,
    // before another SDL call can replace it.
    if (!t->loadImage(bytes)) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    return t;
}

// Size and pixels change only in the final setPixels, so every earlier return leaves the texture
// as it was.
bool Texture::loadImage(const std::string& bytes) {
    initImage();
    if (bytes.empty()) {
        SDL_SetError("no bytes");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the stream whether or not decoding succeeds.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) return false;
    // Whatever the picture's own format, palette or grey included, this yields four bytes a pixel
    // in R, G, B, A order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    if (rgba->w <= 0 || rgba->h <= 0 || rgba->w > kMaxSide || rgba->h > kMaxSide) {
        SDL_FreeSurface(rgba);
        SDL_SetError("picture too large");
        return false;
    }
    std::vector<std::uint8_t> px(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface row may be padded: `pitch` is its real length in bytes,
    // while ours is exactly width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    setPixels(rgba->w, rgba->h, std::move(px));
    SDL_FreeSurface(rgba);
    return true;
}

std::string Texture::encodePng(bool withAlpha) const {
    initImage();
    SDL_Surface* s = surfaceOf(*this);
    // Without alpha an RGB copy replaces the borrowed surface. Freeing the borrowed one does not
    // free the texture's pixels.
    if (s && !withAlpha) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(s);
        s = rgb;
    }
    std::string out;
    SDL_RWops* rw = s ? StringSink::open(out) : nullptr;
    // The 1 closes the stream after writing. A failure in any earlier step also ends as -1, so
    // there is one throw, placed after the surface is freed.
    const int rc = rw ? IMG_SavePNG_RW(s, rw, 1) : -1;
    if (s) SDL_FreeSurface(s);
    if (rc != 0) throw core::Error(std::string("PNG encoding failed: ") + SDL_GetError());
    return out;
}

std::string Texture::encodeJpg(int quality) const {
    initImage();
    SDL_Surface* s = surfaceOf(*this);
    // JPEG has no alpha: encode from an RGB copy.
    SDL_Surface* rgb = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    std::string out;
    SDL_RWops* rw = rgb ? StringSink::open(out) : nullptr;
    // Out-of-range qualities are pulled in rather than refused: 0 encodes as 1 and 150 as 100.
    const int rc = rw ? IMG_SaveJPG_RW(rgb, rw, 1, std::clamp(quality, 1, 100)) : -1;
    if (rgb) SDL_FreeSurface(rgb);
    if (rc != 0) throw core::Error(std::string("JPEG encoding failed: ") + SDL_GetError());
    return out;
}

void Texture::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // Checked before anything is assigned, so a mismatch leaves the texture unchanged. A 2x3
    // picture needs exactly 24 bytes.
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw core::Error("texture pixels do not match the size");
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

// Takes over size and pixels only; filter, wrap, sprite settings and the cached sprite stay, so
// holders of this texture keep a working object. `fresh` must be a Texture, as the cast is
// unchecked, and loses its pixels.
void Texture::adoptData(Asset& fresh) {
    auto& t = static_cast<Texture&>(fresh);
    width_ = t.width_;
    height_ = t.height_;
    pixels_ = std::move(t.pixels_);
}

// ensureData must succeed before indexing, because releaseData empties the pixels but keeps the
// size. In a picture 10 wide and 4 high, (2, 0) lies in stored row 3, at byte (3 * 10 + 2) * 4 =
// 128.
core::Color Texture::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !ensureData()) return {0, 0, 0, 0};
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::setPixel(int x, int y, core::Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !ensureData()) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(height_ - 1 - y) * width_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

// The cache is a weak pointer because the sprite holds this texture strongly; a strong one would
// keep both alive forever. Changed settings show only once the old sprite is gone and a new one is
// cut. The texture must be owned by a shared_ptr, and a rect outside the picture makes
// Sprite::Create throw.
std::shared_ptr<Sprite> Texture::sprite() {
    if (auto s = sprite_.lock()) return s;
    const core::Rect whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    auto s = Sprite::Create(std::static_pointer_cast<Texture>(shared_from_this()),
                            spriteSettings_.rect.value_or(whole), spriteSettings_.pivot,
                            spriteSettings_.pixelsPerUnit, spriteSettings_.border);
    s->setName(name());
    sprite_ = s;
    return s;
}

// One instance serves all callers, so changing its pixels would change what each of them draws.
const std::shared_ptr<Texture>& Texture::white() {
    static const std::shared_ptr<Texture> t = [] {
        auto w = std::make_shared<Texture2D>(1, 1);
        w->pixels().assign(4, 255);
        w->setName("white");
        return std::static_pointer_cast<Texture>(w);
    }();
    return t;
}

// Keys that are absent keep their defaults: {"border": [4, 4, 4, 4]} leaves the pivot centred, 100
// pixels per unit and the whole picture as rect. The rect is not compared with a picture here;
// that waits until the sprite is cut.
SpriteSettings parseSpriteSettings(const std::string& text, const std::string& label) {
    SpriteSettings s;
    try {
        const nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object()) throw core::Error("not a JSON object");
        // Insists on an array of exactly `n` elements, so the indexing below stays in range; an
        // element that is not a number makes get throw.
        auto numbers = [&](const char* key, std::size_t n) {
            const auto& a = j.at(key);
            if (!a.is_array() || a.size() != n) throw core::Error(std::string("\"") + key + "\" needs " + std::to_string(n) + " numbers");
            std::vector<float> out;
            for (const auto& e : a) out.push_back(e.get<float>());
            return out;
        };
        for (const auto& [key, value] : j.items()) {
            if (key == "rect") {
                auto r = numbers("rect", 4);
                s.rect = core::Rect{r[0], r[1], r[2], r[3]};
            } else if (key == "pivot") {
                auto p = numbers("pivot", 2);
                s.pivot = {p[0], p[1]};
            } else if (key == "border") {
                auto b = numbers("border", 4);
                s.border = {b[0], b[1], b[2], b[3]};
            } else if (key == "pixelsPerUnit") {
                s.pixelsPerUnit = value.get<float>();
                if (!(s.pixelsPerUnit > 0)) throw core::Error("\"pixelsPerUnit\" must be positive");
            } else {
                // Refusing unknown keys turns a misspelt "pivots" into an error instead of a
                // silently default pivot.
                throw core::Error("unknown key \"" + key + "\"");
            }
        }
    } catch (const std::exception& e) {
        // Parser errors and the messages thrown above leave through here, so each one names the
        // sidecar it came from.
        throw core::Error(label + ": bad sprite sidecar: " + e.what());
    }
    return s;
}

} // namespace hearth::engine
