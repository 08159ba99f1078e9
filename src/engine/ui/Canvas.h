#pragma once
// The root of a user interface: the graphics below it are drawn in hierarchy order (later children on top)
// and hit front to back. Root canvases lay their rectangle out over the screen themselves:
//   ScreenSpaceOverlay  canvas units are screen pixels divided by the scale; drawn over everything else;
//   ScreenSpaceCamera   the same rectangle, placed `planeDistance` in front of `worldCamera` and drawn by it
//                       (without a camera it behaves as an overlay);
//   WorldSpace          laid out by its RectTransform like any object, drawn by `worldCamera` (or the main
//                       camera).
// The scale is `scaleFactor`, or, when `referenceResolution` is set, the factor that fits that resolution
// to the screen by width (matchWidthOrHeight 0) or height (1) or between, times `scaleFactor`.
// Root canvases, and nested ones with `overrideSorting`, are layers ordered by `sortingOrder`.
//
// A canvas makes sure an event system exists when it wakes, so that a user interface answers touches.
#include <vector>

#include "core/Math.h"
#include "core/Object.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class Camera;
class RectTransform;

class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    RenderMode renderMode() const { return renderMode_; }
    void setRenderMode(RenderMode m) { renderMode_ = m; }
    Camera* worldCamera() const;
    void setWorldCamera(Camera* c);
    float planeDistance() const { return planeDistance_; }
    void setPlaneDistance(float d) { planeDistance_ = d; }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int o) { sortingOrder_ = o; }
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool on) { overrideSorting_ = on; }
    float scaleFactor() const { return scaleFactor_; }
    void setScaleFactor(float s) { scaleFactor_ = s > 0 ? s : 1; }
    core::Vector2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(core::Vector2 r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float m) { match_ = m; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float p) { referencePixelsPerUnit_ = p > 0 ? p : 100; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // A layer of its own: a root canvas, or a nested one that overrides sorting.
    bool isLayer() const { return isRootCanvas() || overrideSorting_; }
    // The camera that draws this canvas, or null for an overlay (also a camera canvas without a camera).
    Camera* camera() const;
    // Screen pixels per canvas unit (for overlay and camera canvases).
    float effectiveScale() const;
    // Lays a root overlay or camera canvas's rectangle out over the screen; others are left alone.
    void layout();

    // Canvases that are on (enabled and active), in the order they were turned on.
    static std::vector<Canvas*> enabledCanvases();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    core::ObjectRef worldCamera_;
    float planeDistance_ = 100;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1;
    core::Vector2 referenceResolution_;
    float match_ = 0;
    float referencePixelsPerUnit_ = 100;
};

} // namespace hearth::engine
