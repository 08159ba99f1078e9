#include "bridge/Debugger.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"

namespace hearth::bridge {

std::string Debugger::line(const core::Value* args, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ' ';
        out += args[i].isText() ? args[i].asText() : args[i].toString();
    }
    return out;
}

void Debugger::Log(const core::Value* args, std::size_t count) {
    if (useLog) core::Log::info(line(args, count));
}
void Debugger::LogWarning(const core::Value* args, std::size_t count) {
    if (useLog) core::Log::warning(line(args, count));
}
void Debugger::LogError(const core::Value* args, std::size_t count) {
    if (useLog) core::Log::error(line(args, count));
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Debugger>(r, "Debugger")
        .staticField("useLog", &Debugger::useLog)
        .rawStaticMethod("Log", +[](const core::Value* a, std::size_t n) -> core::Value { Debugger::Log(a, n); return {}; })
        .rawStaticMethod("LogWarning", +[](const core::Value* a, std::size_t n) -> core::Value {
            Debugger::LogWarning(a, n);
            return {};
        })
        .rawStaticMethod("LogError", +[](const core::Value* a, std::size_t n) -> core::Value {
            Debugger::LogError(a, n);
            return {};
        });
});

} // namespace hearth::bridge
