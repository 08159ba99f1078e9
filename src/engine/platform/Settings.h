#pragma once
// The build settings of the running package: the encrypted-store key, advert ids and keys, package
// identifiers, the bundle signing public key, host and SDK sandbox options.
//
// Three layers, the later winning whatever order they are filled in:
//   1. the package's settings.json, one JSON object whose values are strings, numbers or booleans (load);
//   2. environment variables HEARTH_<KEY>, the key upper-cased with '.' and '-' turned into '_'
//      (applyEnvironment takes a snapshot of them);
//   3. --set KEY=VALUE pairs from the command line (set / setFromArgument).
// Keys of the file and of --set match exactly; the environment is matched through the name rule above.
//
// Many values are secrets. Nothing here logs, and no error message carries a value: errors name the file,
// the position or the key only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::engine {

class Settings {
public:
    static constexpr std::string_view kEnvironmentPrefix = "HEARTH_";

    // Replaces the file layer with this JSON text. `fileName` names the source in errors:
    // "settings.json: not valid JSON (line 3, column 7)". Throws core::Error; the old layer stays on error.
    static void load(std::string_view jsonText, std::string_view fileName = "settings.json");
    // Reads and loads a file; a missing or unreadable file is an error naming it.
    static void loadFile(const std::string& path);
    // Replaces the environment layer with the HEARTH_* variables of the process environment.
    static void applyEnvironment();
    // The highest layer: a --set pair.
    static void set(std::string key, std::string value);
    // "KEY=VALUE" as --set takes it; throws core::Error when there is no '=' or the key is empty.
    static void setFromArgument(std::string_view assignment);

    static bool has(std::string_view key);
    // The value as text: strings as they are, numbers in their shortest form, booleans as "true"/"false".
    static std::optional<std::string> getString(std::string_view key);
    static std::string getString(std::string_view key, std::string_view defaultValue);
    // Typed reads give the default when the key is absent everywhere, and throw core::Error naming the key
    // when its value is not of that type (a number with a fraction is not an int; "yes"/"no", "on"/"off",
    // "1"/"0" and "true"/"false" in any letter case are booleans).
    static std::int64_t getInt(std::string_view key, std::int64_t defaultValue = 0);
    static double getDouble(std::string_view key, double defaultValue = 0);
    static bool getBool(std::string_view key, bool defaultValue = false);

    // Every key that has a value in some layer, sorted; environment keys appear in their variable's form
    // without the prefix, lower-cased ("HEARTH_ADVERT_ID" gives "advert_id").
    static std::vector<std::string> keys();

    // The environment variable that overrides a key: "bundle.public-key" gives "HEARTH_BUNDLE_PUBLIC_KEY".
    static std::string environmentName(std::string_view key);

    // Empties every layer (tests, and a second run in one process).
    static void clear();
};

} // namespace hearth::engine
