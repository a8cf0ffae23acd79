#pragma once
#include <vector>

#include "platform/engine/Engine.h"

// The front page's three mode pages (0 Parking lot, 1 Shipyard, 2 City) and their titles;
// exactly one page shows at a time.
class MainMenuSlider : public pk::Component {
    PK_COMPONENT(MainMenuSlider)
public:
    static inline pk::Ref<MainMenuSlider> Instance;

    std::vector<pk::Ref<pk::SceneObject>> menus;
    std::vector<pk::Ref<pk::SceneObject>> Texts;

    void awake() override;

    void changeMenu(int i);

    static void reflect(pk::Reflector<MainMenuSlider>& r);

private:
    void setAllMenusDisable();
};
