#pragma once
// One frame of the game protocol, one per binary WebSocket message, little-endian:
//   marker u16 = 45820 (FC B2, not checked on receipt) | length i32 = payload + 16 | command i32 | 0 i32 | 0 i32 | payload
// The length counts the 16 header bytes after the marker and the payload; a whole frame is length + 2 bytes.
#include <cstdint>
#include <string>
#include <string_view>

namespace hearth::net {

struct GameFrame {
    static constexpr std::uint16_t kMarker = 45820;
    static constexpr int LENGTH = 16;
    static constexpr std::size_t kHeaderBytes = 18;

    std::int32_t command = 0;
    std::int32_t length = 0; // as the header says
    std::string payload;     // (length - 16) bytes, or what the message holds if fewer

    static std::string encode(std::int32_t command, std::string_view payload);
    // Throws core::Error for a message shorter than the header or a length field below 16: such frames are
    // dropped, not guessed at.
    static GameFrame decode(std::string message);
};

} // namespace hearth::net
