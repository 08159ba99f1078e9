#pragma once
// The host application as a recording sees it. Recording: the installed host activity wrapped, so that each
// call-out of the scripts ("call.out": method, arguments, kind of answer) and its answer or failure
// ("call.answer", taken within the call on replay) are written, and every host message delivered
// ("host.message": object, method, argument) is noted. Replaying: a host activity with no host behind it that
// checks each call-out against the recording and gives the recorded answer, and the recorded messages
// delivered at their frames.
#include <memory>

#include <nlohmann/json.hpp>

#include "core/Value.h"
#include "engine/platform/HostActivity.h"

namespace hearth::app::session {

class Session;

class RecordingHostActivity final : public engine::HostActivity {
public:
    RecordingHostActivity(Session& session, std::shared_ptr<engine::HostActivity> inner)
        : session_(session), inner_(std::move(inner)) {}

    core::Value call(const std::string& method, const core::Values& args, Result result) override;
    std::string kind() const override;

private:
    Session& session_;
    std::shared_ptr<engine::HostActivity> inner_;
};

class ReplayHostActivity final : public engine::HostActivity {
public:
    explicit ReplayHostActivity(Session& session) : session_(session) {}

    core::Value call(const std::string& method, const core::Values& args, Result result) override;
    std::string kind() const override;

private:
    Session& session_;
};

// The fields of a call-out as records hold them.
nlohmann::json callOutRecord(const Session& session, const std::string& method, const core::Values& args,
                             engine::HostActivity::Result result);

} // namespace hearth::app::session
