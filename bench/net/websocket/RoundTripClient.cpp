// The Hearth side of the round-trip benchmark: the game connection (WebSocketClient over the Beast transport)
// with the frame loop draining as fast as it can (the transport pump and the message center, no sleeping),
// against the echo peer. After the key exchange it sends N commands with S-byte payloads, encrypted both ways,
// either one at a time or pipelined (up to W outstanding), and prints the round-trip figures. With --tcp it
// runs the raw TCP ping-pong of the same frames against the peer's TCP echo instead.
//
//   net_roundtrip_client (--url ws://127.0.0.1:P/ | --tcp PORT) [--count N] [--size S] [--window W] [--plain]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/HostServices.h"
#include "host/MessageCenter.h"
#include "net/crypto/AESUtil.h"
#include "net/crypto/RSAUtil.h"
#include "net/websocket/GameFrame.h"
#include "net/websocket/WebSocketClient.h"
#include "net/websocket/WsTransport.h"
#include "res/util/Util.h"

using namespace hearth;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string url;
    int tcpPort = 0;
    int count = 10000, size = 256, window = 1;
    bool plain = false;
};

void report(const char* who, const Options& o, double seconds) {
    std::printf("%s count=%d size=%d window=%d seconds=%.4f rtt_us=%.2f msgs_per_s=%.0f\n", who, o.count, o.size, o.window,
                seconds, seconds / o.count * 1e6, o.count / seconds);
}

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "net_roundtrip_client: %s\n", why.c_str());
    std::exit(1);
}

int runTcp(const Options& o) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(o.tcpPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) die("tcp connect failed");
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The same bytes on the wire as an encrypted frame of this payload size.
    const std::string frame = net::GameFrame::encode(201, std::string((o.size / 16 + 1) * 16, 'x'));
    std::string in(frame.size(), '\0');
    auto recvAll = [&] {
        std::size_t got = 0;
        while (got < in.size()) {
            const ssize_t n = recv(fd, in.data() + got, in.size() - got, 0);
            if (n <= 0) die("tcp recv failed");
            got += static_cast<std::size_t>(n);
        }
    };
    const auto start = Clock::now();
    int sent = 0, received = 0;
    while (received < o.count) {
        while (sent < o.count && sent - received < o.window) {
            if (send(fd, frame.data(), frame.size(), 0) != static_cast<ssize_t>(frame.size())) die("tcp send failed");
            ++sent;
        }
        recvAll();
        ++received;
    }
    report("tcp", o, std::chrono::duration<double>(Clock::now() - start).count());
    close(fd);
    return 0;
}

int runHearth(const Options& o) {
    res::Util::hasLog = false; // one log line per frame would measure the log
    const int echoCommand = o.plain ? 201 : 200;
    host::HostServices::callFunction = [](const std::string&, const core::Values& args) -> std::optional<core::Values> {
        return core::Values{core::Value(args.at(1).asInt64() == 200)};
    };
    int received = 0, lastCommand = 0;
    std::string lastPayload;
    bool failed = false, closing = false;
    host::MessageCenter::Register("Socket", std::make_shared<core::NativeCallable>([&](const core::Values& v) {
        lastCommand = static_cast<int>(v.at(1).asInt64());
        if (lastCommand == -2 || (lastCommand == -3 && !closing)) failed = true;
        if (lastCommand == echoCommand) ++received;
        else if (!v.at(2).isNil()) lastPayload = v.at(2).asText();
        return core::Values{};
    }));
    auto frameLoop = [&](auto until) {
        const auto bound = Clock::now() + std::chrono::seconds(120);
        while (!until()) {
            net::WsTransport::pumpAll();
            host::MessageCenter::DealMessage();
            if (failed) die("the connection ended");
            if (Clock::now() > bound) die("timed out");
        }
    };
    auto client = std::make_shared<net::WebSocketClient>();
    client->Connect(o.url);
    frameLoop([&] { return lastCommand == -1; });
    client->Send(100, net::ByteSource(net::RSAUtil::GetClientPublicKey()));
    frameLoop([&] { return lastCommand == 100; });
    net::RSAUtil::SetServerPublicKey(lastPayload);
    client->Send(101, net::ByteSource(net::AESUtil::GetFirstHalfKey2Server()));
    frameLoop([&] { return lastCommand == 101; });
    net::AESUtil::SetSecondHalfKey2Client(lastPayload);

    const std::string payload(static_cast<std::size_t>(o.size), 'p');
    int sent = 0;
    received = 0;
    const auto start = Clock::now();
    frameLoop([&] {
        while (sent < o.count && sent - received < o.window) {
            client->Send(echoCommand, net::ByteSource(payload));
            ++sent;
        }
        return received >= o.count;
    });
    report(o.plain ? "hearth-plain" : "hearth", o, std::chrono::duration<double>(Clock::now() - start).count());
    closing = true;
    client->DisConnectServer();
    frameLoop([&] { return lastCommand == -3; });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] {
            if (i + 1 >= argc) die("missing value for " + a);
            return std::string(argv[++i]);
        };
        if (a == "--url") o.url = next();
        else if (a == "--tcp") o.tcpPort = std::stoi(next());
        else if (a == "--count") o.count = std::stoi(next());
        else if (a == "--size") o.size = std::stoi(next());
        else if (a == "--window") o.window = std::stoi(next());
        else if (a == "--plain") o.plain = true;
        else if (a.rfind("--benchmark", 0) == 0) continue;
        else die("unknown option " + a);
    }
    if (o.tcpPort) return runTcp(o);
    if (o.url.empty()) die("give --url or --tcp");
    return runHearth(o);
}
