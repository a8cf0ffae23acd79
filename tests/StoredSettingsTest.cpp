/*
 * Exercises a key-value settings store kept in an SQLite file: values are written through one
 * store object, then the same path is opened again to see what reached the disk. The fixture gives
 * a test its own temporary folder and a log position, so log checks see just the lines added
 * since. Stores often sit in inner scopes because closing one can itself write owed changes, and
 * that has to happen before the file is looked at again. Damaged or foreign files are built first,
 * then opened to see them moved aside and replaced. Cases that need an unwritable folder run in a
 * child process and send their findings back as text.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"

namespace {
namespace fs = std::filesystem;
using pk::StoredSettings;

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "pk-settings-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the string's own buffer with the name it made, so the
        // path may be taken from the pattern only after this call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload is used because an exception leaving a destructor would end the
        // test program; a folder that cannot be removed is left behind.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened gives an empty string, the same result as an empty file, so check
// existence separately where the difference matters.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, whatever the path held before. The stream closes on return, so a
// store opened next sees the new bytes.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a database file through SQLite directly, as another program would.
void runSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // An ASSERT in a helper returns from the helper alone; the calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    // SQLite allocates the message, so it has to be freed by SQLite. On success err is still null,
    // which sqlite3_free accepts.
    sqlite3_free(err);
    sqlite3_close(db);
}

// True if a line of the given level containing `text` was logged after `cursor`.
bool loggedSince(std::size_t cursor, const std::string& text, pk::Log::Level level = pk::Log::Level::Error) {
    // The level must match exactly: an Info line with the right text is not found by a call that
    // leaves the level at its default of Error.
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

// Lets floats be compared by representation: 0.0f == -0.0f is true, but their bits are 0x00000000
// and 0x80000000. It also tells apart values that print alike.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A real store with enough rows to span several pages, closed again.
void writeRealStore(const std::string& file, int keys) {
    StoredSettings s(file);
    ASSERT_TRUE(s.persistent());
    // Each value is 200 copies of one letter, so key27 holds 200 times 'b' (27 % 26 = 1). With 200
    // keys the values alone take 40,000 bytes, more than nine blocks of 4096.
    for (int i = 0; i < keys; ++i) s.setString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
}

// Members are initialised in the order declared, so dir has to stay above file, which is built
// from it. Nothing exists at that path until a test creates it. The folder goes with the fixture,
// after the stores local to the test body are closed.
class StoredSettingsTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string file = dir.file(pk::kSettingsFileName);
    std::size_t logCursor = pk::Log::count();
};

TEST_F(StoredSettingsTest, TypesAbsentKeysAndMismatchesInMemoryAndOnFile) {
    // An empty path asks for a store in memory. Both kinds must answer alike, so the same checks
    // run on each, and persistent() is what tells them apart.
    for (const std::string& path : {std::string(), file}) {
        SCOPED_TRACE(path.empty() ? "memory" : "file");
        StoredSettings s(path);
        EXPECT_EQ(s.persistent(), !path.empty());
        EXPECT_EQ(s.getInt("nothing"), 0);
        EXPECT_EQ(s.getFloat("nothing"), 0.0f);
        EXPECT_EQ(s.getString("nothing"), "");
        EXPECT_FALSE(s.hasKey("nothing"));

        s.setInt("i", -7);
        s.setFloat("f", 2.5f);
        s.setString("s", "hello");
        EXPECT_EQ(s.getInt("i"), -7);
        EXPECT_EQ(s.getFloat("f"), 2.5f);
        EXPECT_EQ(s.getString("s"), "hello");

        // Read with the wrong type: absent values, but the key is there.
        EXPECT_EQ(s.getFloat("i"), 0.0f);
        EXPECT_EQ(s.getString("i"), "");
        EXPECT_EQ(s.getInt("f"), 0);
        EXPECT_EQ(s.getInt("s"), 0);
        EXPECT_TRUE(s.hasKey("i") && s.hasKey("f") && s.hasKey("s"));

        // A new type replaces the old value.
        s.setString("i", "now text");
        EXPECT_EQ(s.getInt("i"), 0);
        EXPECT_EQ(s.getString("i"), "now text");
    }
    // The loop's last store was on the file and closed with its iteration. Reading "i" as text and
    // not as a number shows that the change of type was saved along with the value.
    StoredSettings reopened(file);
    EXPECT_EQ(reopened.getString("i"), "now text");
    EXPECT_EQ(reopened.getInt("i"), 0);
    EXPECT_EQ(reopened.getFloat("f"), 2.5f);
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAllLastAcrossReopen) {
    {
        StoredSettings s(file);
        for (int i = 0; i < 5; ++i) s.setInt("k" + std::to_string(i), i);
        s.deleteKey("k2");
        s.deleteKey("never-set");  // harmless
        EXPECT_FALSE(s.hasKey("k2"));
    }
    {
        StoredSettings s(file);
        EXPECT_FALSE(s.hasKey("k2"));
        EXPECT_EQ(s.getInt("k4"), 4);
        // The wipe and the set that follows happen in one session, so the final reopen also checks
        // their order: "k0" to "k4" are gone and "after" is still there.
        s.deleteAll();
        EXPECT_EQ(s.entries(), nlohmann::json::object());
        s.setInt("after", 1);
    }
    StoredSettings s(file);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    EXPECT_EQ(s.entries(), (nlohmann::json{{"after", 1}}));
}

TEST_F(StoredSettingsTest, ReopenGivesBackExactValues) {
    // These are values that a detour through short decimal text or a lossy conversion would
    // change. A float keeps 24 significant bits, so 16777217.0f is already 16777216 here, and
    // 0.0099999998f rounds to the same float as 0.01f.
    const std::vector<float> floats = {0.01f,
                                       0.0099999998f,
                                       1.0f / 3.0f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       16777217.0f};
    const std::vector<std::int32_t> ints = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()};
    // The length is passed for the string with a null inside, since the constructor from a plain
    // literal stops at the first null: 3 + 1 + 6 = 10 characters.
    const std::vector<std::string> strings = {"", "plain", "Größe ✓ 駐車", std::string("nul\0inside", 10),
                                              std::string(100000, 'x')};
    const std::string oddKey = std::string("key\0with nul", 12);
    {
        StoredSettings s(file);
        for (std::size_t i = 0; i < floats.size(); ++i) s.setFloat("f" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < ints.size(); ++i) s.setInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < strings.size(); ++i) s.setString("s" + std::to_string(i), strings[i]);
        s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s.setInt("", 5);
        s.setInt(oddKey, 6);
        s.setFloat("zero", 0.0f);
        s.setFloat("zero", -0.0f);  // differs only in sign bit: must still be written
    }
    StoredSettings s(file);
    EXPECT_TRUE(s.movedAsidePath().empty());
    // Bits are compared because == would accept 0.0 in place of -0.0. NaN is left out of the list
    // and checked with isnan, as its payload is not part of what is promised.
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(bits(s.getFloat("f" + std::to_string(i))), bits(floats[i])) << floats[i];
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(s.getInt("i" + std::to_string(i)), ints[i]);
    for (std::size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(s.getString("s" + std::to_string(i)), strings[i]);
    EXPECT_TRUE(std::isnan(s.getFloat("nan")));
    EXPECT_EQ(s.getInt(""), 5);
    EXPECT_EQ(s.getInt(oddKey), 6);
    // A key cut at its null character would have been stored as "key", so that shorter key must be
    // absent.
    EXPECT_FALSE(s.hasKey("key"));
    EXPECT_EQ(bits(s.getFloat("zero")), bits(-0.0f));
}

TEST_F(StoredSettingsTest, EntriesAreSortedAndTyped) {
    StoredSettings s(file);
    s.setString("b", "two");
    s.setInt("c", 3);
    s.setFloat("a", 0.5f);
    // Keys were set in the order b, c, a. The default nlohmann object keeps its keys sorted, so
    // iterating gives a, b, c whatever the order of insertion.
    const nlohmann::json e = s.entries();
    ASSERT_EQ(e.size(), 3u);
    std::vector<std::string> keys;
    for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(e["a"].is_number_float());
    // An exact comparison works here because 0.5 has the same value as a float and as a double.
    EXPECT_EQ(e["a"].get<double>(), 0.5);
    EXPECT_TRUE(e["b"].is_string());
    EXPECT_TRUE(e["c"].is_number_integer());
    EXPECT_EQ(e["c"].get<int>(), 3);
}

TEST_F(StoredSettingsTest, CurrentIsClearedWhenItsStoreGoes) {
    // Declared outside the inner scope so that it outlives the first store and can become current
    // after that one is gone.
    StoredSettings other("");
    {
        StoredSettings s(file);
        StoredSettings::setCurrent(&s);
        EXPECT_EQ(StoredSettings::current(), &s);
    }
    EXPECT_EQ(StoredSettings::current(), nullptr);
    StoredSettings::setCurrent(&other);
    { StoredSettings unrelated(""); }
    // Destroying a store may clear the current pointer only if it points to that very store; the
    // unrelated one that just closed must leave it alone.
    EXPECT_EQ(StoredSettings::current(), &other);
    StoredSettings::setCurrent(nullptr);
}

TEST_F(StoredSettingsTest, MakesMissingFoldersAndFallsBackToMemoryWhenItCannot) {
    const std::string nested = (dir.path() / "a" / "b" / "settings.db").string();
    {
        // Neither "a" nor "a/b" exists yet, so opening the store has to make both folders before
        // SQLite can create the file.
        StoredSettings s(nested);
        EXPECT_TRUE(s.persistent());
        s.setInt("x", 1);
    }
    // The temporary store lives until the end of this statement, so the file is closed again
    // before the next step.
    EXPECT_EQ(StoredSettings(nested).getInt("x"), 1);

    // A plain file where the folder should be: even root cannot make the folder.
    writeBytes(dir.file("blocker"), "not a folder");
    const std::string blocked = (dir.path() / "blocker" / "settings.db").string();
    StoredSettings s(blocked);
    EXPECT_FALSE(s.persistent());
    EXPECT_TRUE(loggedSince(logCursor, "session only"));
    // A store that fell back to memory still takes writes and gives them back for as long as the
    // object lives.
    s.setInt("x", 2);
    EXPECT_EQ(s.getInt("x"), 2);
    EXPECT_EQ(readBytes(dir.file("blocker")), "not a folder");
}

TEST_F(StoredSettingsTest, EmptyFileIsAFreshStore) {
    // SQLite takes a file of zero bytes as an empty database, so this must not count as damage:
    // nothing is moved aside and no error is logged.
    writeBytes(file, "");
    {
        StoredSettings s(file);
        EXPECT_TRUE(s.persistent());
        EXPECT_TRUE(s.movedAsidePath().empty());
        s.setInt("x", 9);
    }
    EXPECT_FALSE(loggedSince(logCursor, "could not"));
    EXPECT_EQ(StoredSettings(file).getInt("x"), 9);
}

// --- files that cannot be read ---------------------------------------------------------

struct DamageCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char* name;
    // Puts the bad file, or folder, at the given path. It is a plain function pointer, so the
    // lambdas in the table cannot capture anything.
    void (*make)(const std::string& file);
    const char* reason;  // expected in the log line
};

const DamageCase kDamageCases[] = {
    {"TruncatedToHeader",
     [](const std::string& f) {
         writeRealStore(f, 100);
         // SQLite's file header is 100 bytes long, so the header survives whole while the rest of
         // the first page is missing.
         fs::resize_file(f, 100);
     },
     "could not be read"},
    {"TruncatedToHalf",
     [](const std::string& f) {
         writeRealStore(f, 200);
         // The header still describes the full file, but half of the content it refers to is gone.
         fs::resize_file(f, fs::file_size(f) / 2);
     },
     "could not be read"},
    {"PageScribbledOver",
     [](const std::string& f) {
         writeRealStore(f, 200);
         std::string bytes = readBytes(f);
         // Overwrites bytes 4104 to 12287 and leaves the first 4096 alone, so the file still
         // starts like a real database and the damage lies further in. The second bound keeps a
         // smaller file from being overrun.
         for (std::size_t i = 4096 + 8; i < 3 * 4096 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x5a);
         writeBytes(f, bytes);
     },
     "damaged"},
    {"RandomBytes",
     [](const std::string& f) {
         // The fixed seed gives the same 5000 bytes on each run, so a failure can be repeated.
         std::mt19937 rng(7);
         std::string bytes(5000, '\0');
         for (auto& c : bytes) c = static_cast<char>(rng());
         writeBytes(f, bytes);
     },
     "file is not a database"},
    {"TextFile", [](const std::string& f) { writeBytes(f, "volume=3\nname=player\n"); }, "file is not a database"},
    {"ForeignTables",
     [](const std::string& f) { runSql(f, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);"); },
     "another program"},
    {"ForeignApplicationId",
     [](const std::string& f) {
         // A table called settings is not enough to claim the file: the application id belongs to
         // somebody else, and that has to decide.
         runSql(f, "PRAGMA application_id=305419896; CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);");
     },
     "another program"},
    {"OurIdOtherLayout",
     [](const std::string& f) {
         // The id is the one the store accepts as its own, so the complaint must be about the
         // columns. It goes through to_string because the SQL text is given the number in decimal.
         runSql(f, "PRAGMA application_id=" + std::to_string(0x504B4C53) + "; CREATE TABLE settings(name TEXT, data BLOB);");
     },
     "table layout"},
    {"FolderInPlace",
     [](const std::string& f) {
         fs::create_directory(f);
         // The file inside lets the test check that a folder is moved with its content.
         writeBytes(fs::path(f) / "inside.txt", "kept");
     },
     "folder"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// Adds the table entry as a parameter to the plain fixture, so the damage tests share its folder,
// path and log cursor.
class StoredSettingsDamageTest : public StoredSettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoredSettingsDamageTest, MovesFileAsideAndStartsFresh) {
    GetParam().make(file);
    // Has to be asked before the store opens: afterwards the path holds a fresh database file, and
    // the folder, if there was one, is under the aside name.
    const bool isFolder = fs::is_directory(file);
    const std::string original = isFolder ? readBytes(fs::path(file) / "inside.txt") : readBytes(file);
    // Making the damaged file may itself open a store, so the cursor is moved past anything that
    // was logged on the way.
    logCursor = pk::Log::count();

    std::string aside;
    {
        StoredSettings s(file);
        aside = s.movedAsidePath();
        ASSERT_FALSE(aside.empty());
        EXPECT_TRUE(s.persistent());
        EXPECT_TRUE(s.entries().empty());
        EXPECT_TRUE(loggedSince(logCursor, "moved it aside to " + aside + " and starting from first-run values"));
        EXPECT_TRUE(loggedSince(logCursor, GetParam().reason));
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the aside path begins with the original path plus ".damaged-".
        EXPECT_EQ(aside.rfind(file + ".damaged-", 0), 0u) << aside;
        s.setInt("fresh", 1);
    }
    // Compared as a bool: a failure would otherwise print kilobytes of binary.
    EXPECT_TRUE(readBytes(isFolder ? fs::path(aside) / "inside.txt" : fs::path(aside)) == original);

    // The replacement must itself be a valid store: a second opening moves nothing and finds the
    // value written before.
    StoredSettings again(file);
    EXPECT_TRUE(again.movedAsidePath().empty());
    EXPECT_EQ(again.getInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, StoredSettingsDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredSettingsTest, CompanionFilesGoAsideUntouchedWithTheDamagedFile) {
    struct Case {
        const char* name;
        void (*makeMain)(const std::string& file);
        bool untouchedIndex;
    };
    const Case cases[] = {
        {"not a database", [](const std::string& f) { writeBytes(f, std::string(4096, 'g')); }, true},
        {"truncated store",
         [](const std::string& f) {
             writeRealStore(f, 200);
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the asides and companion files of one cannot be
        // mistaken for those of the other.
        TempFolder here;
        const std::string f = here.file("settings.db");
        c.makeMain(f);
        const std::string main = readBytes(f);
        // SQLite finds its log and index by adding these endings to the database's name. Left
        // behind, they would sit beside the fresh store as if they were its own. They are written
        // after makeMain, which may open and close a real store at the same path.
        writeBytes(f + "-wal", "old log");
        writeBytes(f + "-shm", "old index");
        std::string aside;
        {
            StoredSettings s(f);
            aside = s.movedAsidePath();
            ASSERT_FALSE(aside.empty());
            s.setInt("x", 1);
        }
        EXPECT_TRUE(readBytes(aside) == main);
        EXPECT_EQ(readBytes(aside + "-wal"), "old log");
        // The -shm is only an index SQLite rebuilds from the log when it reads a file with a
        // valid header; it holds no data, so it just has to travel with the file.
        if (c.untouchedIndex)
            EXPECT_EQ(readBytes(aside + "-shm"), "old index");
        else
            EXPECT_TRUE(fs::exists(aside + "-shm"));
        EXPECT_EQ(StoredSettings(f).getInt("x"), 1);
    }
}

TEST_F(StoredSettingsTest, SecondDamageKeepsTheFirstAside) {
    std::vector<std::string> asides;
    for (const char* bytes : {"first bad file ..........................................................................",
                              "second bad file ........................................................................."}) {
        // From the second round on this overwrites the fresh store that the round before left at
        // the path. Both rounds damage the same path, so the second aside name has to avoid the
        // first.
        writeBytes(file, bytes);
        StoredSettings s(file);
        asides.push_back(s.movedAsidePath());
    }
    ASSERT_EQ(asides.size(), 2u);
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_EQ(readBytes(asides[0]).rfind("first", 0), 0u);
    EXPECT_EQ(readBytes(asides[1]).rfind("second", 0), 0u);
}

TEST_F(StoredSettingsTest, RowsThisVersionCannotReadAreSkippedAndKept) {
    { StoredSettings(file).setInt("good", 1); }
    // The store must pass over both rows: one has the kind 9, the other a number of 5,000,000,000,
    // beyond the 32-bit limit of 2,147,483,647.
    runSql(file, "INSERT INTO settings VALUES('future', 9, x'00'); INSERT INTO settings VALUES('wide', 1, 5000000000);");
    logCursor = pk::Log::count();
    {
        StoredSettings s(file);
        EXPECT_TRUE(s.movedAsidePath().empty());
        EXPECT_EQ(s.getInt("good"), 1);
        EXPECT_FALSE(s.hasKey("future"));
        EXPECT_FALSE(s.hasKey("wide"));
        EXPECT_TRUE(loggedSince(logCursor, "skipped 2 entries", pk::Log::Level::Info));
        // Writes while the skipped rows are in the table, so the count below would show it if
        // saving rewrote the table from memory.
        s.setInt("good", 2);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The store hides the rows it skipped, so they are counted through SQLite itself: good, future
    // and wide make 3.
    EXPECT_EQ(sqlite3_column_int(st, 0), 3);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Another connection holding the write lock makes every write fail as a full disk would.
class WriteLock {
public:
    explicit WriteLock(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. The outcome is kept for the test to assert, since GoogleTest's ASSERT
        // macros cannot be used in a constructor.
        locked_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        // Nothing was changed in the transaction, so rolling it back just gives up the lock.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool locked() const { return locked_; }

private:
    sqlite3* db_ = nullptr;
    bool locked_ = false;
};

TEST_F(StoredSettingsTest, FailedWritesStayInMemoryAndAreSavedOnTheNextChange) {
    {
        StoredSettings s(file);
        s.setInt("before", 1);
        {
            WriteLock lock(file);
            ASSERT_TRUE(lock.locked());
            // Under the lock both a set and a delete fail to reach the file, yet reads must follow
            // memory. The store also stays persistent, because a failed write is owed, not a
            // reason to give up the file.
            s.setInt("during", 2);
            s.deleteKey("before");
            EXPECT_EQ(s.getInt("during"), 2);
            EXPECT_FALSE(s.hasKey("before"));
            EXPECT_TRUE(s.persistent());
            EXPECT_TRUE(loggedSince(logCursor, "Could not save the setting 'during'"));
        }
        // The lock is gone, so this write must also carry the two owed changes: "during" is added
        // and "before" removed, which leaves the two entries checked at the end.
        s.setInt("after", 3);
        EXPECT_TRUE(loggedSince(logCursor, "every change so far is saved", pk::Log::Level::Info));
    }
    StoredSettings s(file);
    EXPECT_EQ(s.entries(), (nlohmann::json{{"after", 3}, {"during", 2}}));
}

TEST_F(StoredSettingsTest, FailedDeleteAllIsNotUndoneByLaterWrites) {
    {
        StoredSettings s(file);
        s.setInt("old", 1);
        {
            WriteLock lock(file);
            ASSERT_TRUE(lock.locked());
            // The wipe is owed to the file, and so is the set after it. They must be caught up in
            // that order: forgetting the wipe would bring "old" back, and running it last would
            // lose "new".
            s.deleteAll();
            s.setInt("new", 2);
        }
        // Nothing has written since the lock went: closing the store must catch up.
    }
    StoredSettings s(file);
    EXPECT_EQ(s.entries(), (nlohmann::json{{"new", 2}}));
}

TEST_F(StoredSettingsTest, BatchIsOneCommitThatReadsItsOwnWrites) {
    {
        StoredSettings s(file);
        s.setInt("Coins", 1000);
        s.setInt("UnlC", 1);
        s.setInt("gone", 5);
        int commits = 0;
        // Set after the three opening writes, so the count starts at 0 with the batch.
        s.setCommitHook([&] { ++commits; });
        s.batch([&] {
            s.setInt("Coins", 750);
            // UnlC goes from 1 to 2, and the next line reads that 2 and stores SC as 2 - 1 = 1,
            // before anything has been committed.
            s.setInt("UnlC", s.getInt("UnlC") + 1);
            s.setInt("SC", s.getInt("UnlC") - 1);  // sees the new count
            s.batch([&] { s.deleteKey("gone"); });
            EXPECT_EQ(commits, 0) << "an inner batch does not commit";
            EXPECT_FALSE(s.hasKey("gone"));
        });
        EXPECT_EQ(commits, 1);
        s.batch([] {});
        EXPECT_EQ(commits, 1) << "an empty batch writes nothing";
    }
    {
        StoredSettings s(file);
        EXPECT_EQ(s.entries(), (nlohmann::json{{"Coins", 750}, {"SC", 1}, {"UnlC", 2}}));
        s.batch([&] {
            // Order counts inside a batch as well: the wipe comes first, so HC is the one entry
            // left.
            s.deleteAll();
            s.setString("HC", "RHS");
        });
    }
    StoredSettings s(file);
    EXPECT_EQ(s.entries(), (nlohmann::json{{"HC", "RHS"}}));
}

TEST_F(StoredSettingsTest, ABatchThatCannotBeSavedIsSavedWholeOnTheNextChange) {
    StoredSettings s(file);
    s.setInt("Coins", 1000);
    {
        WriteLock lock(file);
        ASSERT_TRUE(lock.locked());
        // The commit fails as a whole at the end of the batch, so there is one log line for its
        // two changes, and both stay readable in memory.
        s.batch([&] {
            s.setInt("Coins", 750);
            s.setInt("UnlC", 2);
        });
        EXPECT_EQ(s.getInt("UnlC"), 2) << "kept for the session";
        EXPECT_TRUE(loggedSince(logCursor, "Could not save the 2 changes made together"));
    }
    // A second store on the same file sees only what was committed, while the first one, still
    // open, already reports the new values.
    EXPECT_EQ(StoredSettings(file).entries(), (nlohmann::json{{"Coins", 1000}})) << "none of it reached the file";
    int commits = 0;
    s.setCommitHook([&] { ++commits; });
    s.setInt("SC", 1);
    EXPECT_EQ(commits, 1) << "the owed batch and the new set commit together";
    EXPECT_EQ(StoredSettings(file).entries(), (nlohmann::json{{"Coins", 750}, {"SC", 1}, {"UnlC", 2}}));
}

// Runs `body` in a child process as a player who cannot write `folder` (root, as on CI, is
// dropped to nobody, whom no folder mode lets through otherwise) and hands back what it
// printed.
std::string asPlayerWhoCannotWrite(const fs::path& folder, const std::function<std::string()>& body) {
    // The folder was made for its owner alone, so the read and search bits for others are needed
    // too, or the user switched to below could not even reach the file.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The user id has to go last: once it is dropped, the process no longer has the right to
        // change its groups.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        // The body works on the child's copy of memory, so what it changes in captured variables
        // is lost to the parent. The returned string is the one thing that gets back.
        const std::string out = body();
        if (write(fds[1], out.data(), out.size()) < 0) _exit(4);
        // _exit ends the child without running destructors or exit handlers, so it neither removes
        // the temporary folder nor carries on as a second test run.
        _exit(0);
    }
    // The parent must close its own writing end, or the read loop would never see the end of the
    // data.
    close(fds[1]);
    std::string out;
    char buf[4096];
    // Reads to the end before waiting for the child. The other way round, a child with more output
    // than the pipe holds would block in write while the parent waited for it.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Write permission is given back so that the folder can be used and removed again.
    fs::permissions(folder, fs::perms::owner_all);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed with status " + std::to_string(status);
    return out;
}

TEST_F(StoredSettingsTest, AStoreInAFolderThePlayerCannotWriteIsReadAndLeftAlone) {
    const struct {
        const char* what;
        bool leaveLog;  // killed before the log was folded into the file
    } cases[] = {{"closed cleanly", false}, {"killed with its write-ahead log", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path() / "x");
        // Clears what the case before left, so no old store or log is found by the next one.
        for (auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
        if (c.leaveLog) {
            if (fork() == 0) {
                auto* s = new StoredSettings(file);  // never closed: the log stays
                s->setInt("HL", 12);
                s->setInt("Coins", 5000);
                // Leaves without destroying the store, as a killed game would, so the log is not
                // folded into the file on closing.
                _exit(0);
            }
            wait(nullptr);
            // Without a log on disk this case would be the same as the cleanly closed one.
            ASSERT_TRUE(fs::exists(file + "-wal"));
        } else {
            StoredSettings s(file);
            s.setInt("HL", 12);
            s.setInt("Coins", 5000);
        }
        // Taken before the read-only visit, to show afterwards that the main file was not touched
        // by a single byte.
        const std::string bytes = readBytes(file);
        const std::string out = asPlayerWhoCannotWrite(dir.path(), [&] {
            std::size_t cursor = pk::Log::count();
            StoredSettings s(file);
            nlohmann::json seen = {{"entries", s.entries()}, {"readOnly", s.readOnly()}, {"persistent", s.persistent()}};
            s.setInt("Coins", 5010);
            seen["afterSet"] = s.getInt("Coins");
            seen["logged"] = loggedSince(cursor, "cannot be written");
            return seen.dump();
        });
        // With exceptions switched off, text that is not JSON gives a discarded value. An error
        // message from the helper therefore fails the next check, which prints it.
        const auto seen = nlohmann::json::parse(out, nullptr, false);
        ASSERT_FALSE(seen.is_discarded()) << out;
        EXPECT_EQ(seen["entries"], (nlohmann::json{{"Coins", 5000}, {"HL", 12}})) << "the player's progress is shown";
        EXPECT_EQ(seen["readOnly"], true);
        EXPECT_EQ(seen["persistent"], false);
        EXPECT_EQ(seen["afterSet"], 5010) << "the session's changes stay in memory";
        EXPECT_EQ(seen["logged"], true);
        EXPECT_EQ(readBytes(file), bytes);
        // Opened by the parent with write permission restored: the child's 5010 never got to disk,
        // so 5000 is still the saved value.
        EXPECT_EQ(StoredSettings(file).getInt("Coins"), 5000);
    }
}

TEST_F(StoredSettingsTest, ADamagedStoreInAFolderThePlayerCannotWriteStaysWhereItIs) {
    const std::string damage(4096, 'x');
    writeBytes(file, damage);
    const std::string out = asPlayerWhoCannotWrite(dir.path(), [&] {
        std::size_t cursor = pk::Log::count();
        StoredSettings s(file);
        s.setInt("HL", 3);
        return nlohmann::json{{"entries", s.entries()},
                              {"persistent", s.persistent()},
                              {"logged", loggedSince(cursor, "could not be moved aside")}}
            .dump();
    });
    const auto seen = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(seen.is_discarded()) << out;
    EXPECT_EQ(seen["entries"], (nlohmann::json{{"HL", 3}})) << "first-run values, in memory";
    EXPECT_EQ(seen["persistent"], false);
    EXPECT_EQ(seen["logged"], true);
    EXPECT_EQ(readBytes(file), damage) << "never deleted, never changed";
    // Each regular file adds 1. A total of 1 shows that neither a copy under an aside name nor a
    // companion file was left in the folder.
    int files = 0;
    for (auto& entry : fs::directory_iterator(dir.path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

// --- data folder ---------------------------------------------------------------------------

// Sets or clears an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate the pointer from getenv. An empty
        // optional means the variable was not set, which is different from set to an empty string.
        if (const char* old = getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Kept as a pointer, so the name has to outlive the object; the callers here pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StoredSettingsDataFolder, PrecedenceOfOptionEnvironmentAndHome) {
    struct Case {
        const char *option, *dataDir, *xdg, *home, *expected;
    };
    // Read downwards, each row takes away the winner of an earlier one. The option and
    // PARKLINE_DATA_DIR are used as given, while the other bases get a subfolder. An empty
    // variable counts as unset, and a relative XDG_DATA_HOME is passed over in favour of HOME.
    const Case cases[] = {
        {"/opt/cli", "/env", "/xdg", "/home/p", "/opt/cli"},
        {"", "/env", "/xdg", "/home/p", "/env"},
        {"", nullptr, "/xdg", "/home/p", "/xdg/parkline"},
        {"", "", "/xdg", "/home/p", "/xdg/parkline"},
        {"", nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/parkline"},
        {"", nullptr, nullptr, "/home/p", "/home/p/.local/share/parkline"},
        {"", nullptr, nullptr, nullptr, "./parkline-data"},
    };
    for (const auto& c : cases) {
        // The three variables are put back at the end of each round, so no row sees the settings
        // of another or changes them for later tests.
        EnvVar d("PARKLINE_DATA_DIR", c.dataDir), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(pk::resolveDataFolder(c.option), c.expected) << c.option << " " << (c.dataDir ? c.dataDir : "-");
    }
}

TEST(StoredSettingsDataFolder, EnsureFolderMakesParentsAndReportsBlockers) {
    TempFolder dir;
    const auto nested = (dir.path() / "x" / "y" / "z").string();
    EXPECT_TRUE(pk::ensureFolder(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(pk::ensureFolder(nested));  // already there

    writeBytes(dir.file("file"), "");
    std::size_t cursor = pk::Log::count();
    EXPECT_FALSE(pk::ensureFolder(dir.file("file")));
    // A plain file blocks the way both as the target itself and as a parent of the target; neither
    // may be reported as a folder.
    EXPECT_FALSE(pk::ensureFolder((dir.path() / "file" / "sub").string()));
    EXPECT_TRUE(loggedSince(cursor, "could not be made"));
}

}  // namespace
