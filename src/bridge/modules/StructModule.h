#pragma once
// The "struct" module: binary packing of numbers and strings.
//
//   struct.pack(fmt, ...)      -> string
//   struct.unpack(fmt, s [, i]) -> values..., next index   (i: where to start, 1 by default)
//   struct.size(fmt)           -> bytes a format takes (formats with 's' have no fixed size)
//
// Format characters:
//   <  little endian        >  big endian        =  native endian
//   !n alignment: following items are aligned to min(their size, n); "!" alone means the native maximum (8)
//   b B  signed / unsigned 8-bit integer          h H  signed / unsigned 16-bit integer
//   i I  signed / unsigned int, 4 bytes; "iN"/"IN" take N bytes (1..8)
//   l L  signed / unsigned long, 8 bytes; also "lN"/"LN"
//   f    float (4 bytes)                           d    double (8 bytes)
//   s    zero-terminated string                    cN   string of exactly N bytes ("c" alone is one byte;
//                                                       "c0" packs the whole string and unpacks the rest)
//   x    one zero byte of padding (skipped when unpacking)
//   spaces are ignored
// Integers pack from Lua numbers (truncated toward zero) or from int64/uint64 cdata; 8-byte integers unpack as
// numbers when a double holds them exactly, else as int64/uint64 cdata, like every 64-bit value of the bridge.
#include <lua.hpp>

namespace hearth::bridge {

int luaopen_struct(lua_State* L);

} // namespace hearth::bridge
