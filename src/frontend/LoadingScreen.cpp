#include "frontend/LoadingScreen.h"

#include "core/DataManager.h"
#include "platform/engine/Log.h"

void LoadingScreen::assignTargets(int i) {
    if (!TargetsText) {
        pk::Log::error("LoadingScreen on \"" + object().path() + "\" has no text to show its target in");
        return;
    }
    if (DataManager::Instance && DataManager::Instance->practice) {
        TargetsText->setText(kPracticeText);
        return;
    }
    // The texts are scene data; a level number outside them keeps the panel's text as it was.
    if (i < 0 || static_cast<std::size_t>(i) >= targets.size()) {
        pk::Log::error("LoadingScreen on \"" + object().path() + "\" has no target text for entry " +
                       std::to_string(i) + " (it has " + std::to_string(targets.size()) + ")");
        return;
    }
    TargetsText->setText(targets[static_cast<std::size_t>(i)]);
}

void LoadingScreen::reflect(pk::Reflector<LoadingScreen>& r) {
    r.field("targets", &LoadingScreen::targets)
        .field("TargetsText", &LoadingScreen::TargetsText)
        .method("assignTargets", &LoadingScreen::assignTargets);
}
