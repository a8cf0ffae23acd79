#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace pk {

// Plain info and error lines. Thread-safe: the SDK stand-ins write from worker threads.
// Every line is kept in memory so tests and the automation driver can read what was logged.
class Log {
public:
    enum class Level { Info, Error };
    struct Line {
        Level level;
        std::string text;
    };

    static void info(const std::string& text);
    static void error(const std::string& text);

    // Where lines go besides memory. An empty path closes the file sink.
    static void setFile(const std::string& path);
    static void setEcho(bool toStandardError);

    // Lines logged since `cursor` (a count of lines); the cursor moves to the end.
    static std::vector<Line> since(std::size_t& cursor);
    static std::size_t count();
    static std::vector<Line> all();
    static bool contains(const std::string& text);
    static void clear();
};

}  // namespace pk
