#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace pk {

// Persistent key-to-value store for small game settings (ints, floats, strings).
//
// Every get is answered from an in-memory copy loaded when the store opens. Every set, and
// every batch of sets, is written through to an SQLite file before it returns, so a process
// killed at any moment keeps every write that returned, and all of a batch or none of it.
// A file that cannot be read is moved aside (never deleted) and the game starts from
// first-run values; if no file can be kept at all the store lives in memory for the session.
// A file in a folder that cannot be written is read, and the session's changes stay in
// memory. Nothing here throws to the caller.
//
// Meant for the main thread; calls from other threads are serialised rather than unsafe
// (a set from another thread while a batch is open joins that batch).
class StoredSettings {
public:
    // "" => memory only (no file).
    explicit StoredSettings(std::string filePath);
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // A key that is absent, or stored with another type, reads as 0 / 0.0f / "".
    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    std::string getString(const std::string& key) const;

    // Setting a key with another type than it has replaces it.
    void setInt(const std::string& key, std::int32_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    // Runs `writes` (sets and deletes on this store) and commits them as one: a kill leaves
    // all of them stored or none. Reads inside see the batch's own writes. Batches nest; the
    // outermost one commits, also when `writes` throws.
    template <class F>
    void batch(F&& writes) {
        beginBatch();
        try {
            writes();
        } catch (...) {
            endBatch();
            throw;
        }
        endBatch();
    }

    bool hasKey(const std::string& key) const;  // any type
    void deleteKey(const std::string& key);
    void deleteAll();

    // Every key with its value (int, float as number, string), sorted by key.
    nlohmann::json entries() const;

    // The game's records, kept beside the settings in a table of their own in the same file:
    // a text value under a kind and a number (a level's best park, say). Read when the store
    // opens; a set commits before it returns, or stays for this session only when it cannot
    // be written. A row this version cannot read is skipped and left in the file. Untouched
    // by deleteAll.
    std::map<int, std::string> records(const std::string& kind) const;
    void setRecord(const std::string& kind, int id, const std::string& value);

    const std::string& path() const { return path_; }
    // False for a memory-only store, including after falling back to memory.
    bool persistent() const;
    // The file was read but cannot be written (its folder or the file refuses writes): the
    // session's changes last for this session only.
    bool readOnly() const { return readOnly_; }
    // Where a damaged file was moved at open, "" if none.
    const std::string& movedAsidePath() const { return movedAside_; }

    // Runs `hook` just before each commit reaches the file (null: none). The files on disk at
    // that moment are what a kill right then would leave, which is how tests look at it.
    void setCommitHook(std::function<void()> hook);

    // Process-wide store used by game code; set by the app and tests. May be null.
    // A store that is destroyed while current clears it.
    static StoredSettings* current();
    static void setCurrent(StoredSettings* settings);

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    void beginBatch();
    void endBatch();
    void openOrRecover();
    // Immutable: read without the log and index files, for a folder where even those cannot be made.
    enum class OpenMode { ReadWrite, ReadOnly, Immutable };
    bool openFile(std::string& reason, bool& damaged, OpenMode mode = OpenMode::ReadWrite);
    bool openReadOnly(std::string& reason, bool& damaged);
    bool moveAside(std::string& aside, std::string& reason);
    void closeFile();
    void store(const std::string& key, Value value);
    bool writeNow(const std::string& key, const Value* value, std::string& error);
    bool eraseAllNow(std::string& error);
    bool exec(const char* sql, std::string& error);
    bool openRecords(bool writable, std::string& error);
    // Writes every change the file lags behind by, in one transaction; false (nothing
    // written) on failure, with the changes kept for the next try.
    bool flushPending(std::string& error);
    void commitPending(const std::string& what, bool wasBehind);
    void noteFailure(const std::string& what, const std::string& error);
    void noteWritesWork();

    const std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    sqlite3_stmt* recordUpsert_ = nullptr;
    std::unordered_map<std::string, Value> cache_;
    std::map<std::string, std::map<int, std::string>> records_;
    // Keys whose file row lags the cache because a write failed; retried on the next change.
    std::unordered_set<std::string> pending_;
    bool pendingEraseAll_ = false;
    int batchDepth_ = 0;
    bool readOnly_ = false;
    int failuresLogged_ = 0;
    std::function<void()> commitHook_;
    mutable std::mutex mutex_;
};

}  // namespace pk
