/*
 * Packs a command and a payload into one binary message with a fixed 18-byte header, and takes
 * such a message apart again.
 */
#include "net/websocket/GameFrame.h"

#include "core/Error.h"
#include "net/buffer/ByteBuffer.h"

namespace hearth::net {

std::string GameFrame::encode(std::int32_t command, std::string_view payload) {
    // The length field is a signed 32-bit count of payload plus 16, so the payload must leave room
    // for those 16.
    if (payload.size() > static_cast<std::size_t>(INT32_MAX - LENGTH)) throw core::Error("game frame payload too long");
    ByteBuffer b;
    b.BeginWrite(static_cast<int>(kHeaderBytes + payload.size())); // one allocation; the 4 bytes are overwritten
    b.Seek(0);
    b.WriteShort(kMarker);
    b.WriteInt(static_cast<std::int32_t>(payload.size()) + LENGTH);
    b.WriteInt(command);
    b.WriteInt(0);
    b.WriteInt(0);
    b.WriteBytes(payload);
    return std::string(b.bytes());
}

GameFrame GameFrame::decode(std::string message) {
    if (message.size() < kHeaderBytes)
        throw core::Error("frame of " + std::to_string(message.size()) + " bytes is shorter than the 18-byte header");
    auto reader = ByteBuffer::reader(std::move(message));
    GameFrame f;
    reader->ReadShort(); // the marker is not checked
    f.length = reader->ReadInt();
    f.command = reader->ReadInt();
    reader->ReadInt();
    reader->ReadInt();
    // Without this a length of 10 would give -6, which turns into a huge size in the cast below.
    if (f.length < LENGTH)
        throw core::Error("frame length field " + std::to_string(f.length) + " is below " + std::to_string(LENGTH));
    f.payload = reader->readRaw(static_cast<std::size_t>(f.length - LENGTH));
    return f;
}

} // namespace hearth::net
