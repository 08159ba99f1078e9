#pragma once
// Two conveniences over background work, each a routine on the script host's component: one starts a
// download and writes its outcome to the log, the other runs a work function off the frame and calls a
// completion function back on the main thread once the work is done.
//
// The routines are written against a small interface, Routine: step() runs once inside the call that starts
// the routine and then once at the end of every frame until it returns true. The app installs the starter
// that turns one into an engine routine on the script host's component (startOnScriptHost; tests install
// their own):
//
//     ThreadManager::startRoutine = [](std::shared_ptr<ThreadManager::Routine> r) -> core::Value {
//         return host.StartRoutine([](auto r) -> engine::Routine {
//             while (!r->step()) co_await engine::endOfFrame();
//         }(r));
//     };
//
// When that component is destroyed its routines stop: step() is no longer called, so nothing more is logged
// or called back, while the download or the work itself carries on.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Object.h"
#include "core/Value.h"
#include "host/MessageCenter.h"

namespace hearth::res {

// The work function of Do and its completion: no arguments, no result.
using ThreadCallFunc = core::CallableRef;

class ThreadManager {
public:
    class Routine : public core::Object {
    public:
        // Advances the routine; true once it has ended.
        virtual bool step() = 0;
    };
    // Starts `routine` on the script host's component and returns the engine's handle of it.
    using RoutineStarter = std::function<core::Value(std::shared_ptr<Routine>)>;
    // Installed by the app at start-up (res::installSeams); unset, both routines raise an error.
    static inline RoutineStarter startRoutine;
    // The app's starter: an engine routine on the booted script host's component, resumed at the end of every
    // frame; raises when the host has not booted.
    static core::Value startOnScriptHost(std::shared_ptr<Routine> routine);

    // The one instance, made when the class is initialised; it makes the routines.
    static ThreadManager inst;

    // Logs "DownloadFile <url> to <path>", starts the download routine and returns its handle.
    static core::Value DownloadFile(const std::string& url, const std::string& path,
                                    std::optional<host::MessageFunc> onProgress,
                                    std::optional<host::MessageFunc> onComplete);
    // Starts the work routine and returns its handle. `doFunc` is required; `onComplete` may be null.
    static core::Value Do(ThreadCallFunc doFunc, std::optional<ThreadCallFunc> onComplete);

    // The download routine: makes the download, waits for isComplete, then logs "DownloadFile finish!<url>"
    // or, at error level, "DownloadFile <url> faild!<error>".
    std::shared_ptr<Routine> _DownloadFile(const std::string& url, const std::string& path, host::MessageFunc onProgress,
                                           host::MessageFunc onComplete);
    // The work routine: runs `doFunc` (its errors are swallowed), waits until it has returned, then calls
    // `onComplete` on the main thread. A native work function gets a dedicated thread of its own; a script
    // function runs on the main thread, in the routine's first step, because the one script state may only
    // be entered there.
    std::shared_ptr<Routine> _Do(ThreadCallFunc doFunc, ThreadCallFunc onComplete);

private:
    static core::Value start(std::shared_ptr<Routine> routine);
};

} // namespace hearth::res
