#pragma once
#include <string>
#include <vector>

namespace pk {

// Every play, one-shot, stop and natural end of every audio source in the process, in
// order, so a test can tell which clip played on which source.
class AudioLog {
public:
    struct Entry {
        std::string source;  // the source's object path
        std::string action;  // "play", "oneshot", "stop", "end"
        std::string clip;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static void record(Entry entry);
    static std::vector<Entry> entries();
    // How many entries match; an empty field matches anything.
    static int count(const std::string& source, const std::string& action, const std::string& clip);
    static void clear();
};

}  // namespace pk
