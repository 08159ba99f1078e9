#pragma once
// The "pb" module: protocol buffers over libprotobuf's descriptor pool and dynamic messages.
//
//   pb.load(descriptorSetBytes)   -> true, or false and an error text   (a serialized FileDescriptorSet, as
//                                    `protoc --include_imports --descriptor_set_out` writes; files already
//                                    loaded are skipped, the others are built in dependency order)
//   pb.encode(typeName, table)    -> bytes                              (raises on bad input)
//   pb.decode(typeName, bytes)    -> table                              (raises on bad input)
//
// Tables: fields by name; repeated fields as arrays; map fields as tables; nested messages as tables; enums
// as numbers (encode also takes the value's name); bytes and strings as Lua strings; bools as booleans;
// 64-bit integers as numbers when a double holds them exactly, otherwise as int64/uint64 cdata (encode takes
// either). Decoding gives repeated and map fields as (possibly empty) tables, scalar fields without presence
// (proto3) with their default, and fields with presence only when set. Keys that name no field are ignored.
#include <lua.hpp>

namespace hearth::bridge {

int luaopen_pb(lua_State* L);

} // namespace hearth::bridge
