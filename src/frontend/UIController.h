#pragma once
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"

// The main menu's controller. For now: its creation steps, which make the long-lived
// services; the menu itself comes later.
class UIController : public pk::Component {
    PK_COMPONENT(UIController)
public:
    static inline pk::Ref<UIController> Instance;

    pk::Template adsManager;
    pk::Template dataManager;
    pk::Template SoundManager;
    pk::Ref<pk::SceneObject> exitPannel;
    bool onboarding = false;

    void awake() override;
    void start() override;

    // The services' part of the creation steps: whichever is missing, in this order.
    void makeMissingServices();

    static void reflect(pk::Reflector<UIController>& r);
};
