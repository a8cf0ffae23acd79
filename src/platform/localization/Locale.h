#pragma once
#include <string>

namespace pk::loc {

// One language the game can be shown in, known by its identifier ("en", "pt"). Two locales
// are the same locale when their identifiers are equal; an empty identifier means none.
struct Locale {
    std::string identifier;
    std::string name;  // how the language calls itself, for lists and log lines

    bool valid() const { return !identifier.empty(); }
    friend bool operator==(const Locale& a, const Locale& b) { return a.identifier == b.identifier; }
};

}  // namespace pk::loc
