#pragma once
// No host application (an engine test, a tool): every method is missing, so each call raises
// "the host application has no method NAME".
#include "engine/platform/HostActivity.h"

namespace hearth::engine {

class NullHostActivity : public HostActivity {
public:
    core::Value call(const std::string& method, const core::Values& args, Result result) override;
    std::string kind() const override { return "null"; }
};

} // namespace hearth::engine
