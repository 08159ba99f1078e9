#pragma once
// Test helpers for everything that talks HTTP: the local peer (tests/peers/http_server.py, started on
// 127.0.0.1 on a free port, stopped when the helper goes, and by itself when the test dies), its byte
// pattern, a bounded frame loop, a free port nobody listens on, and a log recorder.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "host/MessageCenter.h"
#include "res/http/HttpTransport.h"

extern char** environ;

namespace hearth::testing::http {

class HttpTransportPeer {
public:
    struct Options {
        bool tarpit = false;   // also a port that never completes a connection
        std::string tlsCert;   // also HTTPS with this certificate and key (PEM files)
        std::string tlsKey;
        std::string script = "http_server.py"; // the peer in tests/peers/: any that says "PORT n" first


        static Options withTarpit() {
            Options o;
            o.tarpit = true;
            return o;
        }
        static Options withTls(std::string cert, std::string key) {
            Options o;
            o.tlsCert = std::move(cert);
            o.tlsKey = std::move(key);
            return o;
        }
    };

    HttpTransportPeer() : HttpTransportPeer(Options{}) {}
    explicit HttpTransportPeer(const Options& options) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const std::string script = std::string(HEARTH_SOURCE_DIR) + "/tests/peers/" + options.script;
        std::vector<std::string> args{"/usr/bin/python3", script, "--lifetime", "150", "--exit-on-stdin-eof"};
        if (options.tarpit) args.push_back("--tarpit");
        if (!options.tlsCert.empty()) {
            for (const std::string& a : {std::string("--tls-cert"), options.tlsCert, std::string("--tls-key"), options.tlsKey})
                args.push_back(a);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start the HTTP peer");
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        port = std::stoi(field(readLine(), "PORT"));
        if (options.tarpit) tarpitPort = std::stoi(field(readLine(), "TARPIT"));
        if (!options.tlsCert.empty()) tlsPort = std::stoi(field(readLine(), "TLS"));
    }
    ~HttpTransportPeer() {
        ::close(stdin_);
        ::close(stdout_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    HttpTransportPeer(const HttpTransportPeer&) = delete;
    HttpTransportPeer& operator=(const HttpTransportPeer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::string tarpitUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(tarpitPort) + path;
    }

    std::string tlsUrl(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(tlsPort) + path; }

    int port = 0;
    int tarpitPort = 0;
    int tlsPort = 0;

private:
    std::string readLine() {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char c;
            if (::read(stdout_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        throw std::runtime_error("the HTTP peer did not say its port");
    }
    static std::string field(const std::string& line, const std::string& name) {
        if (line.rfind(name + " ", 0) != 0) throw std::runtime_error("unexpected line from the peer: " + line);
        return line.substr(name.size() + 1);
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
};

// Makes a self-signed certificate and its key in `dir` (cert.pem, key.pem) for the names in `altNames`
// ("IP:127.0.0.1", "DNS:example.org") with the openssl command line; false when that fails.
inline bool makeCertificate(const std::filesystem::path& dir, const std::string& altNames) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                                "-subj /CN=hearth-test -addext subjectAltName=" + altNames + " -keyout '" +
                                (dir / "key.pem").string() + "' -out '" + (dir / "cert.pem").string() +
                                "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Makes the test CA and the certificates it signs in `dir` with tests/peers/make_certs.sh (ca.pem; server.pem
// and expired.pem for 127.0.0.1, each with its .key); false when that fails.
inline bool makeSignedCertificates(const std::filesystem::path& dir) {
    const std::string command = "bash '" + std::string(HEARTH_SOURCE_DIR) + "/tests/peers/make_certs.sh' '" +
                                dir.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The peer's byte pattern: byte i of seed s is BASE_s[i % 65521], BASE_s[j] = (7j + 13s + j / 251) & 0xff.
inline std::string pattern(std::size_t size, int seed) {
    constexpr std::size_t period = 65521;
    std::string base(period, '\0');
    for (std::size_t j = 0; j < period; ++j) base[j] = static_cast<char>((7 * j + 13 * seed + j / 251) & 0xFF);
    std::string out;
    out.reserve(size);
    while (out.size() < size) out.append(base, 0, std::min(period, size - out.size()));
    return out;
}

// One frame's worth of the main thread's work that these services rely on, repeated until `done` holds or
// the (generous) deadline passes; false then.
inline bool runFramesUntil(const std::function<bool()>& done, std::chrono::seconds patience = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        res::HttpTransport::Pump(std::chrono::milliseconds(5));
        host::MessageCenter::DealMessage();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A port on 127.0.0.1 where nothing listens (bound, then released).
inline int closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

// Records the engine log's lines while it lives.
class LogRecorder {
public:
    LogRecorder() {
        id_ = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.push_back({level, std::string(line)});
        });
    }
    ~LogRecorder() { core::Log::removeSink(id_); }

    struct Line {
        core::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The messages (text after the "[Log]"-style tag when there is one), in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const Line& l : lines()) {
            const auto tag = l.text.find(']');
            out.push_back(l.text.find('\t') != std::string::npos && tag != std::string::npos ? l.text.substr(tag + 1) : l.text);
        }
        return out;
    }
    bool contains(const std::string& fragment) const {
        for (const Line& l : lines())
            if (l.text.find(fragment) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int id_ = 0;
};

// A fresh temporary folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "hearth-http-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
        path_ = templ;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace hearth::testing::http
