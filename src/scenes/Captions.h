#pragma once
#include <string>

namespace pk {
class Text;
}

namespace scenes {

// Makes `text` show the active language's entry for `key` (data/texts/<locale>.json), now
// and after every language change. The text it was built with shows until the string tables
// are ready; an empty key leaves it as built. Returns `text`, so a builder can wrap its
// label call.
pk::Text& localize(pk::Text& text, const std::string& key);

}  // namespace scenes
