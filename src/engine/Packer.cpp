// Packing one folder into a bundle, and key generation.
#include "engine/Packer.h"

#include "core/Log.h"
#include "engine/Package.h"
#include "engine/PackerArchive.h"
#include "engine/Signing.h"

namespace hearth::engine {

// Collects the folder, writes the archive to outFile and returns the archive's size(). The name
// check ignores case and only warns: a bundle named Props written to items.bundle is still packed.
// The optional key path goes to write() unchanged.
std::size_t packBundle(const std::string& dir, const std::string& name, const std::string& outFile,
                       const std::optional<std::string>& signingKeyPath) {
    PackerArchive archive = PackerArchive::fromFolder(dir, name, outFile);
    if (lowerStem(outFile) != toLower(name))
        core::Log::warning("pack: " + outFile + " is not named " + toLower(name) +
                           ".bundle; scripts in it are found only when the file is named after the bundle");
    archive.write(outFile, signingKeyPath);
    return archive.size();
}

std::string generateKeyPair(const std::string& privateKeyPath) { return Signing::generateKeyPair(privateKeyPath); }

} // namespace hearth::engine
