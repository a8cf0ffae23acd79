/*
 * Makes the city's play button pressable once the highest unlocked level reaches Maximumlevels and
 * shows the lock text until then; a missing progress store counts as locked.
 */
#include "frontend/CityMenu.h"

#include "core/DataManager.h"

void CityMenu::onEnable() { CheckLock(); }

void CityMenu::CheckLock() {
    auto* data = DataManager::Instance.get();
    const bool open = data && data->hieghestUnlockedLevel >= data->Maximumlevels;
    if (PlayButton) PlayButton->setInteractable(open);
    if (TextField) TextField->setActive(!open);
    // Opening turns the background white; a locked page keeps the colour it has.
    if (open && Bg) Bg->setColor(pk::Color::white());
}

void CityMenu::reflect(pk::Reflector<CityMenu>& r) {
    r.method("CheckLock", &CityMenu::CheckLock)
        .field("PlayButton", &CityMenu::PlayButton)
        .field("TextField", &CityMenu::TextField)
        .field("Bg", &CityMenu::Bg);
}
