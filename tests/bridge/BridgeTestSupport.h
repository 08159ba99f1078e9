#pragma once
// A bridge state started the way the host starts it (reader, native modules, start-up scripts), with a map
// of script files the tests fill, a count of what the reader was asked for, and the log lines it wrote.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/ClassBinder.h"
#include "bridge/LuaState.h"
#include "bridge/StartupScripts.h"
#include "bridge/modules/NativeModules.h"
#include "core/Log.h"
#include "core/TypeRegistry.h"

namespace bt {

class LogCapture {
public:
    LogCapture() {
        id_ = hearth::core::Log::addSink([this](hearth::core::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { hearth::core::Log::removeSink(id_); }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool contains(const std::string& line) {
        for (const auto& l : lines())
            if (l == line) return true;
        return false;
    }

private:
    int id_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

class BridgeFixture : public ::testing::Test {
protected:
    BridgeFixture() {
        lua.setFileReader([this](const std::string& name) -> std::optional<std::string> {
            ++asked[name];
            if (auto it = files.find(name); it != files.end()) return it->second;
            return hearth::bridge::findStartupScript(name);
        });
        hearth::bridge::openAll(lua.handle());
        lua.start();
        hearth::bridge::exposeAll(lua.handle(), hearth::core::TypeRegistry::instance());
    }

    hearth::core::Values run(const std::string& code) { return lua.doString(code, "=test"); }
    // The first result of an expression.
    hearth::core::Value eval(const std::string& expression) {
        hearth::core::Values r = run("return " + expression);
        return r.empty() ? hearth::core::Value() : r.front();
    }
    // The message of the error a chunk raises (empty when it raises none).
    std::string errorOf(const std::string& code) {
        try {
            run(code);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    hearth::bridge::LuaState lua;
    std::map<std::string, std::string> files;
    std::map<std::string, int> asked;
};

} // namespace bt
