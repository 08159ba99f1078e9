#pragma once
// The engine log: one line per message to stderr and, when set, to a log file; levels info, warning and
// error. Safe from any thread. Tests and tools may add sinks to see the lines.
#include <functional>
#include <string>
#include <string_view>

namespace hearth::core {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
    static void write(LogLevel level, std::string_view message);

    // Also writes every line to this file (appending); an empty path stops that. False when it cannot open.
    static bool setFile(const std::string& path);
    // Stops or resumes writing to stderr (the file and sinks still get every line).
    static void setStderr(bool on);
    // Adds a sink; the returned id removes it.
    static int addSink(Sink sink);
    static void removeSink(int id);
};

} // namespace hearth::core
