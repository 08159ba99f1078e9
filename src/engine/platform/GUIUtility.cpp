/*
 * Serves copy and paste from one of two stores, choosing again on each call by whether SDL's video
 * is up, and publishes the buffer and the control ids to scripts.
 */
#include "engine/platform/GUIUtility.h"

#include <SDL.h>

#include "core/ClassBuilder.h"

namespace hearth::engine {

namespace {
std::string& processBuffer() {
    static std::string text;
    return text;
}
bool systemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
} // namespace

std::string GUIUtility::systemCopyBuffer() {
    if (systemClipboard()) {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        // SDL hands over ownership of the text, so it is copied first and then freed.
        SDL_free(text);
        return out;
    }
    return processBuffer();
}

void GUIUtility::setSystemCopyBuffer(const std::string& text) {
    // A text SDL refuses is kept in the process buffer instead.
    if (systemClipboard() && SDL_SetClipboardText(text.c_str()) == 0) return;
    processBuffer() = text;
}

// Clears the process's own buffer only; the system clipboard is not touched.
void GUIUtility::reset() {
    processBuffer().clear();
    hotControl = 0;
    keyboardControl = 0;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<GUIUtility>(r, "GUIUtility", "Engine")
        .staticProperty("systemCopyBuffer", &GUIUtility::systemCopyBuffer,
                        +[](const std::string& t) { GUIUtility::setSystemCopyBuffer(t); })
        .staticField("hotControl", &GUIUtility::hotControl)
        .staticField("keyboardControl", &GUIUtility::keyboardControl);
});

} // namespace hearth::engine
