#pragma once
#include <string_view>

namespace pk {

// The game tests tags and names for containment, never equality ("DeathFloor" passes a test for "Floor").
inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace pk
