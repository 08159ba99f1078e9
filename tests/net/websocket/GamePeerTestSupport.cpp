/*
 * Runs the Python game server as a child process and makes the certificates for the TLS tests. The
 * constructor returns only once the child has printed its port, so addresses can be built at once;
 * the destructor stops and reaps the child. The certificates lie in one temporary directory shared
 * by the whole process.
 */
#include "GamePeerTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace hearth::net::test {

namespace {
const std::string kPeers = std::string(HEARTH_SOURCE_DIR) + "/tests/peers";
}

GamePeer::GamePeer(std::vector<std::string> options) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv = {"/usr/bin/python3", kPeers + "/game_server.py", "--lifetime", "90"};
    argv.insert(argv.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // _exit rather than exit: the forked copy must not run the parent's exit handlers or flush
        // its stdio buffers a second time.
        _exit(127);
    }
    // With the parent's write end closed, fgets sees end of file if the child dies before
    // printing, instead of waiting forever.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[128] = {};
    const bool got = f && std::fgets(line, sizeof line, f);
    if (f) std::fclose(f);
    if (!got || std::sscanf(line, "PORT %d", &port_) != 1) {
        // The destructor does not run for a constructor that throws, so the child is killed and
        // reaped here.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the game server did not start");
    }
}

GamePeer::~GamePeer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string GamePeer::url(const std::string& host, const std::string& path) const {
    return "ws://" + host + ":" + std::to_string(port_) + path;
}

std::string GamePeer::secureUrl(const std::string& host, const std::string& path) const {
    return "wss://" + host + ":" + std::to_string(port_) + path;
}

const std::string& GamePeer::certDir() {
    struct Dir {
        std::string path;
        Dir() {
            char tmpl[] = "/tmp/hearth-certs-XXXXXX";
            const char* d = mkdtemp(tmpl);
            if (!d) throw std::runtime_error("mkdtemp failed");
            path = d;
            const std::string cmd = "bash " + kPeers + "/make_certs.sh " + path + " > /dev/null";
            if (std::system(cmd.c_str()) != 0) throw std::runtime_error("making the test certificates failed");
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    // Made at the first call and removed at normal exit; if the constructor throws, the next call
    // tries again.
    static const Dir dir;
    return dir.path;
}

} // namespace hearth::net::test
