/*
 * Registers the loaders that turn sound entries into clips, and the script face of those clips. A
 * loader calls AudioClip::decode, which names the clip and has the current backend decode the
 * bytes; a core::Error from there is logged and becomes a null asset.
 */
#include "engine/audio/AudioClip.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/audio/AudioBackend.h"

namespace hearth::engine {

namespace {

std::string stemOf(const std::string& fullName) {
    const auto slash = fullName.find_last_of('/');
    // The folder is cut off before the dot is sought, so dots in folder names do not count:
    // "a.b/bgm.v2.ogg" gives "bgm.v2".
    std::string name = fullName.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

// Initialised for its side effect of adding the loaders; the value itself carries nothing.
const bool loaders = [] {
    for (const char* ext : {".ogg", ".wav", ".mp3"}) {
        AssetTypes::add(ext, [](const std::string& fullName, std::string bytes, const Bundle*) -> std::shared_ptr<Asset> {
            try {
                return AudioClip::decode(fullName, bytes);
            } catch (const core::Error& e) {
                // The bundle hands out nothing for it: callers see a missing clip.
                core::Log::error(e.what());
                return nullptr;
            }
        });
    }
    return true;
}();

} // namespace

AudioClip::AudioClip(std::string name, std::shared_ptr<AudioData> data) : data_(std::move(data)) { setName(std::move(name)); }

std::shared_ptr<AudioClip> AudioClip::decode(const std::string& fullName, const std::string& bytes) {
    // current() makes the backend if there is none yet, so loading a clip can be what starts
    // sound.
    return std::make_shared<AudioClip>(stemOf(fullName), AudioBackend::current().decode(bytes, fullName));
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AudioClip>(r, "AudioClip", "Engine").base<Asset>().property("length", &AudioClip::length);
});

} // namespace hearth::engine
