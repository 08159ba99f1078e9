/*
 * Turns Lua values into packed byte strings and back, and computes packed lengths, each driven by
 * a format string. The three entry points loop over next, which hands out one data item at a time
 * and folds byte order and alignment options into Format. Padding is measured from the start of
 * the packed string, so pack and unpack agree on where items lie. Numbers, floats included, pass
 * through putInteger and getInteger as plain bit patterns. Format and data errors found here are
 * thrown as core::Error from within guarded.
 */
#include "bridge/modules/StructModule.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "bridge/LuaArgs.h"
#include "bridge/LuaValues.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

constexpr std::size_t kMaxAlign = 8;

// The byte at the lowest address of a 16-bit 1 is itself 1 only when the low byte comes first.
bool nativeLittle() {
    const std::uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Reading position in the format plus the options in force. The pointers borrow the caller's
// string, which must outlive this struct. An option holds until the next one of its kind, and
// align 1 means no padding.
struct Format {
    const char* p;
    const char* end;
    bool little = nativeLittle();
    std::size_t align = 1;
};

struct Item {
    char op = 0;        // b h i l (signed) B H I L (unsigned) f d s c x
    // Stays 0 for 's' and for "c0", whose length comes from the argument or the data.
    std::size_t size = 0;
};

// Reads a decimal count at p and moves past it. Without a digit it returns the fallback and leaves
// p alone, so "c" gives 1 while "c0" gives a real 0.
std::size_t digits(Format& f, std::size_t fallback) {
    if (f.p >= f.end || *f.p < '0' || *f.p > '9') return fallback;
    std::size_t n = 0;
    while (f.p < f.end && *f.p >= '0' && *f.p <= '9') {
        n = n * 10 + static_cast<std::size_t>(*f.p++ - '0');
        // Checked inside the loop, so a long run of digits stops early instead of growing n
        // further.
        if (n > 0x7fffffff) throw core::Error("struct: size in format too large");
    }
    return n;
}

std::size_t integerSize(Format& f, std::size_t fallback) {
    const std::size_t n = digits(f, fallback);
    if (n < 1 || n > 8) throw core::Error("struct: integer size " + std::to_string(n) + " out of range (1..8)");
    return n;
}

// The next item, handling the endianness and alignment options on the way; false at the end.
bool next(Format& f, Item& item) {
    while (f.p < f.end) {
        const char c = *f.p++;
        switch (c) {
        case ' ': continue;
        case '<': f.little = true; continue;
        case '>': f.little = false; continue;
        case '=': f.little = nativeLittle(); continue;
        // "!0" becomes 1, which switches padding off again for the items that follow.
        case '!': f.align = digits(f, kMaxAlign); if (f.align == 0) f.align = 1; continue;
        case 'b': case 'B': item = {c, 1}; return true;
        case 'h': case 'H': item = {c, 2}; return true;
        case 'i': case 'I': item = {c, integerSize(f, 4)}; return true;
        case 'l': case 'L': item = {c, integerSize(f, 8)}; return true;
        case 'f': item = {c, 4}; return true;
        case 'd': item = {c, 8}; return true;
        case 's': item = {c, 0}; return true;
        case 'c': item = {c, digits(f, 1)}; return true;
        case 'x': item = {c, 1}; return true;
        default: throw core::Error(std::string("struct: invalid format option '") + c + "'");
        }
    }
    return false;
}

// Padding before an item of this kind at offset `at`.
std::size_t padding(const Format& f, const Item& item, std::size_t at) {
    if (f.align <= 1 || item.op == 's' || item.op == 'c' || item.op == 'x') return 0;
    std::size_t a = item.size < f.align ? item.size : f.align;
    // The mask arithmetic below works only for powers of two. The smaller of size and alignment is
    // what counts: "!8i3" fails with a = 3, while "!3b" passes with a = 1.
    if ((a & (a - 1)) != 0) throw core::Error("struct: alignment must be a power of 2");
    // Distance to the next multiple of a; the outer mask turns a full a into 0. With a = 4, at = 5
    // gives (4 - 1) & 3 = 3, and at = 8 gives 4 & 3 = 0.
    return (a - (at & (a - 1))) & (a - 1);
}

bool isSigned(char op) { return op == 'b' || op == 'h' || op == 'i' || op == 'l'; }

// Writes the low size bytes of v, filling from the back for big endian. Higher bytes are dropped,
// so 300 in one byte is stored as 44. The buffer limits size to 8.
void putInteger(std::string& out, std::uint64_t v, std::size_t size, bool little) {
    char bytes[8];
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<char>((v >> (8 * i)) & 0xff);
        bytes[little ? i : size - 1 - i] = b;
    }
    out.append(bytes, size);
}

std::uint64_t getInteger(const unsigned char* p, std::size_t size, bool little, bool sign) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t(p[little ? i : size - 1 - i]) << (8 * i);
    // Sign extension: a one-byte 0xfe has bit 7 set, so bits 8 and up are filled and v reads as
    // -2. Eight bytes need none, and a shift by 64 would be undefined.
    if (sign && size < 8 && (v >> (8 * size - 1)) & 1) v |= ~std::uint64_t(0) << (8 * size);
    return v;
}

std::uint64_t integerArg(lua_State* L, Runtime& rt, int index) {
    core::Value v;
    if (!readInteger64(L, rt, index, v))
        throwArgError(L, index, "struct.pack", "number");
    if (v.kind() == core::ValueKind::UInt64) return v.asUInt64();
    if (v.kind() == core::ValueKind::Int64) return static_cast<std::uint64_t>(v.asInt64());
    const double d = v.asNumber();
    // A negative number is read as signed first and then cast, so -1 becomes all one bits and its
    // low bytes are right for every size.
    if (d < 0) return static_cast<std::uint64_t>(v.asInt64());
    return v.asUInt64();
}

// A signed v arrives already sign-extended by getInteger, so the cast to int64 yields the negative
// value directly.
void pushInteger(lua_State* L, Runtime& rt, std::uint64_t v, std::size_t size, bool sign) {
    if (size < 8) {
        lua_pushnumber(L, sign ? static_cast<double>(static_cast<std::int64_t>(v)) : static_cast<double>(v));
        return;
    }
    pushValue(L, rt, sign ? core::Value(static_cast<std::int64_t>(v)) : core::Value(v));
}

int pack(lua_State* L) {
    auto* rt = static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(1)));
    return guarded(L, [&] {
        const std::string_view fmt = checkString(L, 1, "struct.pack");
        Format f{fmt.data(), fmt.data() + fmt.size()};
        std::string out;
        int arg = 2;
        Item item;
        while (next(f, item)) {
            // Padding depends on the current length of out, so it goes in before the item's own
            // bytes.
            out.append(padding(f, item, out.size()), '\0');
            switch (item.op) {
            case 'x': out.push_back('\0'); break;
            case 'f': {
                const float v = static_cast<float>(checkNumber(L, arg++, "struct.pack"));
                std::uint32_t bits;
                // Copying the bits into an integer lets putInteger apply the byte order: 1.0 is
                // 0x3f800000, written little endian as 00 00 80 3f.
                std::memcpy(&bits, &v, 4);
                putInteger(out, bits, 4, f.little);
                break;
            }
            case 'd': {
                const double v = checkNumber(L, arg++, "struct.pack");
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                putInteger(out, bits, 8, f.little);
                break;
            }
            case 's': {
                const std::string_view text = checkString(L, arg++, "struct.pack");
                const char* s = text.data();
                const std::size_t n = text.size();
                // Unpacking stops at the first zero byte, so an inner one would cut the text short
                // and shift the items after it.
                if (std::memchr(s, '\0', n) != nullptr) throw core::Error("struct: string with a zero byte for 's'");
                out.append(s, n);
                out.push_back('\0');
                break;
            }
            case 'c': {
                const std::string_view text = checkString(L, arg++, "struct.pack");
                const char* s = text.data();
                const std::size_t n = text.size();
                // "c0" takes this argument's length, even 0. With a fixed size a longer string is
                // cut, so "c3" writes "hel" from "hello".
                if (item.size == 0) item.size = n;
                if (n < item.size) throw core::Error("struct: string shorter than 'c" + std::to_string(item.size) + "'");
                out.append(s, item.size);
                break;
            }
            // next rejects unknown letters, so only the integer options get here.
            default: putInteger(out, integerArg(L, *rt, arg++), item.size, f.little);
            }
        }
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

int unpack(lua_State* L) {
    auto* rt = static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(1)));
    return guarded(L, [&] {
        const std::string_view fmt = checkString(L, 1, "struct.unpack");
        const std::string_view bytes = checkString(L, 2, "struct.unpack");
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t dataLen = bytes.size();
        const lua_Number start = optNumber(L, 3, "struct.unpack", 1);
        // One past the end is accepted, so the index returned after the last byte can be passed
        // back in.
        if (start < 1 || start > static_cast<lua_Number>(dataLen) + 1) throw core::Error("struct: start index out of range");
        std::size_t at = static_cast<std::size_t>(start) - 1;
        Format f{fmt.data(), fmt.data() + fmt.size()};
        Item item;
        int results = 0;
        auto need = [&](std::size_t n) {
            if (at + n > dataLen) throw core::Error("struct: data string too short");
        };
        while (next(f, item)) {
            // Alignment counts from the start of the whole string, not from the start index: "!4i"
            // with start 6 has at = 5, skips 3 bytes and reads from offset 8.
            at += padding(f, item, at);
            // Padding alone can step beyond the data, so the position is checked before a case
            // uses it.
            need(0);
            // Room for this item's value and for the final index pushed after the loop.
            checkStack(L, 2);
            switch (item.op) {
            // Pushes no value, so continue bypasses the result count.
            case 'x': need(1); at += 1; continue;
            case 'f': {
                need(4);
                const auto bits = static_cast<std::uint32_t>(getInteger(data + at, 4, f.little, false));
                float v;
                std::memcpy(&v, &bits, 4);
                lua_pushnumber(L, v);
                at += 4;
                break;
            }
            case 'd': {
                need(8);
                const std::uint64_t bits = getInteger(data + at, 8, f.little, false);
                double v;
                std::memcpy(&v, &bits, 8);
                lua_pushnumber(L, v);
                at += 8;
                break;
            }
            case 's': {
                const void* zero = std::memchr(data + at, '\0', dataLen - at);
                if (zero == nullptr) throw core::Error("struct: unfinished string in data");
                const std::size_t n = static_cast<const unsigned char*>(zero) - (data + at);
                lua_pushlstring(L, reinterpret_cast<const char*>(data + at), n);
                at += n + 1;
                break;
            }
            case 'c': {
                const std::size_t n = item.size == 0 ? dataLen - at : item.size;
                need(n);
                lua_pushlstring(L, reinterpret_cast<const char*>(data + at), n);
                at += n;
                break;
            }
            default:
                need(item.size);
                pushInteger(L, *rt, getInteger(data + at, item.size, f.little, isSigned(item.op)), item.size,
                            isSigned(item.op));
                at += item.size;
            }
            ++results;
        }
        // at is zero-based, so the one-based index of the first unread byte is at + 1; it is
        // counted as one more result.
        lua_pushnumber(L, static_cast<lua_Number>(at + 1));
        return results + 1;
    });
}

int size(lua_State* L) {
    return guarded(L, [&] {
        const std::string_view fmt = checkString(L, 1, "struct.size");
        Format f{fmt.data(), fmt.data() + fmt.size()};
        Item item;
        std::size_t total = 0;
        while (next(f, item)) {
            if (item.op == 's' || (item.op == 'c' && item.size == 0))
                throw core::Error("struct: option '" + std::string(1, item.op) + "' has no fixed size");
            // "!bi" gives 1, then 3 of padding and 4 more, so 8. Nothing is added after the last
            // item: "!ib" is 5.
            total += padding(f, item, total) + item.size;
        }
        lua_pushnumber(L, static_cast<lua_Number>(total));
        return 1;
    });
}

} // namespace

int luaopen_struct(lua_State* L) {
    Runtime* rt = Runtime::from(L);
    if (rt == nullptr) return luaL_error(L, "struct needs a bridge state");
    static const luaL_Reg fns[] = {{"pack", pack}, {"unpack", unpack}, {"size", size}, {nullptr, nullptr}};
    lua_newtable(L);
    for (const luaL_Reg* r = fns; r->name != nullptr; ++r) {
        // The closure takes this bare pointer as its upvalue, where pack and unpack fetch it. It
        // keeps nothing alive, so the Runtime must outlive these functions.
        lua_pushlightuserdata(L, rt);
        lua_pushcclosure(L, r->func, 1);
        lua_setfield(L, -2, r->name);
    }
    return 1;
}

} // namespace hearth::bridge
