#pragma once
// Input events as a recording holds them: a sink that notes each event (channel "input") before passing it
// on, and the delivery of a noted event into a sink on replay.
#include <nlohmann/json.hpp>

#include "engine/platform/PlatformSink.h"

namespace hearth::app::session {

class Recorder;

class InputRecord final : public engine::PlatformSink {
public:
    InputRecord(Recorder& recorder, engine::PlatformSink& target) : recorder_(recorder), target_(target) {}

    void keyDown(int code) override;
    void keyUp(int code) override;
    void touch(engine::TouchPhase phase, int id, core::Vector2 position) override;
    void text(std::string_view utf8) override;
    void pause(bool paused) override;
    void focus(bool focused) override;
    void quit(int code) override;

    // One recorded "input" record into `sink`; throws core::Error for a record this build cannot read.
    static void deliver(const nlohmann::json& record, engine::PlatformSink& sink);

private:
    Recorder& recorder_;
    engine::PlatformSink& target_;
};

} // namespace hearth::app::session
