#pragma once
// The headless backend without SDL: no window and no device events. Input comes from the scripted --input
// file; Ctrl-C and SIGTERM become a quit event (PlatformSignals). Frames are counted, not shown.
#include "engine/platform/PlatformBackend.h"

namespace hearth::engine {

class NullPlatform final : public PlatformBackend {
public:
    NullPlatform();
    ~NullPlatform() override;

    const char* name() const override { return "null"; }
    bool hasWindow() const override { return false; }
    void pollEvents(PlatformSink& sink) override;
    void present(const PlatformFrame& frame) override { ++framesPresented_; }

    long framesPresented() const { return framesPresented_; }

private:
    long framesPresented_ = 0;
};

} // namespace hearth::engine
