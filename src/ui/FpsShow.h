#pragma once
// A frame-rate readout for testing builds: frames counted over at least a second of real time, shown as
// "FPS: <n>" in red at 24 pixels, in a 100 by 100 box whose top left is 260 pixels left of the top centre of
// the screen. While the game is paused (time scale 0) nothing is counted and the readout keeps its value.
#include <string>

#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class Text;
} // namespace hearth::engine

namespace hearth::ui {

class FpsShow : public engine::Behaviour {
public:
    float m_LastUpdateShowTime = 0;
    float m_UpdateShowDeltaTime = 1;
    int m_FrameUpdate = 0;
    int m_FPS = 0;

    void Start() override;
    void Update() override;
    // Draws the readout (the screen overlay's label), every frame after the updates.
    void LateUpdate() override;

    std::string label() const { return "FPS: " + std::to_string(m_FPS); }

private:
    core::Weak<engine::Text> text_;
};

} // namespace hearth::ui
