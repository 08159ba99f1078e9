#pragma once
// A WebSocket address taken apart: "ws://host[:port][/path][?query]" or "wss://...", with IPv6 hosts in
// brackets. The Host header carries the port only when it is not the scheme's default.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::net {

struct WsUrl {
    bool secure = false;
    std::string host;   // without brackets
    std::string port;   // always set: the default one when the URL gives none
    std::string target; // path and query, "/" at least
    bool defaultPort = true;
    bool hostIsIp = false;

    // Throws core::Error with the reason for anything that is not a ws or wss URL.
    static WsUrl parse(std::string_view url);
    std::string hostHeader() const;
};

} // namespace hearth::net
