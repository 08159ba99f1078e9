#pragma once
// A tap on the background (no user-interface object under the finger) shows a short wave where the finger
// touched, under `rect`, and calls the script function "ClickBackground". The wave is a copy of the asset
// "ClickEffect" of the bundle "prefabonload", destroyed after kLifetime seconds.
#include <memory>

#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class Asset;
class Camera;
class RectTransform;
} // namespace hearth::engine

namespace hearth::ui {

class ClickEffect : public engine::Behaviour {
public:
    static constexpr double kLifetime = 0.67;

    std::shared_ptr<engine::Asset> effectGo;
    core::Weak<engine::RectTransform> rect;
    core::Weak<engine::Camera> cam;

    void Start() override;
    void Update() override;
};

} // namespace hearth::ui
