#include "bridge/debug/ScriptDebugger.h"

#include <algorithm>
#include <cstring>

#include <lua.hpp>

#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "bridge/debug/EntryProbes.h"
#include "bridge/debug/ScriptObservers.h"

namespace hearth::bridge::debug {

namespace {

constexpr int kCall = LUA_MASKCALL;

// The stack depth without the C functions on top (the probe, the error handler) that a stop can sit in.
int depth(lua_State* L) {
    lua_Debug ar;
    int n = 0, top = 0;
    while (lua_getstack(L, n, &ar)) {
        if (n == top) {
            lua_getinfo(L, "S", &ar);
            if (ar.what[0] == 'C') ++top;
        }
        ++n;
    }
    return n - top;
}

bool isScript(const char* source) { return source != nullptr && source[0] == '@'; }

// A game's script file, where pauses and steps stop: not the shell's own start-up scripts (the "bridge"
// bundle, chunks "@bridge/...") nor code strings.
bool isGameScript(const char* source) { return isScript(source) && std::strncmp(source, "@bridge/", 8) != 0; }

// Keeps hooks and observers from reacting to the debugger's own evaluations.
class Quiet {
public:
    explicit Quiet(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Quiet() { flag_ = was_; }

private:
    bool& flag_;
    bool was_;
};

} // namespace

// The hub that tells whether the attached state is still open.
static std::shared_ptr<RefHub>& attachedHub() {
    static std::shared_ptr<RefHub> hub;
    return hub;
}

ScriptDebugger::ScriptDebugger(SourceMap map) : map_(std::move(map)), inspector_(map_) {
    active_ = this;
    ScriptObservers::chunkSource = &ScriptDebugger::chunkSource;
    ScriptObservers::chunkUnprobed = &ScriptDebugger::chunkUnprobed;
    ScriptObservers::chunkLoaded = &ScriptDebugger::chunkLoaded;
    ScriptObservers::errorRaised = &ScriptDebugger::errorRaised;
}

ScriptDebugger::~ScriptDebugger() {
    ScriptObservers::chunkSource = nullptr;
    ScriptObservers::chunkUnprobed = nullptr;
    ScriptObservers::chunkLoaded = nullptr;
    ScriptObservers::errorRaised = nullptr;
    active_ = nullptr;
    inspector_.release();
    auto& hub = attachedHub();
    if (L_ != nullptr && hub && hub->state() == L_) {
        if (stepThreadRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, stepThreadRef_);
        if (suspendedRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, suspendedRef_);
        // Loaded code keeps its probes: unarmed they cost a table read; an armed one disarms itself.
        if (probesRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, probesRef_);
        if (probeMetaRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, probeMetaRef_);
        lua_sethook(L_, nullptr, 0, 0);
        if (jitOff_) luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    }
    hub.reset();
}

void ScriptDebugger::attach(lua_State* L) {
    Runtime* rt = Runtime::from(L);
    L_ = rt != nullptr ? rt->L : L;
    attachedHub() = rt != nullptr ? rt->hub : nullptr;
    lua_getglobal(L_, "coroutine");
    if (lua_istable(L_, -1)) {
        lua_getfield(L_, -1, "resume");
        resumeFn_ = lua_topointer(L_, -1);
        lua_getfield(L_, -2, "yield");
        yieldFn_ = lua_topointer(L_, -1);
        lua_pop(L_, 2);
    }
    lua_pop(L_, 1);
    // Probed files read their flags from it at every function's start (EntryProbes); it stays when the
    // debugger goes, and a later debugger numbers its chunks after the ones already in it.
    lua_pushstring(L_, EntryProbes::kTableName);
    lua_rawget(L_, LUA_GLOBALSINDEX);
    if (!lua_istable(L_, -1)) {
        lua_pop(L_, 1);
        lua_newtable(L_);
        lua_pushstring(L_, EntryProbes::kTableName);
        lua_pushvalue(L_, -2);
        lua_rawset(L_, LUA_GLOBALSINDEX);
    }
    nextChunk_ = static_cast<int>(lua_objlen(L_, -1)) + 1;
    probesRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_createtable(L_, 0, 1);
    lua_pushcfunction(L_, &ScriptDebugger::probeEntry);
    lua_setfield(L_, -2, "__call");
    probeMetaRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    updateHook();
}

bool ScriptDebugger::hookInstalled() const { return L_ != nullptr && lua_gethook(L_) != nullptr; }

bool ScriptDebugger::stateOpen() const {
    const auto& hub = attachedHub();
    return L_ != nullptr && (hub == nullptr || hub->state() == L_);
}

// ---- what the front end asks for

std::vector<Breakpoint> ScriptDebugger::setBreakpoints(const std::string& path, std::vector<Breakpoint> breakpoints) {
    const std::string key = map_.pathKey(path);
    const bool isLoaded = loaded(key);
    for (Breakpoint& b : breakpoints) {
        b.id = nextId_++;
        b.verified = isLoaded;
    }
    if (breakpoints.empty()) files_.erase(key);
    else files_[key] = File{path, key, breakpoints};
    sources_.clear();
    ++generation_;
    armProbes();
    if (!stopped_) updateHook();
    return breakpoints;
}

void ScriptDebugger::pause() {
    pausing_ = true;
    if (!stopped_) updateHook();
}

void ScriptDebugger::resume() { stepping_ = false; }

void ScriptDebugger::step(StepKind kind) {
    if (!inspector_.captured()) return;
    stepping_ = true;
    stepKind_ = kind;
    stepThread_ = stepStart_;
    lua_pushthread(stepThread_);
    stepThreadRef_ = luaL_ref(stepThread_, LUA_REGISTRYINDEX);
    stepDepth_ = depth(stepThread_);
}

void ScriptDebugger::clear() {
    files_.clear();
    ++generation_;
    sources_.clear();
    armProbes();
    pausing_ = stepping_ = stopOnErrors_ = false;
    if (!stopped_) updateHook();
}

bool ScriptDebugger::loaded(const std::string& pathKey) const {
    return std::any_of(loadedChunks_.begin(), loadedChunks_.end(),
                       [&](const std::string& chunk) { return SourceMap::matches(chunk, pathKey); });
}

// ---- the hook

void ScriptDebugger::setMask(int mask) {
    if (mask == mask_) return;
    mask_ = mask;
    lua_sethook(L_, mask != 0 ? &ScriptDebugger::hookEntry : nullptr, mask, 0);
}

void ScriptDebugger::setJit(bool on) {
    if (on == !jitOff_) return;
    if (on) {
        luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
    } else {
        // Compiled code runs no hooks: drop what was compiled and interpret.
        luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
        luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    }
    jitOff_ = !on;
}

bool ScriptDebugger::allProbed() const {
    for (const auto& [key, file] : files_)
        for (const std::string& chunk : loadedChunks_)
            if (SourceMap::matches(chunk, key) && probed_.count(chunk) == 0)
                return false;
    return true;
}

void ScriptDebugger::updateHook() {
    if (L_ == nullptr) return;
    if (stepping_ || pausing_) {
        // Any line of any function may be the one: everything interpreted, every line seen.
        probing_ = false;
        setJit(false);
        setMask(kCall | LUA_MASKLINE);
        return;
    }
    if (files_.empty()) {
        probing_ = false;
        setMask(0);
        setJit(true);
        return;
    }
    // The line hook starts on: the function running now may be one with breakpoints. Its first line in any
    // other function switches it off again.
    probing_ = allProbed();
    setJit(probing_);
    setMask(kCall | LUA_MASKLINE);
}

void ScriptDebugger::wantLine(bool on) {
    if (stepping_ || pausing_) on = true;
    if (!probing_) {
        setMask(kCall | (on ? LUA_MASKLINE : 0));
        return;
    }
    // The probes report entries: a call hook is needed only to see a coroutine resumed inside a function of
    // a file with breakpoints.
    setMask(on ? kCall | LUA_MASKLINE : (anySuspended() ? kCall : 0));
}

void ScriptDebugger::armProbes() {
    if (!stateOpen() || probesRef_ == LUA_NOREF || chunks_.empty()) return;
    lua_rawgeti(L_, LUA_REGISTRYINDEX, probesRef_);
    for (auto& [id, c] : chunks_) {
        c.generation = generation_;
        c.file = nullptr;
        for (const auto& [key, file] : files_)
            if (SourceMap::matches(c.key, key)) c.file = &file;
        lua_rawgeti(L_, -1, id);
        if (!lua_istable(L_, -1)) {
            lua_pop(L_, 1);
            continue;
        }
        for (int n = 0; n <= c.functions; ++n) {
            // A function that has not run yet is armed to show its lines on its first call.
            bool armed = c.file != nullptr;
            if (const auto it = c.lines.find(n); armed && it != c.lines.end()) {
                const auto [first, last] = it->second;
                armed = std::any_of(c.file->breakpoints.begin(), c.file->breakpoints.end(),
                                    [&](const Breakpoint& b) { return b.line >= first && b.line <= last; });
            }
            lua_pushboolean(L_, armed ? 1 : 0);
            lua_rawseti(L_, -2, n);
        }
        lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
}

// Called as the flag table's __call: (flags, chunk, function), from an armed probe only.
int ScriptDebugger::probeEntry(lua_State* L) {
    const auto disarm = [L](int function) {
        lua_pushboolean(L, 0);
        lua_rawseti(L, 1, function);
    };
    ScriptDebugger* d = active_;
    const int chunk = static_cast<int>(lua_tointeger(L, 2));
    const int function = static_cast<int>(lua_tointeger(L, 3));
    if (!lua_istable(L, 1)) return 0;
    if (d == nullptr || d->chunks_.count(chunk) == 0) {
        disarm(function); // left armed by a debugger that is gone
        return 0;
    }
    if (d->stopped_) return 0;
    ProbedChunk& c = d->chunks_.at(chunk);
    if (c.generation != d->generation_) {
        c.generation = d->generation_;
        c.file = nullptr;
        for (const auto& [key, file] : d->files_)
            if (SourceMap::matches(c.key, key)) c.file = &file;
    }
    if (c.file == nullptr) {
        disarm(function);
        return 0;
    }
    // The function's lines, once per function.
    auto [it, fresh] = c.lines.try_emplace(function, std::pair<int, int>{0, 0});
    lua_Debug ar;
    if (fresh) {
        if (!lua_getstack(L, 1, &ar)) return 0;
        lua_getinfo(L, "S", &ar);
        it->second = function == 0 ? std::pair<int, int>{0, INT32_MAX}
                                   : std::pair<int, int>{ar.linedefined, ar.lastlinedefined};
    }
    const auto [first, last] = it->second;
    if (std::none_of(c.file->breakpoints.begin(), c.file->breakpoints.end(),
                     [&](const Breakpoint& b) { return b.line >= first && b.line <= last; })) {
        disarm(function); // no breakpoint inside this function: its probe stays a table read
        return 0;
    }
    if (!d->probing_ || (d->mask_ & LUA_MASKLINE) != 0) return 0;
    if (!lua_getstack(L, 1, &ar)) return 0;
    lua_getinfo(L, "Slf", &ar);
    if (c.interpreted.insert(function).second) {
        // Compiled code runs no line hooks: this function is interpreted from now on, and the traces that
        // took it in go.
        luaJIT_setmode(L, -1, LUAJIT_MODE_FUNC | LUAJIT_MODE_OFF);
        luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
    }
    lua_pop(L, 1);
    d->wantLine(true);
    // The line of the function's start ran its line event before the hook was on: look at it now.
    d->checkLine(L, 1, ar);
    return 0;
}

void ScriptDebugger::rememberSuspended(lua_State* L) {
    if (suspendedRef_ == LUA_NOREF) {
        lua_newtable(L_);
        lua_createtable(L_, 0, 1);
        lua_pushstring(L_, "k");
        lua_setfield(L_, -2, "__mode");
        lua_setmetatable(L_, -2);
        suspendedRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, suspendedRef_);
    lua_pushthread(L);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool ScriptDebugger::anySuspended() {
    if (suspendedRef_ == LUA_NOREF) return false;
    lua_rawgeti(L_, LUA_REGISTRYINDEX, suspendedRef_);
    const int table = lua_gettop(L_);
    bool any = false;
    lua_pushnil(L_);
    while (lua_next(L_, table) != 0) {
        lua_pop(L_, 1);
        lua_State* T = lua_tothread(L_, -1);
        lua_Debug ar;
        const bool running = T != nullptr && lua_status(T) == 0 && lua_getstack(T, 0, &ar);
        const bool waiting = T != nullptr && lua_status(T) == LUA_YIELD && breakpointFileActive(T, 0, false);
        if (running || waiting) {
            any = true;
        } else {
            lua_pushvalue(L_, -1);
            lua_pushnil(L_);
            lua_rawset(L_, table); // clearing a field while traversing is allowed
        }
    }
    lua_settop(L_, table - 1);
    return any;
}

const ScriptDebugger::File* ScriptDebugger::fileOf(const char* source) {
    if (!isScript(source) || files_.empty()) return nullptr;
    if (auto it = sources_.find(source); it != sources_.end() && it->second.source == source) return it->second.file;
    const std::string key = SourceMap::chunkKey(source);
    const File* found = nullptr;
    for (const auto& [k, f] : files_)
        if (SourceMap::matches(key, k)) found = &f;
    sources_[source] = CachedSource{source, found};
    return found;
}

bool ScriptDebugger::functionWatched(const lua_Debug& ar) {
    const File* file = fileOf(ar.source);
    if (file == nullptr) return false;
    if (ar.what[0] == 'm') return true;
    return std::any_of(file->breakpoints.begin(), file->breakpoints.end(), [&](const Breakpoint& b) {
        return b.line >= ar.linedefined && b.line <= ar.lastlinedefined;
    });
}

void ScriptDebugger::hookEntry(lua_State* L, lua_Debug* ar) {
    ScriptDebugger* d = active_;
    if (d == nullptr || d->stopped_) return;
    switch (ar->event) {
    case LUA_HOOKCALL: d->onCall(L, ar); break;
    case LUA_HOOKLINE: d->onLine(L, ar); break;
    default: break;
    }
}

void ScriptDebugger::onCall(lua_State* L, lua_Debug* ar) {
    lua_getinfo(L, "S", ar);
    if (ar->what[0] == 'C') {
        // A coroutine switch continues functions in the middle, where no call event comes: look at one line.
        lua_getinfo(L, "f", ar);
        const void* fn = lua_topointer(L, -1);
        lua_pop(L, 1);
        if (fn == yieldFn_ && probing_ && breakpointFileActive(L, 1, false)) rememberSuspended(L);
        if (fn == resumeFn_ || fn == yieldFn_) wantLine(true);
        return;
    }
    // Into a function of a file with breakpoints: lines from here on. Anything else leaves the line hook as
    // it is: the next line decides (see onLine).
    if (functionWatched(*ar)) wantLine(true);
}

bool ScriptDebugger::breakpointFileActive(lua_State* L, int from, bool andMain) {
    lua_Debug ar;
    for (int level = from; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "S", &ar);
        if (functionWatched(ar)) return true;
    }
    // A coroutine returns (or ends) into the thread that resumed it, the main thread as a rule.
    return andMain && L != L_ && breakpointFileActive(L_, 0, false);
}

void ScriptDebugger::onLine(lua_State* L, lua_Debug* ar) {
    lua_getinfo(L, "S", ar);
    const bool watched = functionWatched(*ar);
    checkLine(L, 0, *ar);
    // Lines matter while a function with a breakpoint in it is active (a function it called returns into it
    // without an event); once none is, the line hook goes until the next call into one.
    if (!stopped_ && !watched && !stepping_ && !pausing_ && !breakpointFileActive(L, 1, true)) wantLine(false);
}

const ScriptDebugger::File* ScriptDebugger::checkLine(lua_State* L, int level, const lua_Debug& ar) {
    const char* source = ar.source;
    const int line = ar.currentline;
    const File* file = fileOf(source);
    if (file != nullptr) {
        std::vector<Breakpoint> here;
        for (const Breakpoint& b : file->breakpoints)
            if (b.line == line) here.push_back(b);
        for (const Breakpoint& b : here) {
            if (!b.condition.empty()) {
                bool ok = false, truthy = false;
                std::string text;
                {
                    Quiet quiet(stopped_);
                    text = ScriptInspector::evaluateAt(L, level, b.condition, ok, truthy);
                }
                if (!ok && listener_)
                    listener_->output("breakpoint condition '" + b.condition + "' failed: " + text + "\n");
                if (!truthy) continue;
            }
            if (!b.logMessage.empty()) {
                std::string message;
                {
                    Quiet quiet(stopped_);
                    message = interpolate(L, level, b.logMessage);
                }
                if (listener_) listener_->output(message + "\n");
                continue;
            }
            stop(L, StopReason::Breakpoint, "");
            return file;
        }
    }
    // A probed function's first line event may be its probe's, on the line of `function`: steps and pauses
    // stop at its body.
    const bool probeLine = line == ar.linedefined && ar.what[0] == 'L' &&
                           ar.lastlinedefined != ar.linedefined && probed_.count(SourceMap::chunkKey(source)) != 0;
    if (isGameScript(source) && !probeLine) {
        if (pausing_) {
            stop(L, StopReason::Pause, "");
        } else if (stepping_ && stepDone(L)) {
            stop(L, StopReason::Step, "");
        }
    }
    return file;
}

std::string ScriptDebugger::interpolate(lua_State* L, int level, const std::string& message) {
    std::string out;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto close = message[i] == '{' ? message.find('}', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += message[i];
            continue;
        }
        bool ok = false, truthy = false;
        const std::string expression = message.substr(i + 1, close - i - 1);
        const std::string value = ScriptInspector::evaluateAt(L, level, expression, ok, truthy);
        out += ok ? value : "{" + value + "}";
        i = close;
    }
    return out;
}

bool ScriptDebugger::stepDone(lua_State* L) {
    if (stepKind_ == StepKind::In) return true;
    if (L == stepThread_) {
        const int d = depth(L);
        return stepKind_ == StepKind::Over ? d <= stepDepth_ : d < stepDepth_;
    }
    // Another thread runs. While the stepping coroutine waits (it yielded) the step goes on, to end on its
    // next line once it is resumed; if it has finished, the step ends at the next line anywhere.
    lua_Debug ar;
    return lua_status(stepThread_) != LUA_YIELD && !lua_getstack(stepThread_, 0, &ar);
}

void ScriptDebugger::stop(lua_State* L, StopReason reason, const std::string& text) {
    if (listener_ == nullptr) return;
    stopped_ = true;
    pausing_ = false;
    stepping_ = false;
    if (stepThreadRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, stepThreadRef_);
    stepThreadRef_ = LUA_NOREF;
    stepThread_ = nullptr;
    stepStart_ = L;
    inspector_.capture(L, L_);
    listener_->stopped(reason, text);
    inspector_.release();
    stepStart_ = nullptr;
    stopped_ = false;
    updateHook();
}

// ---- the observers

bool ScriptDebugger::chunkSource(lua_State* L, const char* chunkName, const std::string& bytes, std::string& out) {
    ScriptDebugger* d = active_;
    if (d == nullptr || d->stopped_) return false;
    if (d->L_ == nullptr) d->attach(L);
    Runtime* rt = Runtime::from(L);
    if (rt != nullptr && rt->L != d->L_) return false; // another state
    // Every game script file gets probes, so that breakpoints set later need no call hook and keep the JIT.
    const std::string key = SourceMap::chunkKey(chunkName);
    if (key.empty() || !isGameScript(chunkName) || d->probesRef_ == LUA_NOREF) return false;
    const int id = d->nextChunk_;
    int functions = 0;
    auto probed = EntryProbes::add(bytes, id, &functions);
    if (!probed) return false;
    out = std::move(*probed);
    ++d->nextChunk_;
    ProbedChunk& c = d->chunks_[id];
    c.key = key;
    c.functions = functions;
    c.generation = d->generation_;
    for (const auto& [k, file] : d->files_)
        if (SourceMap::matches(key, k)) c.file = &file;
    // Its flags: all armed when its file has breakpoints (each function then shows its lines on its first call).
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->probesRef_);
    lua_createtable(L, functions, 1);
    for (int n = 0; n <= functions; ++n) {
        lua_pushboolean(L, c.file != nullptr ? 1 : 0);
        lua_rawseti(L, -2, n);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->probeMetaRef_);
    lua_setmetatable(L, -2);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    d->probed_.insert(key);
    d->lastProbed_ = id;
    return true;
}

void ScriptDebugger::chunkUnprobed(lua_State*, const char* chunkName) {
    ScriptDebugger* d = active_;
    if (d == nullptr || d->lastProbed_ == 0) return;
    // The chunk chunkSource numbered last is this one: without probes, breakpoints in it need the call hook.
    d->chunks_.erase(d->lastProbed_);
    d->lastProbed_ = 0;
    const std::string key = SourceMap::chunkKey(chunkName);
    if (std::none_of(d->chunks_.begin(), d->chunks_.end(), [&](const auto& c) { return c.second.key == key; }))
        d->probed_.erase(key);
}

void ScriptDebugger::chunkLoaded(lua_State* L, const char* chunkName) {
    ScriptDebugger* d = active_;
    if (d == nullptr || d->stopped_) return;
    if (d->L_ == nullptr) d->attach(L);
    d->onChunk(chunkName);
}

void ScriptDebugger::onChunk(const char* chunkName) {
    const std::string key = SourceMap::chunkKey(chunkName);
    if (key.empty()) return;
    if (std::find(loadedChunks_.begin(), loadedChunks_.end(), key) == loadedChunks_.end()) loadedChunks_.push_back(key);
    sources_.clear();
    bool watched = false;
    for (auto& [k, file] : files_) {
        if (!SourceMap::matches(key, k)) continue;
        watched = true;
        for (Breakpoint& b : file.breakpoints) {
            if (b.verified) continue;
            b.verified = true;
            if (listener_) listener_->verified(file.path, b);
        }
    }
    if (watched) updateHook(); // a file with breakpoints that has no probes needs the call hook
}

void ScriptDebugger::errorRaised(lua_State* L) {
    ScriptDebugger* d = active_;
    if (d == nullptr || d->stopped_ || !d->stopOnErrors_ || d->L_ == nullptr) return;
    const char* message = lua_tostring(L, 1);
    // Out of memory, a stop (which needs memory for its answers) would fail inside the error handler.
    if (message != nullptr && std::strncmp(message, "not enough memory", 17) == 0) return;
    std::string text = message != nullptr ? message : "(error object is not a string)";
    lua_State* raising = failedCoroutine(L);
    if (raising != L) text = text.substr(0, text.find('\n')); // the rest is the coroutine's traceback
    d->stop(raising, StopReason::Exception, text);
}

lua_State* ScriptDebugger::failedCoroutine(lua_State* L) {
    // An error inside a coroutine ends it, and whoever resumed it raises it again (the scheduler's resume
    // does): the raising line is in the coroutine that failed, whose stack stays readable. Look for it among
    // the locals of the frames that raise it again.
    constexpr int kLevels = 4;
    lua_Debug ar;
    for (int level = 0; level < kLevels && lua_getstack(L, level, &ar); ++level) {
        for (int i = 1;; ++i) {
            const char* name = lua_getlocal(L, &ar, i);
            if (name == nullptr) break;
            lua_State* co = lua_type(L, -1) == LUA_TTHREAD ? lua_tothread(L, -1) : nullptr;
            lua_pop(L, 1);
            if (co != nullptr && co != L && lua_status(co) == LUA_ERRRUN) return co;
        }
    }
    return L;
}

} // namespace hearth::bridge::debug
