/*
 * Draws rectangles into an RGBA byte frame on the CPU. drawQuad maps a quad to a clipped box of
 * screen pixels, then carries each pixel centre back through the inverse map into local space,
 * where the edges, the radial cut, the holes and the texture are tested or read; what is left goes
 * to blend. Screen y counts upwards while the frame stores its top row first, so drawQuad and
 * fillRect both flip the row. Nothing is kept between calls except the frame's pixels, so the
 * order of calls decides what lies on top.
 */
#include "engine/render/RendererRaster.h"

#include <algorithm>
#include <cmath>

#include "engine/asset/Material.h"
#include "engine/asset/Texture.h"

namespace hearth::engine {

namespace {

// The cast cuts towards zero, so a negative value with a fraction needs one less: -0.25 casts to
// 0, which is above it, and gives -1.
inline int floorInt(float f) {
    const int i = static_cast<int>(f);
    return f < static_cast<float>(i) ? i - 1 : i;
}

// Measures the angle from `start` in the direction of the sweep and compares it with the sweep's
// size. With start at a quarter turn and sweep minus a quarter, a point at angle 0 is a quarter
// turn along and shows; one at half a turn comes out as minus a quarter, wraps to three quarters
// and is cut.
bool insideSlice(const RendererRadial& r, core::Vector2 p) {
    constexpr float kTurn = 6.28318531f;
    if (r.sweep >= kTurn || r.sweep <= -kTurn) return true;
    if (r.sweep == 0) return false;
    const float a = std::atan2(p.y - r.centre.y, p.x - r.centre.x);
    float d = r.sweep > 0 ? a - r.start : r.start - a;
    d = std::fmod(d, kTurn);
    if (d < 0) d += kTurn;
    return d <= std::fabs(r.sweep);
}

struct Texel {
    float r, g, b, a;
};

// Texel coordinates outside the texture wrap or stick to the edge. The double modulo is needed
// because % keeps the sign of its left side: x = -1 with w = 4 gives -1, then 3.
Texel fetch(const Texture& t, int x, int y, bool repeat) {
    const int w = t.width(), h = t.height();
    if (repeat) {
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
        return fetch(t, floorInt(fx), floorInt(fy), repeat);
    // Texel centres lie at half units, hence the shift. On a texture 4 wide, u = 0.5 gives fx = 2
    // and x = 1.5, so texels 1 and 2 count half each.
    const float x = fx - 0.5f, y = fy - 0.5f;
    const int x0 = floorInt(x), y0 = floorInt(y);
    const float ax = x - x0, ay = y - y0;
    const Texel a = fetch(t, x0, y0, repeat), b = fetch(t, x0 + 1, y0, repeat);
    const Texel c = fetch(t, x0, y0 + 1, repeat), d = fetch(t, x0 + 1, y0 + 1, repeat);
    auto mix = [&](float p, float q, float r, float s) { return (p * (1 - ax) + q * ax) * (1 - ay) + (r * (1 - ax) + s * ax) * ay; };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

// Source over destination, straight alpha, in 8-bit steps.
inline int toByte(float v) { return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255 + 0.5f); }
void blend(std::uint8_t* p, float r, float g, float b, float a) {
    const int ia = toByte(a);
    if (ia == 0) return;
    if (ia == 255) {
        p[0] = static_cast<std::uint8_t>(toByte(r));
        p[1] = static_cast<std::uint8_t>(toByte(g));
        p[2] = static_cast<std::uint8_t>(toByte(b));
        p[3] = 255;
        return;
    }
    const int keep = 255 - ia;
    // The weights add up to 255, so the result stays in a byte, and 127 rounds the division: 255
    // at ia = 128 over 0 gives 32767 / 255 = 128.
    auto mix = [&](std::uint8_t& d, int s) { d = static_cast<std::uint8_t>((s * ia + d * keep + 127) / 255); };
    mix(p[0], toByte(r));
    mix(p[1], toByte(g));
    mix(p[2], toByte(b));
    p[3] = static_cast<std::uint8_t>(ia + (p[3] * keep + 127) / 255);
}

} // namespace

// Edges go to the nearest pixel boundary, so rectangles that share an edge leave neither gap nor
// overlap: x = 0.4 with width 2 covers pixels 0 and 1.
void RendererRaster::fillRect(RendererFrame& frame, const core::Rect& r, core::Color c) {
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
            // The alpha replaces the frame's instead of blending with it: 0.5 is stored as 128.
            p[3] = static_cast<std::uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
}

void RendererRaster::drawQuad(RendererFrame& frame, const RendererQuad& q, const RendererAffine& graphicToScreen,
                              const core::Rect& clip, const RendererPaint& graphicPaint) {
    const RendererAffine identity{};
    const bool placed = q.place.a != identity.a || q.place.b != 0 || q.place.c != 0 || q.place.d != identity.d ||
                        q.place.tx != 0 || q.place.ty != 0;
    // The quad's own placement comes first and the graphic's map second. toCanvas gets the same
    // treatment below, since the hole tests also start from the quad's local coordinates.
    const RendererAffine toScreen = placed ? graphicToScreen.after(q.place) : graphicToScreen;
    RendererPaint paint = graphicPaint;
    if (placed) paint.toCanvas = graphicPaint.toCanvas.after(q.place);
    // Must come before the inverse and before the divisions by width and height further down.
    if (q.local.width <= 0 || q.local.height <= 0 || !toScreen.invertible()) return;
    const core::Color tint = q.untinted ? q.color
                                        : core::Color{q.color.r * paint.tint.r, q.color.g * paint.tint.g,
                                                      q.color.b * paint.tint.b, q.color.a * paint.tint.a};
    if (tint.a <= 0) return;
    const core::Rect box = toScreen.bounds(q.local);
    const float cx0 = std::max({box.x, clip.x, 0.0f}), cy0 = std::max({box.y, clip.y, 0.0f});
    const float cx1 = std::min({box.x + box.width, clip.x + clip.width, static_cast<float>(frame.width)});
    const float cy1 = std::min({box.y + box.height, clip.y + clip.height, static_cast<float>(frame.height)});
    // Pixels whose centre lies inside.
    const int x0 = static_cast<int>(std::ceil(cx0 - 0.5f)), x1 = static_cast<int>(std::ceil(cx1 - 0.5f));
    // The upper ends are exclusive: a span from 2.5 to 5.5 gives pixels 2 to 4, and the centre at
    // 5.5 is left to a neighbour that begins there.
    const int y0 = static_cast<int>(std::ceil(cy0 - 0.5f)), y1 = static_cast<int>(std::ceil(cy1 - 0.5f));
    if (x0 >= x1 || y0 >= y1) return;

    const RendererAffine inv = toScreen.inverse();
    const Material* m = paint.material;
    const Material::Shader shader = m ? m->shader() : Material::Shader::Default;
    core::Vector4 centre;
    float sliderX = 0, sliderY = 0, slider = 0;
    if (shader != Material::Shader::Default) {
        centre = m->GetVector("_Center");
        sliderX = m->GetFloat("_SliderX");
        sliderY = m->GetFloat("_SliderY");
        slider = m->GetFloat("_Slider");
    }
    const float qx1 = q.local.x + q.local.width, qy1 = q.local.y + q.local.height;
    const float su = q.uv.width / q.local.width, sv = q.uv.height / q.local.height;
    // A texture of one texel (the white of plain images) is a colour: no sampling per pixel.
    const bool plain = !q.texture || (q.texture->width() == 1 && q.texture->height() == 1);
    Texel flat{1, 1, 1, 1};
    if (q.texture && plain) flat = fetch(*q.texture, 0, 0, false);
    // Without the cross terms local.y is constant along a row, and inv.a cannot be zero because
    // the map is invertible.
    const bool axisAligned = inv.b == 0 && inv.c == 0;
    for (int sy = y0; sy < y1; ++sy) {
        std::uint8_t* row = &frame.pixels[static_cast<std::size_t>(frame.height - 1 - sy) * frame.width * 4];
        // Local coordinates step by (inv.a, inv.b) per pixel along the row.
        core::Vector2 local = inv.apply({x0 + 0.5f, sy + 0.5f});
        int from = x0, to = x1;
        if (axisAligned) {
            // The row's span inside the quad, found once instead of tested per pixel.
            if (local.y < q.local.y || local.y > qy1) continue;
            // Distances from the first pixel centre to the quad's sides, in pixels; a mirrored map
            // swaps them, hence the min and max. With inv.a = 0.5, local.x = 0.25 and a quad from
            // 0 to 4 they are -0.5 and 7.5, which gives the 8 pixels from x0 to x0 + 7. The small
            // tolerance keeps centres that rounding puts just outside an edge.
            const float lx0 = (q.local.x - local.x) / inv.a, lx1 = (qx1 - local.x) / inv.a;
            const float a0 = std::min(lx0, lx1), a1 = std::max(lx0, lx1);
            from = std::max(x0, x0 + static_cast<int>(std::ceil(a0 - 1e-4f)));
            to = std::min(x1, x0 + static_cast<int>(std::floor(a1 + 1e-4f)) + 1);
            if (from >= to) continue;
            local.x += inv.a * static_cast<float>(from - x0);
        }
        // The local position advances in the loop header, so pixels skipped by `continue` still
        // move it.
        for (int sx = from; sx < to; ++sx, local.x += inv.a, local.y += inv.b) {
            if (!axisAligned && (local.x < q.local.x || local.x > qx1 || local.y < q.local.y || local.y > qy1)) continue;
            if (q.radial.on && !insideSlice(q.radial, local)) continue;
            if (shader != Material::Shader::Default) {
                const core::Vector2 c = paint.toCanvas.apply(local);
                const float dx = c.x - centre.x, dy = c.y - centre.y;
                // The sliders are half extents in canvas units: a sliderX of 50 cuts a hole 100
                // wide.
                if (shader == Material::Shader::RectHole && std::fabs(dx) <= sliderX && std::fabs(dy) <= sliderY) continue;
                if (shader == Material::Shader::CircleHole && dx * dx + dy * dy <= slider * slider) continue;
            }
            const Texel t = plain ? flat : sample(*q.texture, q.uv.x + (local.x - q.local.x) * su, q.uv.y + (local.y - q.local.y) * sv);
            blend(row + sx * 4, t.r * tint.r, t.g * tint.g, t.b * tint.b, t.a * tint.a);
        }
    }
}

} // namespace hearth::engine
