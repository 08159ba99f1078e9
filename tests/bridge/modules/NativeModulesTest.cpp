// The native modules opened at boot: struct and pb (ours), and the Debian-packaged ones.
#include <google/protobuf/descriptor.pb.h>
#include <lua.hpp>

#include "../BridgeTestSupport.h"

using namespace hearth;
using core::Value;

namespace {

class NativeModules : public bt::BridgeFixture {
protected:
    // Turns each byte into two digits, high half first. The loop variable is unsigned because a
    // plain char holding 0xfe may be negative, and c >> 4 would then index before the start of
    // digits.
    std::string hex(const std::string& bytes) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        return out;
    }
};

// The values column is pasted into Lua source as it stands, so a row may list several expressions,
// such as "1, 2", or use LL and ULL literals for integers beyond a double's range.
TEST_F(NativeModules, StructPacksAndUnpacksEachFormat) {
    struct Case {
        const char* format;
        const char* values; // Lua expressions
        const char* bytes;  // hex of the packed string
    };
    // With "!4" fields are aligned: in "<!4bi" the b sits at offset 0, three zero bytes follow and
    // the i starts at 4, eight bytes in all. "!2" caps the alignment, so the i of "<!2bih" starts
    // at 2 after one pad byte and the h at 6. The 9007199254740993 row is 2^53 + 1, which a double
    // cannot hold, so it fails if packing goes through one.
    const std::vector<Case> cases = {
        {"<b", "-2", "fe"},
        {"<B", "255", "ff"},
        {"<h", "-2", "feff"},
        {">H", "258", "0102"},
        {"<i", "1", "01000000"},
        {">i4", "-1", "ffffffff"},
        {"<I2", "65535", "ffff"},
        {"<i3", "-2", "feffff"},
        {"<l", "-2", "feffffffffffffff"},
        {">L", "1", "0000000000000001"},
        {"<l", "9007199254740993LL", "0100000000002000"},
        {"<L", "18446744073709551615ULL", "ffffffffffffffff"},
        {"<f", "1.5", "0000c03f"},
        {">d", "-2", "c000000000000000"},
        {"s", "'ab'", "616200"},
        {"c3", "'xyz'", "78797a"},
        {"<bxb", "1, 2", "010002"},
        {"<!4bi", "1, 2", "0100000002000000"},
        {"<!2bih", "1, 2, 3", "0100020000000300"},
        {"> b h", "1, 2", "010002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string fmt = std::string("'") + c.format + "'";
        const Value packed = eval("struct.pack(" + fmt + ", " + c.values + ")");
        EXPECT_EQ(hex(packed.asText()), c.bytes);
        // Unpacking gives the values back, then the index after the data.
        const core::Values same = run("local s = struct.pack(" + fmt + ", " + c.values + ")\n"
                                      "local r = { struct.unpack(" + fmt + ", s) }\n"
                                      "local want = { " + c.values + " }\n"
                                      "for i = 1, #want do if r[i] ~= want[i] then return false, i, tostring(r[i]) end end\n"
                                      "return r[#want + 1] == #s + 1");
        // The Lua chunk returns false, the index and the value at the first mismatch, but just one
        // boolean when the values match and only the end position is tested, hence the size check
        // before same[2].
        EXPECT_TRUE(same[0].asBool()) << (same.size() > 2 ? same[2].toString() : "");
    }
    // Aligned to at most 4, b is at 0, i4 at 4 and d at 8, which ends at 16. Without "!" the sizes
    // simply add up: 1 + 4 + 8 = 13.
    EXPECT_EQ(eval("struct.size('<!4bi4d')").asNumber(), 16);
    EXPECT_EQ(eval("struct.size('<bi4d')").asNumber(), 13);
    // Reading starts at the 1-based position 3, so the first two bytes are skipped; the two
    // results are the value 2 and the next index, 5.
    EXPECT_EQ(eval("select('#', struct.unpack('<h', '\\1\\0\\2\\0', 3))").asNumber(), 2);
    EXPECT_EQ(eval("struct.unpack('<h', '\\1\\0\\2\\0', 3)").asNumber(), 2);
    // With no length before it, c0 takes all four remaining bytes, so the next index is 5.
    EXPECT_EQ(eval("select(2, struct.unpack('c0', 'rest'))").asNumber(), 5);
}

TEST_F(NativeModules, StructRejectsBadFormatsAndShortData) {
    // Only a fragment of each message is looked for, so text added before or after it, such as a
    // script position, does not matter.
    EXPECT_NE(errorOf("struct.pack('q', 1)").find("invalid format option 'q'"), std::string::npos);
    EXPECT_NE(errorOf("struct.unpack('<i4', 'ab')").find("data string too short"), std::string::npos);
    EXPECT_NE(errorOf("struct.pack('i9', 1)").find("out of range"), std::string::npos);
    // A zero-terminated string is as long as its value, so no size can be given from the format
    // alone.
    EXPECT_NE(errorOf("struct.size('s')").find("no fixed size"), std::string::npos);
    // The format counts as argument 1, so the first value to pack is argument 2.
    EXPECT_NE(errorOf("struct.pack('<i', 'x')").find("bad argument #2 to 'struct.pack'"), std::string::npos);
}

// A small schema built in the test: package game; enum Kind; message Item; message Bag.
std::string descriptorSet() {
    namespace gp = google::protobuf;
    gp::FileDescriptorProto file;
    file.set_name("game/bag.proto");
    file.set_package("game");
    file.set_syntax("proto3");
    auto* kind = file.add_enum_type();
    kind->set_name("Kind");
    // The first element spells out std::pair so that the type of the braced ones after it can be
    // deduced. NONE comes first because proto3 requires an enum's first value to be 0.
    for (auto [name, number] : {std::pair{"NONE", 0}, {"SWORD", 1}, {"SHIELD", 2}}) {
        auto* v = kind->add_value();
        v->set_name(name);
        v->set_number(number);
    }
    using F = gp::FieldDescriptorProto;
    auto field = [](gp::DescriptorProto* m, const char* name, int number, F::Type type, F::Label label,
                    const char* typeName = nullptr) {
        auto* f = m->add_field();
        f->set_name(name);
        f->set_number(number);
        f->set_type(type);
        f->set_label(label);
        // Only enum and message fields name a type. The leading dot makes the name fully
        // qualified, so it is not searched for relative to the enclosing message.
        if (typeName) f->set_type_name(typeName);
    };
    auto* item = file.add_message_type();
    item->set_name("Item");
    field(item, "id", 1, F::TYPE_INT32, F::LABEL_OPTIONAL);
    field(item, "name", 2, F::TYPE_STRING, F::LABEL_OPTIONAL);
    field(item, "kind", 3, F::TYPE_ENUM, F::LABEL_OPTIONAL, ".game.Kind");
    auto* bag = file.add_message_type();
    bag->set_name("Bag");
    field(bag, "owner", 1, F::TYPE_INT64, F::LABEL_OPTIONAL);
    field(bag, "items", 2, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".game.Item");
    field(bag, "counts", 3, F::TYPE_INT32, F::LABEL_REPEATED);
    field(bag, "blob", 4, F::TYPE_BYTES, F::LABEL_OPTIONAL);
    field(bag, "best", 5, F::TYPE_MESSAGE, F::LABEL_OPTIONAL, ".game.Item");
    field(bag, "gold", 6, F::TYPE_UINT64, F::LABEL_OPTIONAL);
    field(bag, "tags", 7, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".game.Bag.TagsEntry");
    // On the wire a map is a repeated message with the key in field 1 and the value in field 2.
    // The map_entry option marks it as a map, and protobuf demands that the nested name be derived
    // from the field's: tags gives TagsEntry.
    auto* entry = bag->add_nested_type();
    entry->set_name("TagsEntry");
    entry->mutable_options()->set_map_entry(true);
    field(entry, "key", 1, F::TYPE_STRING, F::LABEL_OPTIONAL);
    field(entry, "value", 2, F::TYPE_INT32, F::LABEL_OPTIONAL);
    gp::FileDescriptorSet set;
    *set.add_file() = file;
    return set.SerializeAsString();
}

TEST_F(NativeModules, PbRoundTripsMessagesThroughALoadedSchema) {
    // The serialized schema is binary, so it is pushed as bytes; lua_setglobal then pops it into
    // the global that the Lua chunks read.
    lua.push(Value::bytes(descriptorSet()));
    lua_setglobal(lua.handle(), "schema");
    EXPECT_TRUE(eval("pb.load(schema)").asBool());
    EXPECT_TRUE(eval("pb.load(schema)").asBool()); // loading the same files again is harmless
    // An enum may be given by number or by name, and both decode to the number: 'SHIELD' comes
    // back as 2. The key unknown matches no field and is passed over without an error.
    const core::Values r = run(R"(
        local bytes = pb.encode('game.Bag', {
            owner = 9007199254740993LL,
            items = { { id = 1, name = 'blade', kind = 1 }, { id = 2, name = 'board', kind = 'SHIELD' } },
            counts = { 3, 1, 4 },
            blob = 'a\0b',
            gold = 18446744073709551615ULL,
            tags = { rare = 5 },
            unknown = 'ignored',
        })
        local bag = pb.decode('game.Bag', bytes)
        return bag.owner, #bag.items, bag.items[2].name, bag.items[2].kind, table.concat(bag.counts, ','),
               bag.blob, bag.best, bag.gold, bag.tags.rare, bag.items[1].kind, type(bytes)
    )");
    // An assertion that stops the test, since the lines below index up to r[10].
    ASSERT_EQ(r.size(), 11u);
    EXPECT_EQ(r[0], Value((std::int64_t(1) << 53) + 1));
    // Equality between Values ignores the numeric kind, so the kind is checked on its own.
    EXPECT_EQ(r[0].kind(), core::ValueKind::Int64);
    EXPECT_EQ(r[1].asNumber(), 2);
    EXPECT_EQ(r[2].asText(), "board");
    EXPECT_EQ(r[3].asNumber(), 2);
    EXPECT_EQ(r[4].asText(), "3,1,4");
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    EXPECT_EQ(r[5].asText(), std::string("a\0b", 3));
    EXPECT_TRUE(r[6].isNil()); // unset message field
    EXPECT_EQ(r[7], Value(UINT64_MAX));
    EXPECT_EQ(r[8].asNumber(), 5);
    EXPECT_EQ(r[9].asNumber(), 1);
    EXPECT_EQ(r[10].asText(), "string");
    // Unset proto3 scalars decode with their defaults, repeated fields as empty tables.
    EXPECT_TRUE(eval("(function() local b = pb.decode('game.Bag', '') return b.owner == 0 and #b.items == 0 end)()").asBool());
}

TEST_F(NativeModules, PbErrorsAreClear) {
    lua.push(Value::bytes(descriptorSet()));
    lua_setglobal(lua.handle(), "schema");
    run("pb.load(schema)");
    // Unlike the encode and decode errors below, a bad schema raises nothing: load returns false
    // and a message.
    const core::Values bad = run("return pb.load('not a descriptor set at all')");
    EXPECT_FALSE(bad[0].asBool());
    EXPECT_NE(bad[1].asText().find("pb.load"), std::string::npos);
    EXPECT_NE(errorOf("pb.encode('game.Nope', {})").find("unknown message type 'game.Nope'"), std::string::npos);
    EXPECT_NE(errorOf("pb.encode('game.Item', { id = 'one' })").find("field 'game.Item.id' expects int32, got string"),
              std::string::npos);
    // A number with a fraction is refused, not rounded to fit the integer field.
    EXPECT_NE(errorOf("pb.encode('game.Item', { id = 1.5 })").find("expects int32"), std::string::npos);
    EXPECT_NE(errorOf("pb.encode('game.Item', { kind = 'AXE' })").find("'AXE' is not a value of game.Kind"), std::string::npos);
    // Every 0xff byte has the varint continuation bit set, so the data ends before the first field
    // tag does.
    EXPECT_NE(errorOf("pb.decode('game.Item', '\\255\\255\\255')").find("not a valid game.Item"), std::string::npos);
}

TEST_F(NativeModules, PackagedModulesWork) {
    EXPECT_EQ(eval("require('cjson').encode({ 1, 2, 'x' })").asText(), "[1,2,\"x\"]");
    EXPECT_EQ(eval("require('cjson').decode('{\"a\": [true]}').a[1]").asBool(), true);
    // The safe variant returns nil on malformed input where plain cjson raises an error.
    EXPECT_TRUE(eval("require('cjson.safe').decode('{bad') == nil").asBool());
    // The result is the position after the match: three letters matched from 1 give 4.
    EXPECT_EQ(eval("lpeg.match(lpeg.P('a') ^ 1, 'aaab')").asNumber(), 4);
    EXPECT_EQ(eval("type(require('socket.core').gettime())").asText(), "number");
    // The outer parentheses keep just the first of the results b64 returns.
    EXPECT_EQ(eval("(require('mime.core').b64('hi'))").asText(), "aGk=");
}

} // namespace
