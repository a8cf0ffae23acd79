/*
 * Holds the log in a single mutex-guarded deque behind a function-local static, so it exists from
 * the first call on. Readers get copies made under the lock and never a reference into the ring.
 * Positions are counts of entries ever recorded, which since() turns into deque offsets.
 */
#include "platform/audio/AudioLog.h"

#include <deque>
#include <mutex>

namespace pk {

namespace {
struct Ring {
    std::mutex mutex;
    std::deque<AudioLog::Entry> entries;
    std::uint64_t recorded = 0;  // entries ever recorded; the newest held one is recorded - 1
};
Ring& ring() {
    static Ring r;
    return r;
}
}  // namespace

void AudioLog::record(Entry entry) {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    if (r.entries.size() >= kCapacity) r.entries.pop_front();
    r.entries.push_back(std::move(entry));
    ++r.recorded;
}

std::vector<AudioLog::Entry> AudioLog::entries() {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    return {r.entries.begin(), r.entries.end()};
}

AudioLog::Read AudioLog::since(std::uint64_t& cursor) {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    // With 5000 recorded and 4096 held, the oldest held entry is number 904: a cursor at 900
    // reports 4 lost and reads from offset 0, one at 1000 from offset 96.
    const std::uint64_t oldest = r.recorded - r.entries.size();
    Read read;
    if (cursor > r.recorded) cursor = r.recorded;  // a cursor from the future reads nothing
    if (cursor < oldest) {
        read.lost = oldest - cursor;
        cursor = oldest;
    }
    read.entries.assign(r.entries.begin() + static_cast<std::ptrdiff_t>(cursor - oldest), r.entries.end());
    cursor = r.recorded;
    return read;
}

std::uint64_t AudioLog::recorded() {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    return r.recorded;
}

int AudioLog::count(const std::string& source, const std::string& action, const std::string& clip) {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    int n = 0;
    for (const auto& e : r.entries)
        if ((source.empty() || e.source == source) && (action.empty() || e.action == action) &&
            (clip.empty() || e.clip == clip))
            ++n;
    return n;
}

void AudioLog::clear() {
    Ring& r = ring();
    std::lock_guard lock(r.mutex);
    // recorded stays, so since() reports entries cleared before a cursor reached them as lost.
    r.entries.clear();
}

}  // namespace pk
