#include "platform/audio/AudioLog.h"

#include <mutex>

namespace pk {

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::vector<AudioLog::Entry>& log() {
    static std::vector<AudioLog::Entry> entries;
    return entries;
}
}  // namespace

void AudioLog::record(Entry entry) {
    std::lock_guard lock(logMutex());
    log().push_back(std::move(entry));
}

std::vector<AudioLog::Entry> AudioLog::entries() {
    std::lock_guard lock(logMutex());
    return log();
}

int AudioLog::count(const std::string& source, const std::string& action, const std::string& clip) {
    std::lock_guard lock(logMutex());
    int n = 0;
    for (const auto& e : log())
        if ((source.empty() || e.source == source) && (action.empty() || e.action == action) &&
            (clip.empty() || e.clip == clip))
            ++n;
    return n;
}

void AudioLog::clear() {
    std::lock_guard lock(logMutex());
    log().clear();
}

}  // namespace pk
