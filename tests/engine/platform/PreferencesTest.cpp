/*
 * Checks that preferences keep typed values under exact keys in an SQLite file, and that they
 * survive closing, reopening and a killed process. Each test opens the store in a temporary folder
 * of its own and works through static calls on the one open store. Where the file itself matters,
 * a second, read-only SQLite connection looks at it, so the class is not used to confirm its own
 * writes. The last test makes the same calls through the type registry, as scripts do.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>

#include "PlatformTestSupport.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/object/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"

using namespace hearth;
using engine::Preferences;

namespace {

// The folder is a member, so it is new for each test and is deleted only after TearDown has reset
// the engine.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::open(dir.str()); }
    void TearDown() override { engine::Engine::instance().reset(); }
    // Closing and opening again makes later reads come from the file and not from anything held in
    // memory.
    void reopen() {
        Preferences::close();
        Preferences::open(dir.str());
    }
    std::string file() const { return (dir.path() / Preferences::kFileName).string(); }

    test::TempDir dir;
};

// Reads one value straight from the file, without the class under test.
std::string sqlSingle(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opening read-only also means that a missing file is not created by the check itself.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string out;
    // A failed query or an empty result gives an empty string, which differs from each text the
    // tests expect.
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // The statement has to be finalized first, because sqlite3_close refuses to close a connection
    // that still has one. Finalizing a null statement does nothing.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

} // namespace

TEST_F(PreferencesTest, EachTypeRoundTripsAcrossReopen) {
    // The lowest int is written as a subtraction, because 2147483648 does not fit an int and its
    // negation would have a wider type.
    const int ints[] = {0, -1, 42, 2147483647, -2147483647 - 1};
    const float floats[] = {0.0f, -2.5f, 3.1f, 1e-30f, 3.4e38f};
    // The explicit length of 10 keeps the zero byte and what follows it; built from the bare
    // literal, the string would end after "nul".
    const std::string strings[] = {"", "plain", "ภาษาไทย", std::string("nul\0inside", 10), std::string(100000, 'x')};
    for (int i = 0; i < 5; ++i) {
        Preferences::SetInt("i" + std::to_string(i), ints[i]);
        Preferences::SetFloat("f" + std::to_string(i), floats[i]);
        Preferences::SetString("s" + std::to_string(i), strings[i]);
    }
    reopen();
    for (int i = 0; i < 5; ++i) {
        // The defaults 7 and "default" are not among the stored values, so a lost key cannot pass
        // for a stored one.
        EXPECT_EQ(Preferences::GetInt("i" + std::to_string(i), 7), ints[i]);
        EXPECT_EQ(Preferences::GetFloat("f" + std::to_string(i), 7), floats[i]);
        EXPECT_EQ(Preferences::GetString("s" + std::to_string(i), "default"), strings[i]);
    }
    // A later Set replaces the value.
    Preferences::SetInt("i2", 43);
    EXPECT_EQ(Preferences::GetInt("i2"), 43);
}

TEST_F(PreferencesTest, MissingKeysAndOtherTypesGiveTheDefault) {
    EXPECT_EQ(Preferences::GetInt("missing"), 0);
    EXPECT_EQ(Preferences::GetInt("missing", 5), 5);
    EXPECT_EQ(Preferences::GetFloat("missing"), 0.0f);
    EXPECT_EQ(Preferences::GetFloat("loadingTime", 3), 3.0f);
    EXPECT_EQ(Preferences::GetString("missing"), "");
    EXPECT_EQ(Preferences::GetString("missing", "dflt"), "dflt");

    // A key holds one type; reading it as another is reading an absent key.
    Preferences::SetFloat("ratio", 2.75f);
    EXPECT_EQ(Preferences::GetInt("ratio", -1), -1);
    EXPECT_EQ(Preferences::GetString("ratio", "none"), "none");
    // The reads as other types left the stored float as it was.
    EXPECT_EQ(Preferences::GetFloat("ratio"), 2.75f);
    Preferences::SetString("n", "12");
    EXPECT_EQ(Preferences::GetInt("n", -1), -1);
    // Setting another type replaces both value and type.
    Preferences::SetInt("ratio", 9);
    EXPECT_EQ(Preferences::GetInt("ratio"), 9);
    EXPECT_EQ(Preferences::GetFloat("ratio", -1), -1.0f);
}

TEST_F(PreferencesTest, HasKeyDeleteKeyAndDeleteAll) {
    EXPECT_FALSE(Preferences::HasKey("LanguageType"));
    Preferences::SetInt("LanguageType", 3);
    Preferences::SetString("name", "x");
    EXPECT_TRUE(Preferences::HasKey("LanguageType"));
    EXPECT_FALSE(Preferences::HasKey("languagetype")); // keys are exact
    Preferences::DeleteKey("LanguageType");
    // Deleting a key that does not exist is allowed and changes nothing.
    Preferences::DeleteKey("never-there");
    EXPECT_FALSE(Preferences::HasKey("LanguageType"));
    EXPECT_EQ(Preferences::GetInt("LanguageType", 2), 2);
    EXPECT_TRUE(Preferences::HasKey("name"));
    Preferences::DeleteAll();
    // After the reopen, the missing key shows that DeleteAll reached the file.
    reopen();
    EXPECT_FALSE(Preferences::HasKey("name"));
}

TEST_F(PreferencesTest, KeysWithQuotesAndSqlAreOnlyKeys) {
    // The list also has an empty key and a three-byte key with a zero byte in the middle. Each
    // value carries the index of its key, so two keys that fell together would show up as a wrong
    // value.
    const std::vector<std::string> keys = {
        "it's", "say \"hi\"", "x'); DROP TABLE prefs; --", "a%", "a_", "", "\\", std::string("k\0k", 3),
    };
    // Taken as a LIKE pattern, "a%" would match both of these keys and "a_" would match "ab".
    Preferences::SetInt("ab", 1);
    Preferences::SetInt("a", 2);
    for (std::size_t i = 0; i < keys.size(); ++i) Preferences::SetString(keys[i], "value" + std::to_string(i));
    reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(Preferences::HasKey(keys[i])) << i;
        EXPECT_EQ(Preferences::GetString(keys[i]), "value" + std::to_string(i)) << i;
    }
    // No pattern matching: "a%" and "a_" are keys of their own, and deleting them leaves "a" and "ab".
    Preferences::DeleteKey("a%");
    Preferences::DeleteKey("a_");
    EXPECT_EQ(Preferences::GetInt("ab"), 1);
    EXPECT_EQ(Preferences::GetInt("a"), 2);
    EXPECT_EQ(Preferences::GetString(std::string("k\0k", 3)), "value7");
    // The key with the zero byte was not cut short to "k".
    EXPECT_FALSE(Preferences::HasKey("k"));
}

TEST_F(PreferencesTest, TheDatabaseIsOneWalFileInTheDataDirectory) {
    Preferences::SetInt("versionCode", 18);
    EXPECT_EQ(Preferences::path(), file());
    // WAL mode is recorded in the database file, so a separate connection sees it too.
    EXPECT_EQ(sqlSingle(file(), "PRAGMA journal_mode"), "wal");
    // Readable by another connection while this one is open: the write has been committed.
    EXPECT_EQ(sqlSingle(file(), "SELECT value FROM prefs WHERE key = 'versionCode'"), "18");
    Preferences::Save();
    EXPECT_EQ(sqlSingle(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(PreferencesTest, OpensOnFirstUseInTheApplicationDataDirectory) {
    // SetUp has already opened a store, so it must be closed for the next call to open one by
    // itself.
    Preferences::close();
    test::TempDir data;
    // The directory must be set before the first use. Neither nested nor game exists yet, so
    // opening has to create both.
    engine::Application::setDataDirectory((data.path() / "nested" / "game").string());
    // Even this plain query opens the store, which the path check below confirms.
    EXPECT_FALSE(Preferences::HasKey("x"));
    EXPECT_EQ(Preferences::path(), (data.path() / "nested" / "game" / Preferences::kFileName).string());
    Preferences::SetFloat("loadingTime", 4.5f);
    Preferences::close();
    Preferences::open((data.path() / "nested" / "game").string());
    EXPECT_EQ(Preferences::GetFloat("loadingTime"), 4.5f);
}

TEST_F(PreferencesTest, ADamagedFileIsAnErrorNamingIt) {
    // The store is closed before its file is overwritten. The 8192 equal bytes do not start with
    // an SQLite header, so the file is no database.
    Preferences::close();
    { std::ofstream(file(), std::ios::binary | std::ios::trunc) << std::string(8192, 'Z'); }
    try {
        Preferences::open(dir.str());
        FAIL() << "a damaged database opened";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find(file()), std::string::npos) << e.what();
    }
    // A failed open must leave the store closed, not half open.
    EXPECT_FALSE(Preferences::isOpen());
}

TEST_F(PreferencesTest, AValueWhoseSetReturnedSurvivesKillNine) {
    Preferences::close();
    int acknowledged = -1;
    {
        // The child gets the same folder and does the writing. This process closed its own store
        // above, so the values read later can come only from the file.
        test::ChildProcess child({test::childProgram(), "prefs", dir.str()});
        std::string line;
        // Kill it while it is still writing, after it has reported a good number of finished sets.
        while (acknowledged < 200 && child.readLine(line)) {
            // rfind with position 0 matches only at the start of the line, so this is a prefix
            // test. The number follows the four characters of "set ", so "set 37" gives 37.
            ASSERT_EQ(line.rfind("set ", 0), 0u) << line;
            acknowledged = std::stoi(line.substr(4));
        }
        child.kill(SIGKILL);
        // Waiting ensures that the child is gone before the file is opened again. The status must
        // show SIGKILL, since a child that ended by itself would prove nothing about a sudden
        // death.
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with status " << status;
    }
    // The loop above also stops when the output ends, so this rules out a child that reported too
    // few sets.
    ASSERT_EQ(acknowledged, 200);
    Preferences::open(dir.str());
    // The range includes the last reported number, so 201 rounds of three values are checked. A
    // later round may be in the file too, and it is not looked at.
    for (int i = 0; i <= acknowledged; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(Preferences::GetInt("int." + n, -1), i) << i;
        ASSERT_EQ(Preferences::GetFloat("float." + n, -1), i + 0.5f) << i;
        ASSERT_EQ(Preferences::GetString("it's \"" + n + "\"; DROP TABLE prefs; --"), "v" + n) << i;
    }
    EXPECT_EQ(sqlSingle(file(), "PRAGMA integrity_check"), "ok");
}

TEST_F(PreferencesTest, ScriptsReachItThroughTheRegistryWithOptionalDefaults) {
    const core::ClassInfo* prefs = core::TypeRegistry::instance().find("Engine.Preferences");
    ASSERT_NE(prefs, nullptr);
    // Finds the static method by name and calls it without an object, as these methods belong to
    // no instance.
    auto call = [&](const char* name, core::Values args) { return prefs->findStatic(name)->call(nullptr, args); };
    // Scripts pass every number as a double.
    call("SetInt", {core::Value("versionCode"), core::Value(18.0)});
    call("SetFloat", {core::Value("loadingTime"), core::Value(2.5)});
    call("SetString", {core::Value("name"), core::Value("hero")});
    // The number went in as the double 18.0 and comes back as the integer 18.
    EXPECT_EQ(call("GetInt", {core::Value("versionCode")}).asInt64(), 18);
    EXPECT_EQ(call("GetInt", {core::Value("nothing"), core::Value(7.0)}).asInt64(), 7);
    EXPECT_EQ(call("GetFloat", {core::Value("loadingTime")}).asNumber(), 2.5);
    EXPECT_EQ(call("GetFloat", {core::Value("nothing")}).asNumber(), 0.0);
    EXPECT_EQ(call("GetString", {core::Value("nothing"), core::Value("x")}).asText(), "x");
    EXPECT_TRUE(call("HasKey", {core::Value("name")}).asBool());
    call("DeleteKey", {core::Value("name")});
    EXPECT_FALSE(call("HasKey", {core::Value("name")}).asBool());
    call("Save", {});
    // Only the default may be left out. A call without the key is an error.
    EXPECT_THROW(call("GetInt", {}), core::Error);
}
