// The in-memory log keeps the latest lines; cursors count every line ever logged, so a reader
// that fell behind reads on from what is kept, and a clear does not send it back.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"

namespace {

TEST(LogTest, KeepsTheLatestLinesAndCursorsReadOn) {
    pk::Log::setEcho(false);
    pk::Log::clear();
    std::size_t behind = pk::Log::count();
    std::size_t current = behind;
    for (std::size_t i = 0; i < pk::Log::kKeptLines + 50; ++i) {
        pk::Log::info("line " + std::to_string(i));
        if (i == 9) EXPECT_EQ(pk::Log::since(current).size(), 10u);
    }
    const auto kept = pk::Log::all();
    ASSERT_EQ(kept.size(), pk::Log::kKeptLines);
    EXPECT_EQ(kept.front().text, "line 50");
    EXPECT_EQ(kept.back().text, "line " + std::to_string(pk::Log::kKeptLines + 49));
    EXPECT_EQ(pk::Log::since(current).size(), pk::Log::kKeptLines) << "the lines dropped unread are skipped";
    EXPECT_EQ(pk::Log::since(behind).front().text, "line 50");

    pk::Log::clear();
    pk::Log::info("after the clear");
    const auto fresh = pk::Log::since(current);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh.front().text, "after the clear");
    pk::Log::setEcho(true);
}

}  // namespace
