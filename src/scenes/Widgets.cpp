/*
 * Adds text, image and translation components to scene objects and hands back a reference, so that
 * a builder can go on setting up the widget it just made.
 */
#include "scenes/Widgets.h"

#include "platform/engine/Engine.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace scenes {

pk::Text& textChild(pk::SceneObject& parent, const std::string& name, const std::string& text) {
    auto& t = pk::create(name, &parent).add<pk::Text>();
    t.setText(text);
    return t;
}

pk::Image& picture(pk::SceneObject& o, const std::string& sprite) {
    auto& image = o.add<pk::Image>();
    image.setSprite(sprite);
    return image;
}

pk::Text& localize(pk::Text& text, const std::string& key) {
    if (key.empty()) return text;
    // Each call with a key adds another component, so one call per label is enough.
    auto& localized = text.object().add<pk::loc::LocalizedText>();
    localized.key = key;
    return text;
}

}  // namespace scenes
