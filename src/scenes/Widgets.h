#pragma once
#include <string>

namespace pk {
class Image;
class SceneObject;
class Text;
}  // namespace pk

// Small pieces the scene builders make their widgets from.
namespace scenes {

// A child `name` of `parent` carrying a Text that reads `text`.
pk::Text& textChild(pk::SceneObject& parent, const std::string& name, const std::string& text);

// Puts an Image showing `sprite` on `o`.
pk::Image& picture(pk::SceneObject& o, const std::string& sprite);

// Makes `text` show the active language's entry for `key` (data/texts/<locale>.json), now
// and after every language change. The text it was built with shows until the string tables
// are ready; an empty key leaves it as built. Returns `text`, so a builder can wrap its
// label call.
pk::Text& localize(pk::Text& text, const std::string& key);

}  // namespace scenes
