#pragma once
// The test game server (tests/peers/game_server.py) as a child process on 127.0.0.1: started with the given
// options, its port read from its first line, stopped (and reaped) when the object goes. It also stops by
// itself after its lifetime.
#include <sys/types.h>

#include <string>
#include <vector>

namespace hearth::net::test {

class GamePeer {
public:
    explicit GamePeer(std::vector<std::string> options = {});
    ~GamePeer();
    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& host = "127.0.0.1", const std::string& path = "/") const;
    std::string secureUrl(const std::string& host = "127.0.0.1", const std::string& path = "/") const;

    // The certificates made for the wss tests, once per test run (see tests/peers/make_certs.sh).
    static const std::string& certDir();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace hearth::net::test
