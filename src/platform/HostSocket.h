#pragma once
// The game's end of the external host's local (Unix stream) socket: whole lines out, whole lines in.
//
// Reading never blocks past the wait it is given. A line longer than the limit is dropped (logged) up to its
// end. When the peer closes, closed() turns true; bytes of an unfinished last line are dropped and logged.
// Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace hearth::platform {

class HostSocket {
public:
    // Connects to the socket at `path`, trying again until `timeoutSeconds` have passed (the peer may still
    // be starting); core::Error naming the path and the reason when it cannot.
    static std::unique_ptr<HostSocket> connect(const std::string& path, double timeoutSeconds, std::size_t maxLine);
    ~HostSocket();
    HostSocket(const HostSocket&) = delete;
    HostSocket& operator=(const HostSocket&) = delete;

    // Writes the line and its "\n"; false when the connection is gone.
    bool writeLine(const std::string& line);
    // Appends every complete line received, waiting up to `waitSeconds` (0: only what is there) for the
    // first bytes when none are ready.
    void read(std::vector<std::string>& lines, double waitSeconds);
    bool closed() const { return fd_ < 0; }

private:
    HostSocket(int fd, std::size_t maxLine) : fd_(fd), maxLine_(maxLine) {}
    void close(const char* why);
    int fd_;
    std::size_t maxLine_;
    std::string pending_;
    bool skipping_ = false; // inside a line that was too long
};

} // namespace hearth::platform
