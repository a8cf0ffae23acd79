/*
 * Reads a JSON sheet of screen layouts and captions, and finds the entry that fits a scene object.
 * load stores each path from the object upwards and files the entry under the object's own name;
 * find looks up that name and then compares ancestors. Entries and captions are handed out by
 * pointer or reference, valid until the next load.
 */
#include "platform/ui/UiLayoutSheet.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {

// A missing key gives nothing, so the caller can tell it from a set value. A malformed one throws,
// and load then skips that entry.
std::optional<Vec2> pair(const nlohmann::json& e, const char* key) {
    auto it = e.find(key);
    if (it == e.end()) return std::nullopt;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw std::runtime_error(std::string("\"") + key + "\" must be two numbers");
    return Vec2((*it)[0].get<float>(), (*it)[1].get<float>());
}

// "Canvas/Panel/Title" becomes Title, Panel, Canvas, the order in which find climbs through the
// parents.
std::vector<std::string> splitUp(const std::string& path) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        names.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return {names.rbegin(), names.rend()};
}

}  // namespace

bool UiLayoutSheet::load(const std::string& file) {
    // Cleared before reading, so a failed load leaves the sheet empty rather than holding the
    // previous file's entries.
    entries_.clear();
    byName_.clear();
    captions_.clear();
    std::ifstream in(file);
    // With exceptions turned off, bad JSON comes back as a discarded value, which is tested below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!in || doc.is_discarded() || !doc.is_object()) {
        Log::error("Screen layouts \"" + file + "\" could not be read; screens keep their plain layout");
        return false;
    }
    if (auto it = doc.find("captions"); it != doc.end() && it->is_object())
        for (const auto& [sprite, text] : it->items())
            if (text.is_string()) captions_[sprite] = text.get<std::string>();
    auto list = doc.find("layout");
    // A file without a layout list still counts as loaded, with its captions kept.
    if (list == doc.end() || !list->is_array()) return true;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& e = (*list)[i];
        // Each entry has its own try, so one bad entry is logged and the rest still load.
        try {
            if (!e.is_object() || !e.contains("path") || !e["path"].is_string() || e["path"].get<std::string>().empty())
                throw std::runtime_error("needs a \"path\"");
            SheetEntry entry;
            entry.path = splitUp(e["path"].get<std::string>());
            entry.anchorMin = pair(e, "anchorMin");
            entry.anchorMax = pair(e, "anchorMax");
            // "anchor" sets both corners to one point and wins over anchorMin and anchorMax.
            if (auto both = pair(e, "anchor")) entry.anchorMin = entry.anchorMax = both;
            entry.pivot = pair(e, "pivot");
            entry.size = pair(e, "size");
            entry.position = pair(e, "position");
            entry.card = e.value("card", false);
            entry.backdrop = e.value("backdrop", false);
            entry.title = e.value("title", std::string());
            // The index is taken before the entry is added, when the size equals its coming
            // position, and before the move empties its path.
            byName_[entry.path.front()].push_back(entries_.size());
            entries_.push_back(std::move(entry));
        } catch (const std::exception& ex) {
            Log::error("Screen layouts \"" + file + "\": entry " + std::to_string(i) + " skipped: " + ex.what());
        }
    }
    return true;
}

const SheetEntry* UiLayoutSheet::find(const SceneObject& object) const {
    auto it = byName_.find(object.name);
    if (it == byName_.end()) return nullptr;
    const SheetEntry* best = nullptr;
    for (std::size_t index : it->second) {
        const SheetEntry& e = entries_[index];
        const SceneObject* o = &object;
        bool match = true;
        for (const std::string& name : e.path) {
            // "*" stands for any one ancestor, but there must be one: a path longer than the
            // object's chain of parents does not match.
            if (!o || (name != "*" && name != o->name)) {
                match = false;
                break;
            }
            o = o->parent();
        }
        // The longest matching path wins, so "Panel/Title" beats "Title". Between equal lengths
        // the earlier entry in the file stays.
        if (match && (!best || e.path.size() > best->path.size())) best = &e;
    }
    return best;
}

const std::string& UiLayoutSheet::caption(const std::string& sprite) const {
    // Static, so the reference returned for an unknown sprite stays valid after the call.
    static const std::string none;
    auto it = captions_.find(sprite);
    return it == captions_.end() ? none : it->second;
}

}  // namespace pk
