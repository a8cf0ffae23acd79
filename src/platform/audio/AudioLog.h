#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pk {

// The latest plays, one-shots, stops and natural ends of every audio source in the process,
// in order, so a test or the driver can tell which clip played on which source. A ring:
// the oldest entries make way once it holds kCapacity, so a long session stays flat.
class AudioLog {
public:
    static constexpr std::size_t kCapacity = 4096;

    struct Entry {
        std::string source;  // the source's object path
        std::string action;  // "play", "oneshot", "stop", "end"
        std::string clip;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // What was recorded since a cursor, and how many entries the ring dropped before they
    // could be read.
    struct Read {
        std::vector<Entry> entries;
        std::uint64_t lost = 0;
    };

    static void record(Entry entry);
    // What the ring holds, oldest first.
    static std::vector<Entry> entries();
    // Entries recorded since `cursor` (a count of entries ever recorded, 0 at the start);
    // the cursor moves to the end.
    static Read since(std::uint64_t& cursor);
    // Entries ever recorded (the cursor of "now").
    static std::uint64_t recorded();
    // How many held entries match; an empty field matches anything.
    static int count(const std::string& source, const std::string& action, const std::string& clip);
    // Empties the ring; the count of entries ever recorded goes on, so cursors stay valid.
    static void clear();
};

}  // namespace pk
