#include "frontend/LoadingScreen.h"

#include <algorithm>

#include "core/DataManager.h"
#include "level/ParkScore.h"
#include "level/StarRuleBook.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/localization/LocalizedText.h"

void LoadingScreen::showStars(int buildIndex) {
    pk::Text* text = StarsText.get();
    if (!text) return;  // a panel without the line says only its target
    const std::vector<StarRule>& rules = StarRuleBook::rulesFor(buildIndex);
    text->object().setActive(!rules.empty());
    if (!rules.empty()) text->setText(ParkScore::describeRule(rules.back(), static_cast<int>(rules.size())));
}

void LoadingScreen::assignTargets(int i) {
    showStars(i);
    if (!TargetsText) {
        pk::Log::error("LoadingScreen on \"" + object().path() + "\" has no text to show its target in");
        return;
    }
    auto* localized = TargetsText->object().get<pk::loc::LocalizedText>();
    if (DataManager::Instance && DataManager::Instance->practice) {
        if (localized) localized->setKey("");  // a fixed line: no key rewrites it
        TargetsText->setText(kPracticeText);
        return;
    }
    // The texts are scene data; a level number outside them keeps the panel's text as it was.
    if (i < 0 || static_cast<std::size_t>(i) >= targets.size()) {
        pk::Log::error("LoadingScreen on \"" + object().path() + "\" has no target text for entry " +
                       std::to_string(i) + " (it has " + std::to_string(targets.size()) + ")");
        return;
    }
    // Each entry is a key of the text tables; the line follows the player's language.
    const std::string& key = targets[static_cast<std::size_t>(i)];
    TargetsText->setText(pk::loc::LocalizationSettings::current().text(key));
    if (localized) localized->setKey(key);
}

void LoadingScreen::update() {
    shownSeconds += static_cast<float>(pk::Time::unscaledDeltaTime());
    // With 2.2 seconds expected, the bar is half full after 1.1 and stays full from 2.2 on. An
    // expected time of 0 or less shows it full at once and avoids the division.
    if (pk::Image* bar = Bar.get())
        bar->setFillAmount(expectedSeconds > 0.0f ? std::min(1.0f, shownSeconds / expectedSeconds) : 1.0f);
}

void LoadingScreen::reflect(pk::Reflector<LoadingScreen>& r) {
    r.field("targets", &LoadingScreen::targets)
        .field("TargetsText", &LoadingScreen::TargetsText)
        .field("Bar", &LoadingScreen::Bar)
        .field("StarsText", &LoadingScreen::StarsText)
        .field("expectedSeconds", &LoadingScreen::expectedSeconds)
        .method("assignTargets", &LoadingScreen::assignTargets);
}
