#pragma once
// Opaque handles to script things that host code holds without knowing Lua: a script table and a callable.
// The Lua bridge implements both; host code may also wrap a C++ function as a callable (NativeCallable).
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace hearth::core {

class Value;
using Values = std::vector<Value>;

class Callable {
public:
    virtual ~Callable() = default;
    // Calls with the given arguments and returns every result, in order. Runs on the main thread; a script
    // error is raised as core::Error with the script's message and traceback.
    virtual Values call(const Value* args, std::size_t count) = 0;
    Values call(const Values& args);
    Values call();
    // A short description for log lines ("function: 0x...", "native").
    virtual std::string describe() const { return "function"; }
};
using CallableRef = std::shared_ptr<Callable>;

class NativeCallable final : public Callable {
public:
    using Fn = std::function<Values(const Values&)>;
    explicit NativeCallable(Fn fn) : fn_(std::move(fn)) {}
    Values call(const Value* args, std::size_t count) override;
    std::string describe() const override { return "native"; }
    using Callable::call;

private:
    Fn fn_;
};

class ScriptTable {
public:
    virtual ~ScriptTable() = default;
    virtual Value get(std::string_view key) const = 0;
    virtual Value get(std::int64_t index) const = 0;
    virtual void set(std::string_view key, const Value& value) = 0;
    virtual void set(std::int64_t index, const Value& value) = 0;
    // The border of the array part (the Lua length operator).
    virtual std::size_t length() const = 0;
    // Elements 1..length() as an array of values.
    Values toArray() const;
};
using TableRef = std::shared_ptr<ScriptTable>;

} // namespace hearth::core
