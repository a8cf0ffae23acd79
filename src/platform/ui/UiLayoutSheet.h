#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"

namespace pk {

class SceneObject;

// Where an object without a RectTransform of its own goes on screen, and how a holder of
// widgets looks (a card, a dimmed backdrop behind it, a title).
struct SheetEntry {
    std::vector<std::string> path;  // names from the object up, "*" for any one name
    std::optional<Vec2> anchorMin, anchorMax, pivot, size, position;
    bool card = false;      // drawn as a rounded card with a shadow
    bool backdrop = false;  // the screen behind it dimmed (a dialog)
    std::string title;      // drawn large at the top of its box
};

// The screens' layouts as data (data/ui/layout.json): entries matched by the end of an
// object's path ("KestrelCanvas/Accelerator" matches it under any root), and the captions
// drawn on pictures named by sprite where no artwork is loaded. Read once; a damaged file
// is logged and leaves the screens in their plain column layout.
class UiLayoutSheet {
public:
    bool load(const std::string& path);
    // The most specific entry (longest path) matching `object`, or nullptr.
    const SheetEntry* find(const SceneObject& object) const;
    // The caption for a sprite ("" when none).
    const std::string& caption(const std::string& sprite) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<SheetEntry> entries_;
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;  // last name -> entries
    std::unordered_map<std::string, std::string> captions_;
};

}  // namespace pk
