#pragma once
// An orthographic camera: it looks along its local +z axis and shows `orthographicSize` world units from
// the centre to the top of its viewport (a normalised rectangle of the screen). It converts between world
// points and screen pixels (origin at the bottom left; a screen point's z is its distance in front of the
// camera), draws the sprite renderers and text meshes in front of it, and hosts camera canvases.
#include <memory>
#include <vector>

#include "core/Math.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class RenderTexture;

class Camera : public Behaviour {
public:
    enum class ClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float s) { orthographicSize_ = s; }
    float depth() const { return depth_; }
    void setDepth(float d) { depth_ = d; }
    ClearFlags clearFlags() const { return clearFlags_; }
    void setClearFlags(ClearFlags f) { clearFlags_ = f; }
    core::Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(core::Color c) { backgroundColor_ = c; }
    // The viewport, normalised to the screen.
    core::Rect rect() const { return rect_; }
    void setRect(core::Rect r) { rect_ = r; }
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float d) { far_ = d; }

    // Where the camera draws: the screen (null), or an off-screen texture. With a texture, the viewport and
    // every pixel conversion are in the texture's pixels.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> t) { targetTexture_ = std::move(t); }

    // The viewport in screen pixels (the target texture's, when set), and its width over its height.
    core::Rect pixelRect() const;
    float aspect() const;

    core::Vector3 WorldToScreenPoint(core::Vector3 world) const;
    core::Vector3 ScreenToWorldPoint(core::Vector3 screen) const;
    core::Vector3 WorldToViewportPoint(core::Vector3 world) const;
    core::Vector3 ViewportToWorldPoint(core::Vector3 viewport) const;
    // World units per screen pixel.
    float unitsPerPixel() const;

    // The enabled camera whose object is named "Main Camera", else the first enabled camera; null when none.
    static Camera* main();
    // Enabled cameras, lowest depth first (the order they draw in).
    static std::vector<Camera*> allCameras();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float orthographicSize_ = 5;
    float depth_ = 0;
    ClearFlags clearFlags_ = ClearFlags::SolidColor;
    core::Color backgroundColor_{0.19f, 0.30f, 0.47f, 1};
    core::Rect rect_{0, 0, 1, 1};
    float near_ = 0.3f, far_ = 1000;
    std::shared_ptr<RenderTexture> targetTexture_;
};

} // namespace hearth::engine
