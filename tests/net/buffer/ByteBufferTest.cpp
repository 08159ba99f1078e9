/*
 * Pins the wire format of ByteBuffer by comparing written bytes with literal hex and by reading
 * them back. A buffer is either a writer, made without arguments, or a reader over given bytes,
 * and each refuses the other's operations, so a round trip hands the writer's bytes to a second
 * buffer. The stream holds no type tags, so values must be read in the order and width they were
 * written. The first group of tests calls the C++ class directly; the ByteBufferScript group goes
 * through the type registry, where numbers arrive as doubles and need truncation and range checks.
 */
#include "net/buffer/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Error.h"
#include "../NetTestSupport.h"

namespace hearth::net {
namespace {

using test::hex;
using test::unhex;

// Copies the bytes out, so a result kept in a variable does not change with later writes.
std::string written(ByteBuffer& b) { return std::string(b.bytes()); }

// Low byte first: 45820 is 0xB2FC and goes out as FC B2. The short vector stores each component
// times ten, cut toward zero, in two bytes: 1.26 gives 12 (0C 00), -0.04 gives 0 and 3 gives 30
// (1E 00).
TEST(ByteBuffer, FixedWidthValuesAreLittleEndian) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*write)(ByteBuffer&);
        const char* bytes;
    } cases[] = {
        {"WriteShort 45820", [](ByteBuffer& b) { b.WriteShort(45820); }, "FC B2"},
        {"WriteInt 1", [](ByteBuffer& b) { b.WriteInt(1); }, "01 00 00 00"},
        {"WriteInt -2", [](ByteBuffer& b) { b.WriteInt(-2); }, "FE FF FF FF"},
        {"WriteInt16 -1", [](ByteBuffer& b) { b.WriteInt16(-1); }, "FF FF"},
        {"WriteLong 2^40+3", [](ByteBuffer& b) { b.WriteLong((1LL << 40) + 3); }, "03 00 00 00 00 01 00 00"},
        {"WriteBool", [](ByteBuffer& b) { b.WriteBool(true); b.WriteBool(false); }, "01 00"},
        {"WriteByte 200", [](ByteBuffer& b) { b.WriteByte(200); }, "C8"},
        {"WriteFloat 1", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, "00 00 80 3F"},
        {"WriteDouble 1", [](ByteBuffer& b) { b.WriteDouble(1.0); }, "00 00 00 00 00 00 F0 3F"},
        {"WriteVector3", [](ByteBuffer& b) { b.WriteVector3({1, 2, -1}); }, "00 00 80 3F 00 00 00 40 00 00 80 BF"},
        {"WriteShortVector3", [](ByteBuffer& b) { b.WriteShortVector3({1.26f, -0.04f, 3}); }, "0C 00 00 00 1E 00"},
        {"WriteBytes has no length", [](ByteBuffer& b) { b.WriteBytes(std::string_view("AB")); }, "41 42"},
    };
    for (const Case& c : cases) {
        ByteBuffer b;
        c.write(b);
        EXPECT_EQ(hex(written(b)), c.bytes) << c.name;
    }
}

// The prefix counts bytes, not characters, seven bits at a time from the low end, with the top bit
// set while more follow. For 300 the low seven bits are 0x2C, sent as AC, and the rest is 2; 16384
// is 2^14, so two empty groups (80 80) come before the 01.
TEST(ByteBuffer, StringsCarryASevenBitByteCount) {
    struct Case {
        std::string text;
        std::string prefix;
    } cases[] = {
        {"", "00"},
        {"\xC3\xA9", "02"},               // é: two UTF-8 bytes, one character
        {std::string(300, 'x'), "AC 02"}, // 300 = 0b10_0101100
        {std::string(16384, 'y'), "80 80 01"},
    };
    for (const Case& c : cases) {
        ByteBuffer w;
        w.WriteString(c.text);
        const std::string out = written(w);
        // Cutting the text's own length off the end leaves just the prefix to compare.
        EXPECT_EQ(hex(out.substr(0, out.size() - c.text.size())), c.prefix) << c.text.size();
        // The braces matter: with parentheses this line would declare a function named r instead
        // of a buffer.
        ByteBuffer r{ByteSource(out)};
        EXPECT_EQ(r.ReadString(), c.text);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(ByteBuffer, ReaderReturnsEveryKindItWasGiven) {
    ByteBuffer w;
    w.WriteByte(7);
    w.WriteBool(true);
    w.WriteInt16(-300);
    w.WriteShort(65535);
    w.WriteInt(-123456);
    w.WriteLong(-(1LL << 50));
    w.WriteFloat(2.5f);
    w.WriteDouble(-0.125);
    w.WriteString("h\xC3\xA9llo");
    w.WriteVector3({0.5f, -2, 8});
    w.WriteShortVector3({1.26f, -0.04f, 3});
    // The reads below must mirror the writes above one for one; a single wrong width would shift
    // every value after it.
    ByteBuffer r{ByteSource(written(w))};
    EXPECT_EQ(r.ReadByte(), 7);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_EQ(r.ReadInt16(), -300);
    EXPECT_EQ(r.ReadShort(), 65535);
    EXPECT_EQ(r.ReadInt(), -123456);
    EXPECT_EQ(r.ReadLong(), -(1LL << 50));
    EXPECT_EQ(r.ReadFloat(), 2.5f);
    EXPECT_EQ(r.ReadDouble(), -0.125);
    EXPECT_EQ(r.ReadString(), "h\xC3\xA9llo");
    EXPECT_EQ(r.ReadVector3(), (core::Vector3{0.5f, -2, 8}));
    const core::Vector3 v = r.ReadShortVector3();
    // The short form is lossy: 1.26 was stored as 12 and comes back as 1.2, and -0.04 comes back
    // as 0.
    EXPECT_FLOAT_EQ(v.x, 1.2f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    // Nothing may be left over, which shows that each read took as many bytes as its write
    // produced.
    EXPECT_THROW(r.ReadByte(), core::Error);
}

TEST(ByteBuffer, AnyNonZeroByteReadsAsTrue) {
    ByteBuffer r{ByteSource(unhex("00 01 7F FF"))};
    EXPECT_FALSE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());
}

TEST(ByteBuffer, ShortVectorKeepsOnlyTheLowSixteenBits) {
    ByteBuffer w;
    // Times ten these are 32767, 32768 and -32769: the largest value that fits, then one step
    // outside the signed 16-bit range at either end. Overflow is not an error here, so a caller
    // has to keep components within about plus or minus 3276.
    w.WriteShortVector3({3276.7f, 3276.8f, -3276.9f});
    ByteBuffer r{ByteSource(written(w))};
    const core::Vector3 v = r.ReadShortVector3();
    EXPECT_FLOAT_EQ(v.x, 3276.7f);
    EXPECT_FLOAT_EQ(v.y, -3276.8f); // 32768 wraps to -32768
    EXPECT_FLOAT_EQ(v.z, 3276.7f);  // -32769 wraps to 32767
}

// A failed read consumes nothing, so a caller can still read a smaller value from the same place.
// Here four bytes are asked of three, and the short that follows still starts at byte 0.
TEST(ByteBuffer, ReadingPastTheEndFailsAndLeavesThePosition) {
    ByteBuffer r{ByteSource(unhex("01 02 03"))};
    EXPECT_THROW(r.ReadInt(), core::Error);
    EXPECT_EQ(r.position(), 0);
    EXPECT_EQ(r.ReadShort(), 0x0201);
    // One byte is left and the vector needs six; the ReadByte after it still finds that byte.
    EXPECT_THROW(r.ReadShortVector3(), core::Error);
    EXPECT_EQ(r.ReadByte(), 3);
    try {
        r.ReadDouble();
        // Reached only if no exception came. FAIL records the failure and returns from the test,
        // so the handler below cannot hide it.
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "Unable to read beyond the end of the stream.");
    }
}

// Reads with an explicit count differ from the fixed-width ones: too large a count is cut to what
// remains (10 asked, 3 given), and at the end the result is empty rather than an error. A negative
// count is still refused.
TEST(ByteBuffer, CountedReadsNearTheEndReturnTheRemainder) {
    ByteBuffer r{ByteSource(unhex("AA BB CC DD EE"))};
    EXPECT_EQ(r.ReadBytes(2)->Length(), 2);
    EXPECT_EQ(r.ReadBuffer(10).data, unhex("CC DD EE"));
    EXPECT_EQ(r.ReadBuffer(4).data, "");
    EXPECT_EQ(r.ReadBytes(1)->Length(), 0);
    EXPECT_THROW(r.ReadBytes(-1), core::Error);
    EXPECT_THROW(r.ReadBuffer(-1), core::Error);
}

TEST(ByteBuffer, LengthPrefixedBytesAndTheirMistakes) {
    // ReadBytes() takes a 32-bit length first; a longer length gives what remains.
    ByteBuffer r{ByteSource(unhex("03 00 00 00 41 42 43 44"))};
    EXPECT_EQ(r.ReadBytes()->str(), "ABC");
    ByteBuffer longer{ByteSource(unhex("09 00 00 00 41 42"))};
    EXPECT_EQ(longer.ReadBytes()->str(), "AB");
    ByteBuffer negative{ByteSource(unhex("FF FF FF FF 41"))};
    // FF FF FF FF is -1 as a signed length. The refusal also gives back the four length bytes,
    // hence position 0.
    EXPECT_THROW(negative.ReadBytes(), core::Error);
    EXPECT_EQ(negative.position(), 0);
    // Bytes written without a length are misread by ReadBytes(): their first four bytes become the length.
    ByteBuffer w;
    w.WriteBytes(unhex("02 00 00 00 58 59 5A"));
    ByteBuffer back{ByteSource(written(w))};
    // 02 00 00 00 is taken as the length 2, so 58 59 comes back and 5A stays unread.
    EXPECT_EQ(back.ReadBytes()->str(), "XY");
}

// Reading is lenient where writing is strict: bytes that are not UTF-8 each become U+FFFD (EF BF
// BD), and good bytes around them survive. The first byte of each wire string is the length
// prefix.
TEST(ByteBuffer, MalformedTextReadsAsReplacementCharacters) {
    struct Case {
        const char* wire;
        const char* text;
    } cases[] = {
        {"03 61 FF 62", "a\xEF\xBF\xBD" "b"},
        {"02 C3 28", "\xEF\xBF\xBD("},                              // truncated two-byte sequence
        {"03 ED A0 80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},    // an encoded surrogate: three bad bytes
        {"03 E2 82 AC", "\xE2\x82\xAC"},                            // €
    };
    for (const Case& c : cases) {
        ByteBuffer r{ByteSource(unhex(c.wire))};
        // Compared as hex so that a mismatch prints readable bytes instead of broken text.
        EXPECT_EQ(hex(r.ReadString()), hex(c.text)) << c.wire;
    }
}

TEST(ByteBuffer, BadLengthPrefixesAreErrors) {
    // In order: a prefix that goes on past five bytes; a fifth byte with bits beyond the 32nd; a
    // prefix that ends while its top bit promises more; a length of 5 with two bytes left; and
    // 2147483647, a valid length with nothing behind it.
    for (const char* wire : {"80 80 80 80 80 01", "FF FF FF FF 1F", "80", "05 41 42", "FF FF FF FF 07"}) {
        ByteBuffer r{ByteSource(unhex(wire))};
        EXPECT_THROW(r.ReadString(), core::Error) << wire;
        // The prefix is given back too, even when it was decoded correctly and only the text was
        // missing.
        EXPECT_EQ(r.position(), 0) << wire;
    }
}

// The text is checked before anything is written. If the prefix went out first, a refused string
// would leave a stray length in the stream, and the final comparison would show more than the four
// bytes of the 5.
TEST(ByteBuffer, WriterRefusesTextThatIsNotUtf8) {
    ByteBuffer w;
    w.WriteInt(5);
    EXPECT_THROW(w.WriteString(unhex("ED A0 80")), core::Error); // a lone surrogate
    EXPECT_THROW(w.WriteString(unhex("41 FF")), core::Error);
    EXPECT_THROW(w.WriteString(ByteSource()), core::Error);
    EXPECT_EQ(hex(written(w)), "05 00 00 00");
}

TEST(ByteBuffer, ReaderAndWriterRefuseEachOthersOperations) {
    ByteBuffer r{ByteSource(unhex("01 02 03 04"))};
    EXPECT_THROW(r.WriteInt(1), core::Error);
    EXPECT_THROW(r.Seek(0), core::Error);
    EXPECT_THROW(r.BeginWrite(8), core::Error);
    EXPECT_THROW(r.ToBytes(), core::Error);
    EXPECT_THROW(r.ToLuaBytes(), core::Error);
    EXPECT_THROW(r.GetBuffer(), core::Error);
    // GetLength works in both modes, and the read that follows shows that the refused calls did
    // not move the reader.
    EXPECT_EQ(r.GetLength(), 4);
    EXPECT_EQ(r.ReadInt(), 0x04030201);

    ByteBuffer w;
    w.WriteInt(1);
    EXPECT_THROW(w.ReadInt(), core::Error);
    EXPECT_THROW(w.ReadString(), core::Error);
    EXPECT_THROW(w.ReadBytes(1), core::Error);
    EXPECT_EQ(w.GetLength(), 4);
}

TEST(ByteBuffer, ToBytesIsExactWhileGetBufferIsTheBackingArray) {
    ByteBuffer w;
    w.WriteInt(0x11223344);
    auto exact = w.ToBytes();
    auto backing = w.GetBuffer();
    EXPECT_EQ(exact->Length(), 4);
    EXPECT_EQ(w.GetLength(), 4);
    // Four bytes are in use but the array has at least 256, so whoever takes GetBuffer must go by
    // GetLength, not by the array's own length.
    EXPECT_GE(backing->Length(), 256);
    // The backing array is shared: later writes show through it until the stream grows.
    w.WriteByte(0x55);
    EXPECT_EQ(backing->Get(4), 0x55);
    EXPECT_EQ(exact->Length(), 4);
}

// Seek moves the write position only. Writing two bytes at 2 replaces bytes 2 and 3 and leaves the
// length at 8; writing at 10 fills 8 and 9 with zeros and makes the length 11.
TEST(ByteBuffer, SeekOverwritesWithoutShrinking) {
    ByteBuffer w;
    w.WriteInt(-1);
    w.WriteInt(-1);
    w.Seek(2);
    w.WriteShort(0);
    EXPECT_EQ(hex(written(w)), "FF FF 00 00 FF FF FF FF");
    w.Seek(10); // past the end: the gap is zeros
    w.WriteByte(9);
    EXPECT_EQ(hex(written(w)), "FF FF 00 00 FF FF FF FF 00 00 09");
    EXPECT_THROW(w.Seek(-1), core::Error);
}

// BeginWrite keeps four bytes free at the front and EndWrite fills them with the length of what
// follows, not counting themselves. The body here is 2 bytes of short, 1 of string prefix and 2 of
// text, which makes 5.
TEST(ByteBuffer, BeginAndEndWriteFrameTheBodyLength) {
    ByteBuffer empty;
    empty.BeginWrite(64);
    EXPECT_EQ(empty.capacity(), 64);
    empty.EndWrite();
    EXPECT_EQ(hex(empty.ToBytes()->str()), "00 00 00 00");

    ByteBuffer w;
    w.BeginWrite(16);
    w.WriteShort(7);
    w.WriteString("ab");
    w.EndWrite();
    // EndWrite leaves the position just after the length, so another write at this point would
    // overwrite the body.
    EXPECT_EQ(w.position(), 4);
    EXPECT_EQ(hex(w.ToBytes()->str()), "05 00 00 00 07 00 02 61 62");

    ByteBuffer full;
    full.WriteLong(1);
    // The requested size is a capacity and may not be less than the 8 bytes already held; the
    // refusal leaves them alone.
    EXPECT_THROW(full.BeginWrite(4), core::Error);
    EXPECT_EQ(full.GetLength(), 8);
}

TEST(ByteBuffer, ReaderOverAByteArrayViewsItWithoutACopy) {
    auto array = ByteArray::make(unhex("01 00 00 00"));
    ByteBuffer r{ByteSource(array)};
    // Changed after the reader was made, yet the read sees 2, so the owner of the array must not
    // alter it while a reader is in use.
    array->Set(0, 2);
    EXPECT_EQ(r.ReadInt(), 2);
}

TEST(ByteBuffer, WriteParamsChoosesTheEncodingByExactKind) {
    ByteBuffer w;
    core::Values args{core::Value(1.5f), core::Value(std::int32_t{2}), core::Value(true), core::Value(core::Vector3{0, 0, 1}),
                      core::Value("a"), core::Value(0.5), core::Value(std::uint16_t{3}), core::Value(std::int64_t{-1}),
                      core::Value(std::uint8_t{9}),
                      // skipped: signed 16-bit, unsigned 32-bit, a byte buffer
                      core::Value(std::int16_t{4}), core::Value(std::uint32_t{5}), core::Value::bytes("zz")};
    w.WriteParams(args);
    EXPECT_EQ(hex(written(w)), "00 00 C0 3F 02 00 00 00 01 00 00 00 00 00 00 00 00 00 00 80 3F 01 61 "
                               "00 00 00 00 00 00 E0 3F 03 00 FF FF FF FF FF FF FF FF 09");
}

// The list is not written as a unit: the 1 before the nil stays in the stream and the 2 after it
// is not reached.
TEST(ByteBuffer, WriteParamsStopsAtANilElementKeepingWhatWasWritten) {
    ByteBuffer w;
    EXPECT_THROW(w.WriteParams({core::Value(std::int32_t{1}), core::Value(), core::Value(std::int32_t{2})}), core::Error);
    EXPECT_EQ(hex(written(w)), "01 00 00 00");
}

// ---- as scripts reach it ----

TEST(ByteBufferScript, ConstructorsAndTheirRefusal) {
    const core::ClassInfo& c = test::cls("ByteBuffer");
    core::Value writer = c.construct({});
    EXPECT_TRUE(writer.as<ByteBuffer>()->isWriter());
    // A single nil argument counts as none, so it makes a writer, not a reader over nothing.
    EXPECT_TRUE(c.construct({core::Value()}).as<ByteBuffer>()->isWriter());
    // The explicit length keeps the zero byte, which would otherwise end the literal.
    core::Value reader = c.construct({core::Value(std::string("\x05\x00", 2))});
    EXPECT_EQ(test::call(reader, "ReadShort").asInt64(), 5);
    core::Value overArray = c.construct({core::Value(ByteArray::make("\x07"))});
    EXPECT_EQ(test::call(overArray, "ReadByte").asInt64(), 7);
    for (const core::Values& bad : {core::Values{core::Value(1.0)}, core::Values{core::Value("a"), core::Value("b")}}) {
        try {
            c.construct(bad);
            FAIL();
        } catch (const core::Error& e) {
            EXPECT_STREQ(e.what(), "invalid arguments to ctor method: ByteBuffer.New");
        }
    }
}

TEST(ByteBufferScript, WriteTakesScriptNumbersAsDoubles) {
    core::Value w = test::cls("ByteBuffer").construct({});
    test::call(w, "Write", {core::Value(1.0), core::Value("a"), core::Value(true)});
    // 1.0 is a whole number but still goes out as an eight-byte double; then come the
    // one-character string and the bool, 11 bytes in all. One more double below brings the length
    // to 19.
    EXPECT_EQ(hex(test::call(w, "ToLuaBytes").asText()), "00 00 00 00 00 00 F0 3F 01 61 01");
    // WriteParams takes one array; nil is an error.
    test::call(w, "WriteParams", {core::Value(core::Values{core::Value(2.0)})});
    EXPECT_EQ(test::call(w, "GetLength").asInt64(), 19);
    EXPECT_THROW(test::call(w, "WriteParams", {core::Value()}), core::Error);
}

TEST(ByteBufferScript, ResultsCrossAsByteArraysOrLuaStrings) {
    core::Value w = test::cls("ByteBuffer").construct({});
    test::call(w, "WriteInt", {core::Value(258.9)}); // truncated toward zero
    core::Value array = test::call(w, "ToBytes");
    ASSERT_TRUE(array.as<ByteArray>());
    // 258.9 is cut to 258, which is 0x0102.
    EXPECT_EQ(hex(array.as<ByteArray>()->str()), "02 01 00 00");
    EXPECT_EQ(test::call(w, "ToLuaBytes").kind(), core::ValueKind::Bytes);
    core::Value r = test::cls("ByteBuffer").construct({array});
    EXPECT_EQ(test::call(r, "ReadBuffer", {core::Value(10.0)}).kind(), core::ValueKind::Bytes);
    // Without a count, ReadBytes takes its length from the stream: 1, then the byte 41.
    core::Value r2 = test::cls("ByteBuffer").construct({core::Value(std::string("\x01\x00\x00\x00\x41", 5))});
    EXPECT_EQ(test::call(r2, "ReadBytes").as<ByteArray>()->str(), "A");
}

// Scripts hand counts and offsets over as doubles: one beyond the 32-bit range, or not a number at all, is
// out of range, never wrapped into some other count nor read as 0; the buffer stays as it was.
TEST(ByteBufferScript, CountsBeyondTheIntegerRangeAreOutOfRange) {
    // Comparisons with NaN are false, so a check that only asks whether a value is too small or
    // too large would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* method;
        double n;
    } cases[] = {
        {"Seek", 1e12},          {"Seek", 2147483648.0},       {"Seek", -1e12},       {"Seek", nan},
        {"Seek", inf},           {"ReadBuffer", 2147483648.0}, {"ReadBuffer", 1e12},  {"ReadBuffer", -3e9},
        {"ReadBuffer", nan},     {"ReadBuffer", -inf},         {"ReadBytes", 4294967297.0},
        {"ReadBytes", nan},      {"BeginWrite", 1e12},         {"BeginWrite", 4294967296.0 + 8},
        {"BeginWrite", nan},
    };
    for (const Case& c : cases) {
        // True when the name starts with Read; those methods need a reader, while Seek and
        // BeginWrite need a writer.
        const bool reads = std::string(c.method).rfind("Read", 0) == 0;
        core::Value b = reads ? test::cls("ByteBuffer").construct({core::Value(std::string("ABCDEFGH"))})
                              : test::cls("ByteBuffer").construct({});
        // Puts position and length at 4, so a failing call that reset them to 0 would be noticed.
        if (!reads) test::call(b, "WriteInt", {core::Value(7.0)});
        ByteBuffer& buffer = *b.as<ByteBuffer>();
        // 4294967297 is 2^32 + 1 and would wrap to a harmless-looking 1, and 2^32 + 8 to 8.
        // Comparing the state before and after catches a call that acted on such a value.
        const int position = buffer.position(), length = buffer.GetLength(), capacity = buffer.capacity();
        try {
            test::call(b, c.method, {core::Value(c.n)});
            // Does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << c.method << "(" << c.n << ") did not fail";
        } catch (const core::Error& e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind(std::string("ByteBuffer.") + c.method + ": ", 0), 0u) << text;
            EXPECT_NE(text.find("out of range"), std::string::npos) << c.method << "(" << c.n << "): " << text;
        }
        EXPECT_EQ(buffer.position(), position) << c.method << "(" << c.n << ")";
        EXPECT_EQ(buffer.GetLength(), length) << c.method << "(" << c.n << ")";
        EXPECT_EQ(buffer.capacity(), capacity) << c.method << "(" << c.n << ")";
    }
    // The largest count is in range: the remainder, as for any count beyond it.
    core::Value r = test::cls("ByteBuffer").construct({core::Value(std::string("ABC"))});
    EXPECT_EQ(test::call(r, "ReadBuffer", {core::Value(2147483647.0)}).asText(), "ABC");
    core::Value w = test::cls("ByteBuffer").construct({});
    test::call(w, "Seek", {core::Value(2.9)}); // a fraction is cut off, as for every integer argument
    EXPECT_EQ(w.as<ByteBuffer>()->position(), 2);
}

} // namespace
} // namespace hearth::net
