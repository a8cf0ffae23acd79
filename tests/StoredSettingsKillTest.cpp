#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/StoredSettings.h"

namespace {
namespace fs = std::filesystem;

// Values the writer uses for round r, index i; mixed types so every kind of row is exercised.
std::int32_t intFor(int round, int i) { return round * 100000 + i; }
std::string stringFor(int round, int i) { return "value " + std::to_string(round) + "/" + std::to_string(i); }
std::string keyFor(int round, int i) { return "r" + std::to_string(round) + "k" + std::to_string(i); }

// Every third write is a batch of two keys that must be stored together or not at all.
bool isBatch(int i) { return i % 3 == 2; }
std::string pairKey(int round, int i, char which) { return keyFor(round, i) + which; }

// Child: write keys until killed, reporting each index on the pipe only after its set returned.
[[noreturn]] void writeUntilKilled(const std::string& file, int round, int out) {
    pk::StoredSettings s(file);
    for (int i = 0; i < 1000000; ++i) {
        if (isBatch(i))
            s.batch([&] {
                s.setInt(pairKey(round, i, 'a'), intFor(round, i));
                s.setString(pairKey(round, i, 'b'), stringFor(round, i));
            });
        else if (i % 2 == 0)
            s.setInt(keyFor(round, i), intFor(round, i));
        else
            s.setString(keyFor(round, i), stringFor(round, i));
        if (write(out, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) break;
    }
    _exit(0);  // never back into the test runner
}

std::string integrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

TEST(StoredSettingsKill, EveryWriteThatReturnedSurvivesSigkill) {
    char pattern[] = "/tmp/pk-settings-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    // Removed however the test ends, including on a failed assertion.
    struct RemoveFolder {
        fs::path path;
        ~RemoveFolder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } cleanup{folder};
    const std::string file = (folder / "settings.db").string();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterMs(0, 30);

    // The reliability script runs it at 1,000 rounds; the suite keeps to a few.
    const char* asked = std::getenv("PARKLINE_KILL_ROUNDS");
    const int kRounds = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 40;
    int totalConfirmed = 0, halfDone = 0, batchesWhole = 0;
    const auto started = std::chrono::steady_clock::now();
    // The same file across rounds: each open has to recover whatever the last kill left.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writeUntilKilled(file, round, fds[1]);
        }
        close(fds[1]);

        std::vector<int> confirmed;
        auto readAvailable = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            while (poll(&p, 1, timeoutMs) > 0) {
                int index = 0;
                if (read(fds[0], &index, sizeof index) != static_cast<ssize_t>(sizeof index)) break;
                confirmed.push_back(index);
                timeoutMs = 0;
            }
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs(rng));
        while (std::chrono::steady_clock::now() < deadline) readAvailable(1);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status)) << "writer ended on its own";
        readAvailable(0);  // indices written just before the kill still count
        close(fds[0]);

        if (fs::exists(file)) {
            ASSERT_EQ(integrityCheck(file), "ok");
        }
        pk::StoredSettings s(file);
        ASSERT_TRUE(s.persistent());
        ASSERT_EQ(s.movedAsidePath(), "") << "a killed writer must not leave a file we reject";
        for (int i : confirmed) {
            if (isBatch(i)) {
                ASSERT_EQ(s.getInt(pairKey(round, i, 'a')), intFor(round, i)) << pairKey(round, i, 'a');
                ASSERT_EQ(s.getString(pairKey(round, i, 'b')), stringFor(round, i)) << pairKey(round, i, 'b');
            } else if (i % 2 == 0) {
                ASSERT_EQ(s.getInt(keyFor(round, i)), intFor(round, i)) << keyFor(round, i);
            } else {
                ASSERT_EQ(s.getString(keyFor(round, i)), stringFor(round, i)) << keyFor(round, i);
            }
        }
        // Also the batch under way at the kill, acknowledged or not: both keys or neither.
        const int next = confirmed.empty() ? 0 : confirmed.back() + 1;
        for (int i = next; i < next + 3; ++i)
            if (isBatch(i)) {
                const bool a = s.hasKey(pairKey(round, i, 'a')), b = s.hasKey(pairKey(round, i, 'b'));
                ASSERT_EQ(a, b) << "half of batch " << i << " was stored";
                halfDone += a != b;
                batchesWhole += a && b;
            }
        totalConfirmed += static_cast<int>(confirmed.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("confirmed_writes", totalConfirmed);
    std::printf("kill test: %d rounds, %d confirmed writes checked, 0 lost, %d half-done batches, %d unacknowledged batches "
                "found whole, integrity ok every round, %.2f s\n",
                kRounds, totalConfirmed, halfDone, batchesWhole, seconds);
    EXPECT_GT(totalConfirmed, 0) << "the writer never got a write through; the test checked nothing";
}

}  // namespace
