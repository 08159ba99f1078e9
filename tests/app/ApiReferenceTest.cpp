/*
 * Publishes a small set of made-up types to the shared type registry and checks that the reference
 * generated from that registry describes them exactly, once as Markdown and once as Lua
 * annotations. The registration object is a namespace-scope constant, so it is constructed before
 * the tests run, and the tests read the same registry instance. Two tests compare cut-out sections
 * word for word, one runs the annotations in a script state, and one walks the whole registry to
 * check coverage and order. The last test needs no registry: it checks how the api command line is
 * parsed.
 */
#include <gtest/gtest.h>

#include <optional>

#include "app/ApiReference.h"
#include "app/CommandLine.h"
#include "bridge/LuaState.h"
#include "core/ClassBuilder.h"

using namespace hearth;
using namespace hearth::app;

namespace {

// A small API of every member kind, in a module of its own so that its part of the reference can be cut out.
class DocBase : public core::Object {
public:
    std::string label;
};

// Only the signatures matter here: the tests compare the parameter and result types the reference
// prints and call none of these members, so the bodies are stubs. Changing a signature changes the
// expected texts below.
class DocPanel : public DocBase {
public:
    DocPanel() = default;
    explicit DocPanel(double size) : size(size) {}
    double size = 1;
    bool open = false;
    int count() const { return 3; }
    std::shared_ptr<DocPanel> child(const std::string&) { return nullptr; }
    // The optional parameter gives the `number?` form in Markdown and the `arg1?` form in the
    // annotations. The void result appears as `nil` in Markdown and as no return line at all in
    // the annotations.
    void show(std::optional<double>) {}
    std::string put(int) { return "int"; }
    std::string put(const std::string&, bool) { return "two"; }
    void adopt(DocBase&) {}
    static double scale;
};
double DocPanel::scale = 2;

struct DocTools {
    static std::string greet(const std::string& who) { return "hi " + who; }
};

struct DocSide {};

// The names given here are the script names and differ from the C++ ones: DocBase becomes
// ApiDoc.Base, and every expected text uses the script name.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<DocBase>(r, "Base", "ApiDoc").field("label", &DocBase::label);
    // Each cast picks one overload of put, because a bare &DocPanel::put would be ambiguous. The
    // two-argument form is registered first on purpose to the order check: the reference must
    // still list the one-argument form first. The raw method carries no parameter types, so it is
    // printed with `...`, and "end" is a Lua keyword, which forces a different declaration form in
    // the annotations. The member open is not registered as a field and so must not be listed.
    core::ClassBuilder<DocPanel>(r, "Panel", "ApiDoc")
        .base<DocBase>()
        .constructor<>()
        .constructor<double>()
        .field("size", &DocPanel::size)
        .property("count", &DocPanel::count)
        .method("Child", &DocPanel::child)
        .method("Show", &DocPanel::show)
        .method("Put", static_cast<std::string (DocPanel::*)(const std::string&, bool)>(&DocPanel::put))
        .method("Put", static_cast<std::string (DocPanel::*)(int)>(&DocPanel::put))
        .method("Adopt", &DocPanel::adopt)
        .rawMethod("Send", +[](core::Object*, const core::Value*, std::size_t) { return core::Value(); })
        .method("end", +[](DocPanel& p) { return p.open; })
        .staticField("scale", &DocPanel::scale)
        .constant("Limit", 10);
    core::ClassBuilder<DocTools>(r, "Tools", "ApiDoc").staticMethod("Greet", &DocTools::greet).constant("Name", "tools");
    // DocSide has no members; it only gives the two constants a type to hang on. Marked as an
    // enumeration, it is printed under "Values" and not as a class with constants.
    core::ClassBuilder<DocSide>(r, "Side", "ApiDoc").asEnum().constant("Left", 0).constant("Right", 1);
});

// The part of a text from `from` up to the next `until` (or the end).
std::string section(const std::string& text, const std::string& from, const std::string& until) {
    const auto start = text.find(from);
    // A missing heading gives an empty string, so the caller's comparison fails with a readable
    // difference; substr with npos as its start would throw instead.
    if (start == std::string::npos) return "";
    // The search starts behind `from`, because `from` may itself begin with `until`: "\n##
    // ApiDoc.Panel\n" starts with "\n## " and would otherwise end its own section at once.
    const auto end = text.find(until, start + from.size());
    // The result keeps `from` and leaves out `until`, including the newline that `until` starts
    // with. That is why the expected sections end with one newline although a blank line follows
    // in the full text.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

TEST(ApiReference, MarkdownListsMembersWithTheKindsTheyTakeAndGive) {
    const std::string md = apiReference(core::TypeRegistry::instance(), ApiFormat::Markdown);
    // The whole section is compared, so an extra, lost or reordered member fails too. Methods
    // stand in byte order, with capitals before small letters, which puts `end` after `Show`.
    // Members inherited from the base are not repeated: `label` belongs to ApiDoc.Base and is
    // absent here.
    EXPECT_EQ(section(md, "\n## ApiDoc.Panel\n", "\n## "),
              "\n## ApiDoc.Panel\n\n"
              "Class with instances, extends [`ApiDoc.Base`](#apidocbase). Bound when the game starts.\n\n"
              "Constructors:\n\n"
              "- `ApiDoc.Panel.New()` -> `ApiDoc.Panel`\n"
              "- `ApiDoc.Panel.New(number)` -> `ApiDoc.Panel`\n\n"
              "Methods:\n\n"
              "- `:Adopt(ApiDoc.Base)` -> `nil`\n"
              "- `:Child(string)` -> `ApiDoc.Panel`\n"
              "- `:Put(number)` -> `string`\n"
              "- `:Put(string, boolean)` -> `string`\n"
              "- `:Send(...)` -> `value`\n"
              "- `:Show(number?)` -> `nil`\n"
              "- `:end()` -> `boolean`\n\n"
              "Properties:\n\n"
              "- `count`: `number` (read-only)\n"
              "- `size`: `number`\n\n"
              "Static properties:\n\n"
              "- `scale`: `number`\n\n"
              "Constants:\n\n"
              "- `Limit` = `10`: `number`\n");
    EXPECT_EQ(section(md, "\n## ApiDoc.Side\n", "\n## "),
              "\n## ApiDoc.Side\n\nEnumeration. Bound when the game starts.\n\n"
              "Values:\n\n- `Left` = `0`: `number`\n- `Right` = `1`: `number`\n");
    // The index line groups classes by module. A link target is the full name in small letters
    // without its dot, so ApiDoc.Panel becomes #apidocpanel.
    EXPECT_NE(md.find("- **ApiDoc**: [Base](#apidocbase), [Panel](#apidocpanel), [Side](#apidocside), "
                      "[Tools](#apidoctools)\n"),
              std::string::npos);
}

TEST(ApiReference, LanguageServerAnnotationsDeclareClassesFieldsAndSignatures) {
    const std::string lua = apiReference(core::TypeRegistry::instance(), ApiFormat::LuaLs);
    // With a start position of 0, rfind can match only at offset 0, so this asks whether the text
    // begins with the marker line.
    EXPECT_EQ(lua.rfind("---@meta\n", 0), 0u);
    // The module table has to exist before a line such as `ApiDoc.Panel = {}` can run, since Lua
    // cannot assign a field of nil.
    EXPECT_NE(lua.find("\nApiDoc = {}\n"), std::string::npos);
    // The section is cut at the enum line because Side follows Panel in name order and is declared
    // with ---@enum, not ---@class. Instance fields come first, then constants and statics. Each
    // overload gets a function declaration of its own, and the keyword name `end` is assigned
    // through brackets.
    EXPECT_EQ(section(lua, "\n---@class ApiDoc.Panel", "\n---@enum ApiDoc.Side"),
              "\n---@class ApiDoc.Panel : ApiDoc.Base\n"
              "---@field count number read-only\n"
              "---@field size number\n"
              "---@field Limit number constant 10\n"
              "---@field scale number\n"
              "ApiDoc.Panel = {}\n\n"
              "---@return ApiDoc.Panel\n"
              "function ApiDoc.Panel.New() end\n\n"
              "---@param arg1 number\n"
              "---@return ApiDoc.Panel\n"
              "function ApiDoc.Panel.New(arg1) end\n\n"
              "---@param arg1 ApiDoc.Base\n"
              "function ApiDoc.Panel:Adopt(arg1) end\n\n"
              "---@param arg1 string\n"
              "---@return ApiDoc.Panel\n"
              "function ApiDoc.Panel:Child(arg1) end\n\n"
              "---@param arg1 number\n"
              "---@return string\n"
              "function ApiDoc.Panel:Put(arg1) end\n\n"
              "---@param arg1 string\n"
              "---@param arg2 boolean\n"
              "---@return string\n"
              "function ApiDoc.Panel:Put(arg1, arg2) end\n\n"
              "---@param ... any\n"
              "---@return any\n"
              "function ApiDoc.Panel:Send(...) end\n\n"
              "---@param arg1? number\n"
              "function ApiDoc.Panel:Show(arg1) end\n\n"
              "---@param self ApiDoc.Panel\n"
              "---@return boolean\n"
              "ApiDoc.Panel[\"end\"] = function(self) end\n");
    EXPECT_NE(lua.find("\n---@enum ApiDoc.Side\nApiDoc.Side = {\n    Left = 0,\n    Right = 1,\n}\n"), std::string::npos);
    // String constants are printed in quotes, unlike the number 10 above. A static method is
    // declared with a dot, while instance methods use a colon and so receive self.
    EXPECT_NE(lua.find("---@field Name string constant \"tools\"\nApiDoc.Tools = {}\n\n---@param arg1 string\n"
                       "---@return string\nfunction ApiDoc.Tools.Greet(arg1) end\n"),
              std::string::npos);
}

// The annotation file is Lua that runs: every name, members named like Lua keywords included, makes a
// declaration a script state accepts (an editor's language server reads it as code too).
TEST(ApiReference, AnnotationsAreLuaThatRuns) {
    bridge::LuaState lua;
    const std::string text = apiReference(core::TypeRegistry::instance(), ApiFormat::LuaLs);
    // The leading `=` in the chunk name makes Lua show the rest as it stands in error messages.
    // The check is fatal because the lookups below need the tables this text creates.
    ASSERT_NO_THROW(lua.doString(text, "=hearth.lua"));
    // `end` has to be read through brackets, as `ApiDoc.Panel.end` would be a syntax error. The
    // last value comes from an engine class, so the check reaches beyond the types registered
    // above.
    const core::Values got = lua.doString("return type(ApiDoc.Panel.Put), type(ApiDoc.Panel['end']), ApiDoc.Side.Right, "
                                          "type(Engine.SceneObject.Find)");
    // Fatal, because the lines below index four results.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].toString(), "function");
    EXPECT_EQ(got[1].toString(), "function");
    EXPECT_EQ(got[2].asNumber(), 1);
    EXPECT_EQ(got[3].toString(), "function");
}

// Every class the registry holds has its section in both formats, sorted by module (globals first), then name.
TEST(ApiReference, CoversEveryRegisteredClassInOrder) {
    const std::string md = apiReference(core::TypeRegistry::instance(), ApiFormat::Markdown);
    const std::string lua = apiReference(core::TypeRegistry::instance(), ApiFormat::LuaLs);
    std::vector<std::pair<std::string, std::string>> sorted;
    // Pairs compare by module first and then by name, and an empty module sorts before any other,
    // so ("", "Zed") comes before ("ApiDoc", "Base"). This is the order the reference has to
    // follow.
    for (const core::ClassInfo* c : core::TypeRegistry::instance().classes()) sorted.emplace_back(c->module(), c->name());
    ASSERT_GT(sorted.size(), 50u); // the engine's classes are linked in, not only this file's
    std::sort(sorted.begin(), sorted.end());
    std::size_t last = 0;
    for (const auto& [module, plain] : sorted) {
        const std::string name = module.empty() ? plain : module + "." + plain;
        // The newlines on both sides make this match a whole heading line: a search for
        // ApiDoc.Panel cannot stop at a longer name that starts the same way.
        const auto at = md.find("\n## " + name + "\n");
        ASSERT_NE(at, std::string::npos) << name << " is missing from the Markdown reference";
        // The comparison is strict and `last` starts at 0, so some text must stand before the
        // first heading as well.
        EXPECT_GT(at, last) << name << " is out of order";
        last = at;
        // A class may be declared without a base, with one after " : ", or as an enum. Each
        // pattern includes what follows the name, so a longer name does not count as a match.
        EXPECT_TRUE(lua.find("\n---@class " + name + "\n") != std::string::npos ||
                    lua.find("\n---@class " + name + " : ") != std::string::npos ||
                    lua.find("\n---@enum " + name + "\n") != std::string::npos)
            << name << " is missing from the annotations";
    }
}

TEST(ApiReference, CommandLineChoosesTheFormatAndTheFile) {
    Command c = parseCommandLine({"api"});
    ASSERT_EQ(c.kind, Command::Api);
    EXPECT_FALSE(c.api.luals);
    EXPECT_EQ(c.api.output, "");
    c = parseCommandLine({"api", "--format", "luals", "-o", "docs/hearth.lua"});
    EXPECT_TRUE(c.api.luals);
    EXPECT_EQ(c.api.output, "docs/hearth.lua");
    EXPECT_FALSE(parseCommandLine({"api", "--format", "md"}).api.luals);
    // The messages are compared in full, so rewording one in the parser means changing it here. A
    // stray word after api is reported as an unknown option even without dashes.
    for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"api", "--format", "html"}, "option --format needs md or luals, got 'html'"},
             {{"api", "--format"}, "option --format needs a value"},
             {{"api", "extra"}, "unknown option extra"}}) {
        try {
            parseCommandLine(args);
            // Reached only when the parser accepts the call. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << message;
        } catch (const UsageError& e) {
            EXPECT_EQ(e.message, message);
        }
    }
}
