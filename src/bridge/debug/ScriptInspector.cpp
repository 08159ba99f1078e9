/*
 * Shows a paused Lua script as stack frames, scopes, expandable values and evaluated expressions.
 * capture() records each frame as a thread and a level, and later calls look that level up again,
 * so the threads must not run in between. scopes() and remember() append to entries_, and the
 * one-based position there is the reference that variables() expands. Values found on another
 * thread are moved to L_, where the work is done. release() gives back the registry references;
 * evaluateAt() needs no capture and shares pushEvaluation() with evaluate().
 */
#include "bridge/debug/ScriptInspector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <lua.hpp>

#include "bridge/LuaValues.h"
#include "bridge/ObjectProxy.h"
#include "bridge/Runtime.h"

namespace hearth::bridge::debug {

namespace {

constexpr std::size_t kTextLimit = 500;  // characters of a string value shown
constexpr int kEntryLimit = 2000;        // entries of one table listed

// A relative index points elsewhere after the next push, so it is fixed first: with 5 values on
// the stack, -1 becomes 5. Expects a real stack slot, not a pseudo-index.
int absolute(lua_State* L, int index) { return index < 0 ? lua_gettop(L) + index + 1 : index; }

// tostring(v) without running into errors of a __tostring metamethod.
std::string plainText(lua_State* L, int index) {
    index = absolute(L, index);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    std::string out;
    // An error in tostring, or a result that is no string, falls back to the type name. Success
    // and failure both leave one value, so the single pop below suits either.
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) {
        std::size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        out.assign(s, n);
    } else {
        out = luaL_typename(L, index);
    }
    lua_pop(L, 1);
    return out;
}

std::string keyText(lua_State* L, int index) {
    // lua_tostring would turn a number key into a string in place and upset the caller's lua_next,
    // so other types go through a pushed copy. The number 1 reads [1], the string "1" reads 1.
    if (lua_type(L, index) == LUA_TSTRING) return lua_tostring(L, index);
    return "[" + plainText(L, index) + "]";
}

// Moves the value on top of `from` onto `to` (the same thread: nothing to do).
void moveTop(lua_State* from, lua_State* to) {
    if (from != to) lua_xmove(from, to, 1);
}

// Pushes onto W the value of `expression` in the scope of `level` of thread T (level < 0: the globals), or
// its error text; true when it evaluated.
bool pushEvaluation(lua_State* W, lua_State* T, int level, const std::string& expression) {
    const int top = lua_gettop(W);
    // The names in scope are copied into a fresh table that serves as the expression's globals.
    // Assigning to a plain name changes this copy, not the frame's variable; a change inside a
    // table reaches the script.
    lua_newtable(W);
    const int env = lua_gettop(W);
    lua_Debug ar;
    if (level >= 0 && lua_getstack(T, level, &ar)) {
        lua_getinfo(T, "f", &ar);
        moveTop(T, W);
        for (int i = 1;; ++i) {
            const char* name = lua_getupvalue(W, -1, i);
            if (name == nullptr) break;
            lua_setfield(W, env, name);
        }
        lua_pop(W, 1);
        // Locals come after the upvalues, and in order of declaration, so the innermost name wins:
        // after local x = 1 and an inner local x = 2 the table holds x = 2.
        for (int i = 1;; ++i) {
            const char* name = lua_getlocal(T, &ar, i);
            if (name == nullptr) break;
            // Names in parentheses mark the interpreter's own slots, which no expression can name;
            // the value was pushed all the same and has to be dropped.
            if (name[0] == '(') {
                lua_pop(T, 1);
                continue;
            }
            moveTop(T, W);
            lua_setfield(W, env, name);
        }
    }
    lua_createtable(W, 0, 1);
    lua_pushvalue(W, LUA_GLOBALSINDEX);
    lua_setfield(W, -2, "__index");
    lua_setmetatable(W, env);

    // Tried as an expression first, so that a + 1 yields its value. A statement such as x = 1 does
    // not compile behind return and is compiled as written; if that fails too, its error text is
    // the one kept.
    const std::string asExpression = "return " + expression;
    if (luaL_loadbuffer(W, asExpression.data(), asExpression.size(), "=(evaluate)") != 0) {
        lua_pop(W, 1);
        if (luaL_loadbuffer(W, expression.data(), expression.size(), "=(evaluate)") != 0) {
            // The message takes the slot of the environment table and the rest is dropped, so the
            // caller finds exactly one new value, as after a successful run.
            lua_replace(W, top + 1);
            lua_settop(W, top + 1);
            return false;
        }
    }
    lua_pushvalue(W, env);
    lua_setfenv(W, -2);
    // Further results are dropped, and a chunk that returns nothing gives nil. On an error the
    // error value takes that place.
    const bool ok = lua_pcall(W, 0, 1, 0) == 0;
    lua_replace(W, top + 1);
    lua_settop(W, top + 1);
    return ok;
}

// "Module.name" for the function on top of L when a loaded module's table holds it (the name of a function
// called through a table lookup or a tail call, where the call site gives none); empty when none does.
std::string moduleName(lua_State* L) {
    const int fn = lua_gettop(L);
    std::string found;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            const int loaded = lua_gettop(L);
            lua_pushnil(L);
            while (found.empty() && lua_next(L, loaded) != 0) {
                if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
                    const int module = lua_gettop(L);
                    lua_pushnil(L);
                    while (lua_next(L, module) != 0) {
                        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, fn)) {
                            // The slot below the module table holds its key in package.loaded. The
                            // function open of module ui.Panel gives Panel.open; a function of _G
                            // gets no prefix, so print stays print.
                            std::string name = lua_tostring(L, module - 1);
                            const auto dot = name.find_last_of('.');
                            if (dot != std::string::npos) name = name.substr(dot + 1);
                            found = (name == "_G" ? "" : name + ".") + lua_tostring(L, -2);
                            // Leaves the module table on top, as a completed inner loop does, so
                            // the shared pop below fits both cases.
                            lua_pop(L, 2);
                            break;
                        }
                        lua_pop(L, 1);
                    }
                }
                lua_pop(L, 1);
            }
            if (!found.empty()) lua_pop(L, 1); // the key lua_next left
        }
    }
    lua_settop(L, fn - 1);
    return found;
}

} // namespace

std::string ScriptInspector::evaluateAt(lua_State* L, int level, const std::string& expression, bool& ok,
                                        bool& truthy) {
    ok = pushEvaluation(L, L, level, expression);
    // Lua's rule for conditions applies: 0 and the empty string count as true. A failed evaluation
    // gives false.
    truthy = ok && lua_toboolean(L, -1);
    std::string text = ok ? plainText(L, -1) : (lua_isstring(L, -1) ? lua_tostring(L, -1) : "error");
    lua_pop(L, 1);
    return text;
}

void ScriptInspector::capture(lua_State* L, lua_State* main) {
    // The old references have to be given back through the old L_ before it is replaced.
    release();
    L_ = L;
    auto take = [this](lua_State* T, bool skipLeadingC) {
        lua_Debug ar;
        for (int level = 0; lua_getstack(T, level, &ar); ++level) {
            lua_getinfo(T, "S", &ar);
            // C functions on top of the stopped thread are left out until the first other frame;
            // later C frames stay. For C, Lua, C, Lua from the top, levels 1, 2 and 3 are
            // recorded.
            if (skipLeadingC && ar.what[0] == 'C') continue;
            skipLeadingC = false;
            frames_.push_back({T, level});
        }
    };
    take(L, true);
    if (main != nullptr && main != L) take(main, false);
}

void ScriptInspector::release() {
    // Value entries alone own a registry reference. Giving it back uses L_, so the Lua state must
    // still be open, also when the destructor gets here.
    if (L_ != nullptr)
        for (const Entry& e : entries_)
            if (e.kind == Entry::Value) luaL_unref(L_, LUA_REGISTRYINDEX, e.ref);
    entries_.clear();
    frames_.clear();
    L_ = nullptr;
}

std::vector<FrameInfo> ScriptInspector::frames() const {
    std::vector<FrameInfo> out;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        lua_Debug ar;
        // A level that is gone is passed over, but ids come from the position in frames_, so the
        // other frames keep theirs.
        if (!lua_getstack(frames_[i].thread, frames_[i].level, &ar)) continue;
        lua_getinfo(frames_[i].thread, "nSl", &ar);
        FrameInfo f;
        f.id = static_cast<int>(i) + 1;
        if (ar.name != nullptr) f.name = ar.name;
        // The call site knows a field or method just by its last part, such as open, or gives no
        // name; the loaded modules may supply Panel.open. If none does, the call site's name
        // stays.
        if (ar.what[0] == 'L' && (ar.name == nullptr || std::strcmp(ar.namewhat, "method") == 0 ||
                                  std::strcmp(ar.namewhat, "field") == 0)) {
            lua_getinfo(frames_[i].thread, "f", &ar);
            moveTop(frames_[i].thread, L_);
            if (std::string name = moduleName(L_); !name.empty()) f.name = name;
        }
        if (f.name.empty()) f.name = ar.what[0] == 'm' ? "(main chunk)" : ar.what[0] == 'C' ? "[C]" : "function";
        // Frames below the coroutine's own belong to the main thread that resumed it.
        if (frames_[i].thread != frames_[0].thread) f.name += " (main thread)";
        f.path = map_.pathOf(ar.source);
        f.sourceName = ar.short_src;
        f.line = ar.currentline;
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<ScopeInfo> ScriptInspector::scopes(int frameId) {
    if (frameId < 1 || frameId > static_cast<int>(frames_.size())) return {};
    std::vector<ScopeInfo> out;
    // The position plus one is the reference, which leaves 0 for values that cannot be expanded.
    // With entries_ empty the scopes get 1, 2 and 3. Another call appends three more, and the
    // older references stay valid until release().
    entries_.push_back({Entry::Locals, frameId, 0});
    out.push_back({"Locals", static_cast<int>(entries_.size()), false});
    entries_.push_back({Entry::Upvalues, frameId, 0});
    out.push_back({"Upvalues", static_cast<int>(entries_.size()), false});
    entries_.push_back({Entry::Globals, frameId, 0});
    out.push_back({"Globals", static_cast<int>(entries_.size()), true});
    return out;
}

int ScriptInspector::remember(int index) {
    // luaL_ref pops what it stores, hence the copy. The registry keeps the value from being
    // collected until release().
    lua_pushvalue(L_, index);
    entries_.push_back({Entry::Value, 0, luaL_ref(L_, LUA_REGISTRYINDEX)});
    return static_cast<int>(entries_.size());
}

VariableInfo ScriptInspector::describe(const std::string& name, int index) {
    index = absolute(L_, index);
    VariableInfo v;
    v.name = name;
    v.type = luaL_typename(L_, index);
    switch (lua_type(L_, index)) {
    case LUA_TSTRING: {
        std::size_t n = 0;
        const char* s = lua_tolstring(L_, index, &n);
        // A string of 600 bytes shows its first 500, then three dots before the closing quote.
        v.value = "\"" + std::string(s, std::min(n, kTextLimit)) + (n > kTextLimit ? "...\"" : "\"");
        break;
    }
    case LUA_TTABLE: {
        int count = 0;
        lua_pushnil(L_);
        while (count < 100 && lua_next(L_, index) != 0) {
            lua_pop(L_, 1);
            ++count;
        }
        // Counting stops at 100 to keep huge tables cheap to list. The last key is then still on
        // the stack, whereas lua_next pops it when it reaches the end itself.
        if (count == 100) lua_pop(L_, 1);
        v.value = count == 0 ? "{}" : "{...} (" + std::to_string(count) + (count == 100 ? "+" : "") + " entries)";
        v.reference = remember(index);
        break;
    }
    case LUA_TFUNCTION: {
        lua_Debug ar;
        lua_pushvalue(L_, index);
        lua_getinfo(L_, ">S", &ar);
        v.value = ar.what[0] == 'C' ? "function [C]" : "function (" + std::string(ar.short_src) + ":" +
                                                           std::to_string(ar.linedefined) + ")";
        break;
    }
    case LUA_TUSERDATA: {
        if (const Proxy* p = toProxy(L_, index)) {
            const std::string cls = p->cls != nullptr ? p->cls->fullName() : "object";
            v.type = cls;
            if (p->get() == nullptr) {
                v.value = cls + " (destroyed)";
            } else {
                v.value = cls;
                // variables() finds the fields through the class, so an object without one cannot
                // be expanded.
                if (p->cls != nullptr) v.reference = remember(index);
            }
            break;
        }
        v.value = plainText(L_, index);
        break;
    }
    default: v.value = plainText(L_, index); break;
    }
    return v;
}

void ScriptInspector::pushFrameFunction(const Frame& f) {
    lua_Debug ar;
    if (!lua_getstack(f.thread, f.level, &ar)) {
        lua_pushnil(L_);
        return;
    }
    lua_getinfo(f.thread, "f", &ar);
    moveTop(f.thread, L_);
}

std::vector<VariableInfo> ScriptInspector::variables(int reference) {
    std::vector<VariableInfo> out;
    if (L_ == nullptr || reference < 1 || reference > static_cast<int>(entries_.size())) return out;
    // Copied rather than referenced: describe() can append to entries_ through remember(), which
    // may move its storage.
    const Entry e = entries_[reference - 1];
    const int top = lua_gettop(L_);
    if (e.kind == Entry::Locals) {
        const Frame& f = frames_[e.frame - 1];
        lua_Debug ar;
        if (lua_getstack(f.thread, f.level, &ar)) {
            for (int i = 1;; ++i) {
                const char* name = lua_getlocal(f.thread, &ar, i);
                if (name == nullptr) break;
                const std::string n = name;
                moveTop(f.thread, L_);
                if (n[0] != '(') out.push_back(describe(n, -1));
                lua_settop(L_, top);
            }
        }
        return out;
    }
    if (e.kind == Entry::Upvalues) {
        pushFrameFunction(frames_[e.frame - 1]);
        const int fn = lua_gettop(L_);
        if (lua_isfunction(L_, fn)) {
            for (int i = 1;; ++i) {
                const char* name = lua_getupvalue(L_, fn, i);
                if (name == nullptr) break;
                out.push_back(describe(*name ? name : "?", -1));
                lua_settop(L_, fn);
            }
        }
        lua_settop(L_, top);
        return out;
    }
    if (e.kind == Entry::Globals) lua_pushvalue(L_, LUA_GLOBALSINDEX);
    else lua_rawgeti(L_, LUA_REGISTRYINDEX, e.ref);
    const int value = lua_gettop(L_);

    if (const Proxy* p = toProxy(L_, value)) {
        core::Object* object = p->get();
        Runtime* rt = Runtime::from(L_);
        // Climbs from the object's class through its bases, so inherited properties are listed
        // too. A destroyed object gives an empty list.
        for (const core::ClassInfo* c = p->cls; c != nullptr && object != nullptr && rt != nullptr; c = c->base()) {
            for (const auto& [name, property] : c->properties()) {
                if (property.isStatic || property.get == nullptr) continue;
                // A getter that throws costs just its own field: the message stands in for the
                // value and the loop goes on.
                try {
                    const core::Value field = property.read(object);
                    pushValue(L_, *rt, field);
                } catch (const std::exception& ex) {
                    lua_pushstring(L_, (std::string("(cannot read: ") + ex.what() + ")").c_str());
                }
                out.push_back(describe(name, -1));
                lua_settop(L_, value);
            }
        }
        std::sort(out.begin(), out.end(), [](const VariableInfo& a, const VariableInfo& b) { return a.name < b.name; });
    } else if (lua_istable(L_, value)) {
        struct Keyed {
            bool numeric;
            double number;
            VariableInfo info;
        };
        std::vector<Keyed> keyed;
        lua_pushnil(L_);
        int count = 0;
        while (lua_next(L_, value) != 0) {
            // Entry 2001 ends the walk, and lua_settop removes its key and value. The entries kept
            // are the first ones lua_next gives, chosen before sorting.
            if (++count > kEntryLimit) {
                lua_settop(L_, value);
                break;
            }
            const bool numeric = lua_type(L_, -2) == LUA_TNUMBER;
            const double number = numeric ? lua_tonumber(L_, -2) : 0;
            keyed.push_back({numeric, number, describe(keyText(L_, -2), -1)});
            lua_pop(L_, 1);
        }
        // Number keys come first in numeric order, so 2 stands before 10; the others follow by
        // their text.
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.numeric != b.numeric) return a.numeric;
            return a.numeric ? a.number < b.number : a.info.name < b.info.name;
        });
        for (Keyed& k : keyed) out.push_back(std::move(k.info));
        if (lua_getmetatable(L_, value)) {
            out.push_back(describe("(metatable)", -1));
            lua_pop(L_, 1);
        }
    }
    lua_settop(L_, top);
    return out;
}

VariableInfo ScriptInspector::evaluate(const std::string& expression, int frameId, bool& ok) {
    if (L_ == nullptr) {
        ok = false;
        return {"", "not stopped", "error", 0};
    }
    lua_State* T = L_;
    int level = -1;
    if (frameId >= 1 && frameId <= static_cast<int>(frames_.size())) {
        T = frames_[frameId - 1].thread;
        level = frames_[frameId - 1].level;
    }
    // The code runs on L_ even for a frame of the main thread, which is itself waiting for the
    // coroutine it resumed; T supplies the variables.
    ok = pushEvaluation(L_, T, level, expression);
    VariableInfo v = ok ? describe(expression, -1) : VariableInfo{expression, plainText(L_, -1), "error", 0};
    lua_pop(L_, 1);
    return v;
}

} // namespace hearth::bridge::debug
