/*
 * Gives Lua a pb table with load, encode and decode, built on protobuf's dynamic messages. load()
 * adds file descriptors to a pool; encode() and decode() look the type up there, so it must be
 * loaded first, and create a message from the factory. fillMessage() and putField() copy a Lua
 * table into the message, pushMessage() and pushField() go the other way, each pair recursing
 * through nested messages. Pool and factory sit in one PbState, owned by a userdata that all three
 * functions hold as an upvalue.
 */
#include "bridge/modules/PbModule.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include "bridge/LuaArgs.h"
#include "bridge/LuaValues.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// The outermost message has depth 0, and depth 65 is refused. This ends the recursion for a table
// that contains itself. A message inside a map costs two levels, one for the map entry and one for
// the message.
constexpr int kMaxDepth = 64;

// One pool per state; the factory builds its prototypes from the pool, so it must go first.
struct PbState {
    gp::DescriptorPool pool;
    // Members are destroyed in reverse order, so the factory and its prototypes go before the pool
    // they refer to.
    gp::DynamicMessageFactory factory{&pool};
};

// The userdata holds just this pointer; the PbState itself lives on the C++ heap and boxGc()
// deletes it.
struct PbBox {
    PbState* state;
};

class Collector : public gp::DescriptorPool::ErrorCollector {
public:
    // One file can raise several errors; they are joined with semicolons into a single text, which
    // load() returns to the script.
    void AddError(const std::string& file, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += file + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

// Bundles what the recursive functions pass along; it holds references and lives for one encode or
// decode call.
struct Context {
    lua_State* L;
    Runtime& rt;
    PbState& pb;
};

std::string fieldName(const FD* fd) { return "'" + fd->full_name() + "'"; }

[[noreturn]] void badValue(lua_State* L, int index, const FD* fd, const char* expected) {
    throw core::Error("pb.encode: field " + fieldName(fd) + " expects " + expected + ", got " +
                      luaL_typename(L, index));
}

const gp::Descriptor* findType(PbState& pb, std::string_view name, const char* fn) {
    // Accepts the fully qualified form with a leading dot, so .game.Item and game.Item find the
    // same type.
    if (!name.empty() && name.front() == '.') name.remove_prefix(1);
    const gp::Descriptor* d = pb.pool.FindMessageTypeByName(std::string(name));
    if (d == nullptr) throw core::Error(std::string(fn) + ": unknown message type '" + std::string(name) + "'");
    return d;
}

// An integral value in [lo, hi] from a number or an int64/uint64 cdata.
template <class T> T integerValue(Context& c, int index, const FD* fd, const char* expected) {
    core::Value v;
    if (!readInteger64(c.L, c.rt, index, v)) badValue(c.L, index, fd, expected);
    // A Lua number arrives as a double and must be whole and in range. For int32, 3.0 passes,
    // while 1.5, 2147483648 and NaN are refused; NaN fails because it is unequal even to its own
    // floor.
    if (v.kind() == core::ValueKind::Double) {
        const double d = v.asNumber();
        if (d != std::floor(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
            d > static_cast<double>(std::numeric_limits<T>::max()))
            throw core::Error("pb.encode: field " + fieldName(fd) + " expects " + expected + ", got " + v.toString());
        return static_cast<T>(d);
    }
    if constexpr (std::is_signed_v<T>) {
        // An unsigned value above the signed maximum could come out negative, so it is refused.
        if (v.kind() == core::ValueKind::UInt64 && v.asUInt64() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw core::Error("pb.encode: field " + fieldName(fd) + " out of range for " + expected);
        return static_cast<T>(v.asInt64());
    } else {
        // A negative value would wrap round to a huge one: -1 would become 18446744073709551615 in
        // a uint64 field.
        if (v.kind() == core::ValueKind::Int64 && v.asInt64() < 0)
            throw core::Error("pb.encode: field " + fieldName(fd) + " out of range for " + expected);
        return static_cast<T>(v.asUInt64());
    }
}

// Declared ahead because putField() and fillMessage() call each other for nested messages.
void fillMessage(Context& c, int index, gp::Message& msg, int depth);

// Sets (or, for repeated fields, adds) the value at `index`.
void putField(Context& c, int index, gp::Message& msg, const FD* fd, int depth) {
    lua_State* L = c.L;
    const gp::Reflection* r = msg.GetReflection();
    // Repeated fields need the Add calls and single ones the Set calls of the reflection
    // interface; the choice follows from the field, so callers do not pass it.
    const bool rep = fd->is_repeated();
    switch (fd->cpp_type()) {
    case FD::CPPTYPE_INT32: {
        const auto v = integerValue<std::int32_t>(c, index, fd, "int32");
        rep ? r->AddInt32(&msg, fd, v) : r->SetInt32(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_INT64: {
        const auto v = integerValue<std::int64_t>(c, index, fd, "int64");
        rep ? r->AddInt64(&msg, fd, v) : r->SetInt64(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_UINT32: {
        const auto v = integerValue<std::uint32_t>(c, index, fd, "uint32");
        rep ? r->AddUInt32(&msg, fd, v) : r->SetUInt32(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_UINT64: {
        const auto v = integerValue<std::uint64_t>(c, index, fd, "uint64");
        rep ? r->AddUInt64(&msg, fd, v) : r->SetUInt64(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_DOUBLE: {
        // The exact type is tested, since lua_isnumber would also accept a string such as "5".
        if (lua_type(L, index) != LUA_TNUMBER) badValue(L, index, fd, "number");
        const double v = lua_tonumber(L, index);
        rep ? r->AddDouble(&msg, fd, v) : r->SetDouble(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_FLOAT: {
        if (lua_type(L, index) != LUA_TNUMBER) badValue(L, index, fd, "number");
        const auto v = static_cast<float>(lua_tonumber(L, index));
        rep ? r->AddFloat(&msg, fd, v) : r->SetFloat(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_BOOL: {
        if (lua_type(L, index) != LUA_TBOOLEAN) badValue(L, index, fd, "boolean");
        const bool v = lua_toboolean(L, index) != 0;
        rep ? r->AddBool(&msg, fd, v) : r->SetBool(&msg, fd, v);
        break;
    }
    case FD::CPPTYPE_STRING: {
        // Numbers are refused rather than converted. Bytes fields come through here too, and the
        // explicit length keeps zero bytes inside the value.
        if (lua_type(L, index) != LUA_TSTRING) badValue(L, index, fd, "string");
        std::size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        std::string v(s, len);
        rep ? r->AddString(&msg, fd, std::move(v)) : r->SetString(&msg, fd, std::move(v));
        break;
    }
    case FD::CPPTYPE_ENUM: {
        const gp::EnumDescriptor* e = fd->enum_type();
        int number = 0;
        if (lua_type(L, index) == LUA_TSTRING) {
            const gp::EnumValueDescriptor* ev = e->FindValueByName(lua_tostring(L, index));
            if (ev == nullptr)
                throw core::Error("pb.encode: field " + fieldName(fd) + ": '" + lua_tostring(L, index) +
                                  "' is not a value of " + e->full_name());
            number = ev->number();
        } else {
            number = integerValue<std::int32_t>(c, index, fd, "an enum number or name");
            // Enums of proto2 files are closed, so an unknown number is refused there; for other
            // files it is stored as it is.
            if (e->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2 && e->FindValueByNumber(number) == nullptr)
                throw core::Error("pb.encode: field " + fieldName(fd) + ": " + std::to_string(number) +
                                  " is not a value of " + e->full_name());
        }
        rep ? r->AddEnumValue(&msg, fd, number) : r->SetEnumValue(&msg, fd, number);
        break;
    }
    case FD::CPPTYPE_MESSAGE: {
        if (lua_type(L, index) != LUA_TTABLE) badValue(L, index, fd, "table");
        // Creating the submessage already marks it as present, so an empty table encodes as an
        // empty message rather than a missing one.
        gp::Message* sub = rep ? r->AddMessage(&msg, fd, &c.pb.factory) : r->MutableMessage(&msg, fd, &c.pb.factory);
        fillMessage(c, index, *sub, depth + 1);
        break;
    }
    }
}

void fillMessage(Context& c, int index, gp::Message& msg, int depth) {
    // index must be absolute, because the field name is pushed before the table is read through
    // it.
    lua_State* L = c.L;
    if (depth > kMaxDepth) throw core::Error("pb.encode: messages nested too deep");
    // Each level keeps its values on the stack while deeper levels run, so room is requested level
    // by level.
    checkStack(L, 6);
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    // The descriptor drives the loop, not the table, so keys the type does not know are ignored.
    // If the table fills several members of a oneof, the last one in this order remains.
    for (int i = 0; i < d->field_count(); ++i) {
        const FD* fd = d->field(i);
        lua_pushstring(L, fd->name().c_str());
        // Raw access, so an __index metamethod supplies no field values.
        lua_rawget(L, index);
        const int value = lua_gettop(L);
        // A nil leaves the field unset; false is a value and is stored.
        if (lua_isnil(L, value)) {
            lua_pop(L, 1);
            continue;
        }
        // Map fields also count as repeated, so this test has to come before the one for arrays.
        if (fd->is_map()) {
            if (!lua_istable(L, value)) badValue(L, value, fd, "table");
            const FD* keyField = fd->message_type()->map_key();
            const FD* valueField = fd->message_type()->map_value();
            lua_pushnil(L);
            while (lua_next(L, value) != 0) {
                // Through reflection a map is a list of entry messages, each with a key and a
                // value field; every pair of the Lua table adds one.
                gp::Message* entry = r->AddMessage(&msg, fd, &c.pb.factory);
                const int top = lua_gettop(L);
                // A string key must stay a string for lua_next: hand putField a copy.
                lua_pushvalue(L, top - 1);
                putField(c, top + 1, *entry, keyField, depth + 1);
                lua_pop(L, 1);
                putField(c, top, *entry, valueField, depth + 1);
                // Removes the value and leaves the original key, which lua_next needs to go on.
                lua_pop(L, 1);
            }
        } else if (fd->is_repeated()) {
            if (!lua_istable(L, value)) badValue(L, value, fd, "table (an array)");
            const int n = static_cast<int>(lua_objlen(L, value));
            for (int k = 1; k <= n; ++k) {
                lua_rawgeti(L, value, k);
                // The depth stays the same for array elements; putField() adds one when the
                // element is a message.
                putField(c, lua_gettop(L), msg, fd, depth);
                lua_pop(L, 1);
            }
        } else {
            putField(c, value, msg, fd, depth);
        }
        lua_pop(L, 1);
    }
}

void pushMessage(Context& c, const gp::Message& msg, int depth);

void pushField(Context& c, const gp::Message& msg, const FD* fd, int k, int depth) {
    lua_State* L = c.L;
    const gp::Reflection* r = msg.GetReflection();
    // k selects an element of a repeated field; -1 stands for a single field. Either way one value
    // is pushed.
    const bool rep = k >= 0;
    switch (fd->cpp_type()) {
    case FD::CPPTYPE_INT32: lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, fd, k) : r->GetInt32(msg, fd)); break;
    case FD::CPPTYPE_UINT32: lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, fd, k) : r->GetUInt32(msg, fd)); break;
    // A double holds whole numbers exactly up to 2^53, so 64-bit fields go through pushValue()
    // instead of lua_pushnumber.
    case FD::CPPTYPE_INT64: pushValue(L, c.rt, core::Value(rep ? r->GetRepeatedInt64(msg, fd, k) : r->GetInt64(msg, fd))); break;
    case FD::CPPTYPE_UINT64: pushValue(L, c.rt, core::Value(rep ? r->GetRepeatedUInt64(msg, fd, k) : r->GetUInt64(msg, fd))); break;
    case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, fd, k) : r->GetDouble(msg, fd)); break;
    case FD::CPPTYPE_FLOAT: lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, fd, k) : r->GetFloat(msg, fd)); break;
    case FD::CPPTYPE_BOOL: lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, fd, k) : r->GetBool(msg, fd)); break;
    // Enums come back as numbers even if encode() was given a name.
    case FD::CPPTYPE_ENUM: lua_pushnumber(L, rep ? r->GetRepeatedEnumValue(msg, fd, k) : r->GetEnumValue(msg, fd)); break;
    case FD::CPPTYPE_STRING: {
        // The reference may point into the message or into scratch, so scratch has to live until
        // Lua has copied the bytes.
        std::string scratch;
        const std::string& s = rep ? r->GetRepeatedStringReference(msg, fd, k, &scratch) : r->GetStringReference(msg, fd, &scratch);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case FD::CPPTYPE_MESSAGE: pushMessage(c, rep ? r->GetRepeatedMessage(msg, fd, k) : r->GetMessage(msg, fd), depth + 1); break;
    }
}

void pushMessage(Context& c, const gp::Message& msg, int depth) {
    lua_State* L = c.L;
    if (depth > kMaxDepth) throw core::Error("pb.decode: messages nested too deep");
    checkStack(L, 6);
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    lua_createtable(L, 0, d->field_count());
    const int table = lua_gettop(L);
    for (int i = 0; i < d->field_count(); ++i) {
        const FD* fd = d->field(i);
        // The name goes on the stack first, the value on top of it, and the lua_rawset at the end
        // of the loop takes both.
        lua_pushstring(L, fd->name().c_str());
        if (fd->is_map()) {
            const int n = r->FieldSize(msg, fd);
            lua_createtable(L, 0, n);
            const FD* keyField = fd->message_type()->map_key();
            const FD* valueField = fd->message_type()->map_value();
            for (int k = 0; k < n; ++k) {
                const gp::Message& entry = r->GetRepeatedMessage(msg, fd, k);
                // The fields of a map entry are single ones, hence -1. Key and value end up above
                // the new table, which is then at -3.
                pushField(c, entry, keyField, -1, depth + 1);
                pushField(c, entry, valueField, -1, depth + 1);
                lua_rawset(L, -3);
            }
        } else if (fd->is_repeated()) {
            const int n = r->FieldSize(msg, fd);
            // An empty repeated field gives an empty table, not nil. Elements count from 0 in
            // protobuf and from 1 in Lua.
            lua_createtable(L, n, 0);
            for (int k = 0; k < n; ++k) {
                pushField(c, msg, fd, k, depth);
                lua_rawseti(L, -2, k + 1);
            }
        } else if (r->HasField(msg, fd) || (!fd->has_presence() && fd->cpp_type() != FD::CPPTYPE_MESSAGE)) {
            // Scalar fields without presence cannot be told apart from unset ones, so they are
            // pushed with their default, such as 0 or an empty string.
            pushField(c, msg, fd, -1, depth);
        } else {
            // An unset field that has presence is left out and reads as nil; its name must come
            // off the stack again.
            lua_pop(L, 1);
            continue;
        }
        lua_rawset(L, table);
    }
}

// Upvalue 1 is the box and upvalue 2 the runtime, in the order luaopen_pb() pushes them.
PbState& upState(lua_State* L) { return *static_cast<PbBox*>(lua_touserdata(L, lua_upvalueindex(1)))->state; }
Runtime& upRuntime(lua_State* L) { return *static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(2))); }

int load(lua_State* L) {
    PbState& pb = upState(L);
    return guarded(L, [&] {
        const std::string_view bytes = checkString(L, 1, "pb.load");
        gp::FileDescriptorSet set;
        std::string error;
        if (!set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            error = "pb.load: the bytes are not a serialized FileDescriptorSet";
        } else {
            std::vector<const gp::FileDescriptorProto*> pending;
            // Files the pool already knows by name are skipped, so loading the same set again
            // succeeds and adds nothing.
            for (const auto& file : set.file())
                if (pb.pool.FindFileByName(file.name()) == nullptr) pending.push_back(&file);
            // Build in dependency order, whatever order the set lists the files in.
            while (!pending.empty() && error.empty()) {
                // Each pass builds the files whose imports are all in the pool. If the set lists
                // b, which imports a, before a, the first pass skips b and builds a, and the
                // second builds b.
                bool progress = false;
                for (auto it = pending.begin(); it != pending.end() && error.empty();) {
                    bool ready = true;
                    for (const auto& dep : (*it)->dependency())
                        if (pb.pool.FindFileByName(dep) == nullptr) ready = false;
                    if (!ready) {
                        ++it;
                        continue;
                    }
                    Collector collector;
                    // The error text ends both loops. Files built before it stay in the pool.
                    if (pb.pool.BuildFileCollectingErrors(**it, &collector) == nullptr)
                        error = "pb.load: " + collector.text;
                    it = pending.erase(it);
                    progress = true;
                }
                // A pass that built nothing means a missing or circular import. The first waiting
                // file then has an import the pool lacks, so an error is set and the loop ends.
                if (!progress && error.empty()) {
                    const gp::FileDescriptorProto& f = *pending.front();
                    for (const auto& dep : f.dependency())
                        if (pb.pool.FindFileByName(dep) == nullptr) {
                            error = "pb.load: '" + f.name() + "' imports '" + dep + "', which the set does not hold";
                            break;
                        }
                }
            }
        }
        // Problems with the descriptors are returned as false and a text, so a script can test the
        // result.
        if (!error.empty()) {
            lua_pushboolean(L, 0);
            lua_pushlstring(L, error.data(), error.size());
            return 2;
        }
        lua_pushboolean(L, 1);
        return 1;
    });
}

int encode(lua_State* L) {
    PbState& pb = upState(L);
    Runtime& rt = upRuntime(L);
    return guarded(L, [&] {
        const gp::Descriptor* d = findType(pb, checkString(L, 1, "pb.encode"), "pb.encode");
        checkTable(L, 2, "pb.encode");
        // The prototype belongs to the factory; the new message belongs to this call and is freed
        // even when a field throws.
        std::unique_ptr<gp::Message> msg(pb.factory.GetPrototype(d)->New());
        Context c{L, rt, pb};
        fillMessage(c, 2, *msg, 0);
        // Checked before serializing so that the error can name the missing fields.
        if (!msg->IsInitialized())
            throw core::Error("pb.encode: " + d->full_name() + " lacks required fields: " + msg->InitializationErrorString());
        std::string out;
        if (!msg->SerializeToString(&out)) throw core::Error("pb.encode: cannot serialize " + d->full_name());
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

int decode(lua_State* L) {
    PbState& pb = upState(L);
    Runtime& rt = upRuntime(L);
    return guarded(L, [&] {
        const gp::Descriptor* d = findType(pb, checkString(L, 1, "pb.decode"), "pb.decode");
        const std::string_view bytes = checkString(L, 2, "pb.decode");
        std::unique_ptr<gp::Message> msg(pb.factory.GetPrototype(d)->New());
        // The partial form accepts messages that lack required fields; those are then simply
        // absent from the table.
        if (!msg->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())))
            throw core::Error("pb.decode: the bytes are not a valid " + d->full_name());
        Context c{L, rt, pb};
        pushMessage(c, *msg, 0);
        return 1;
    });
}

int boxGc(lua_State* L) {
    auto* box = static_cast<PbBox*>(lua_touserdata(L, 1));
    delete box->state;
    // A second call would find null, and deleting null does nothing.
    box->state = nullptr;
    return 0;
}

} // namespace

int luaopen_pb(lua_State* L) {
    Runtime* rt = Runtime::from(L);
    if (rt == nullptr) return luaL_error(L, "pb needs a bridge state");
    lua_newtable(L);
    auto* box = static_cast<PbBox*>(lua_newuserdata(L, sizeof(PbBox)));
    // Set before the metatable is attached, so boxGc() cannot run on an uninitialised pointer.
    box->state = new PbState;
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, boxGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    const int boxIndex = lua_gettop(L);
    static const luaL_Reg fns[] = {{"load", load}, {"encode", encode}, {"decode", decode}, {nullptr, nullptr}};
    for (const luaL_Reg* r = fns; r->name != nullptr; ++r) {
        lua_pushvalue(L, boxIndex);
        // A light userdata does not own the runtime, which therefore has to outlive the use of
        // these functions.
        lua_pushlightuserdata(L, rt);
        lua_pushcclosure(L, r->func, 2);
        // The closure is on top, the box below it and the module table at -3.
        lua_setfield(L, -3, r->name);
    }
    // The box leaves the stack but stays alive through the closures; the module table is what is
    // returned.
    lua_pop(L, 1);
    return 1;
}

} // namespace hearth::bridge
