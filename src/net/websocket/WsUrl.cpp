/*
 * Splits a WebSocket address into scheme, host, port and request target, and rebuilds the Host
 * header from the parts. parse() cuts the text at the first path, query or fragment mark, takes
 * host and port from the left part, then checks and normalises each piece; the first problem
 * throws through bad().
 */
#include "net/websocket/WsUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "core/Error.h"

namespace hearth::net {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isIp(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two forms; the bytes themselves are
    // not used.
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

[[noreturn]] void bad(std::string_view url, const char* why) {
    throw core::Error("bad WebSocket address '" + std::string(url) + "': " + why);
}

} // namespace

WsUrl WsUrl::parse(std::string_view url) {
    WsUrl u;
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) bad(url, "no scheme (ws:// or wss://)");
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme == "wss") u.secure = true;
    else if (scheme != "ws") bad(url, "the scheme must be ws or wss");
    std::string_view rest = url.substr(colon + 3);
    const std::size_t pathAt = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, pathAt);
    std::string_view tail = pathAt == std::string_view::npos ? std::string_view() : rest.substr(pathAt);
    // A fragment is not sent to a server: "/a?b#c" leaves "/a?b".
    if (const std::size_t hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
    if (authority.find('@') != std::string_view::npos) bad(url, "user information is not supported");
    std::string_view portText;
    // Brackets keep the address's own colons apart from the port's: "[::1]:8080" gives host "::1"
    // and port text "8080".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) bad(url, "unclosed '[' in the host");
        u.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') bad(url, "junk after the host");
            portText = after.substr(1);
            if (portText.empty()) bad(url, "empty port");
        }
    } else {
        // Without a colon, c is npos and substr takes the whole authority as the host.
        const std::size_t c = authority.rfind(':');
        u.host = std::string(authority.substr(0, c));
        if (c != std::string_view::npos) {
            portText = authority.substr(c + 1);
            if (portText.empty()) bad(url, "empty port");
        }
    }
    if (u.host.empty()) bad(url, "no host");
    for (unsigned char ch : u.host)
        if (ch <= ' ' || ch == '/' || ch == '\\' || ch == '%' || ch >= 0x7F) bad(url, "bad character in the host");
    u.host = lower(u.host);
    u.hostIsIp = isIp(u.host);
    const char* defaultPort = u.secure ? "443" : "80";
    if (portText.empty()) {
        u.port = defaultPort;
    } else {
        // At most five digits, so stoi sees no more than 99999 and cannot overflow; the range
        // check below does the rest.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            bad(url, "the port must be a number");
        const int p = std::stoi(std::string(portText));
        if (p < 1 || p > 65535) bad(url, "the port must be 1 to 65535");
        // Written back from the number to drop leading zeros: "00080" becomes "80" and is
        // recognised as the default port of ws.
        u.port = std::to_string(p);
        u.defaultPort = u.port == defaultPort;
    }
    for (unsigned char ch : tail)
        if (ch <= ' ' || ch >= 0x7F) bad(url, "bad character in the path");
    u.target = tail.empty() ? "/" : (tail.front() == '?' ? "/" + std::string(tail) : std::string(tail));
    return u;
}

std::string WsUrl::hostHeader() const {
    // A colon marks an IPv6 host, which needs its brackets back: "::1" with port 8080 on ws gives
    // "[::1]:8080".
    const bool v6 = host.find(':') != std::string::npos;
    std::string h = v6 ? "[" + host + "]" : host;
    if (!defaultPort) h += ":" + port;
    return h;
}

} // namespace hearth::net
