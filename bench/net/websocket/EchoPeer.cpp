// The echo peer of the round-trip benchmarks, on 127.0.0.1: a WebSocket game server (Beast, one thread per
// connection) that does the key exchange like the test game server and then echoes commands (200 decrypted
// and encrypted again with the session key, 201 as they came; like the shell, it deflates only what shrinks), and a raw TCP echo of whole frames for the
// baseline. It prints "PORT <ws> <tcp>" and stops by itself after --lifetime seconds.
#include <openssl/x509.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/crypto/AesCipher.h"
#include "net/crypto/Base64.h"
#include "net/crypto/RsaKey.h"
#include "net/websocket/DeflateChoice.h"
#include "net/websocket/GameFrame.h"
#include "res/util/Util.h"

using namespace hearth;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

net::RsaKey serverKey = net::RsaKey::generate(1024);

std::string serverPem() {
    unsigned char* der = nullptr;
    const int n = i2d_PUBKEY(serverKey.pkey(), &der);
    const std::string b64 = net::Base64::encode(std::string(reinterpret_cast<char*>(der), static_cast<std::size_t>(n)));
    OPENSSL_free(der);
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    for (std::size_t i = 0; i < b64.size(); i += 64) pem += b64.substr(i, 64) + "\n";
    return pem + "-----END PUBLIC KEY-----\n";
}

void serveWebSocket(tcp::socket socket, bool deflate) {
    try {
        net::DeflateChoice::PlainWs ws(std::move(socket));
        if (deflate) {
            websocket::permessage_deflate pmd;
            pmd.server_enable = true;
            pmd.compLevel = 1; // as the client: small frames, fastest level
            ws.set_option(pmd);
        }
        ws.accept();
        ws.binary(true);
        std::optional<net::RsaKey> phoneKey;
        std::unique_ptr<net::AesCipher> session;
        const std::string pem = serverPem();
        beast::flat_buffer buffer;
        for (;;) {
            ws.read(buffer);
            net::GameFrame f = net::GameFrame::decode(beast::buffers_to_string(buffer.data()));
            buffer.consume(buffer.size());
            std::string answer;
            switch (f.command) {
            case 100: phoneKey.emplace(net::RsaKey::fromXml(f.payload)); answer = pem; break;
            case 101: {
                const std::string phoneHalf = serverKey.decrypt(net::Base64::decode(f.payload));
                const std::string serverHalf = res::Util::RandomString(16);
                session = std::make_unique<net::AesCipher>(phoneHalf + serverHalf, phoneHalf.substr(0, 16));
                answer = net::Base64::encode(phoneKey->encrypt(serverHalf));
                break;
            }
            case 200: answer = session->encrypt(session->decrypt(f.payload)); break;
            default: answer = std::move(f.payload); break;
            }
            const std::string out = net::GameFrame::encode(f.command, answer);
            // Like the shell's connection, only what deflate can shrink goes out deflated.
            net::DeflateChoice::compressNext(ws, net::DeflateChoice::worthCompressing(out));
            ws.write(asio::buffer(out));
        }
    } catch (const std::exception&) {
        // the client went away
    }
}

void serveTcp(tcp::socket socket) {
    try {
        socket.set_option(tcp::no_delay(true));
        std::string frame;
        for (;;) {
            char header[6];
            asio::read(socket, asio::buffer(header, 6));
            std::int32_t length;
            std::memcpy(&length, header + 2, 4);
            if (length < 16 || length > (1 << 24)) return;
            frame.assign(header, 6);
            frame.resize(static_cast<std::size_t>(length) + 2);
            asio::read(socket, asio::buffer(frame.data() + 6, frame.size() - 6));
            asio::write(socket, asio::buffer(frame));
        }
    } catch (const std::exception&) {
    }
}

template <class Serve> void acceptLoop(tcp::acceptor& acceptor, Serve serve) {
    for (;;) {
        tcp::socket s(acceptor.get_executor());
        boost::system::error_code ec;
        acceptor.accept(s, ec);
        if (ec) return;
        s.set_option(tcp::no_delay(true));
        std::thread(serve, std::move(s)).detach();
    }
}

} // namespace

int main(int argc, char** argv) {
    double lifetime = 300;
    bool deflate = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--lifetime") && i + 1 < argc) lifetime = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-deflate")) deflate = false;
    }
    asio::io_context io;
    const tcp::endpoint loopback(asio::ip::make_address("127.0.0.1"), 0);
    tcp::acceptor wsAcceptor(io, loopback), tcpAcceptor(io, loopback);
    std::printf("PORT %d %d\n", wsAcceptor.local_endpoint().port(), tcpAcceptor.local_endpoint().port());
    std::fflush(stdout);
    std::thread([&] { acceptLoop(wsAcceptor, [deflate](tcp::socket s) { serveWebSocket(std::move(s), deflate); }); }).detach();
    std::thread([&] { acceptLoop(tcpAcceptor, [](tcp::socket s) { serveTcp(std::move(s)); }); }).detach();
    std::this_thread::sleep_for(std::chrono::duration<double>(lifetime));
    std::_Exit(0);
}
