/*
 * Turns a file name into a compiled Lua chunk by way of the Runtime's reader, with an optional
 * rewrite by the script debugger on the way. The require searcher, dofile and loadfile all go
 * through loadChunk and differ in how they report a missing or broken file. Installing them needs
 * the package library to be open already, and the Runtime must outlive the state's use of them,
 * since they hold its bare pointer.
 */
#include "bridge/ChunkLoader.h"

#include <optional>

#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "bridge/debug/ScriptObservers.h"

namespace hearth::bridge {

namespace {

Runtime* upRuntime(lua_State* L) { return static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The reader may throw; its message becomes the load error instead of escaping into Lua.
std::optional<std::string> readThrough(Runtime& rt, const std::string& fileName, std::string& error) {
    // No reader counts as a missing file: the result is empty and so is the error text.
    if (!rt.reader) return std::nullopt;
    try {
        return rt.reader(fileName);
    } catch (const std::exception& e) {
        // loadChunk recognises a failure by this text being non-empty, which is how it tells a
        // throwing reader from a file that is not there.
        error = e.what();
        return std::nullopt;
    }
}

// package.loaders[2]: require through the reader. Errors are raised after the C++ locals have gone.
int readerSearcher(lua_State* L) {
    Runtime* rt = upRuntime(L);
    {
        std::string file = luaL_checkstring(L, 1);
        for (char& c : file)
            if (c == '.') c = '/';
        // require accepts three answers: a function is the module's loader, a string is added to
        // its "not found" text while the search goes on, and a raised error stops the search.
        switch (loadChunk(L, *rt, file)) {
        case LoadResult::Loaded: return 1;
        case LoadResult::Missing: lua_pushfstring(L, "\n\tno file '%s' in the script reader", file.c_str()); return 1;
        case LoadResult::Failed: break;
        }
        // The compile or reader message is already on top, so the prefix is pushed, moved beneath
        // it and joined.
        lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t", lua_tostring(L, 1), file.c_str());
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int dofileThroughReader(lua_State* L) {
    Runtime* rt = upRuntime(L);
    LoadResult r;
    {
        const std::string file = luaL_checkstring(L, 1);
        r = loadChunk(L, *rt, file);
        if (r == LoadResult::Missing) {
            const std::string message = missingFileMessage(file);
            lua_pushlstring(L, message.data(), message.size());
        }
    }
    // Missing and Failed both arrive here with their message on top. Raising waits until the
    // strings above are destroyed, because lua_error may jump past destructors.
    if (r != LoadResult::Loaded) return lua_error(L);
    // Counts the slots below the chunk, so that whatever the call leaves above them is its
    // results. With the name in slot 1 and the chunk in slot 2, base is 1; three results bring the
    // top to 4, and 3 is returned.
    const int base = lua_gettop(L) - 1;
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

int loadfileThroughReader(lua_State* L) {
    Runtime* rt = upRuntime(L);
    const std::string file = luaL_checkstring(L, 1);
    const LoadResult r = loadChunk(L, *rt, file);
    if (r == LoadResult::Loaded) return 1;
    if (r == LoadResult::Missing) {
        const std::string message = missingFileMessage(file);
        lua_pushlstring(L, message.data(), message.size());
    }
    // Like the standard loadfile, this reports failure as nil plus a message instead of raising;
    // the nil is slipped under the message.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

} // namespace

std::string missingFileMessage(const std::string& fileName) {
    return "cannot open " + fileName + ": No such file or directory";
}

// An empty file that exists still compiles and counts as Loaded; only an absent result from the
// reader means Missing.
LoadResult loadChunk(lua_State* L, Runtime& rt, const std::string& fileName) {
    std::string error;
    const std::optional<std::string> bytes = readThrough(rt, fileName, error);
    if (!error.empty()) {
        lua_pushlstring(L, error.data(), error.size());
        return LoadResult::Failed;
    }
    if (!bytes) return LoadResult::Missing;
    const std::string chunkName = "@" + fileName;
    std::string rewritten; // by the script debugger, when it watches this file
    // A true answer from the observer selects its rewritten text; otherwise the reader's bytes are
    // compiled unchanged. The chunk name is the same either way.
    const bool debugged = debug::ScriptObservers::chunkSource != nullptr &&
                          debug::ScriptObservers::chunkSource(L, chunkName.c_str(), *bytes, rewritten);
    const std::string& source = debugged ? rewritten : *bytes;
    if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != 0) {
        if (!debugged) return LoadResult::Failed;
        // The debugger's probes took it past a limit of the compiler (upvalues, locals), or the file has a
        // syntax error: load it as it is (which reports the file's own error).
        lua_pop(L, 1);
        // The observer learns that its probes are gone before the retry, so it is told even when
        // the plain text fails to compile too.
        if (debug::ScriptObservers::chunkUnprobed != nullptr)
            debug::ScriptObservers::chunkUnprobed(L, chunkName.c_str());
        if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != 0) return LoadResult::Failed;
    }
    // Reached after the plain retry as well, and before the chunk has run.
    if (debug::ScriptObservers::chunkLoaded != nullptr) debug::ScriptObservers::chunkLoaded(L, chunkName.c_str());
    return LoadResult::Loaded;
}

void openChunkLoader(lua_State* L, Runtime& rt) {
    StackGuard guard(L, "openChunkLoader");
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "loaders");
    // The new list takes over the old first searcher and gets the reader at index 2. Replacing the
    // whole table drops the standard searchers for Lua files and C libraries.
    lua_rawgeti(L, -1, 1); // the preload searcher stays first
    lua_createtable(L, 2, 0);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, readerSearcher, 1);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "loaders");
    lua_pop(L, 2);
    // Nothing is searched on disk: the paths only show up in error messages, so empty them.
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);

    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, dofileThroughReader, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "dofile");
    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, loadfileThroughReader, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadfile");
}

// The text is joined exactly as given, so a caller that needs a ";" between entries must include
// it. Neither searcher installed above consults this path.
void appendPackagePath(lua_State* L, const std::string& more) {
    StackGuard guard(L, "appendPackagePath");
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "path");
    // The copy is made before the pop, since the Lua string may be collected once it leaves the
    // stack.
    std::string path = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    path += more;
    lua_pushstring(L, path.c_str());
    lua_setfield(L, -2, "path");
    lua_pop(L, 1);
}

} // namespace hearth::bridge
