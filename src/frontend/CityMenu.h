#pragma once
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

// The lock on the city page: the city opens once the last main level is unlocked. Checked
// every time the page is shown, so it opens as soon as that level is reached.
class CityMenu : public pk::Component {
    PK_COMPONENT(CityMenu)
public:
    pk::Ref<pk::Button> PlayButton;
    pk::Ref<pk::SceneObject> TextField;
    pk::Ref<pk::Image> Bg;

    void onEnable() override;
    // The check itself (also what the activation step runs).
    void CheckLock();

    static void reflect(pk::Reflector<CityMenu>& r);
};
