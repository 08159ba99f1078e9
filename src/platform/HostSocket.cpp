/*
 * Carries newline-ended text lines over a Unix stream socket to the external host. connect is the
 * way in: it retries until the host listens or time runs out, then hands over a non-blocking
 * socket. writeLine sends a whole line or closes the connection; read collects complete lines and
 * keeps an unfinished one in pending_ for the next call. Once closed, fd_ is -1 and both return at
 * once, since an object does not reconnect.
 */
#include "platform/HostSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/Error.h"
#include "core/Log.h"

namespace hearth::platform {

std::unique_ptr<HostSocket> HostSocket::connect(const std::string& path, double timeoutSeconds, std::size_t maxLine) {
    sockaddr_un address{};
    // The path must leave room for a terminating zero, which the zero-initialised address
    // supplies. With Linux's 108-byte sun_path that allows 107 bytes.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        throw core::Error("cannot connect to the external host at \"" + path + "\": a socket path takes 1 to " +
                          std::to_string(sizeof(address.sun_path) - 1) + " bytes");
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // Each attempt gets a new socket. SOCK_CLOEXEC keeps it from being inherited by programs
        // this process starts.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw core::Error(std::string("cannot connect to the external host at ") + path + ": " + std::strerror(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            return std::unique_ptr<HostSocket>(new HostSocket(fd, maxLine));
        }
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        // These errors can pass while the host is starting, such as a socket file not yet there.
        // Others fail at once. The deadline is checked after an attempt, so a timeout of 0 still
        // tries once.
        const bool mayComeUp = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
        if (!mayComeUp || std::chrono::steady_clock::now() >= deadline)
            throw core::Error("cannot connect to the external host at " + path + ": " + std::strerror(error));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

HostSocket::~HostSocket() {
    if (fd_ >= 0) ::close(fd_);
}

void HostSocket::close(const char* why) {
    if (fd_ < 0) return;
    ::close(fd_);
    // Marks the object closed, so that later calls and the destructor do not close a descriptor
    // number the system may have reused.
    fd_ = -1;
    if (!pending_.empty())
        core::Log::warning("external host: the connection closed in the middle of a line (" +
                           std::to_string(pending_.size()) + " bytes dropped)");
    core::Log::warning(std::string("external host: the connection closed (") + why + ")");
    pending_.clear();
}

// Loops because a send may take just part of the data. When it gives up midway it closes the
// connection, so a cut line is not followed by another one.
bool HostSocket::writeLine(const std::string& line) {
    if (fd_ < 0) return false;
    const std::string out = line + "\n";
    std::size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL turns a write to a vanished host into an error code; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            // A host that takes nothing for long is as good as gone.
            if (::poll(&p, 1, 10000) <= 0) {
                close("it takes no more data");
                return false;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            close(std::strerror(errno));
            return false;
        }
    }
    return true;
}

void HostSocket::read(std::vector<std::string>& lines, double waitSeconds) {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    // Rounded to the nearest millisecond: 0.016 gives 16. Zero or less makes poll return at once.
    const int waitMs = waitSeconds > 0 ? static_cast<int>(waitSeconds * 1000 + 0.5) : 0;
    if (::poll(&p, 1, waitMs) <= 0) return;
    char buffer[65536];
    // A bounded share per call: a host that sends without pause cannot hold the frame.
    for (int round = 0; round < 64; ++round) {
        const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
        if (n == 0) {
            close("the host ended it");
            return;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) close(std::strerror(errno));
            return;
        }
        // Lines may be split anywhere between reads: "ab\r\ncd" yields "ab" and leaves "cd" in
        // pending_ until its newline arrives.
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!skipping_) {
                    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
                    lines.push_back(std::move(pending_));
                }
                // Needed after the move too, as a moved-from string has an unspecified content.
                pending_.clear();
                skipping_ = false;
            } else if (!skipping_) {
                pending_ += c;
                // Checked per byte, so pending_ stays bounded even if no newline comes. After an
                // overlong line the rest is skipped up to its newline, and reading resumes with
                // the next line.
                if (pending_.size() > maxLine_) {
                    core::Log::error("external host: a line longer than " + std::to_string(maxLine_) +
                                     " bytes (host_socket_max_line) was dropped");
                    pending_.clear();
                    skipping_ = true;
                }
            }
        }
    }
}

} // namespace hearth::platform
