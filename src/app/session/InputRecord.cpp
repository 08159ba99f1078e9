/*
 * Writes each input event to the recording and then passes it unchanged to the target; on replay,
 * deliver turns the record back into the same sink call. The "ev" text selects the call, so each
 * name and field written here needs its match in deliver. As writing comes first, records caused
 * by the target's reaction follow the event.
 */
#include "app/session/InputRecord.h"

#include "app/session/Recorder.h"
#include "core/Error.h"
#include "engine/platform/Input.h"
#include "net/crypto/Base64.h"

namespace hearth::app::session {

void InputRecord::keyDown(int code) {
    recorder_.write("input", {{"ev", "keyDown"}, {"code", code}});
    target_.keyDown(code);
}
void InputRecord::keyUp(int code) {
    recorder_.write("input", {{"ev", "keyUp"}, {"code", code}});
    target_.keyUp(code);
}
void InputRecord::touch(engine::TouchPhase phase, int id, core::Vector2 position) {
    // The phase is stored as its enum number, so reordering TouchPhase would change what existing
    // recordings mean.
    recorder_.write("input", {{"ev", "touch"}, {"phase", static_cast<int>(phase)}, {"id", id},
                              {"x", position.x}, {"y", position.y}});
    target_.touch(phase, id, position);
}
void InputRecord::text(std::string_view utf8) {
    // Base64 keeps bytes that are not valid UTF-8, which the recorder's JSON writer would replace.
    recorder_.write("input", {{"ev", "text"}, {"text", recorder_.bytes(utf8)}});
    target_.text(utf8);
}
void InputRecord::pause(bool paused) {
    recorder_.write("input", {{"ev", "pause"}, {"on", paused}});
    target_.pause(paused);
}
void InputRecord::focus(bool focused) {
    recorder_.write("input", {{"ev", "focus"}, {"on", focused}});
    target_.focus(focused);
}
void InputRecord::quit(int code) {
    recorder_.write("input", {{"ev", "quit"}, {"code", code}});
    target_.quit(code);
}

void InputRecord::deliver(const nlohmann::json& r, engine::PlatformSink& sink) {
    // A record without "ev" reads as an empty kind and ends in the throw below.
    const std::string ev = r.value("ev", "");
    if (ev == "keyDown") sink.keyDown(r.at("code").get<int>());
    else if (ev == "keyUp") sink.keyUp(r.at("code").get<int>());
    else if (ev == "touch")
        sink.touch(static_cast<engine::TouchPhase>(r.at("phase").get<int>()), r.at("id").get<int>(),
                   core::Vector2{r.at("x").get<float>(), r.at("y").get<float>()});
    else if (ev == "text") sink.text(net::Base64::decode(r.at("text").get<std::string>()));
    else if (ev == "pause") sink.pause(r.at("on").get<bool>());
    else if (ev == "focus") sink.focus(r.at("on").get<bool>());
    else if (ev == "quit") sink.quit(r.at("code").get<int>());
    else throw core::Error("replay: an input record of unknown kind '" + ev + "'");
}

} // namespace hearth::app::session
