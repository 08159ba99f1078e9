#pragma once
// The little-endian binary reader and writer that scripts build and take apart game-server payloads with, and
// that the game connection frames its messages with. A buffer is a writer (made empty, grows as it is
// written) or a reader (made over given bytes, which it views without copying); never both.
//
// The writer keeps the shape of a growable memory stream: a backing array (its capacity), a length and a
// position, so Seek, BeginWrite and GetBuffer behave the way scripts written against such streams expect.
// Every failing operation leaves the buffer as it was.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Math.h"
#include "core/Object.h"
#include "core/Value.h"
#include "net/buffer/ByteArray.h"

namespace hearth::net {

class ByteBuffer final : public core::Object {
public:
    // A writer over a new, empty, growable stream.
    ByteBuffer();
    // Null bytes: a writer; otherwise a reader over them (a byte array is viewed, not copied).
    explicit ByteBuffer(ByteSource data);
    // A reader that owns the given bytes (the connection's receive path hands its message over this way).
    static std::shared_ptr<ByteBuffer> reader(std::string data);

    bool isWriter() const { return writer_; }
    bool isReader() const { return !writer_; }

    // ---- writing (writer only) ----
    void WriteByte(std::uint8_t v);
    void WriteBool(bool v);
    void WriteInt16(std::int16_t v);
    void WriteShort(std::uint16_t v);
    void WriteInt(std::int32_t v);
    void WriteLong(std::int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    // A 7-bit length prefix (the UTF-8 byte count), then the bytes. The text must be valid UTF-8.
    void WriteString(ByteSource v);
    // The bytes alone, no length in front (WriteBuffer is the same for a LuaByteBuffer).
    void WriteBytes(ByteSource v);
    void WriteBuffer(ByteSource v);
    void WriteVector3(core::Vector3 v);
    // Each component × 10, truncated toward zero, as a signed 16-bit value (the low 16 bits).
    void WriteShortVector3(core::Vector3 v);
    // Each element by its exact kind (float, int32, bool, Vector3, string, double, uint16, int64, uint8, in
    // that order of tests); any other kind is skipped, a nil element is an error.
    void WriteParams(const core::Values& args);
    void Write(const core::Values& args) { WriteParams(args); }
    void Write(const core::Value* args, std::size_t count);

    // ---- reading (reader only) ----
    std::uint8_t ReadByte();
    bool ReadBool();
    std::int32_t ReadInt16();
    std::uint16_t ReadShort();
    std::int32_t ReadInt();
    std::int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    // Invalid UTF-8 reads as U+FFFD; a length prefix of more than five bytes is an error.
    std::string ReadString();
    // The next `len` bytes, or what remains if fewer.
    std::shared_ptr<ByteArray> ReadBytes(int len);
    // A 32-bit length, then that many bytes (or what remains).
    std::shared_ptr<ByteArray> ReadBytes();
    core::Bytes ReadBuffer(int len);
    core::Vector3 ReadVector3();
    core::Vector3 ReadShortVector3();
    // Host-side form of ReadBytes(len): the bytes themselves, no array object.
    std::string readRaw(std::size_t len);
    std::size_t remaining() const { return view_.size() - pos_; }

    // ---- whole buffer ----
    void Flush() {}
    // Writer: exactly the bytes written. A reader refuses (its stream does not expose its array).
    std::shared_ptr<ByteArray> ToBytes();
    core::Bytes ToLuaBytes();
    // Writer: the backing array itself (as long as the capacity, usually longer than the data).
    std::shared_ptr<ByteArray> GetBuffer();
    int GetLength() const;
    // Writer: moves the write position; the length does not shrink.
    void Seek(int offset);
    void BeginWrite(int capacity);
    void EndWrite();

    // Host-side: the bytes written so far (writer) or all the bytes viewed (reader).
    std::string_view bytes() const;
    int capacity() const { return buf_ ? static_cast<int>(buf_->size()) : 0; }
    int position() const { return static_cast<int>(pos_); }

private:
    void needWriter(const char* op) const;
    void needReader(const char* op) const;
    std::uint8_t* reserve(const char* op, std::size_t n); // room for n bytes at the position; advances
    void put(const char* op, const void* p, std::size_t n);
    const std::uint8_t* take(const char* op, std::size_t n); // n bytes at the position or an end-of-data error
    template <class T> void putLE(const char* op, T v);
    template <class T> T takeLE(const char* op);

    bool writer_ = true;
    // Writer: the backing array, the data length and the position.
    std::shared_ptr<ByteArray> buf_;
    std::size_t length_ = 0;
    // Reader: what keeps the viewed bytes alive, and the view. The position serves both.
    std::shared_ptr<const void> keep_;
    std::string_view view_;
    std::size_t pos_ = 0;
};

} // namespace hearth::net
