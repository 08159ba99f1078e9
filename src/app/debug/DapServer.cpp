/*
 * Moves framed JSON messages between one editor's TCP connection and the rest of the program. The
 * thread in run accepts a client and stays in serve until it leaves; serve cuts the byte stream
 * into messages and pushes them to the queue that next takes from. send writes straight to the
 * socket from the caller's thread. mutex_ guards the queue, and sendMutex_ guards writing,
 * numbering and closing the client's socket.
 */
#include "app/debug/DapServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Error.h"
#include "core/Log.h"

namespace hearth::app::debug {

namespace {

// Also roughly how long the destructor may wait for an idle thread to notice the stop.
constexpr int kPollMs = 100; // how often the thread looks at the stop flag

// send may accept part of the bytes, so the loop goes on from what is done. MSG_NOSIGNAL turns a
// closed peer into a false result instead of a SIGPIPE that could end the process.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The body length of a complete header block, or -1 when the header has no usable Content-Length.
long contentLength(const std::string& header) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find("\r\n", at);
        // The last line has no line break of its own, because the caller cuts the header off
        // before the blank line.
        if (end == std::string::npos) end = header.size();
        const std::string line = header.substr(at, end - at);
        constexpr std::string_view kName = "content-length:";
        // The header's letters are lowered before comparing, so any case matches. stol skips the
        // space: "Content-Length: 119" gives 119.
        if (line.size() > kName.size() &&
            std::equal(kName.begin(), kName.end(), line.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            try {
                return std::stol(line.substr(kName.size()));
            } catch (const std::exception&) {
                return -1;
            }
        }
        at = end + 2;
    }
    return -1;
}

} // namespace

DapServer::DapServer(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw core::Error(std::string("debug adapter: cannot make a socket: ") + std::strerror(errno));
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0) {
        // Taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        ::close(listener_);
        throw core::Error("debug adapter: cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + why);
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last: no destructor runs when a constructor throws, and the failure paths above have
    // no thread to join.
    thread_ = std::thread([this] { run(); });
}

DapServer::~DapServer() {
    stopping_ = true;
    // The listener is closed after the join, because run still polls it until then.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
}

void DapServer::run() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Blocks until this client is gone; another editor waits in the listen backlog meanwhile.
        serve(client);
    }
}

void DapServer::serve(int client) {
    // From here on connected() is true and send() can reach the editor.
    client_ = client;
    std::string buffer;
    char chunk[8192];
    bool open = true;
    while (open && !stopping_) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        // One read may bring several messages or just a piece of one. This takes out every
        // complete message and leaves the rest in the buffer for the next read.
        for (;;) {
            const auto end = buffer.find("\r\n\r\n");
            if (end == std::string::npos) {
                if (buffer.size() > 4096) open = false; // a header that never ends
                break;
            }
            const long length = contentLength(buffer.substr(0, end));
            // The sign is tested before the cast, which would turn -1 into a huge size.
            if (length < 0 || static_cast<std::size_t>(length) > kMaxMessage) {
                core::Log::warning("debug adapter: a message without a valid Content-Length (at most " +
                                   std::to_string(kMaxMessage) + " bytes); closing the connection");
                open = false;
                break;
            }
            // For "Content-Length: 2", a blank line and "{}", end is 17: the body starts at 21 and
            // the message is complete at 23 bytes.
            if (buffer.size() < end + 4 + static_cast<std::size_t>(length)) break;
            const std::string body = buffer.substr(end + 4, static_cast<std::size_t>(length));
            buffer.erase(0, end + 4 + static_cast<std::size_t>(length));
            // Parsing without exceptions yields a discarded value for bad JSON. The body has
            // already left the buffer, so the next message is still read from its proper start.
            nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
            if (message.is_discarded() || !message.is_object())
                core::Log::warning("debug adapter: a message that is not a JSON object was ignored");
            else
                push(std::move(message));
        }
    }
    {
        // send holds this mutex for its whole write, so the descriptor cannot be closed, and its
        // number reused, in the middle of a message.
        std::lock_guard<std::mutex> lock(sendMutex_);
        client_ = -1;
        ::close(client);
    }
    // Queued behind whatever the editor sent before leaving, so the main thread handles those
    // messages first.
    push({{"type", "request"}, {"command", "disconnect"}, {"seq", 0}, {"arguments", nlohmann::json::object()}});
}

void DapServer::push(nlohmann::json message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(message));
    }
    ready_.notify_one();
}

std::optional<nlohmann::json> DapServer::next(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before sleeping and after each wake-up, so a waiting message is
    // returned at once and a wait of zero merely looks at the queue.
    if (!ready_.wait_for(lock, wait, [this] { return !queue_.empty(); })) return std::nullopt;
    nlohmann::json message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

bool DapServer::send(nlohmann::json message) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    const int client = client_.load();
    if (client < 0) return false;
    // Numbered under the same lock as the write, so the numbers go out in rising order even with
    // several sending threads.
    message["seq"] = seq_++;
    // Invalid UTF-8 is replaced instead of making dump throw. The length is taken from the
    // finished text, since the header counts bytes, not characters.
    const std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return writeAll(client, "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

} // namespace hearth::app::debug
