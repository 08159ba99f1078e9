/*
 * Checks the wire format of game messages and the splitting of WebSocket addresses. GameFrame puts
 * a command and its payload behind an 18-byte header and takes them apart again; WsUrl breaks an
 * address into what is needed to connect and to fill in the Host header. Both work on literal
 * tables and refuse bad input with core::Error.
 */
#include "net/websocket/GameFrame.h"

#include <gtest/gtest.h>

#include "core/Error.h"
#include "net/crypto/AESUtil.h"
#include "net/websocket/WsUrl.h"
#include "../NetTestSupport.h"

namespace hearth::net {
namespace {

using test::hex;
using test::unhex;

// The length field is little-endian and counts all that follows the two marker bytes: 4 for
// itself, 4 for the command, 8 reserved, then the payload. For ABC that is 16 + 3 = 19 = 0x13;
// command 1001 = 0x3E9 is written E9 03 00 00.
TEST(GameFrame, EncodesTheEighteenByteHeader) {
    EXPECT_EQ(hex(GameFrame::encode(1001, "ABC")),
              "FC B2 13 00 00 00 E9 03 00 00 00 00 00 00 00 00 00 00 41 42 43");
    const std::string empty = GameFrame::encode(7, "");
    EXPECT_EQ(empty.size(), 18u);
    EXPECT_EQ(hex(empty.substr(2, 4)), "10 00 00 00");
    // Encrypted payloads are whole blocks: 3 bytes become 16 (length 32), none becomes 16 too (34 bytes).
    AESUtil::resetForTests();
    AESUtil::GetFirstHalfkey();
    const std::string three = GameFrame::encode(1, AESUtil::Encrypt("abc"));
    EXPECT_EQ(hex(three.substr(2, 4)), "20 00 00 00");
    EXPECT_EQ(GameFrame::encode(1, AESUtil::Encrypt("")).size(), 34u);
    AESUtil::resetForTests();
}

// The payload ends at the stated length or at the end of the message, whichever comes first: 0x20
// states 32 - 16 = 16 bytes but two came, giving AB; 0x11 states one, so only A is kept.
TEST(GameFrame, DecodesWhatTheHeaderSaysAndToleratesAShortPayload) {
    struct Case {
        const char* wire;
        int command;
        const char* payload;
    } cases[] = {
        {"FC B2 13 00 00 00 E9 03 00 00 00 00 00 00 00 00 00 00 41 42 43", 1001, "ABC"},
        {"34 12 13 00 00 00 E9 03 00 00 09 09 09 09 09 09 09 09 41 42 43", 1001, "ABC"}, // any marker, reserved ignored
        {"FC B2 20 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 41 42", 2, "AB"},        // length beyond the message
        {"FC B2 11 00 00 00 FF FF FF FF 00 00 00 00 00 00 00 00 41 42 43", -1, "A"},      // bytes beyond the length
        {"FC B2 10 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00", 5, ""},
    };
    for (const Case& c : cases) {
        const GameFrame f = GameFrame::decode(unhex(c.wire));
        EXPECT_EQ(f.command, c.command) << c.wire;
        EXPECT_EQ(f.payload, c.payload) << c.wire;
    }
}

// Refused are an empty message, one of 17 bytes, a length of 15 that cannot even cover its 16
// header bytes, and 0x80000000, which is negative as a signed 32-bit number.
TEST(GameFrame, RefusesFramesItCannotRead) {
    for (const char* wire : {"", "FC B2 10 00 00 00 05 00 00 00 00 00 00 00 00 00 00",
                             "FC B2 0F 00 00 00 05 00 00 00 00 00 00 00 00 00 00 00 41",
                             "FC B2 00 00 00 80 05 00 00 00 00 00 00 00 00 00 00 00"})
        EXPECT_THROW(GameFrame::decode(unhex(wire)), core::Error) << wire;
}

// The port defaults to 80 for ws and 443 for wss, and the Host header names it only when it
// differs from that default: port 80 is left out for ws but kept for wss. IPv6 brackets are taken
// off host and put back in the header.
TEST(WsUrl, TakesAddressesApart) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        const char* port;
        const char* target;
        const char* hostHeader;
    } cases[] = {
        {"ws://127.0.0.1:8080/game?x=1", false, "127.0.0.1", "8080", "/game?x=1", "127.0.0.1:8080"},
        {"WSS://Game.Example.com", true, "game.example.com", "443", "/", "game.example.com"},
        {"ws://h:80/a", false, "h", "80", "/a", "h"},
        {"wss://h:80/a", true, "h", "80", "/a", "h:80"},
        {"ws://[::1]:9000?q", false, "::1", "9000", "/?q", "[::1]:9000"},
        {"ws://h/p#frag", false, "h", "80", "/p", "h"},
    };
    for (const Case& c : cases) {
        const WsUrl u = WsUrl::parse(c.url);
        EXPECT_EQ(u.secure, c.secure) << c.url;
        EXPECT_EQ(u.host, c.host) << c.url;
        EXPECT_EQ(u.port, c.port) << c.url;
        EXPECT_EQ(u.target, c.target) << c.url;
        EXPECT_EQ(u.hostHeader(), c.hostHeader) << c.url;
    }
    for (const char* bad : {"http://h/", "h:80", "ws://", "ws://:80/", "ws://h:0", "ws://h:99999", "ws://h:x",
                            "ws://[::1/", "ws://u@h/", "ws://h/a b"})
        EXPECT_THROW(WsUrl::parse(bad), core::Error) << bad;
}

} // namespace
} // namespace hearth::net
