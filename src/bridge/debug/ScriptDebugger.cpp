#include "bridge/debug/ScriptDebugger.h"

#include <algorithm>
#include <cstring>

#include <lua.hpp>

#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "bridge/debug/ScriptObservers.h"

namespace hearth::bridge::debug {

namespace {

constexpr int kCall = LUA_MASKCALL;

int depth(lua_State* L) {
    lua_Debug ar;
    int n = 0;
    while (lua_getstack(L, n, &ar)) ++n;
    return n;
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
    ScriptObservers::chunkLoaded = &ScriptDebugger::chunkLoaded;
    ScriptObservers::errorRaised = &ScriptDebugger::errorRaised;
}

ScriptDebugger::~ScriptDebugger() {
    ScriptObservers::chunkLoaded = nullptr;
    ScriptObservers::errorRaised = nullptr;
    active_ = nullptr;
    inspector_.release();
    auto& hub = attachedHub();
    if (L_ != nullptr && hub && hub->state() == L_) {
        if (stepThreadRef_ != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, stepThreadRef_);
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
    updateHook();
}

bool ScriptDebugger::hookInstalled() const { return L_ != nullptr && lua_gethook(L_) != nullptr; }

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
    sources_.clear();
    pausing_ = stepping_ = stopOnErrors_ = false;
    if (!stopped_) updateHook();
}

bool ScriptDebugger::loaded(const std::string& pathKey) const {
    return std::any_of(loadedChunks_.begin(), loadedChunks_.end(),
                       [&](const std::string& chunk) { return SourceMap::matches(chunk, pathKey); });
}

// ---- the hook

void ScriptDebugger::updateHook() {
    if (L_ == nullptr) return;
    const bool need = !files_.empty() || stepping_ || pausing_;
    if (!need) {
        if (mask_ != 0) lua_sethook(L_, nullptr, 0, 0);
        mask_ = 0;
        if (jitOff_) luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
        jitOff_ = false;
        return;
    }
    if (!jitOff_) {
        // Compiled code runs no hooks: drop what was compiled and interpret while debugging.
        luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
        luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        jitOff_ = true;
    }
    // The line hook starts on: the function running now may be one with breakpoints. Its first line in any
    // other function switches it off again.
    mask_ = kCall | LUA_MASKLINE;
    lua_sethook(L_, &ScriptDebugger::hookEntry, mask_, 0);
}

void ScriptDebugger::wantLine(bool on) {
    if (stepping_ || pausing_) on = true;
    const int mask = kCall | (on ? LUA_MASKLINE : 0);
    if (mask == mask_) return;
    mask_ = mask;
    lua_sethook(L_, &ScriptDebugger::hookEntry, mask_, 0);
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
        if (fn == resumeFn_ || fn == yieldFn_) wantLine(true);
        return;
    }
    // Into a function of a file with breakpoints: lines from here on. Anything else leaves the line hook as
    // it is: the next line decides (see onLine).
    if (fileOf(ar->source) != nullptr) wantLine(true);
}

bool ScriptDebugger::breakpointFileActive(lua_State* L) {
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "S", &ar);
        if (fileOf(ar.source) != nullptr) return true;
    }
    // A coroutine returns (or ends) into the thread that resumed it, the main thread as a rule.
    return L != L_ && breakpointFileActive(L_);
}

void ScriptDebugger::onLine(lua_State* L, lua_Debug* ar) {
    lua_getinfo(L, "S", ar);
    const File* file = fileOf(ar->source);
    if (file != nullptr) {
        const std::vector<Breakpoint> here = [&] {
            std::vector<Breakpoint> out;
            for (const Breakpoint& b : file->breakpoints)
                if (b.line == ar->currentline) out.push_back(b);
            return out;
        }();
        for (const Breakpoint& b : here) {
            if (!b.condition.empty()) {
                bool ok = false, truthy = false;
                std::string text;
                {
                    Quiet quiet(stopped_);
                    text = ScriptInspector::evaluateAt(L, 0, b.condition, ok, truthy);
                }
                if (!ok && listener_) listener_->output("breakpoint condition '" + b.condition + "' failed: " + text + "\n");
                if (!truthy) continue;
            }
            if (!b.logMessage.empty()) {
                std::string message;
                {
                    Quiet quiet(stopped_);
                    message = interpolate(L, b.logMessage);
                }
                if (listener_) listener_->output(message + "\n");
                continue;
            }
            stop(L, StopReason::Breakpoint, "");
            return;
        }
    }
    if (isGameScript(ar->source)) {
        if (pausing_) {
            stop(L, StopReason::Pause, "");
            return;
        }
        if (stepping_ && stepDone(L)) {
            stop(L, StopReason::Step, "");
            return;
        }
    }
    // Lines matter while a function of a file with breakpoints is active (a function it called returns into
    // it without an event); once none is, the line hook goes until the next call into one.
    if (file == nullptr && !stepping_ && !pausing_ && !breakpointFileActive(L)) wantLine(false);
}

std::string ScriptDebugger::interpolate(lua_State* L, const std::string& message) {
    std::string out;
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto close = message[i] == '{' ? message.find('}', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            out += message[i];
            continue;
        }
        bool ok = false, truthy = false;
        const std::string value = ScriptInspector::evaluateAt(L, 0, message.substr(i + 1, close - i - 1), ok, truthy);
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
    // Another thread runs: the step ends once the stepping coroutine has yielded or finished.
    lua_Debug ar;
    return lua_status(stepThread_) == LUA_YIELD || !lua_getstack(stepThread_, 0, &ar);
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
    for (auto& [k, file] : files_) {
        if (!SourceMap::matches(key, k)) continue;
        for (Breakpoint& b : file.breakpoints) {
            if (b.verified) continue;
            b.verified = true;
            if (listener_) listener_->verified(file.path, b);
        }
    }
}

void ScriptDebugger::errorRaised(lua_State* L) {
    ScriptDebugger* d = active_;
    if (d == nullptr || d->stopped_ || !d->stopOnErrors_ || d->L_ == nullptr) return;
    const char* message = lua_tostring(L, 1);
    d->stop(L, StopReason::Exception, message != nullptr ? message : "(error object is not a string)");
}

} // namespace hearth::bridge::debug
