#include "platform/engine/Log.h"

#include <cstdio>

namespace pk {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<Log::Line> lines;
    std::FILE* file = nullptr;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

void write(Log::Level level, const std::string& text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Bound memory on very long runs: keep the last 100k lines.
    if (s.lines.size() >= 200000) s.lines.erase(s.lines.begin(), s.lines.begin() + 100000);
    s.lines.push_back({level, text});
    const char* prefix = level == Log::Level::Error ? "[error] " : "[info] ";
    if (s.echo) std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
    if (s.file) {
        std::fprintf(s.file, "%s%s\n", prefix, text.c_str());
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
    if (cursor > s.lines.size()) cursor = 0;  // the buffer was cleared or trimmed
    std::vector<Line> out(s.lines.begin() + static_cast<std::ptrdiff_t>(cursor), s.lines.end());
    cursor = s.lines.size();
    return out;
}

std::size_t Log::count() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.lines.size();
}

std::vector<Log::Line> Log::all() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.lines;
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
    s.lines.clear();
}

}  // namespace pk
