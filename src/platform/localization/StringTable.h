#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace pk::loc {

// The texts of one locale, by key. Read from a JSON object of key to text; a file that is
// missing or malformed is logged and gives an empty table (lookups then fall back to keys),
// and an entry whose value is not text is logged and skipped.
class StringTable {
public:
    StringTable() = default;

    // `source` names the text in log lines (a file name).
    static StringTable fromJson(const std::string& text, const std::string& source);
    static StringTable fromFile(const std::string& path);

    // The text for `key`, or nullptr when the table has none.
    const std::string* find(const std::string& key) const;
    void set(const std::string& key, std::string text) { entries_[key] = std::move(text); }
    std::size_t size() const { return entries_.size(); }
    // False when the source could not be read or parsed.
    bool loaded() const { return loaded_; }

private:
    std::map<std::string, std::string> entries_;
    bool loaded_ = false;
};

}  // namespace pk::loc
