/*
 * Each line goes into a bounded queue and then to standard error and a file when those are on,
 * under one mutex. A line's number is `dropped` plus its index in the queue, so a reader can keep
 * a plain count as its cursor and resume from it even after older lines have left the queue.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <deque>

namespace pk {
namespace {

struct LogState {
    std::mutex mutex;
    // The latest kKeptLines lines; `dropped` lines came before lines.front().
    std::deque<Log::Line> lines;
    std::size_t dropped = 0;
    std::FILE* file = nullptr;
    bool echo = true;
};

LogState& state() {
    // Built on first use, so code that logs during static initialization finds it ready.
    static LogState s;
    return s;
}

void write(Log::Level level, const std::string& text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.lines.size() >= Log::kKeptLines) {
        s.lines.pop_front();
        ++s.dropped;
    }
    s.lines.push_back({level, text});
    const char* prefix = level == Log::Level::Error ? "[error] " : "[info] ";
    if (s.echo) std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", prefix, text.c_str());
        // Flushed per line, so the file already holds the latest lines if the process then dies.
        std::fflush(s.file);
    }
}

}  // namespace

void Log::info(const std::string& text) { write(Level::Info, text); }
void Log::error(const std::string& text) { write(Level::Error, text); }

void Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // Appends to an existing file. If it cannot be opened the pointer is null, and write() skips
    // the file.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

void Log::setEcho(bool toStandardError) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = toStandardError;
}

std::vector<Log::Line> Log::since(std::size_t& cursor) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t end = s.dropped + s.lines.size();
    if (cursor > end) cursor = end;  // a cursor from before the process's lines: nothing new
    const std::size_t from = cursor < s.dropped ? 0 : cursor - s.dropped;
    std::vector<Line> out(s.lines.begin() + static_cast<std::ptrdiff_t>(from), s.lines.end());
    cursor = end;
    return out;
}

std::size_t Log::count() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.dropped + s.lines.size();
}

std::vector<Log::Line> Log::all() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

bool Log::contains(const std::string& text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& l : s.lines)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Added before the queue is emptied, while its size is still known.
    s.dropped += s.lines.size();  // cursors taken before stay valid
    s.lines.clear();
}

}  // namespace pk
