#pragma once
// Small fixtures for the platform tests: a temporary folder, a child process with a pipe on its output, and
// a sink that writes down what it receives.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/PlatformSink.h"

namespace hearth::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hearth-platform-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A program started with its standard output on a pipe that the test reads line by line.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_) std::fclose(out_);
    }

    // The next line without its newline; false at the end of the output.
    bool readLine(std::string& line) {
        line.clear();
        int c;
        while ((c = std::fgetc(out_)) != EOF && c != '\n') line += static_cast<char>(c);
        return c != EOF || !line.empty();
    }
    void kill(int sig) { ::kill(pid_, sig); }
    // The raw wait status.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::FILE* out_ = nullptr;
};

inline std::string childProgram() { return HEARTH_PLATFORM_TEST_CHILD; }

// Writes each event as one line of text, e.g. "key down 27", "touch began 0 100,520", "quit 3".
class RecordingSink : public engine::PlatformSink {
public:
    std::vector<std::string> events;

    void keyDown(int code) override { add("key down " + std::to_string(code)); }
    void keyUp(int code) override { add("key up " + std::to_string(code)); }
    void touch(engine::TouchPhase phase, int id, core::Vector2 p) override {
        static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
        std::ostringstream s;
        s << "touch " << names[static_cast<int>(phase)] << " " << id << " " << p.x << "," << p.y;
        add(s.str());
    }
    void text(std::string_view utf8) override { add("text " + std::string(utf8)); }
    void pause(bool paused) override { add(paused ? "pause" : "resume"); }
    void focus(bool focused) override { add(focused ? "focus" : "blur"); }
    void quit(int code) override { add("quit " + std::to_string(code)); }

    std::vector<std::string> take() { return std::exchange(events, {}); }

private:
    void add(std::string e) { events.push_back(std::move(e)); }
};

} // namespace hearth::test
