/*
 * Keeps key and touch state between events and frames. A touch enters at touchDown(), is updated
 * by its id, and leaves at the beginFrame() after its end, so game code has one frame to see it.
 * Moves and ups for unknown fingers are dropped.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace hearth::engine {

namespace {
Touch* findTouch(std::vector<Touch>& ts, int id) {
    auto it = std::find_if(ts.begin(), ts.end(), [id](const Touch& t) { return t.fingerId == id; });
    return it == ts.end() ? nullptr : &*it;
}
} // namespace

void Input::touchDown(int id, core::Vector2 p) {
    if (Touch* t = findTouch(touches_, id)) {
        t->deltaPosition = p - t->position;
        t->position = p;
        t->phase = TouchPhase::Began;
        return;
    }
    touches_.push_back(Touch{id, p, {}, TouchPhase::Began});
}

void Input::touchMove(int id, core::Vector2 p) {
    Touch* t = findTouch(touches_, id);
    if (!t) return;
    // Adds up over a frame: moves from 10 to 14 to 20 leave a delta of 10, not 6.
    t->deltaPosition = t->deltaPosition + (p - t->position);
    t->position = p;
    // Began survives a move in the same frame, or the start of the touch would go unseen.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
}

void Input::touchUp(int id, core::Vector2 p) {
    Touch* t = findTouch(touches_, id);
    if (!t) return;
    t->deltaPosition = t->deltaPosition + (p - t->position);
    t->position = p;
    t->phase = TouchPhase::Ended;
}

void Input::beginFrame() {
    down_.clear();
    up_.clear();
    text_.clear();
    // Ended touches were seen for one frame; the rest carry on as stationary until they move.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
}

void Input::reset() {
    held_.clear();
    down_.clear();
    up_.clear();
    touches_.clear();
    text_.clear();
}

} // namespace hearth::engine
