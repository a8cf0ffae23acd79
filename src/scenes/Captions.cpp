/*
 * Adds a LocalizedText component to the label's own object, so the key lives beside the text it
 * controls.
 */
#include "scenes/Captions.h"

#include "platform/engine/SceneObject.h"
#include "platform/localization/LocalizedText.h"
#include "platform/ui/Text.h"

namespace scenes {

pk::Text& localize(pk::Text& text, const std::string& key) {
    if (key.empty()) return text;
    auto& localized = text.object().add<pk::loc::LocalizedText>();
    localized.key = key;
    return text;
}

}  // namespace scenes
