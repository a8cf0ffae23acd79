#include "frontend/UIController.h"

#include "core/AudioManager.h"
#include "core/DataManager.h"
#include "platform/engine/Time.h"
#include "services/AdsManager.h"

void UIController::awake() {
    onboarding = false;
    if (exitPannel) exitPannel->setActive(false);
    pk::Time::setTimeScale(1.0);
    Instance = this;
    makeMissingServices();
}

void UIController::makeMissingServices() {
    if (!AdsManager::Instance) pk::instantiate(adsManager);
    if (!DataManager::Instance) pk::instantiate(dataManager);
    if (!AudioManager::Instance) pk::instantiate(SoundManager);
}

void UIController::start() {
    if (AudioManager::Instance) AudioManager::Instance->soundchange();
}

void UIController::reflect(pk::Reflector<UIController>& r) {
    r.field("onboarding", &UIController::onboarding).field("exitPannel", &UIController::exitPannel);
}
