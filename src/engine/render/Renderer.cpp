/*
 * Turns the scene into pixels. render() builds the canvas draw list once, then goes through the
 * cameras, clearing each one's area, drawing its world objects and then the canvas items it hosts,
 * and ends with the overlays. A camera with a target texture goes through renderToTexture()
 * instead, which uses a second buffer so that the screen frame is untouched. Both buffers belong
 * to the single instance and are reused from call to call.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/asset/Material.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/Screen.h"
#include "engine/object/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererDrawList.h"
#include "engine/render/RendererRaster.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/Graphic.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/TextMesh.h"

namespace hearth::engine {

namespace {

// Draws one graphic of the draw list. The quads vector is scratch space owned by the caller: it is
// emptied here and passed on so that its memory is reused.
void drawItem(RendererFrame& frame, const RendererDrawItem& item, const core::Rect& area, std::vector<RendererQuad>& quads) {
    if (!item.visible) return;
    quads.clear();
    item.graphic->buildQuads(quads, item.rect);
    if (quads.empty()) return;
    // Effects change the quads in component order, each working on what the one before it left.
    for (const auto& c : item.graphic->sceneObject().components())
        if (auto* effect = dynamic_cast<BaseMeshEffect*>(c.get()); effect && !c->destroyed() && effect->isActiveAndEnabled())
            effect->ModifyQuads(quads, *item.graphic);
    // An unclipped item is still held to the area, so a canvas cannot draw outside its camera's
    // viewport.
    const core::Rect clip = item.clipped ? area.intersect(item.clip) : area;
    RendererPaint paint;
    const Material& m = item.graphic->materialForRendering();
    const core::Color mc = m.color();
    const core::Color gc = item.graphic->drawColor();
    // Graphic and material colours multiply per channel: an alpha of 0.5 on both gives 0.25.
    paint.tint = {gc.r * mc.r, gc.g * mc.g, gc.b * mc.b, gc.a * mc.a};
    paint.material = &m;
    paint.toCanvas = item.toCanvas;
    for (const RendererQuad& q : quads) RendererRaster::drawQuad(frame, q, item.toScreen, clip, paint);
}

// Collects the drawables this camera can see, sorts them back to front and draws them. Later quads
// land over earlier ones, so the sort alone decides what is on top.
void drawWorld(RendererFrame& frame, const Camera& cam, const core::Rect& area, std::vector<RendererQuad>& quads) {
    struct Entry {
        Behaviour* b;
        int order;
        float distance;
    };
    std::vector<Entry> entries;
    for (Behaviour* b : SpriteRenderer::worldDrawables()) {
        if (b->destroyed() || !b->isActiveAndEnabled()) continue;
        // Only the object's position is tested against the clip planes, so an object is kept or
        // dropped as a whole.
        const float d = cam.WorldToScreenPoint(b->transform()->position()).z;
        if (d < cam.nearClipPlane() || d > cam.farClipPlane()) continue;
        int order = 0;
        // The last branch casts without a check: worldDrawables() must hold nothing but these
        // three types. A new kind needs a branch here and in the drawing loop below.
        if (auto* s = dynamic_cast<SpriteRenderer*>(b)) order = s->sortingOrder;
        else if (auto* k = dynamic_cast<SkeletonAnimation*>(b)) order = k->sortingOrder;
        else order = static_cast<TextMesh*>(b)->sortingOrder;
        entries.push_back({b, order, d});
    }
    // Order 0 at distance 10 comes first, then order 0 at 5, then order 1 at 20. Full ties keep
    // their place in worldDrawables(), so equal objects do not swap from frame to frame.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.distance > b.distance;
    });
    for (const Entry& e : entries) {
        quads.clear();
        if (auto* s = dynamic_cast<SpriteRenderer*>(e.b)) s->buildQuads(quads);
        else if (auto* k = dynamic_cast<SkeletonAnimation*>(e.b)) k->buildQuads(quads);
        else static_cast<TextMesh*>(e.b)->buildQuads(quads);
        const RendererAffine toScreen = RendererDrawList::screenMap(*e.b->transform(), &cam);
        RendererPaint paint;
        for (const RendererQuad& q : quads) RendererRaster::drawQuad(frame, q, toScreen, area, paint);
    }
}

// With any other clear flag the area keeps what was drawn before, so a later camera draws over an
// earlier one.
void clearArea(RendererFrame& frame, const Camera& cam, const core::Rect& area) {
    if (cam.clearFlags() == Camera::ClearFlags::SolidColor || cam.clearFlags() == Camera::ClearFlags::Skybox) {
        core::Color bg = cam.backgroundColor();
        // The background is filled opaque, whatever alpha the camera's colour has.
        bg.a = 1;
        RendererRaster::fillRect(frame, area, bg);
    }
}

} // namespace

void Renderer::renderToTexture(Camera& cam) {
    RenderTexture* target = cam.targetTexture().get();
    if (!target) return;
    const int w = target->width(), h = target->height();
    // Start from what the texture holds, so that a camera that does not clear draws over it.
    offscreen_.resize(w, h);
    // The copy needs exactly four bytes a pixel; otherwise the buffer stays at the zeros resize()
    // wrote, which is transparent black.
    if (static_cast<int>(target->pixels().size()) == w * h * 4) offscreen_.pixels = target->pixels();
    const core::Rect whole{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const core::Rect area = whole.intersect(cam.pixelRect());
    clearArea(offscreen_, cam, area);
    std::vector<RendererQuad> quads;
    drawWorld(offscreen_, cam, area, quads);
    target->setPixels(w, h, offscreen_.pixels);
}

Renderer& Renderer::instance() {
    static Renderer r;
    return r;
}

const RendererFrame& Renderer::render() {
    const int w = Screen::width(), h = Screen::height();
    if (frame_.width != w || frame_.height != h) frame_.resize(w, h);
    // Parts of the screen that no camera clears stay opaque black.
    frame_.clear({0, 0, 0, 1});
    const core::Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
    std::vector<RendererDrawItem> items;
    RendererDrawList::build(items);
    std::vector<RendererQuad> quads;
    for (Camera* cam : Camera::allCameras()) {
        if (cam->targetTexture()) {
            // Runs in camera order, so a camera later in the list can show a texture filled here
            // in the same frame.
            renderToTexture(*cam);
            continue;
        }
        const core::Rect area = screen.intersect(cam->pixelRect());
        clearArea(frame_, *cam, area);
        drawWorld(frame_, *cam, area, quads);
        for (const RendererDrawItem& item : items)
            if (item.camera == cam) drawItem(frame_, item, area, quads);
    }
    // Overlays wait until every camera is done, so they lie over all of them.
    for (const RendererDrawItem& item : items)
        if (!item.camera) drawItem(frame_, item, screen, quads);
    ++rendered_;
    // Lets renderedFrame() tell that this frame is drawn; the starting value of -1 matches no
    // frame count from 0 up.
    renderedAtFrame_ = Time::frameCount;
    // This is the renderer's own buffer, not a copy: the next render() overwrites it.
    return frame_;
}

const RendererFrame& Renderer::renderedFrame() {
    // The size is compared too, so a screen resized after the frame was drawn gets a new one.
    if (renderedAtFrame_ == Time::frameCount && frame_.width == Screen::width() && frame_.height == Screen::height())
        return frame_;
    return render();
}

// Draws anew even if this frame was drawn already. The view points into the frame's pixels and
// holds no copy.
void Renderer::presentTo(PlatformBackend& platform) { platform.present(render().view()); }

} // namespace hearth::engine
