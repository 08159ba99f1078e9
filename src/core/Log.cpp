#include "core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace hearth::core {

namespace {
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool toStderr = true;
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};
LogState& state() {
    static LogState* s = new LogState; // never destroyed: worker threads may log during exit
    return *s;
}
} // namespace

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // One line per message, the text exactly as given: callers such as the utility log fix the line's form.
    if (s.toStderr) {
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(message.data(), 1, message.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

bool Log::setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::setStderr(bool on) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.emplace(s.nextSink, std::move(sink));
    return s.nextSink++;
}

void Log::removeSink(int id) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

} // namespace hearth::core
