/*
 * Turns JSON into a key-to-text map, with fromFile() reading the whole file and handing it to
 * fromJson(). Problems are logged and never thrown, so callers get a usable table either way.
 */
#include "platform/localization/StringTable.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace pk::loc {

StringTable StringTable::fromJson(const std::string& text, const std::string& source) {
    StringTable table;
    // The false argument turns parse exceptions off; bad input, including an empty file, yields a
    // discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        Log::error("Text table " + source + " is not valid JSON; its texts show as their keys");
        return table;
    }
    if (!doc.is_object()) {
        Log::error("Text table " + source + " must be an object of key to text; its texts show as their keys");
        return table;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            Log::error("Text table " + source + ": entry \"" + it.key() + "\" is not text; skipped");
            continue;
        }
        table.entries_[it.key()] = it.value().get<std::string>();
    }
    // Reached even when entries were skipped or the object was empty, so loaded() speaks for the
    // document and not for its entries.
    table.loaded_ = true;
    return table;
}

StringTable StringTable::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("Text table " + path + " cannot be read; its texts show as their keys");
        return StringTable();
    }
    std::ostringstream content;
    content << in.rdbuf();
    return fromJson(content.str(), path);
}

// The pointer stays good while the table lives and the entry is neither erased nor overwritten,
// since std::map does not move its nodes.
const std::string* StringTable::find(const std::string& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace pk::loc
