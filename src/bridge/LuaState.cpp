#include "bridge/LuaState.h"

#include <lua.hpp>

#include "bridge/BridgeLibrary.h"
#include "bridge/ChunkLoader.h"
#include "bridge/LuaFunction.h"
#include "bridge/LuaName.h"
#include "bridge/LuaValues.h"
#include "bridge/MemoryBudget.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"
#include "core/Log.h"

namespace hearth::bridge {

namespace {

void logMissing(std::string_view name) { core::Log::warning("Lua function " + std::string(name) + " not exists"); }

// t[key] through metamethods, protected; leaves the value (nil on an error, which is logged) in place of t.
void protectedGet(lua_State* L, Runtime& rt, std::string_view key) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.tableGet);
    lua_insert(L, -2);
    lua_pushlstring(L, key.data(), key.size());
    if (lua_pcall(L, 2, 1, 0) != 0) {
        core::Log::error("bridge: looking up '" + std::string(key) + "' failed: " + errorText(L, -1));
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

} // namespace

LuaState::LuaState() : budget_(std::make_unique<MemoryBudget>()) {
    // LuaJIT on 64-bit without GC64 must place its memory itself and refuses an allocator of ours.
    L_ = lua_newstate(&MemoryBudget::allocate, budget_.get());
    budgeted_ = L_ != nullptr;
    if (L_ == nullptr) L_ = luaL_newstate();
    if (L_ == nullptr) throw core::Error("cannot create the Lua state (out of memory)");
    luaL_openlibs(L_);
    rt_ = std::make_unique<Runtime>(L_);
    hub_ = rt_->hub;
    openBridgeLibrary(L_, *rt_);
}

LuaState::~LuaState() { close(); }

void LuaState::close() {
    if (L_ == nullptr) return;
    // Finalizers that run inside lua_close may drop handles: from here on they only count down.
    hub_->detach();
    lua_close(L_);
    L_ = nullptr;
    rt_.reset();
}

void LuaState::requireOpen() const {
    if (L_ == nullptr) throw core::Error("the Lua state is closed");
}

void LuaState::setFileReader(FileReader reader) {
    requireOpen();
    rt_->reader = std::move(reader);
}

void LuaState::start() { doFile(kStartScript); }

core::Values LuaState::doString(std::string_view code, const std::string& chunkName) {
    requireOpen();
    StackGuard guard(L_, "doString");
    const int base = lua_gettop(L_);
    if (const int status = luaL_loadbuffer(L_, code.data(), code.size(), chunkName.c_str()); status != 0)
        throw core::Error(takeFailure(L_, status, base));
    const int n = protectedCall(L_, *rt_, 0, LUA_MULTRET);
    core::Values out;
    out.reserve(n);
    for (int i = 1; i <= n; ++i) out.push_back(readValue(L_, *rt_, base + i));
    lua_settop(L_, base);
    return out;
}

core::Values LuaState::doFile(const std::string& fileName) {
    requireOpen();
    StackGuard guard(L_, "doFile");
    const int base = lua_gettop(L_);
    switch (loadChunk(L_, *rt_, fileName)) {
    case LoadResult::Missing: throw core::Error(missingFileMessage(fileName));
    case LoadResult::Failed: {
        std::string message = errorText(L_, -1);
        lua_settop(L_, base);
        throw core::Error(message);
    }
    case LoadResult::Loaded: break;
    }
    const int n = protectedCall(L_, *rt_, 0, LUA_MULTRET);
    core::Values out;
    out.reserve(n);
    for (int i = 1; i <= n; ++i) out.push_back(readValue(L_, *rt_, base + i));
    lua_settop(L_, base);
    return out;
}

namespace {

// After the first part of a function's name was looked up in the globals (its value on top): that value, or when
// it is nil and the globals have a metatable, the value through the metamethods.
void globalThroughMeta(lua_State* L, Runtime& rt, std::string_view part) {
    if (lua_type(L, -1) == LUA_TNIL && lua_getmetatable(L, LUA_GLOBALSINDEX)) {
        lua_pop(L, 2);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        protectedGet(L, rt, part);
    }
}

} // namespace

bool LuaState::pushFunction(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view part = name.substr(0, dot);
    lua_pushlstring(L_, part.data(), part.size());
    lua_rawget(L_, LUA_GLOBALSINDEX);
    if (dot == std::string_view::npos && lua_type(L_, -1) == LUA_TFUNCTION) return true;
    globalThroughMeta(L_, *rt_, part);
    while (dot != std::string_view::npos) {
        if (!lua_istable(L_, -1)) {
            lua_pop(L_, 1);
            return false;
        }
        const std::size_t next = name.find('.', dot + 1);
        part = name.substr(dot + 1, next == std::string_view::npos ? std::string_view::npos : next - dot - 1);
        dot = next;
        lua_pushlstring(L_, part.data(), part.size());
        lua_rawget(L_, -2);
        if (lua_isnil(L_, -1) && lua_getmetatable(L_, -2)) {
            lua_pop(L_, 2); // the metatable and the nil: look again through the metamethods
            protectedGet(L_, *rt_, part);
        } else {
            lua_remove(L_, -2);
        }
    }
    if (!lua_isfunction(L_, -1)) {
        lua_pop(L_, 1);
        return false;
    }
    return true;
}

bool LuaState::pushFunction(const LuaName& name) {
    if (name.dotted()) return pushFunction(std::string_view(name.text()));
    name.push(L_, *rt_);
    lua_rawget(L_, LUA_GLOBALSINDEX);
    if (lua_type(L_, -1) == LUA_TFUNCTION) return true;
    globalThroughMeta(L_, *rt_, name.text());
    if (!lua_isfunction(L_, -1)) {
        lua_pop(L_, 1);
        return false;
    }
    return true;
}

bool LuaState::pushCallee(std::string_view name, int nargs) {
    requireOpen();
    if (!lua_checkstack(L_, nargs + 6)) throw core::Error("stack overflow");
    lua_rawgeti(L_, LUA_REGISTRYINDEX, rt_->traceback);
    if (pushFunction(name)) return true;
    lua_pop(L_, 1);
    logMissing(name);
    return false;
}

bool LuaState::pushCallee(const LuaName& name, int nargs) {
    requireOpen();
    if (!lua_checkstack(L_, nargs + 6)) throw core::Error("stack overflow");
    lua_rawgeti(L_, LUA_REGISTRYINDEX, rt_->traceback);
    if (pushFunction(name)) return true;
    lua_pop(L_, 1);
    logMissing(name.text());
    return false;
}

std::optional<core::Values> LuaState::callFunction(std::string_view name, const core::Values& args) {
    requireOpen();
    lua_State* L = L_;
    StackGuard guard(L, "callFunction");
    if (!lua_checkstack(L, 4)) throw core::Error("stack overflow");
    const int base = lua_gettop(L);
    const int handler = HandlerSlot::handlerFor(L, *rt_);
    if (!pushFunction(name)) {
        lua_settop(L, base);
        logMissing(name);
        return std::nullopt;
    }
    if (args.size() > LUAI_MAXCSTACK || !lua_checkstack(L, static_cast<int>(args.size()) + 6)) {
        lua_settop(L, base);
        throw core::Error("stack overflow");
    }
    for (const core::Value& v : args) pushValue(L, *rt_, v);
    const int n = callUnderHandler(L, handler, static_cast<int>(args.size()), LUA_MULTRET, base);
    if (n == 0) {
        lua_settop(L, base);
        return std::nullopt;
    }
    core::Values out;
    readValues(L, *rt_, lua_gettop(L) - n + 1, n, out);
    lua_settop(L, base);
    return out;
}

bool LuaState::invokeFunction(std::string_view name, const core::Value* args, std::size_t count) {
    requireOpen();
    lua_State* L = L_;
    StackGuard guard(L, "invokeFunction");
    if (count > LUAI_MAXCSTACK || !lua_checkstack(L, static_cast<int>(count) + 6)) throw core::Error("stack overflow");
    const int base = lua_gettop(L);
    const int handler = HandlerSlot::handlerFor(L, *rt_, base);
    if (!pushFunction(name)) {
        lua_settop(L, base);
        logMissing(name);
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) pushValue(L, *rt_, args[i]);
    callFixedUnderHandler(L, handler, static_cast<int>(count), 0, base);
    lua_settop(L, base);
    return true;
}

core::CallableRef LuaState::getFunction(std::string_view name) {
    requireOpen();
    StackGuard guard(L_, "getFunction");
    if (!pushFunction(name)) {
        logMissing(name);
        return nullptr;
    }
    core::CallableRef fn = LuaFunction::fromStack(L_, *rt_, -1);
    lua_pop(L_, 1);
    return fn;
}

bool LuaState::setMemoryLimit(std::size_t bytes) {
    if (!budgeted_) return bytes == 0;
    budget_->setLimit(bytes);
    return true;
}

std::size_t LuaState::memoryLimit() const { return budgeted_ ? budget_->limit() : 0; }

std::size_t LuaState::memoryUsed() const { return budgeted_ ? budget_->used() : 0; }

void LuaState::collectGarbage() {
    requireOpen();
    lua_gc(L_, LUA_GCCOLLECT, 0);
}

void LuaState::stepGarbage() {
    requireOpen();
    lua_gc(L_, LUA_GCSTEP, 0);
}

std::size_t LuaState::collectReleased() { return hub_->drain(); }

std::size_t LuaState::liveReferences() const { return hub_->live(); }

void LuaState::push(const core::Value& value) {
    requireOpen();
    pushValue(L_, *rt_, value);
}

core::Value LuaState::read(int index) {
    requireOpen();
    return readValue(L_, *rt_, index);
}

core::Value LuaState::global(const std::string& name) {
    requireOpen();
    lua_getglobal(L_, name.c_str());
    core::Value value = readValue(L_, *rt_, -1);
    lua_pop(L_, 1); // a table or function value holds its own reference
    return value;
}

void LuaState::setGlobalFunction(const std::string& name, int (*fn)(lua_State*)) {
    requireOpen();
    lua_register(L_, name.c_str(), fn);
}

} // namespace hearth::bridge
