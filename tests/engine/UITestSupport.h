#pragma once
// Shared by the user-interface tests: a clean engine with an 800x600 screen, an overlay canvas, widgets
// placed by their bottom-left corner in screen pixels, and touches fed in the frame's platform-events phase
// (as SDL and --input feed them).
#include <functional>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "core/Value.h"
#include "engine/event/EventSystem.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIEvent.h"

namespace uitest {

using namespace hearth;
using namespace hearth::engine;

class UIFixture : public scenetest::EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An overlay canvas covering the screen (one canvas unit = one pixel).
    SceneObject* makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
    // A child object with a RectTransform whose bottom-left corner sits at (x, y) of the parent's rectangle.
    SceneObject* makeRect(SceneObject* parent, const std::string& name, float x, float y, float w, float h);
    template <class T> T* add(SceneObject* parent, const std::string& name, float x, float y, float w, float h) {
        return makeRect(parent, name, x, y, w, h)->AddComponent<T>();
    }

    // Touches, each followed by one frame. Positions are screen pixels from the bottom left.
    void down(float x, float y, int id = 0);
    void move(float x, float y, int id = 0);
    void up(float x, float y, int id = 0);
    void tap(float x, float y, int id = 0) {
        down(x, y, id);
        up(x, y, id);
    }
    // Runs `f` in the platform-events phase of the next frame, then runs that frame.
    void frame(std::function<void()> f = {});

    // A listener that writes down each firing's values.
    core::CallableRef recorder(std::vector<core::Values>& calls);

private:
    std::vector<std::function<void()>> pending_;
};

} // namespace uitest
