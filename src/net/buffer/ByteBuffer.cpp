/*
 * Reads and writes a little-endian binary stream in one of two modes, settled when the object is
 * made. A writer fills a shared, growing array: writes get their room from reserve(), which moves
 * pos_ and raises length_. A reader walks a view of bytes that keep_ holds alive, and its reads
 * check the remaining size before moving pos_. Values carry no type tags, so they must be read in
 * the order and with the widths they were written. BeginWrite and EndWrite put a length in front
 * of a message. The last part binds the class to scripts.
 */
#include "net/buffer/ByteBuffer.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "net/buffer/Utf8.h"

namespace hearth::net {

// putLE() and takeLE() copy values straight from and to memory, so another byte order would change
// the format.
static_assert(std::endian::native == std::endian::little, "the wire format is little-endian; so is every target");

namespace {

// Keeps lengths within the int that GetLength() returns and the 32-bit length that EndWrite()
// stores.
constexpr std::size_t kMaxLength = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

[[noreturn]] void endOfData() { throw core::Error("Unable to read beyond the end of the stream."); }

// The lower bound is the next float below -2147483648, so that value itself still converts. NaN
// fails both comparisons and takes the early return, which matters because casting it would be
// undefined.
std::int32_t truncateToInt32(float f) {
    // A float outside the 32-bit range (or NaN) converts to the "integer indefinite" value, as the
    // processor's truncating conversion does.
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

} // namespace

// A writer has an array from the start, though an empty one; the first write that needs room
// allocates.
ByteBuffer::ByteBuffer() : buf_(std::make_shared<ByteArray>()) {}

// A null source makes a writer, anything else a reader.
ByteBuffer::ByteBuffer(ByteSource data) {
    if (data.null) {
        buf_ = std::make_shared<ByteArray>();
        return;
    }
    writer_ = false;
    if (data.array) {
        // Shares the array without copying, so later changes to its bytes show through this
        // reader.
        keep_ = data.array;
        view_ = data.array->view();
    } else {
        // The source's view is only valid during the call, so the text is copied and the view is
        // taken from the copy.
        auto copy = std::make_shared<std::string>(data.bytes);
        view_ = *copy;
        keep_ = std::move(copy);
    }
}

std::shared_ptr<ByteBuffer> ByteBuffer::reader(std::string data) {
    auto b = std::make_shared<ByteBuffer>();
    auto owned = std::make_shared<std::string>(std::move(data));
    b->writer_ = false;
    b->buf_.reset();
    // The view is taken after the string reached its final place: a short string may keep its
    // characters inside the object, and moving it would leave the view dangling.
    b->view_ = *owned;
    b->keep_ = std::move(owned);
    return b;
}

void ByteBuffer::needWriter(const char* op) const {
    if (!writer_)
        throw core::Error(std::string("ByteBuffer.") + op +
                          ": this buffer is a reader (made over bytes) and cannot be written");
}

void ByteBuffer::needReader(const char* op) const {
    if (writer_)
        throw core::Error(std::string("ByteBuffer.") + op +
                          ": this buffer is a writer (made with ByteBuffer.New()) and cannot be read");
}

// Makes room for n bytes at pos_, moves past them and returns where they start. The pointer is
// good only until the array is next replaced. On failure the position, length and array are
// unchanged.
std::uint8_t* ByteBuffer::reserve(const char* op, std::size_t n) {
    needWriter(op);
    const std::size_t end = pos_ + n;
    if (end > kMaxLength) throw core::Error(std::string("ByteBuffer.") + op + ": the stream would exceed 2 GiB");
    // With 256 bytes held, a write ending at 257 grows the array to 512, while one ending at 900
    // grows it to exactly 900.
    if (end > buf_->size()) {
        // Grow as a memory stream does: at least 256 bytes, at least double.
        std::size_t cap = std::max<std::size_t>(end, 256);
        cap = std::max(cap, std::min(buf_->size() * 2, kMaxLength));
        std::shared_ptr<ByteArray> grown;
        try {
            grown = std::make_shared<ByteArray>(cap);
        } catch (const std::bad_alloc&) {
            throw core::Error(std::string("ByteBuffer.") + op + ": out of memory");
        }
        // Only the written part is copied. An array handed out earlier by GetBuffer() stays with
        // its holder and no longer receives writes.
        std::memcpy(grown->data(), buf_->data(), length_);
        buf_ = std::move(grown);
    }
    // Writing past the end after a Seek leaves zeros in the gap (the array is zeroed when made and the
    // length only grows, so nothing stale lies there).
    std::uint8_t* at = buf_->data() + pos_;
    pos_ = end;
    // Overwriting after a Seek backwards leaves the length as it was.
    if (end > length_) length_ = end;
    return at;
}

void ByteBuffer::put(const char* op, const void* p, std::size_t n) {
    // Empty input may come with a null pointer, which memcpy must not get. A reader is still
    // refused.
    if (n == 0) {
        needWriter(op);
        return;
    }
    std::memcpy(reserve(op, n), p, n);
}

// The width on the wire is the size of T, so changing the parameter type of a Write method changes
// the format.
template <class T> void ByteBuffer::putLE(const char* op, T v) { std::memcpy(reserve(op, sizeof(T)), &v, sizeof(T)); }

// Returns a pointer to the next n bytes and steps over them, or throws without moving.
const std::uint8_t* ByteBuffer::take(const char* op, std::size_t n) {
    needReader(op);
    // Subtracting cannot wrap, because pos_ never passes the end of the view, whereas pos_ + n
    // could.
    if (view_.size() - pos_ < n) endOfData();
    const auto* at = reinterpret_cast<const std::uint8_t*>(view_.data()) + pos_;
    pos_ += n;
    return at;
}

// Copies instead of casting the pointer, since a value may start at an unaligned address.
template <class T> T ByteBuffer::takeLE(const char* op) {
    T v;
    std::memcpy(&v, take(op, sizeof(T)), sizeof(T));
    return v;
}

// ---- writing ----

void ByteBuffer::WriteByte(std::uint8_t v) { putLE("WriteByte", v); }
void ByteBuffer::WriteBool(bool v) { putLE<std::uint8_t>("WriteBool", v ? 1 : 0); }
void ByteBuffer::WriteInt16(std::int16_t v) { putLE("WriteInt16", v); }
void ByteBuffer::WriteShort(std::uint16_t v) { putLE("WriteShort", v); }
void ByteBuffer::WriteInt(std::int32_t v) { putLE("WriteInt", v); }
void ByteBuffer::WriteLong(std::int64_t v) { putLE("WriteLong", v); }
void ByteBuffer::WriteFloat(float v) { putLE("WriteFloat", v); }
void ByteBuffer::WriteDouble(double v) { putLE("WriteDouble", v); }

// Writes the byte count in groups of seven bits, lowest first, then the text. The high bit of a
// prefix byte says that another follows: 300 becomes AC 02. The checks come before the first
// write, so refused text leaves the buffer untouched.
void ByteBuffer::WriteString(ByteSource v) {
    needWriter("WriteString");
    if (v.null) throw core::Error("ByteBuffer.WriteString: the text is nil");
    if (const std::size_t bad = Utf8::firstInvalid(v.bytes); bad != Utf8::npos)
        throw core::Error("ByteBuffer.WriteString: the text is not valid UTF-8 (at byte " + std::to_string(bad) + ")");
    if (v.bytes.size() > kMaxLength) throw core::Error("ByteBuffer.WriteString: the text is too long");
    // A length up to kMaxLength has 31 bits, which takes at most five groups.
    std::uint8_t prefix[5];
    std::size_t n = 0;
    auto len = static_cast<std::uint32_t>(v.bytes.size());
    // Runs at least once, so an empty text still writes a single zero byte.
    do {
        std::uint8_t b = len & 0x7F;
        len >>= 7;
        if (len) b |= 0x80;
        prefix[n++] = b;
    } while (len);
    // Reserve the whole record at once so a failure leaves nothing half written.
    std::uint8_t* at = reserve("WriteString", n + v.bytes.size());
    std::memcpy(at, prefix, n);
    if (!v.bytes.empty()) std::memcpy(at + n, v.bytes.data(), v.bytes.size());
}

// Writes the bytes with no length in front. For ReadBytes() without a count to read them back, the
// caller must write their length with WriteInt first.
void ByteBuffer::WriteBytes(ByteSource v) {
    needWriter("WriteBytes");
    if (v.null) throw core::Error("ByteBuffer.WriteBytes: the bytes are nil");
    put("WriteBytes", v.bytes.data(), v.bytes.size());
}

void ByteBuffer::WriteBuffer(ByteSource v) {
    needWriter("WriteBuffer");
    if (v.null) throw core::Error("ByteBuffer.WriteBuffer: the buffer is nil");
    put("WriteBuffer", v.bytes.data(), v.bytes.size());
}

void ByteBuffer::WriteVector3(core::Vector3 v) {
    const float xyz[3] = {v.x, v.y, v.z};
    put("WriteVector3", xyz, sizeof xyz);
}

// Stores tenths in 16 bits per axis, six bytes in all, cut towards zero: 1.27 is stored as 12 and
// reads back as 1.2. The range is -3276.8 to 3276.7; beyond it only the low 16 bits are kept, so
// 4000 is stored as -25536.
void ByteBuffer::WriteShortVector3(core::Vector3 v) {
    const std::int16_t xyz[3] = {static_cast<std::int16_t>(truncateToInt32(v.x * 10.0f)),
                                 static_cast<std::int16_t>(truncateToInt32(v.y * 10.0f)),
                                 static_cast<std::int16_t>(truncateToInt32(v.z * 10.0f))};
    put("WriteShortVector3", xyz, sizeof xyz);
}

// Picks the encoding from the kind of each value. A script number arrives as a double and takes
// eight bytes, so the reading side must use ReadDouble for it.
void ByteBuffer::Write(const core::Value* args, std::size_t count) {
    needWriter("Write");
    using K = core::ValueKind;
    for (std::size_t i = 0; i < count; ++i) {
        const core::Value& v = args[i];
        switch (v.kind()) {
        case K::Float: WriteFloat(v.raw<float>()); break;
        case K::Int32: WriteInt(v.raw<std::int32_t>()); break;
        case K::Bool: WriteBool(v.asBool()); break;
        case K::Vector3: WriteVector3(v.asVector3()); break;
        case K::String: WriteString(ByteSource(std::string_view(v.asText()))); break;
        case K::Double: WriteDouble(v.raw<double>()); break;
        case K::UInt16: WriteShort(v.raw<std::uint16_t>()); break;
        case K::Int64: WriteLong(v.raw<std::int64_t>()); break;
        case K::UInt8: WriteByte(v.raw<std::uint8_t>()); break;
        // The elements before the nil have already been written and stay in the buffer. The
        // position in the message counts from 1.
        case K::Nil:
            throw core::Error("ByteBuffer.WriteParams: element " + std::to_string(i + 1) + " is nil");
        default: break; // other kinds have no encoding here and are skipped
        }
    }
}

void ByteBuffer::WriteParams(const core::Values& args) { Write(args.data(), args.size()); }

// ---- reading ----

std::uint8_t ByteBuffer::ReadByte() { return takeLE<std::uint8_t>("ReadByte"); }
bool ByteBuffer::ReadBool() { return takeLE<std::uint8_t>("ReadBool") != 0; }
// Sign-extends to 32 bits: the bytes FF FF give -1 here and 65535 from ReadShort.
std::int32_t ByteBuffer::ReadInt16() { return takeLE<std::int16_t>("ReadInt16"); }
std::uint16_t ByteBuffer::ReadShort() { return takeLE<std::uint16_t>("ReadShort"); }
std::int32_t ByteBuffer::ReadInt() { return takeLE<std::int32_t>("ReadInt"); }
std::int64_t ByteBuffer::ReadLong() { return takeLE<std::int64_t>("ReadLong"); }
float ByteBuffer::ReadFloat() { return takeLE<float>("ReadFloat"); }
double ByteBuffer::ReadDouble() { return takeLE<double>("ReadDouble"); }

// Reverses WriteString: AC 02 gives 0x2C + (2 << 7) = 300. It works on the local index i and sets
// pos_ only at the end, so after an error the position is still at the prefix.
std::string ByteBuffer::ReadString() {
    needReader("ReadString");
    const std::size_t start = pos_;
    const auto* s = reinterpret_cast<const std::uint8_t*>(view_.data());
    std::uint32_t len = 0;
    std::size_t i = start;
    for (int shift = 0;; shift += 7) {
        if (shift == 35) throw core::Error("ByteBuffer.ReadString: bad length prefix (more than 5 bytes)");
        if (i >= view_.size()) endOfData();
        const std::uint8_t b = s[i++];
        if (shift == 28 && b > 0x0F) // a fifth byte may only carry the top four bits
            throw core::Error("ByteBuffer.ReadString: bad length prefix (more than 32 bits)");
        len |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    // Five prefix bytes can carry 32 bits, and values above 2147483647 would be negative as a
    // signed length.
    if (len > kMaxLength) throw core::Error("ByteBuffer.ReadString: negative string length");
    if (view_.size() - i < len) endOfData();
    // The position moves by the bytes in the stream, whatever length the sanitized text has.
    pos_ = i + len;
    return Utf8::sanitize(view_.substr(i, len));
}

// Takes up to len bytes and, unlike take(), does not throw when fewer remain: asking for 10 with 4
// left returns 4.
std::string ByteBuffer::readRaw(std::size_t len) {
    needReader("ReadBytes");
    const std::size_t n = std::min(len, view_.size() - pos_);
    std::string out(view_.substr(pos_, n));
    pos_ += n;
    return out;
}

std::shared_ptr<ByteArray> ByteBuffer::ReadBytes(int len) {
    needReader("ReadBytes");
    // Must come before the cast, which would turn -1 into a huge count and return the whole rest.
    if (len < 0) throw core::Error("ByteBuffer.ReadBytes: the count must not be negative, got " + std::to_string(len));
    return ByteArray::make(readRaw(static_cast<std::size_t>(len)));
}

// Takes the count from a 32-bit length in the stream. If fewer bytes follow than it says, the
// result is shorter and no error is raised.
std::shared_ptr<ByteArray> ByteBuffer::ReadBytes() {
    needReader("ReadBytes");
    const std::size_t start = pos_;
    const std::int32_t len = ReadInt();
    if (len < 0) {
        // Puts the position back before the length, so the failed call consumes nothing.
        pos_ = start;
        throw core::Error("ByteBuffer.ReadBytes: the length read is negative (" + std::to_string(len) + ")");
    }
    return ByteArray::make(readRaw(static_cast<std::size_t>(len)));
}

// Reads like ReadBytes(len) but returns a plain bytes value instead of a shared array object.
core::Bytes ByteBuffer::ReadBuffer(int len) {
    needReader("ReadBuffer");
    if (len < 0) throw core::Error("ByteBuffer.ReadBuffer: the count must not be negative, got " + std::to_string(len));
    return core::Bytes{readRaw(static_cast<std::size_t>(len))};
}

core::Vector3 ByteBuffer::ReadVector3() {
    float xyz[3];
    std::memcpy(xyz, take("ReadVector3", sizeof xyz), sizeof xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// Undoes the scaling of WriteShortVector3; digits beyond the first decimal are gone.
core::Vector3 ByteBuffer::ReadShortVector3() {
    std::int16_t xyz[3];
    std::memcpy(xyz, take("ReadShortVector3", sizeof xyz), sizeof xyz);
    return {xyz[0] / 10.0f, xyz[1] / 10.0f, xyz[2] / 10.0f};
}

// ---- whole buffer ----

std::shared_ptr<ByteArray> ByteBuffer::ToBytes() {
    if (!writer_)
        throw core::Error("ByteBuffer.ToBytes: a reader's bytes cannot be taken (its stream does not expose its array)");
    // Copies just the written part, so later writes do not show in the result and spare capacity
    // is left out.
    return ByteArray::make(std::string(bytes()));
}

core::Bytes ByteBuffer::ToLuaBytes() {
    if (!writer_)
        throw core::Error("ByteBuffer.ToLuaBytes: a reader's bytes cannot be taken (its stream does not expose its array)");
    return core::Bytes{std::string(bytes())};
}

// Shares the live array, whose size is the capacity: after one WriteInt into a new buffer it is
// 256 long, while GetLength() says 4.
std::shared_ptr<ByteArray> ByteBuffer::GetBuffer() {
    if (!writer_)
        throw core::Error("ByteBuffer.GetBuffer: a reader's stream does not expose its array");
    return buf_;
}

// For a reader this is the total size, not what is left to read.
int ByteBuffer::GetLength() const { return static_cast<int>(writer_ ? length_ : view_.size()); }

// Cuts off a writer's spare capacity. The view points into the current array, so it must not be
// kept across a write that may replace it.
std::string_view ByteBuffer::bytes() const {
    return writer_ ? std::string_view(buf_->str()).substr(0, length_) : view_;
}

// Only moves the position; the length and the array change with the next write. After 4 bytes,
// Seek(10) and WriteByte give length 11.
void ByteBuffer::Seek(int offset) {
    needWriter("Seek");
    if (offset < 0) throw core::Error("ByteBuffer.Seek: cannot move before the start of the stream");
    pos_ = static_cast<std::size_t>(offset);
}

// Sets the capacity exactly, up or down, then writes a four-byte placeholder at the current
// position. EndWrite fills in offset 0, so this has to be the first write into the buffer.
void ByteBuffer::BeginWrite(int capacity) {
    needWriter("BeginWrite");
    if (capacity < 0 || static_cast<std::size_t>(capacity) < length_)
        throw core::Error("ByteBuffer.BeginWrite: capacity " + std::to_string(capacity) + " is smaller than the " +
                          std::to_string(length_) + " bytes already written");
    // An array handed out earlier stays connected only when the size already matches. Capacity 0
    // is accepted for an empty buffer; the placeholder then makes it grow.
    if (static_cast<std::size_t>(capacity) != buf_->size()) {
        std::shared_ptr<ByteArray> resized;
        try {
            resized = std::make_shared<ByteArray>(static_cast<std::size_t>(capacity));
        } catch (const std::bad_alloc&) {
            throw core::Error("ByteBuffer.BeginWrite: out of memory");
        }
        std::memcpy(resized->data(), buf_->data(), length_);
        buf_ = std::move(resized);
    }
    WriteInt(0);
}

// Overwrites the placeholder with the size of what follows it: with one WriteInt in the message,
// length_ is 8 and 4 is stored. The position is 4 afterwards, so a further write would overwrite
// the body unless Seek moves to the end first.
void ByteBuffer::EndWrite() {
    needWriter("EndWrite");
    pos_ = 0;
    WriteInt(static_cast<std::int32_t>(static_cast<std::int64_t>(length_) - 4));
}

// ---- script binding ----

namespace {

// The cast gives null for a null object as well as for another class, so both end in the same
// error.
ByteBuffer& self(core::Object* o) {
    auto* b = dynamic_cast<ByteBuffer*>(o);
    if (!b) throw core::Error("ByteBuffer method called on something that is not a ByteBuffer");
    return *b;
}

// Scripts pass counts and offsets as doubles. One beyond the 32-bit range, or no number at all (NaN), is
// refused here: converted to int it would wrap into some other count (or read as 0). In range, the fraction
// is cut off, as for every integer argument, and the operation checks the value itself (negative counts).
int countArgument(const char* op, const char* what, double n) {
    // The bounds are exclusive and one step outside the int range because the fraction is cut:
    // 2147483647.9 still becomes 2147483647. NaN fails the comparison and is refused.
    if (!(n > -2147483649.0 && n < 2147483648.0)) {
        char text[32];
        // The shortest form of a double needs at most 24 characters, so 32 are enough.
        const auto end = std::to_chars(text, text + sizeof text, n).ptr;
        throw core::Error(std::string("ByteBuffer.") + op + ": " + what + " " + std::string(text, end) +
                          " is out of range (0 to 2147483647)");
    }
    return static_cast<int>(n);
}

// Runs during static initialization. Counts, offsets and capacities are bound through lambdas
// taking a double, so that countArgument() sees the value before it becomes an int. ReadBytes is
// registered twice, with and without a count.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ByteBuffer>(r, "ByteBuffer")
        // New() makes a writer, New(bytes) a reader over a Lua string or a byte array; New(nil) a writer.
        .rawConstructor(+[](const core::Value* args, std::size_t n) -> core::Value {
            if (n == 0) return core::Value(std::make_shared<ByteBuffer>());
            // match() is nonzero for text, nil and a byte array; other arguments fall through to
            // the error.
            if (n == 1 && core::ValueTraits<ByteSource>::match(args[0]))
                return core::Value(std::make_shared<ByteBuffer>(core::ValueTraits<ByteSource>::from(args[0])));
            throw core::Error("invalid arguments to ctor method: ByteBuffer.New");
        })
        .method("WriteByte", &ByteBuffer::WriteByte)
        .method("WriteBool", &ByteBuffer::WriteBool)
        .method("WriteInt16", &ByteBuffer::WriteInt16)
        .method("WriteShort", &ByteBuffer::WriteShort)
        .method("WriteInt", &ByteBuffer::WriteInt)
        .method("WriteLong", &ByteBuffer::WriteLong)
        .method("WriteFloat", &ByteBuffer::WriteFloat)
        .method("WriteDouble", &ByteBuffer::WriteDouble)
        .method("WriteString", &ByteBuffer::WriteString)
        .method("WriteBytes", &ByteBuffer::WriteBytes)
        .method("WriteBuffer", &ByteBuffer::WriteBuffer)
        .method("WriteVector3", &ByteBuffer::WriteVector3)
        .method("WriteShortVector3", &ByteBuffer::WriteShortVector3)
        // Every argument after the buffer, each by its kind (script numbers are doubles).
        .rawMethod("Write", +[](core::Object* o, const core::Value* args, std::size_t n) {
            self(o).Write(args, n);
            return core::Value();
        })
        // One array (a table from scripts) of elements.
        .method("WriteParams", +[](ByteBuffer& b, const core::Value& args) {
            // Checked before the conversion so that nil gets this message.
            if (args.isNil()) throw core::Error("ByteBuffer.WriteParams: the array is nil");
            b.WriteParams(core::ValueTraits<core::Values>::from(args));
        })
        .method("ReadByte", &ByteBuffer::ReadByte)
        .method("ReadBool", &ByteBuffer::ReadBool)
        .method("ReadInt16", &ByteBuffer::ReadInt16)
        .method("ReadShort", &ByteBuffer::ReadShort)
        .method("ReadInt", &ByteBuffer::ReadInt)
        .method("ReadLong", &ByteBuffer::ReadLong)
        .method("ReadFloat", &ByteBuffer::ReadFloat)
        .method("ReadDouble", &ByteBuffer::ReadDouble)
        .method("ReadString", &ByteBuffer::ReadString)
        .method("ReadBytes", +[](ByteBuffer& b, double len) { return b.ReadBytes(countArgument("ReadBytes", "count", len)); })
        .method("ReadBytes", static_cast<std::shared_ptr<ByteArray> (ByteBuffer::*)()>(&ByteBuffer::ReadBytes))
        .method("ReadBuffer", +[](ByteBuffer& b, double len) { return b.ReadBuffer(countArgument("ReadBuffer", "count", len)); })
        .method("ReadVector3", &ByteBuffer::ReadVector3)
        .method("ReadShortVector3", &ByteBuffer::ReadShortVector3)
        .method("Flush", &ByteBuffer::Flush)
        .method("ToBytes", &ByteBuffer::ToBytes)
        .method("ToLuaBytes", &ByteBuffer::ToLuaBytes)
        .method("GetBuffer", &ByteBuffer::GetBuffer)
        .method("GetLength", &ByteBuffer::GetLength)
        .method("Seek", +[](ByteBuffer& b, double offset) { b.Seek(countArgument("Seek", "offset", offset)); })
        .method("BeginWrite",
                +[](ByteBuffer& b, double capacity) { b.BeginWrite(countArgument("BeginWrite", "capacity", capacity)); })
        .method("EndWrite", &ByteBuffer::EndWrite);
});

} // namespace

} // namespace hearth::net
