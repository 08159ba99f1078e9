#include "engine/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Error.h"
#include "core/Log.h"

namespace hearth::engine {

namespace {

class MixerData : public AudioData {
public:
    MixerData(Mix_Chunk* chunk, double seconds) : AudioData(seconds), chunk(chunk) {}
    ~MixerData() override { Mix_FreeChunk(chunk); }
    Mix_Chunk* const chunk;
};

int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

} // namespace

MixerAudio::MixerAudio(bool dummyDriver) {
    // SDL reads the driver when its audio starts; a run without a window never opens a device.
    if (dummyDriver) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL's audio starts its event queue, which would turn SIGINT and SIGTERM into quit events. When the
    // platform runs no SDL events nobody reads them, and the process could no longer be stopped by a signal.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw core::Error(std::string("SDL cannot start audio: ") + SDL_GetError());
    const int decoders = Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (!(decoders & MIX_INIT_OGG)) core::Log::warning("SDL_mixer reads no OGG clips here: " + std::string(Mix_GetError()));
    if (!(decoders & MIX_INIT_MP3)) core::Log::warning("SDL_mixer reads no MP3 clips here: " + std::string(Mix_GetError()));
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        const std::string reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw core::Error("SDL_mixer cannot open the audio output: " + reason);
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    bytesPerSecond_ = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    channels_ = Mix_AllocateChannels(-1); // the channels SDL_mixer starts with, all unused: voices take them in order
    for (int c = channels_ - 1; c >= 0; --c) freeVoices_.push_back(c);
    current_.resize(static_cast<std::size_t>(channels_));
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    current_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioData> MixerAudio::decode(const std::string& bytes, const std::string& fileName) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) throw core::Error("the sound " + fileName + " cannot be decoded: " + Mix_GetError());
    const double seconds = bytesPerSecond_ > 0 ? static_cast<double>(chunk->alen) / bytesPerSecond_ : 0;
    return std::make_shared<MixerData>(chunk, seconds);
}

int MixerAudio::openVoice() {
    if (freeVoices_.empty()) {
        // Twice as many channels (at least 8 more): a pool of effects grows to its high-water mark once.
        const int grown = Mix_AllocateChannels(std::max(channels_ * 2, channels_ + 8));
        for (int c = grown - 1; c >= channels_; --c) freeVoices_.push_back(c);
        channels_ = grown;
        current_.resize(static_cast<std::size_t>(channels_));
    }
    const int voice = freeVoices_.back();
    freeVoices_.pop_back();
    Mix_Volume(voice, MIX_MAX_VOLUME);
    return voice;
}

void MixerAudio::closeVoice(int voice) {
    if (!valid(voice)) return;
    stop(voice);
    freeVoices_.push_back(voice);
}

void MixerAudio::play(int voice, const std::shared_ptr<AudioData>& data, bool loop, float volume) {
    if (!valid(voice)) return;
    stop(voice);
    auto* mixed = dynamic_cast<MixerData*>(data.get());
    if (!mixed) return;
    current_[static_cast<std::size_t>(voice)] = data;
    Mix_Volume(voice, mixerVolume(volume));
    if (Mix_PlayChannel(voice, mixed->chunk, loop ? -1 : 0) < 0)
        core::Log::warning(std::string("SDL_mixer cannot play a clip: ") + Mix_GetError());
}

void MixerAudio::stop(int voice) {
    if (!valid(voice)) return;
    Mix_HaltChannel(voice);
    current_[static_cast<std::size_t>(voice)].reset();
}

void MixerAudio::setVolume(int voice, float volume) {
    if (valid(voice)) Mix_Volume(voice, mixerVolume(volume));
}

bool MixerAudio::playing(int voice) const { return valid(voice) && Mix_Playing(voice) != 0; }

} // namespace hearth::engine
