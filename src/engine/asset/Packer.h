#pragma once
// What the `hearth pack`, `hearth package`, `hearth keygen` and `hearth run GAME_SRC` commands do with bundles
// and packages. Every function throws core::Error with a message for the user when the input is wrong.
//
// Bundle layout written by packBundle(dir, name, ...), every entry name in lower case:
//   DIR/ui/Title.lua   -> assets/scripts/<name>/ui/title.bytes   (scripts; "assets/scripts/" is 15 characters)
//   DIR/ui/Title.png   -> assets/<name>/ui/title.png             (everything else)
// Hidden files and folders (names starting with ".") are left out. A symbolic link in a packed folder (or
// game.json, lua/, bundles/ or a bundle folder being one) is an error naming it: links are never followed.
//
// Game source folder read by packageGame:
//   game.json      {"name", "version", "settings": {...}, "bundles": {"ui": ["common"]}, "boot_scene"}
//   lua/           the game scripts, Main.lua at its root        -> assets/lua.bundle
//   bundles/NAME/  one folder per bundle                          -> assets/NAME.bundle
// and the package gets assets/bundles.bundle (the dependency manifest) and settings.json.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace hearth::engine {

struct PackageOptions {
    // Bundles the caller adds: bundle name -> entry name -> bytes (the shell's own "bridge" bundle).
    std::map<std::string, std::map<std::string, std::string>> extraBundles;
    // Signs every bundle of the package with this private key, and records its public key as the setting
    // `bundle_public_key` unless the game's settings already name one.
    std::optional<std::string> signingKeyPath;
};

// Packs `dir` into the bundle `outFile` named `name`; returns the number of entries. With a signing key the
// bundle is signed.
std::size_t packBundle(const std::string& dir, const std::string& name, const std::string& outFile,
                       const std::optional<std::string>& signingKeyPath = std::nullopt);

// Builds the application package of the game source folder `srcDir` at `outPath`: a folder, or a zip when
// `outPath` ends in ".hpk". An existing package there is replaced once the new one is complete; anything
// else there is refused.
void packageGame(const std::string& srcDir, const std::string& outPath, const PackageOptions& options = {});

// The package for running a game source folder straight away: built under
// $XDG_CACHE_HOME/hearth/packages/ (or ~/.cache/hearth/packages/) and rebuilt only when the source's files
// (paths, sizes, modification times), the extra bundles or the signing key changed. Returns its path.
std::string packageCached(const std::string& srcDir, const PackageOptions& options = {});

// Makes an Ed25519 key pair for signing bundles (see Signing.h) and returns the public key text.
std::string generateKeyPair(const std::string& privateKeyPath);

} // namespace hearth::engine
