#include "platform/engine/StoredSettings.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"

namespace pk {
namespace fs = std::filesystem;

namespace {

// Marks the file as ours ("PKLS") so a database left by another program is not taken for it.
constexpr std::int32_t kApplicationId = 0x504B4C53;
constexpr int kLayoutVersion = 1;
// The game's records beside the settings; a file from before it gains it when next opened.
constexpr const char* kCreateRecords =
    "CREATE TABLE records(kind TEXT NOT NULL, id INTEGER NOT NULL, value TEXT NOT NULL, PRIMARY KEY(kind, id))";
// Long enough to ride out a checkpoint by a second instance, short enough not to stall a frame badly.
constexpr int kBusyTimeoutMs = 200;
// After this many logged write failures in a row, stay quiet until writing works again.
constexpr int kMaxFailuresLogged = 5;

enum Kind : int { kKindInt = 1, kKindFloat = 2, kKindString = 3 };

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

std::atomic<StoredSettings*> gCurrent{nullptr};

// Result codes that say the bytes on disk are bad, as opposed to the disk or another process
// being in the way right now. Only the first kind makes us move the file aside: moving a good
// file aside because the disk was briefly full would cost the player their progress.
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return true;
        default:
            return rc == SQLITE_IOERR_SHORT_READ;
    }
}

// Runs a statement that yields at most one row and hands back its first column as text.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            out.clear();
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

int queryInt(sqlite3* db, const char* sql, std::int64_t& out) {
    std::string text;
    int rc = queryText(db, sql, text);
    if (rc == SQLITE_OK) out = std::strtoll(text.c_str(), nullptr, 10);
    return rc;
}

// An empty file is a database SQLite has not written yet; anything else must start with the magic.
bool hasDatabaseHeader(const std::string& path) {
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;  // unreadable: let SQLite report why
    char head[sizeof kMagic];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 0 || (n == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0);
}

// A file: URI that reads `path` as a file nobody changes, so SQLite wants no log or index next to it.
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// A float's bits (std::bit_cast is missing from the browser build's standard library).
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

bool sameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
    if (a.index() != b.index()) return false;
    // Bits, so that -0.0 replaces 0.0 and a NaN does not rewrite itself forever.
    if (auto fa = std::get_if<float>(&a)) return bitsOf(*fa) == bitsOf(std::get<float>(b));
    return a == b;
}

}  // namespace

StoredSettings::StoredSettings(std::string filePath) : path_(std::move(filePath)) {
    if (path_.empty()) return;
    try {
        openOrRecover();
    } catch (const std::exception& e) {
        closeFile();
        cache_.clear();
        Log::error("Stored settings at " + path_ + " could not be opened (" + e.what() +
                   "); settings will last for this session only");
    }
}

StoredSettings::~StoredSettings() {
    StoredSettings* self = this;
    gCurrent.compare_exchange_strong(self, nullptr);
    std::lock_guard lock(mutex_);
    if (db_ && (pendingEraseAll_ || !pending_.empty())) {
        std::string error;
        if (!flushPending(error))
            Log::error("Stored settings: " + std::to_string(pending_.size() + (pendingEraseAll_ ? 1 : 0)) +
                       " changes could not be saved to " + path_ + " and are lost when the game closes");
    }
    closeFile();
}

void StoredSettings::setCommitHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    commitHook_ = std::move(hook);
    if (!db_) return;
    sqlite3_commit_hook(
        db_,
        commitHook_ ? +[](void* self) {
            static_cast<StoredSettings*>(self)->commitHook_();
            return 0;
        }
                    : nullptr,
        this);
}

StoredSettings* StoredSettings::current() { return gCurrent.load(); }
void StoredSettings::setCurrent(StoredSettings* settings) { gCurrent.store(settings); }

void StoredSettings::openOrRecover() {
    const fs::path file(path_);
    if (file.has_parent_path() && !ensureFolder(file.parent_path().string())) {
        Log::error("Stored settings cannot be kept at " + path_ +
                   " because its folder could not be made; settings will last for this session only");
        return;
    }

    std::string reason;
    bool damaged = false;
    if (openFile(reason, damaged)) return;
    if (!damaged) {
        // Most often a folder the player cannot write: the progress in it is still theirs to see.
        std::string readReason;
        if (openReadOnly(readReason, damaged)) {
            readOnly_ = true;
            Log::error("Stored settings file " + path_ + " cannot be written (" + reason +
                       "); showing the progress it holds, and this session's changes last for this session only");
            return;
        }
        if (!damaged) {
            Log::error("Stored settings file " + path_ + " could not be opened (" + reason +
                       "); it is left as it is and settings will last for this session only");
            return;
        }
        reason = readReason;
    }

    std::string aside, moveError;
    if (!moveAside(aside, moveError)) {
        Log::error("Stored settings file " + path_ + " could not be read (" + reason +
                   ") and could not be moved aside (" + moveError +
                   "); it is left as it is and settings will last for this session only");
        return;
    }
    movedAside_ = aside;
    Log::error("Stored settings file " + path_ + " could not be read (" + reason + "); moved it aside to " +
               aside + " and starting from first-run values");

    if (!openFile(reason, damaged))
        Log::error("A fresh stored settings file could not be made at " + path_ + " (" + reason +
                   "); settings will last for this session only");
}

bool StoredSettings::openReadOnly(std::string& reason, bool& damaged) {
    damaged = false;
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) {
        reason = "there is no file to read";
        return false;
    }
    if (openFile(reason, damaged, OpenMode::ReadOnly)) return true;
    if (damaged) return false;
    // Reading a write-ahead-logged file wants its index file, which such a folder may not let
    // SQLite make; read the file on its own rather than not at all.
    std::string first = reason;
    if (openFile(reason, damaged, OpenMode::Immutable)) return true;
    if (!damaged) reason = first;
    return false;
}

bool StoredSettings::openFile(std::string& reason, bool& damaged, OpenMode mode) {
    const bool writable = mode == OpenMode::ReadWrite;
    damaged = false;
    std::error_code ec;
    const auto status = fs::status(path_, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        damaged = true;
        reason = fs::is_directory(status) ? "a folder is in its place" : "something that is not a file is in its place";
        return false;
    }

    // Judge the header before SQLite opens the file: on open it would start using any -wal or
    // -shm lying next to it, and those belong with the file if it has to be moved aside.
    if (fs::is_regular_file(status) && !hasDatabaseHeader(path_)) {
        damaged = true;
        reason = "file is not a database";
        return false;
    }

    int rc = SQLITE_OK;
    if (mode == OpenMode::Immutable)
        rc = sqlite3_open_v2(immutableUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    else
        rc = sqlite3_open_v2(path_.c_str(), &db_, writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY,
                             nullptr);
    auto fail = [&](int code, const std::string& why) {
        damaged = isDamage(code);
        reason = why.empty() ? std::string(sqlite3_errstr(code)) : why;
        closeFile();
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc, db_ ? sqlite3_errmsg(db_) : "");
    // SQLite quietly opens a file it may not write read-only; every set would then fail.
    if (writable && sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "the file refuses writes");
    sqlite3_extended_result_codes(db_, 1);
    // Until the file is accepted, closing must not fold its log into it: a rejected file is
    // moved aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // The first read of the file happens here, so this is where "not a database" shows up.
    std::string check;
    rc = queryText(db_, "PRAGMA quick_check(1)", check);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
    if (check != "ok") {
        damaged = true;
        reason = "its contents are damaged: " + check;
        closeFile();
        return false;
    }

    std::int64_t appId = 0, objects = 0, version = 0;
    if ((rc = queryInt(db_, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt(db_, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK ||
        (rc = queryInt(db_, "PRAGMA user_version", version)) != SQLITE_OK)
        return fail(rc, sqlite3_errmsg(db_));

    const bool fresh = appId == 0 && objects == 0;
    if (fresh && !writable) {
        // Nothing stored yet, and nothing can be: the session starts from first-run values.
        closeFile();
        cache_.clear();
        return true;
    }
    if (!fresh) {
        if (appId != kApplicationId) {
            damaged = true;
            reason = appId == 0 ? "it holds another program's tables" : "it belongs to another program";
            closeFile();
            return false;
        }
        std::string columns;
        rc = queryText(db_, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('settings') ORDER BY cid)",
                       columns);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
        if (columns != "key,kind,value") {
            damaged = true;
            reason = "its table layout is not the one this game writes";
            closeFile();
            return false;
        }
        if (version > kLayoutVersion)
            Log::info("Stored settings file " + path_ + " was written by a newer version of the game (layout " +
                      std::to_string(version) + "); reading what this version understands");
    }

    if (writable) {
        // WAL with synchronous=NORMAL: a commit is complete once its frames are written to the WAL
        // file, without waiting for fsync. That survives the process being killed at any moment
        // (the kernel still holds the written pages), which is the failure we guard against; only
        // a power cut could lose the last few commits, and WAL keeps the file consistent even then.
        // Full fsync per set would cost milliseconds on phone storage.
        std::string mode;
        rc = queryText(db_, "PRAGMA journal_mode=WAL", mode);
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
        if (mode != "wal")
            Log::info("Stored settings file " + path_ + " keeps journal mode '" + mode + "' (write-ahead log not available)");
        if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
            return fail(rc, sqlite3_errmsg(db_));

        if (fresh) {
            // One transaction, so a kill half-way leaves an empty file that reads as fresh again.
            const std::string init = "BEGIN IMMEDIATE;"
                                     "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
                                     "PRAGMA user_version=" + std::to_string(kLayoutVersion) + ";"
                                     "CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);" +
                                     std::string(kCreateRecords) + ";COMMIT;";
            rc = sqlite3_exec(db_, init.c_str(), nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                std::string why = sqlite3_errmsg(db_);
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                return fail(rc, why);
            }
        }
    }

    // Load everything; rows this version cannot read are skipped but left in the file.
    std::unordered_map<std::string, Value> loaded;
    int skipped = 0;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!keyText) {
            ++skipped;
            continue;
        }
        std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        const int type = sqlite3_column_type(st, 2);
        switch (sqlite3_column_int(st, 1)) {
            case kKindInt: {
                const auto v = sqlite3_column_int64(st, 2);
                if (type == SQLITE_INTEGER && v >= std::numeric_limits<std::int32_t>::min() &&
                    v <= std::numeric_limits<std::int32_t>::max())
                    loaded[std::move(key)] = static_cast<std::int32_t>(v);
                else
                    ++skipped;
                break;
            }
            case kKindFloat:
                // SQLite stores a NaN as NULL; give it back as a NaN.
                if (type == SQLITE_FLOAT)
                    loaded[std::move(key)] = static_cast<float>(sqlite3_column_double(st, 2));
                else if (type == SQLITE_NULL)
                    loaded[std::move(key)] = std::numeric_limits<float>::quiet_NaN();
                else
                    ++skipped;
                break;
            case kKindString:
                if (type == SQLITE_TEXT) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                    loaded[std::move(key)] = std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
                } else {
                    ++skipped;
                }
                break;
            default:
                ++skipped;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, sqlite3_errmsg(db_));
    if (skipped > 0)
        Log::info("Stored settings file " + path_ + ": skipped " + std::to_string(skipped) +
                  " entries this version cannot read (left in the file)");

    std::string recordsError;
    if (!openRecords(writable, recordsError))
        Log::info("Stored settings file " + path_ + ": the game's records cannot be used (" + recordsError +
                  "); they last for this session only");

    if (!writable) {
        closeFile();
        cache_ = std::move(loaded);
        return true;
    }

    const unsigned keep = SQLITE_PREPARE_PERSISTENT;
    if ((rc = sqlite3_prepare_v3(db_,
                                 "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                 -1, keep, &upsert_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1, keep, &erase_, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db_, "DELETE FROM settings", -1, keep, &eraseAll_, nullptr)) != SQLITE_OK)
        return fail(rc, sqlite3_errmsg(db_));

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    cache_ = std::move(loaded);
    return true;
}

bool StoredSettings::moveAside(std::string& aside, std::string& reason) {
    const std::string base = path_ + ".damaged-" + timeStamp();
    aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);

    fs::rename(path_, aside, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // A leftover log or index next to the fresh file would be replayed into it, so they go
    // with the damaged file (under names SQLite pairs with it, should anyone open it).
    for (const char* suffix : kCompanions) {
        const std::string from = path_ + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) {
            reason = "its companion " + from + " could not be moved: " + ec.message();
            std::error_code back;
            fs::rename(aside, path_, back);  // leave things as found rather than half-moved
            for (const char* done : kCompanions) {
                if (done == suffix) break;
                fs::rename(aside + done, path_ + done, back);
            }
            aside.clear();
            return false;
        }
    }
    return true;
}

// Reads the records table, making it in a file written before it existed. A table of that
// name laid out otherwise is left alone: the settings beside it are still good.
bool StoredSettings::openRecords(bool writable, std::string& error) {
    records_.clear();
    std::string columns;
    int rc = queryText(db_, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('records') ORDER BY cid)",
                       columns);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    if (columns.empty()) {
        if (!writable) return true;  // nothing kept yet, and nothing can be
        if (!exec(kCreateRecords, error)) return false;
    } else if (columns != "kind,id,value") {
        error = "a table \"records\" with another layout is in its place";
        return false;
    }
    sqlite3_stmt* st = nullptr;
    int skipped = 0;
    rc = sqlite3_prepare_v2(db_, "SELECT kind, id, value FROM records", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const auto id = sqlite3_column_int64(st, 1);
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(st, 2) != SQLITE_TEXT || id < std::numeric_limits<int>::min() ||
            id > std::numeric_limits<int>::max()) {
            ++skipped;
            continue;
        }
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        records_[std::string(kind, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)))][static_cast<int>(id)] =
            std::string(value, static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        records_.clear();
        return false;
    }
    if (skipped > 0)
        Log::info("Stored settings file " + path_ + ": skipped " + std::to_string(skipped) +
                  " records this version cannot read (left in the file)");
    if (!writable) return true;
    rc = sqlite3_prepare_v3(db_,
                            "INSERT INTO records(kind, id, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(kind, id) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &recordUpsert_, nullptr);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

std::map<int, std::string> StoredSettings::records(const std::string& kind) const {
    std::lock_guard lock(mutex_);
    auto it = records_.find(kind);
    return it == records_.end() ? std::map<int, std::string>{} : it->second;
}

void StoredSettings::setRecord(const std::string& kind, int id, const std::string& value) {
    std::lock_guard lock(mutex_);
    records_[kind][id] = value;
    if (!db_ || !recordUpsert_) return;  // memory only, read-only, or a table not ours
    sqlite3_bind_text(recordUpsert_, 1, kind.data(), static_cast<int>(kind.size()), SQLITE_STATIC);
    sqlite3_bind_int(recordUpsert_, 2, id);
    sqlite3_bind_text(recordUpsert_, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(recordUpsert_);
    if (rc != SQLITE_DONE)
        Log::error("Could not save the record " + kind + " " + std::to_string(id) + " to " + path_ + " (" +
                   sqlite3_errmsg(db_) + "); keeping it for this session");
    sqlite3_reset(recordUpsert_);
    sqlite3_clear_bindings(recordUpsert_);
}

void StoredSettings::closeFile() {
    for (sqlite3_stmt** st : {&upsert_, &erase_, &eraseAll_, &recordUpsert_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close(db_);  // last connection: checkpoints and removes the log
    db_ = nullptr;
}

int StoredSettings::getInt(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return 0;
    auto v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : 0;
}

float StoredSettings::getFloat(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return 0.0f;
    auto v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string StoredSettings::getString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    if (it == cache_.end()) return {};
    auto v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

bool StoredSettings::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return cache_.count(key) != 0;
}

bool StoredSettings::persistent() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

void StoredSettings::setInt(const std::string& key, std::int32_t value) { store(key, value); }
void StoredSettings::setFloat(const std::string& key, float value) { store(key, value); }
void StoredSettings::setString(const std::string& key, const std::string& value) { store(key, value); }

void StoredSettings::store(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(key);
    const bool behind = pendingEraseAll_ || !pending_.empty();
    if (it != cache_.end() && sameValue(it->second, value) && !behind) return;  // already on disk
    if (it != cache_.end())
        it->second = std::move(value);
    else
        cache_.emplace(key, std::move(value));
    if (!db_) return;
    pending_.insert(key);
    commitPending("setting '" + key + "'", behind);
}

void StoredSettings::deleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    const bool behind = pendingEraseAll_ || !pending_.empty();
    if (cache_.erase(key) == 0 && !behind) return;
    if (!db_) return;
    pending_.insert(key);
    commitPending("removal of '" + key + "'", behind);
}

void StoredSettings::deleteAll() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    if (!db_) return;
    const bool behind = pendingEraseAll_ || !pending_.empty();
    pending_.clear();  // the wipe covers them
    pendingEraseAll_ = true;
    commitPending("removal of all settings", behind);
}

void StoredSettings::beginBatch() {
    std::lock_guard lock(mutex_);
    ++batchDepth_;
}

void StoredSettings::endBatch() {
    std::lock_guard lock(mutex_);
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    if (!db_ || (!pendingEraseAll_ && pending_.empty())) return;
    commitPending(std::to_string(pending_.size() + (pendingEraseAll_ ? 1 : 0)) + " changes made together", failuresLogged_ > 0);
}

// Writes what the file lags behind by, unless a batch is open (its end writes it all at once).
void StoredSettings::commitPending(const std::string& what, bool wasBehind) {
    if (batchDepth_ > 0) return;
    std::string error;
    if (!flushPending(error))
        noteFailure(what, error);
    else if (wasBehind)
        noteWritesWork();
}

nlohmann::json StoredSettings::entries() const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::object();  // std::map underneath: sorted by key
    for (const auto& [key, value] : cache_)
        std::visit([&, &key = key](const auto& v) { out[key] = v; }, value);
    return out;
}

bool StoredSettings::writeNow(const std::string& key, const Value* value, std::string& error) {
    sqlite3_stmt* st = value ? upsert_ : erase_;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
        if (auto i = std::get_if<std::int32_t>(value)) {
            sqlite3_bind_int(st, 2, kKindInt);
            sqlite3_bind_int(st, 3, *i);
        } else if (auto f = std::get_if<float>(value)) {
            // Widening to double is exact, and narrowing on load gives back the same float.
            sqlite3_bind_int(st, 2, kKindFloat);
            sqlite3_bind_double(st, 3, static_cast<double>(*f));
        } else {
            const auto& s = std::get<std::string>(*value);
            sqlite3_bind_int(st, 2, kKindString);
            sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
    }
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

bool StoredSettings::eraseAllNow(std::string& error) {
    const int rc = sqlite3_step(eraseAll_);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_);
    sqlite3_reset(eraseAll_);
    return rc == SQLITE_DONE;
}

bool StoredSettings::exec(const char* sql, std::string& error) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

bool StoredSettings::flushPending(std::string& error) {
    const std::size_t changes = pending_.size() + (pendingEraseAll_ ? 1 : 0);
    if (changes == 0) return true;
    // One change commits on its own; several go in one transaction, so a kill (or a failure
    // half-way) leaves all of them or none.
    const bool together = changes > 1;
    if (together && !exec("BEGIN IMMEDIATE", error)) return false;
    bool ok = !pendingEraseAll_ || eraseAllNow(error);
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        auto found = cache_.find(*it);
        ok = writeNow(*it, found == cache_.end() ? nullptr : &found->second, error);
    }
    if (ok && together) ok = exec("COMMIT", error);
    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    pending_.clear();
    pendingEraseAll_ = false;
    return true;
}

void StoredSettings::noteFailure(const std::string& what, const std::string& error) {
    if (failuresLogged_ < kMaxFailuresLogged)
        Log::error("Could not save the " + what + " to " + path_ + " (" + error +
                   "); keeping it for this session and trying again on the next change");
    else if (failuresLogged_ == kMaxFailuresLogged)
        Log::error("Stored settings keep failing to save to " + path_ + "; further failures are not logged until saving works again");
    ++failuresLogged_;
}

void StoredSettings::noteWritesWork() {
    if (pendingEraseAll_ || !pending_.empty()) return;
    if (failuresLogged_ > 0) Log::info("Stored settings save to " + path_ + " again; every change so far is saved");
    failuresLogged_ = 0;
}

}  // namespace pk
