/*
 * Turns two settings into a memory cap on the Lua state and an optional watchdog, which begin and
 * end arm and disarm around each stretch of work. With the time limit at 0 no watchdog exists, and
 * both calls do nothing.
 */
#include "app/ScriptLimits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bridge/FrameWatchdog.h"
#include "bridge/LuaState.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/Settings.h"
#include "host/LuaManager.h"

namespace hearth::app {

namespace {

constexpr std::int64_t kDefaultMemoryLimitMb = 2048;
constexpr double kDefaultHeadlessFrameLimit = 10;

// Runs at the stuck script's next check (or on the watchdog's thread when no script runs): the run ends here,
// with the log already written.
[[noreturn]] void stopRun(const std::string& report) {
    core::Log::error(report + "\nstopping the run (exit status " + std::to_string(ScriptLimits::kFrameTimeExitStatus) + ")");
    // std::_Exit runs no destructors or exit handlers and need not write out buffered streams, so
    // they are flushed first.
    std::fflush(nullptr);
    std::_Exit(ScriptLimits::kFrameTimeExitStatus);
}

} // namespace

ScriptLimits::ScriptLimits(bool window) {
    bridge::LuaState& lua = host::LuaManager::State();

    const std::int64_t megabytes = engine::Settings::getInt("lua_memory_limit_mb", kDefaultMemoryLimitMb);
    // The range check comes before the cast and the shift: a negative number would become a huge
    // size, and 2^30 << 20 is 2^50 bytes, which fits a 64-bit size. The default 2048 gives
    // 2147483648 bytes.
    if (megabytes < 0 || megabytes > (std::int64_t{1} << 30))
        throw core::Error("the setting lua_memory_limit_mb must be 0 (no limit) or a number of megabytes up to 2^30");
    if (!lua.setMemoryLimit(static_cast<std::size_t>(megabytes) << 20))
        core::Log::warning("lua_memory_limit_mb: this LuaJIT build refuses a custom allocator; the Lua state has no memory limit");

    const double seconds = engine::Settings::getDouble("frame_time_limit", window ? 0 : kDefaultHeadlessFrameLimit);
    // NaN passes a plain "< 0" test and would then quietly leave the watchdog out, hence the
    // isfinite check.
    if (!std::isfinite(seconds) || seconds < 0)
        throw core::Error("the setting frame_time_limit must be 0 (off) or a number of seconds");
    if (seconds > 0) watchdog_ = std::make_unique<bridge::FrameWatchdog>(lua, seconds, &stopRun);
}

// Defined here because unique_ptr needs the complete FrameWatchdog to delete it, and the header
// only declares that class.
ScriptLimits::~ScriptLimits() = default;

void ScriptLimits::begin(std::string what) {
    if (watchdog_) watchdog_->arm(std::move(what));
}

void ScriptLimits::end() {
    if (watchdog_) watchdog_->disarm();
}

} // namespace hearth::app
