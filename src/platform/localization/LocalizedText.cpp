/*
 * Keeps a Text label in step with the active locale. Enabling subscribes to locale changes and
 * refreshes at once; each change, and each setKey(), leads back to refresh(), which looks the key
 * up and writes the result or a fallback.
 */
#include "platform/localization/LocalizedText.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/ui/Text.h"

namespace pk::loc {

void LocalizedText::setKey(std::string newKey) {
    key = std::move(newKey);
    loggedMissing_.clear();  // a new key is reported afresh
    refresh();
}

void LocalizedText::refresh() {
    LocalizationSettings& settings = LocalizationSettings::current();
    if (!settings.isInitialized() || key.empty()) return;
    Text* label = object().get<Text>();
    if (!label) {
        Log::error("LocalizedText on \"" + object().path() + "\" has no Text to write \"" + key + "\" into");
        return;
    }
    // Must come before the first setText(), or a translation would be taken for the built text;
    // later refreshes and new keys keep this first value.
    if (!built_) built_ = label->text();
    if (const std::string* found = settings.find(key)) {
        label->setText(*found);
        return;
    }
    // The key alone is compared, so switching to another locale that also lacks it logs nothing
    // more.
    if (loggedMissing_ != key) {
        loggedMissing_ = key;
        Log::error("No text for key \"" + key + "\" in locale \"" + settings.selectedLocale().identifier +
                   "\" (LocalizedText on \"" + object().path() + "\"); showing " +
                   (built_->empty() ? "the key" : "the built text"));
    }
    // With built text "Play" a missing key shows "Play"; with an empty label it shows the key.
    label->setText(built_->empty() ? key : *built_);
}

void LocalizedText::onEnable() {
    Ref<LocalizedText> self(this);
    listener_ = LocalizationSettings::current().onSelectedLocaleChanged([self](const Locale&) {
        if (self) self->refresh();
    });
    // Catches up with changes made while the component was disabled and not subscribed.
    refresh();
}

void LocalizedText::onDisable() {
    // The engine may already be gone at teardown, hence the pointer test; 0 means not subscribed,
    // as listener ids start at 1.
    if (Engine* engine = Engine::currentOrNull(); engine && listener_) engine->system<LocalizationSettings>().removeListener(listener_);
    listener_ = 0;
}

void LocalizedText::reflect(Reflector<LocalizedText>& r) {
    r.field("key", &LocalizedText::key).method("setKey", &LocalizedText::setKey).method("refresh", &LocalizedText::refresh);
}

}  // namespace pk::loc
