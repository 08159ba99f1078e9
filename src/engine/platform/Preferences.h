#pragma once
// Player preferences: small typed values that a game keeps between runs ("versionCode", "loadingTime",
// "LanguageType", ...), as scripts use them through Engine.Preferences.
//
// Storage: one SQLite database, prefs.sqlite in the data directory, in WAL mode. Every Set commits on its own
// before it returns (autocommit, one prepared statement), so a value whose Set has returned survives the
// process being killed; an operating-system crash or power cut may lose the last writes but never damages the
// file. Save() only folds the write-ahead log back into the database; nothing waits for it.
//
// Types: a key holds one value of one type, int (32-bit), float (single precision, as the engine's are) or
// string (any bytes). Setting a key with another type replaces both. Reading a key as a type it does not hold
// gives the default, as if the key were absent: GetInt of a float key is the default, not the float cut down.
//
// The database opens on first use in Application::persistentDataPath(), or earlier through open(dir). Keys
// come from scripts and are never part of SQL text. Failures (a damaged file, a full disk) raise core::Error
// naming the file.
#include <string>
#include <string_view>

namespace hearth::engine {

class Preferences {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // Opens (creating when missing) dataDir/prefs.sqlite; closes a database that was open elsewhere first.
    static void open(const std::string& dataDir);
    static void close();
    static bool isOpen();
    // The database file in use, or empty when none is open.
    static std::string path();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

} // namespace hearth::engine
