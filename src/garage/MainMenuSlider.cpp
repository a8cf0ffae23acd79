/*
 * Switches between mode pages by hiding them all and then showing one page with its title.
 */
#include "garage/MainMenuSlider.h"

#include <string>

#include "frontend/UIController.h"

void MainMenuSlider::awake() { Instance = this; }

void MainMenuSlider::changeMenu(int i) {
    // Guarded here because the page index comes from animation data.
    if (i < 0 || i >= static_cast<int>(menus.size()) || i >= static_cast<int>(Texts.size())) {
        pk::Log::error("MainMenuSlider: no mode page " + std::to_string(i) + " (" + std::to_string(menus.size()) +
                       " pages, " + std::to_string(Texts.size()) + " titles)");
        return;
    }
    // Runs only after the index has passed, so a bad index leaves the current page on screen.
    setAllMenusDisable();
    if (menus[i]) menus[i]->setActive(true);
    if (Texts[i]) Texts[i]->setActive(true);
}

void MainMenuSlider::setAllMenusDisable() {
    pk::Animator* canvas = UIController::Instance ? UIController::Instance->canvasAnim.get() : nullptr;
    for (std::size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]) menus[i]->setActive(false);
        if (i < Texts.size() && Texts[i]) Texts[i]->setActive(false);
        // The canvas animator has a bool for each page, named by its number: "0", "1" and so on.
        // They are cleared even where a page object is unset.
        if (canvas) canvas->setBool(std::to_string(i), false);
    }
}

void MainMenuSlider::reflect(pk::Reflector<MainMenuSlider>& r) {
    r.method("changeMenu", &MainMenuSlider::changeMenu).field("menus", &MainMenuSlider::menus).field("Texts", &MainMenuSlider::Texts);
}
