/*
 * Draws solid rectangles and textured quads into a frame of four bytes per pixel on the CPU.
 * drawQuad() works backwards: it maps each candidate pixel centre into the quad's local space,
 * samples the texture there through sample() and fetch(), and lets blend() mix the result into the
 * frame. Screen y counts upwards while frame rows are stored top first, hence the flipped row
 * index in both drawing methods.
 */
#include "engine/RendererRaster.h"

#include <algorithm>
#include <cmath>

#include "engine/Material.h"
#include "engine/Texture.h"

namespace hearth::engine {

namespace {

struct Texel {
    float r, g, b, a;
};

Texel fetch(const Texture& t, int x, int y, bool repeat) {
    const int w = t.width(), h = t.height();
    if (repeat) {
        // The remainder of a negative number is negative in C++, so the width is added and the
        // remainder taken again: x -1 with width 4 gives -1, then 3, the last column.
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
    } else {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
    }
    // Texture rows are stored top first; y counts from the bottom.
    const std::uint8_t* p = &t.pixels()[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
    return {p[0] * (1 / 255.0f), p[1] * (1 / 255.0f), p[2] * (1 / 255.0f), p[3] * (1 / 255.0f)};
}

Texel sample(const Texture& t, float u, float v) {
    const bool repeat = t.wrapMode() == Texture::WrapMode::Repeat;
    const float fx = u * t.width(), fy = v * t.height();
    if (t.filterMode() == Texture::FilterMode::Point || (t.width() == 1 && t.height() == 1))
        return fetch(t, static_cast<int>(std::floor(fx)), static_cast<int>(std::floor(fy)), repeat);
    // Texel centres lie at half coordinates, so the position shifts by half a texel before the
    // four neighbours are mixed. At u 0.5 on a width of 4, fx is 2 and x is 1.5, which weighs
    // columns 1 and 2 equally.
    const float x = fx - 0.5f, y = fy - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float ax = x - x0, ay = y - y0;
    const Texel a = fetch(t, x0, y0, repeat), b = fetch(t, x0 + 1, y0, repeat);
    const Texel c = fetch(t, x0, y0 + 1, repeat), d = fetch(t, x0 + 1, y0 + 1, repeat);
    auto mix = [&](float p, float q, float r, float s) { return (p * (1 - ax) + q * ax) * (1 - ay) + (r * (1 - ax) + s * ax) * ay; };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

// Source-over mixing: the incoming colour is weighted by its alpha here, so callers pass it
// unmultiplied. White at alpha 0.5 over opaque black gives 128 in each colour channel and keeps
// alpha at 255; adding 0.5 rounds to nearest.
void blend(std::uint8_t* p, float r, float g, float b, float a) {
    if (a <= 0) return;
    a = std::min(a, 1.0f);
    const float keep = 1 - a;
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
    p[0] = ch(r * a + p[0] * (1 / 255.0f) * keep);
    p[1] = ch(g * a + p[1] * (1 / 255.0f) * keep);
    p[2] = ch(b * a + p[2] * (1 / 255.0f) * keep);
    p[3] = ch(a + p[3] * (1 / 255.0f) * keep);
}

} // namespace

void RendererRaster::fillRect(RendererFrame& frame, const core::Rect& r, core::Color c) {
    // Edges round to the nearest pixel boundary and are then limited to the frame: x 10.4 with
    // width 5 covers columns 10 to 14. Rectangles sharing an edge value thus neither overlap nor
    // leave a gap.
    const int x0 = std::max(0, static_cast<int>(std::floor(r.x + 0.5f)));
    const int x1 = std::min(frame.width, static_cast<int>(std::floor(r.x + r.width + 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::floor(r.y + 0.5f)));
    const int y1 = std::min(frame.height, static_cast<int>(std::floor(r.y + r.height + 0.5f)));
    for (int sy = y0; sy < y1; ++sy) {
        std::uint8_t* row = &frame.pixels[static_cast<std::size_t>(frame.height - 1 - sy) * frame.width * 4];
        for (int sx = x0; sx < x1; ++sx) {
            std::uint8_t* p = row + sx * 4;
            p[0] = p[3] = 0;
            blend(p, c.r, c.g, c.b, 1);
            // The fill replaces the pixel. Blending at alpha 1 keeps nothing of the old colour but
            // stores alpha 255, so the real alpha has to be written afterwards.
            p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
}

void RendererRaster::drawQuad(RendererFrame& frame, const RendererQuad& q, const RendererAffine& toScreen,
                              const core::Rect& clip, const RendererPaint& paint) {
    if (q.local.width <= 0 || q.local.height <= 0 || !toScreen.invertible()) return;
    const core::Color tint{q.color.r * paint.tint.r, q.color.g * paint.tint.g, q.color.b * paint.tint.b, q.color.a * paint.tint.a};
    if (tint.a <= 0) return;
    const core::Rect box = toScreen.bounds(q.local);
    const float cx0 = std::max({box.x, clip.x, 0.0f}), cy0 = std::max({box.y, clip.y, 0.0f});
    const float cx1 = std::min({box.x + box.width, clip.x + clip.width, static_cast<float>(frame.width)});
    const float cy1 = std::min({box.y + box.height, clip.y + clip.height, static_cast<float>(frame.height)});
    // Pixels whose centre lies inside.
    const int x0 = static_cast<int>(std::ceil(cx0 - 0.5f)), x1 = static_cast<int>(std::ceil(cx1 - 0.5f));
    // The upper bound is exclusive: from 2.3 to 5.5 the pixels are 2 to 4, as centre 5.5 belongs
    // to the next span. Since the box was already cut to the frame, the loops cannot index outside
    // it.
    const int y0 = static_cast<int>(std::ceil(cy0 - 0.5f)), y1 = static_cast<int>(std::ceil(cy1 - 0.5f));
    if (x0 >= x1 || y0 >= y1) return;

    const RendererAffine inv = toScreen.inverse();
    const Material* m = paint.material;
    const Material::Shader shader = m ? m->shader() : Material::Shader::Default;
    core::Vector4 centre;
    float sliderX = 0, sliderY = 0, slider = 0;
    // Any other shader implies a material, so `m` is not null here. The values are fetched once,
    // ahead of the pixel loops.
    if (shader != Material::Shader::Default) {
        centre = m->GetVector("_Center");
        sliderX = m->GetFloat("_SliderX");
        sliderY = m->GetFloat("_SliderY");
        slider = m->GetFloat("_Slider");
    }
    const float qx1 = q.local.x + q.local.width, qy1 = q.local.y + q.local.height;
    const float su = q.uv.width / q.local.width, sv = q.uv.height / q.local.height;
    for (int sy = y0; sy < y1; ++sy) {
        std::uint8_t* row = &frame.pixels[static_cast<std::size_t>(frame.height - 1 - sy) * frame.width * 4];
        for (int sx = x0; sx < x1; ++sx) {
            const core::Vector2 local = inv.apply({sx + 0.5f, sy + 0.5f});
            // The screen box of a rotated or skewed quad also holds pixels outside the quad, so
            // each centre is tested again in local space.
            if (local.x < q.local.x || local.x > qx1 || local.y < q.local.y || local.y > qy1) continue;
            if (shader != Material::Shader::Default) {
                const core::Vector2 c = paint.toCanvas.apply(local);
                const float dx = c.x - centre.x, dy = c.y - centre.y;
                // Pixels in the hole are skipped and keep what the frame already shows. The
                // distance is measured in canvas units and the rim counts as hole: with a slider
                // of 50, an offset of 30 and 40 gives 2500 against 2500 and is left out.
                if (shader == Material::Shader::RectHole && std::fabs(dx) <= sliderX && std::fabs(dy) <= sliderY) continue;
                if (shader == Material::Shader::CircleHole && dx * dx + dy * dy <= slider * slider) continue;
            }
            Texel t{1, 1, 1, 1};
            if (q.texture) t = sample(*q.texture, q.uv.x + (local.x - q.local.x) * su, q.uv.y + (local.y - q.local.y) * sv);
            blend(row + sx * 4, t.r * tint.r, t.g * tint.g, t.b * tint.b, t.a * tint.a);
        }
    }
}

} // namespace hearth::engine
