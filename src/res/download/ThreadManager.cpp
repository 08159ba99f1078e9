/*
 * Runs a download or a work function as a routine that is polled with step() until it reports its
 * end. The static entry points build a DownloadRoutine or a WorkRoutine through inst and hand it
 * to start(), which passes it to the installed starter. Nothing begins in a constructor: the
 * transfer or the work starts in the first step(), and later steps only check whether it is done.
 * The routine and a worker thread share one atomic flag, held by shared pointer so that either
 * side may go first.
 */
#include "res/download/ThreadManager.h"

#include <atomic>
#include <thread>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "res/download/ThreadDownloadFile.h"
#include "res/util/Util.h"

namespace hearth::res {

ThreadManager ThreadManager::inst;

namespace {

class DownloadRoutine final : public ThreadManager::Routine {
public:
    // Only stores its arguments; a routine that is built but not stepped leaves the network and
    // the disk alone.
    DownloadRoutine(std::string url, std::string path, host::MessageFunc onProgress, host::MessageFunc onComplete)
        : url_(std::move(url)), path_(std::move(path)), onProgress_(std::move(onProgress)),
          onComplete_(std::move(onComplete)) {}

    bool step() override {
        // The first step makes the download and gives both callbacks away, so the routine keeps no
        // hold on them while it waits. Later steps find download_ set and go straight to the
        // check.
        if (!download_) {
            download_ = std::make_shared<ThreadDownloadFile>(url_, path_, std::move(onProgress_), std::move(onComplete_));
            onProgress_ = nullptr;
            onComplete_ = nullptr;
        }
        if (!download_->isComplete()) return false;
        // Reading the error is sound only after isComplete, which the transfer sets last.
        if (const auto error = download_->error())
            Util::LogError("DownloadFile " + url_ + " faild!" + *error);
        else
            Util::Log("DownloadFile finish!" + url_);
        return true;
    }

private:
    std::string url_;
    std::string path_;
    host::MessageFunc onProgress_;
    host::MessageFunc onComplete_;
    std::shared_ptr<ThreadDownloadFile> download_;
};

class WorkRoutine final : public ThreadManager::Routine {
public:
    WorkRoutine(ThreadCallFunc doFunc, ThreadCallFunc onComplete)
        : doFunc_(std::move(doFunc)), onComplete_(std::move(onComplete)) {}

    bool step() override {
        if (!started_) {
            started_ = true;
            begin();
        }
        // Acquire pairs with the release store in begin(): whatever the work function wrote on its
        // thread is visible to the completion function called below.
        if (!done_->load(std::memory_order_acquire)) return false;
        // Taken out of the field before the call, so the completion function is called at most
        // once: if it throws and the routine is stepped again, the field is null and the step just
        // returns true.
        ThreadCallFunc complete = std::move(onComplete_);
        onComplete_ = nullptr;
        if (complete) complete->call();
        return true;
    }

private:
    void begin() {
        ThreadCallFunc work = std::move(doFunc_);
        doFunc_ = nullptr;
        // The thread gets its own reference to the flag, because the routine may be destroyed
        // while the work still runs.
        auto done = done_;
        // Only a native callable may leave this thread. For a script function the cast gives null
        // and control drops to the direct call at the end.
        if (dynamic_cast<core::NativeCallable*>(work.get())) {
            // Each call has a thread of its own: no pool, no limit.
            try {
                std::thread([work = std::move(work), done]() mutable {
                    runSwallowingErrors(work);
                    // Lets go of the function before the flag is raised, so the worker no longer
                    // holds it when the completion function runs. The lambda is mutable for this
                    // assignment.
                    work = nullptr;
                    done->store(true, std::memory_order_release);
                }).detach();
                return;
            } catch (const std::system_error&) {
                // No thread to be had: do the work here rather than never.
            }
        }
        // A script function runs here, inside the first step(). The flag is set before begin()
        // returns, so that same step goes on to the completion function.
        runSwallowingErrors(work);
        done->store(true, std::memory_order_release);
    }

    static void runSwallowingErrors(const ThreadCallFunc& work) {
        try {
            if (work) work->call();
        } catch (...) {
            // The work routine reports nothing about its work function's errors, by design.
        }
    }

    ThreadCallFunc doFunc_;
    ThreadCallFunc onComplete_;
    bool started_ = false;
    std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

core::Value ThreadManager::start(std::shared_ptr<Routine> routine) {
    // Raised before any step(), so a failed start leaves no download or work running.
    if (!startRoutine) throw core::Error("ThreadManager: the script host has not booted, no component runs routines yet");
    return startRoutine(std::move(routine));
}

core::Value ThreadManager::DownloadFile(const std::string& url, const std::string& path,
                                        std::optional<host::MessageFunc> onProgress,
                                        std::optional<host::MessageFunc> onComplete) {
    // Logged before the start, so the line appears even when start() raises.
    Util::Log("DownloadFile " + url + " to " + path);
    return start(inst._DownloadFile(url, path, onProgress.value_or(nullptr), onComplete.value_or(nullptr)));
}

core::Value ThreadManager::Do(ThreadCallFunc doFunc, std::optional<ThreadCallFunc> onComplete) {
    // Checked here because the routine itself skips a null work function and would still call the
    // completion function as if work had been done.
    if (!doFunc) throw core::Error("ThreadManager.Do needs a work function");
    return start(inst._Do(std::move(doFunc), onComplete.value_or(nullptr)));
}

std::shared_ptr<ThreadManager::Routine> ThreadManager::_DownloadFile(const std::string& url, const std::string& path,
                                                                    host::MessageFunc onProgress,
                                                                    host::MessageFunc onComplete) {
    return std::make_shared<DownloadRoutine>(url, path, std::move(onProgress), std::move(onComplete));
}

std::shared_ptr<ThreadManager::Routine> ThreadManager::_Do(ThreadCallFunc doFunc, ThreadCallFunc onComplete) {
    return std::make_shared<WorkRoutine>(std::move(doFunc), std::move(onComplete));
}

namespace {
// Exposes the two static entry points by name. The unary plus turns each captureless lambda into a
// plain function pointer.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ThreadManager>(r, "ThreadManager")
        .reflectionOnly()
        .staticMethod("DownloadFile", +[](const std::string& url, const std::string& path,
                                          std::optional<host::MessageFunc> onProgress,
                                          std::optional<host::MessageFunc> onComplete) {
            return ThreadManager::DownloadFile(url, path, std::move(onProgress), std::move(onComplete));
        })
        .staticMethod("Do", +[](ThreadCallFunc doFunc, std::optional<ThreadCallFunc> onComplete) {
            return ThreadManager::Do(std::move(doFunc), std::move(onComplete));
        });
});
} // namespace

} // namespace hearth::res
