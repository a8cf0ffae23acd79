#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace pk {

// Plain info and error lines. Thread-safe: the SDK stand-ins write from worker threads.
// The latest kKeptLines lines are kept in memory so tests and the automation driver can read
// what was logged; a long session stays flat.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };

    static constexpr std::size_t kKeptLines = 10000;

    static void info(const std::string& text);
    static void error(const std::string& text);

    // Where lines go besides memory. An empty path closes the file sink.
    static void setFile(const std::string& path);
    static void setEcho(bool toStandardError);

    // Lines logged since `cursor` (a count of lines ever logged) that are still kept; the
    // cursor moves to the end.
    static std::vector<Line> since(std::size_t& cursor);
    // Lines ever logged (the cursor of "now"); clearing does not lower it.
    static std::size_t count();
    // The kept lines, oldest first.
    static std::vector<Line> all();
    static bool contains(const std::string& text);
    static void clear();
};

}  // namespace pk
