/*
 * Gives each engine test a freshly reset engine, an empty journal and a log sink that gathers
 * error lines. The lists are function-local statics shared by all tests, and the registration
 * makes Recorder's fields reachable by name.
 */
#include "SceneTestSupport.h"

#include "core/ClassBuilder.h"

namespace scenetest {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string> takeJournal() {
    auto out = std::move(journal());
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    journal().clear();
    return out;
}

std::vector<core::ObjectRef>& probed() {
    static std::vector<core::ObjectRef> refs;
    return refs;
}

void EngineFixture::SetUp() {
    Engine::instance().reset();
    journal().clear();
    core::Log::setStderr(false);
    // The sink captures this, so TearDown must remove it before the fixture goes.
    sink_ = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error) errors.emplace_back(line);
    });
}

void EngineFixture::TearDown() {
    // Done while the sink is still attached, so errors logged during the reset are still
    // collected.
    Engine::instance().reset();
    core::Log::removeSink(sink_);
    core::Log::setStderr(true);
    journal().clear();
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Recorder>(r, "Recorder", "SceneTest")
        .base<Behaviour>()
        .constructor<>()
        .field("tag", &Recorder::tag)
        .field("speed", &Recorder::speed)
        .field("tint", &Recorder::tint)
        .field("offset", &Recorder::offset)
        .field("target", &Recorder::target)
        .field("items", &Recorder::items)
        .property("probe", +[](Recorder&) { return false; },
                  +[](Recorder& r, bool) { probed().emplace_back(r.shared_from_this()); });
});

} // namespace scenetest
