// The script faces of touches and of the input state (scripts' Engine.Touch, Engine.TouchPhase and
// Engine.Input). Input itself is shared state fed by the platform layer; GetTouch hands out TouchInfo.
#include "engine/platform/TouchInfo.h"

#include <string>

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

// Describes the types to the script registry. The + before each lambda turns it into a plain
// function pointer. Touch's properties have getters only, and its phase goes out as an int, to be
// compared with the TouchPhase constants registered below as ints.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<TouchInfo>(r, "Touch", "Engine")
        .property("fingerId", +[](TouchInfo& t) { return t.touch.fingerId; })
        .property("position", +[](TouchInfo& t) { return t.touch.position; })
        .property("deltaPosition", +[](TouchInfo& t) { return t.touch.deltaPosition; })
        .property("phase", +[](TouchInfo& t) { return static_cast<int>(t.touch.phase); });
    core::ClassBuilder<TouchPhase>(r, "TouchPhase", "Engine")
        .asEnum()
        .constant("Began", static_cast<int>(TouchPhase::Began))
        .constant("Moved", static_cast<int>(TouchPhase::Moved))
        .constant("Stationary", static_cast<int>(TouchPhase::Stationary))
        .constant("Ended", static_cast<int>(TouchPhase::Ended))
        .constant("Canceled", static_cast<int>(TouchPhase::Canceled));
    core::ClassBuilder<Input>(r, "Input", "Engine")
        .staticMethod("GetKeyDown", +[](int code) { return Input::GetKeyDown(code); })
        .staticMethod("GetKeyUp", +[](int code) { return Input::GetKeyUp(code); })
        .staticMethod("GetKey", +[](int code) { return Input::GetKey(code); })
        .staticProperty("touchCount", +[] { return Input::touchCount(); })
        .staticMethod("GetTouch", +[](int index) {
            // Null marks an index with no touch, and scripts get an error instead: GetTouch(2)
            // during a single touch says "index 2 is out of range (1 touches)".
            const Touch* t = Input::GetTouch(index);
            if (!t)
                throw core::Error("Input.GetTouch: index " + std::to_string(index) + " is out of range (" +
                                  std::to_string(Input::touchCount()) + " touches)");
            // The touch is copied into the new object, so a script that keeps it goes on seeing
            // this moment's values after the input state moves on.
            return std::make_shared<TouchInfo>(*t);
        });
});

} // namespace hearth::engine
