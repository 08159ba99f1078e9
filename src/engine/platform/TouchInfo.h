#pragma once
// One touch as scripts see it (Input.GetTouch(i)): a snapshot of the frame's touch, as a small plain object.
#include "core/Object.h"
#include "engine/platform/Input.h"

namespace hearth::engine {

class TouchInfo : public core::Object {
public:
    explicit TouchInfo(const Touch& t) : touch(t) {}
    Touch touch;
};

} // namespace hearth::engine
