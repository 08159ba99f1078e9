/*
 * Keeps typed key-value pairs in an SQLite table behind static methods. Each public call takes the
 * one mutex in State, gets the shared Database (opened on demand by the calls that read or change
 * keys), and runs a statement prepared when the database was opened. A read compares the stored
 * type number with the wanted one before it touches the value. Statements are reset on the way out
 * of each call, and errors leave as core::Error with SQLite's own message.
 */
#include "engine/platform/Preferences.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/platform/Application.h"

namespace hearth::engine {

namespace {

// The type column: a key holds exactly one of these.
enum class Kind : int { Int = 0, Float = 1, String = 2 };

// Owns one prepared statement. Copying is deleted because two owners would finalize the same
// pointer; finalizing null does nothing, so an unprepared Statement can be destroyed.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }
    // A reference to the pointer, so that the prepare calls can fill it in and finalizeAll() can
    // null it.
    sqlite3_stmt*& raw() { return stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when a call leaves, whatever way it leaves, so the next call starts clean and no read
// transaction stays open.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        // A reset alone keeps the bindings, and these point into the caller's key and value, which
        // may be gone after the call.
        sqlite3_clear_bindings(stmt);
    }
};

// One connection with its prepared statements. It does no locking of its own: the connection is
// opened with NOMUTEX and the statements are shared, so callers must hold State's mutex.
class Database {
public:
    explicit Database(std::string path) : path_(std::move(path)) {
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it must still be
            // closed. The message is copied first because it belongs to that handle.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close_v2(db_);
            throw core::Error("player preferences: cannot open " + path_ + ": " + message);
        }
        try {
            // Another process on the same data directory (a second bot) may hold the write lock briefly.
            sqlite3_busy_timeout(db_, 5000);
            const std::string mode = single("PRAGMA journal_mode=WAL");
            if (mode != "wal") fail("cannot switch to the write-ahead log (journal mode is '" + mode + "')");
            // In WAL mode NORMAL keeps every commit across a crash of the process; only a power cut may lose
            // the last ones, and never damages the file.
            exec("PRAGMA synchronous=NORMAL");
            // The value column has no declared type, so SQLite stores the integer, real or blob
            // just as it was bound. The primary key allows one row per key, which the upsert below
            // relies on.
            exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
                 " WITHOUT ROWID");
            // Preparing checks the SQL against the schema, so the table must exist by now.
            prepare(get_, "SELECT type, value FROM prefs WHERE key = ?1");
            prepare(put_, "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                          " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value");
            prepare(has_, "SELECT 1 FROM prefs WHERE key = ?1");
            prepare(delete_, "DELETE FROM prefs WHERE key = ?1");
            prepare(deleteAll_, "DELETE FROM prefs");
        } catch (...) {
            // A constructor that throws never gets its destructor run, so the clean-up is repeated
            // here. The Statement members are still destroyed afterwards and find null pointers.
            finalizeAll();
            sqlite3_close_v2(db_);
            throw;
        }
    }
    ~Database() {
        finalizeAll();
        sqlite3_close_v2(db_);
    }

    const std::string& path() const { return path_; }

    // The value of a key if it holds that kind, taken from the row by `column`.
    template <class F>
    auto read(std::string_view key, Kind kind, F&& column) -> std::optional<std::invoke_result_t<F&, sqlite3_stmt*>> {
        sqlite3_stmt* s = get_.get();
        ResetOnExit reset{s};
        bindKey(s, key);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) fail("cannot read '" + std::string(key) + "'");
        if (sqlite3_column_int(s, 0) != static_cast<int>(kind)) return std::nullopt;
        return column(s);
    }

    // Inserts the row or replaces its type and value together. `bind` must fill parameter 3, and
    // whatever it points to must live until this call returns.
    template <class Bind> void write(std::string_view key, Kind kind, Bind&& bind) {
        sqlite3_stmt* s = put_.get();
        ResetOnExit reset{s};
        bindKey(s, key);
        sqlite3_bind_int(s, 2, static_cast<int>(kind));
        bind(s);
        if (sqlite3_step(s) != SQLITE_DONE) fail("cannot write '" + std::string(key) + "'");
    }

    bool has(std::string_view key) {
        sqlite3_stmt* s = has_.get();
        ResetOnExit reset{s};
        bindKey(s, key);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("cannot read '" + std::string(key) + "'");
        return rc == SQLITE_ROW;
    }

    // Deleting a key that does not exist also ends in SQLITE_DONE, so it is no error.
    void remove(std::string_view key) {
        sqlite3_stmt* s = delete_.get();
        ResetOnExit reset{s};
        bindKey(s, key);
        if (sqlite3_step(s) != SQLITE_DONE) fail("cannot delete '" + std::string(key) + "'");
    }

    void removeAll() {
        sqlite3_stmt* s = deleteAll_.get();
        ResetOnExit reset{s};
        if (sqlite3_step(s) != SQLITE_DONE) fail("cannot delete all keys");
    }

    // The result is ignored: commits are already in the log, so a checkpoint that does not finish
    // loses nothing.
    void checkpoint() {
        // PASSIVE never waits for readers; a busy database just keeps its log a little longer.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

private:
    // Reads the connection's latest error, so call it before any other SQLite call on this
    // connection.
    [[noreturn]] void fail(const std::string& what) const {
        throw core::Error("player preferences: " + what + " in " + path_ + ": " + sqlite3_errmsg(db_));
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail("set-up failed");
    }
    // Runs a one-row query and copies its first column as text before the local Statement is
    // finalized; NULL becomes an empty string.
    std::string single(const char* sql) {
        Statement s;
        if (sqlite3_prepare_v2(db_, sql, -1, &s.raw(), nullptr) != SQLITE_OK) fail("set-up failed");
        if (sqlite3_step(s.get()) != SQLITE_ROW) fail("set-up failed");
        const unsigned char* text = sqlite3_column_text(s.get(), 0);
        return text ? reinterpret_cast<const char*>(text) : "";
    }
    // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
    // `s` must be empty, or its old statement would leak.
    void prepare(Statement& s, const char* sql) {
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s.raw(), nullptr) != SQLITE_OK)
            fail("set-up failed");
    }
    // SQLITE_STATIC makes no copy, so the key must outlive the step; ResetOnExit drops the binding
    // afterwards.
    static void bindKey(sqlite3_stmt* s, std::string_view key) {
        // A null pointer would bind NULL; an empty key is a key like any other.
        sqlite3_bind_text(s, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    // Runs before the connection is closed. Nulling each pointer keeps the Statement destructors,
    // which run later, from finalizing it twice.
    void finalizeAll() {
        for (Statement* s : {&get_, &put_, &has_, &delete_, &deleteAll_}) {
            sqlite3_finalize(s->raw());
            s->raw() = nullptr;
        }
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    Statement get_, put_, has_, delete_, deleteAll_;
};

// The mutex guards both the pointer and all use of the database behind it.
struct State {
    std::mutex mutex;
    std::unique_ptr<Database> db;
};

State& state() {
    static State s;
    return s;
}

// The open database, opening the default one on first use. Call with the lock held.
Database& database(State& s) {
    // Also true after close(), so the next read or write opens the default database again.
    if (!s.db) {
        const std::string dir = Application::persistentDataPath();
        s.db = std::make_unique<Database>((std::filesystem::path(dir) / Preferences::kFileName).string());
    }
    return *s.db;
}

} // namespace

void Preferences::open(const std::string& dataDir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    // An error here is not raised by itself; if the directory is unusable, opening the file below
    // throws.
    std::filesystem::create_directories(dataDir, ec);
    const std::string file = (std::filesystem::path(dataDir) / kFileName).string();
    // The old database is closed before the new one opens. If that throws, none is open and the
    // next access goes to the default path.
    s.db.reset();
    s.db = std::make_unique<Database>(file);
}

void Preferences::close() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.db.reset();
}

bool Preferences::isOpen() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

std::string Preferences::path() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.db ? s.db->path() : std::string();
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // SetInt binds only int values, so narrowing the 64-bit column back to int keeps the number.
    auto v = database(s).read(key, Kind::Int, [](sqlite3_stmt* st) { return sqlite3_column_int64(st, 1); });
    return v ? static_cast<int>(*v) : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Each float fits exactly in SQLite's double, so the cast back gives the same number that was
    // set.
    auto v = database(s).read(key, Kind::Float, [](sqlite3_stmt* st) { return sqlite3_column_double(st, 1); });
    return v ? static_cast<float>(*v) : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto v = database(s).read(key, Kind::String, [](sqlite3_stmt* st) {
        const void* data = sqlite3_column_blob(st, 1);
        // SQLite returns a null pointer for a zero-length blob, so the length is then given as 0
        // and the result is an empty string.
        return std::string(static_cast<const char*>(data), data ? sqlite3_column_bytes(st, 1) : 0);
    });
    return v ? std::move(*v) : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    database(s).write(key, Kind::Int, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 3, value); });
}

void Preferences::SetFloat(std::string_view key, float value) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    database(s).write(key, Kind::Float, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Stored as a blob: the bytes come back exactly, whatever their encoding.
    database(s).write(key, Kind::String, [&](sqlite3_stmt* st) {
        // A null pointer would store NULL, so an empty string passes a real pointer with length 0.
        sqlite3_bind_blob(st, 3, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

bool Preferences::HasKey(std::string_view key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return database(s).has(key);
}

void Preferences::DeleteKey(std::string_view key) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    database(s).remove(key);
}

void Preferences::DeleteAll() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    database(s).removeAll();
}

void Preferences::Save() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Unlike the other script calls, this does not open a database: with none open there is
    // nothing to fold back.
    if (s.db) s.db->checkpoint();
}

static const core::Registration registration([](core::TypeRegistry& r) {
    using P = Preferences;
    // The defaults are optional parameters here, so a script may leave them out and gets 0, 0.0 or
    // an empty string.
    core::ClassBuilder<Preferences>(r, "Preferences", "Engine")
        .staticMethod("GetInt", +[](std::string_view k, std::optional<int> d) { return P::GetInt(k, d.value_or(0)); })
        .staticMethod("GetFloat",
                      +[](std::string_view k, std::optional<float> d) { return P::GetFloat(k, d.value_or(0.0f)); })
        .staticMethod("GetString", +[](std::string_view k, std::optional<std::string> d) {
            // The view points into the parameter `d`, which lives until GetString has returned its
            // own copy.
            return P::GetString(k, d ? std::string_view(*d) : std::string_view());
        })
        .staticMethod("SetInt", +[](std::string_view k, int v) { P::SetInt(k, v); })
        .staticMethod("SetFloat", +[](std::string_view k, float v) { P::SetFloat(k, v); })
        .staticMethod("SetString", +[](std::string_view k, std::string_view v) { P::SetString(k, v); })
        .staticMethod("HasKey", +[](std::string_view k) { return P::HasKey(k); })
        .staticMethod("DeleteKey", +[](std::string_view k) { P::DeleteKey(k); })
        .staticMethod("DeleteAll", +[] { P::DeleteAll(); })
        .staticMethod("Save", +[] { P::Save(); });
});

} // namespace hearth::engine
