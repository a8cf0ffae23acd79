#pragma once
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "platform/anim/Animator.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"

// The main menu's controller. For now: its creation steps, which make the long-lived
// services; the menu itself comes later.
class UIController : public pk::Component {
    PK_COMPONENT(UIController)
public:
    static inline pk::Ref<UIController> Instance;

    pk::Ref<pk::Animator> HeaderAnim;
    pk::Template adsManager;
    pk::Template dataManager;
    pk::Template SoundManager;
    pk::Ref<pk::SceneObject> exitPannel;
    pk::Ref<pk::SceneObject> DailyRewardPannel;
    bool dailyreward = false;
    pk::Ref<pk::SceneObject> adNativePanel;
    pk::Ref<pk::RawImage> adIcon;
    pk::Ref<pk::RawImage> adChoices;
    pk::Ref<pk::Text> adHeadline;
    pk::Ref<pk::Text> adBody;
    pk::Ref<pk::Text> adCallToAction;
    pk::Ref<pk::Text> adAdvertiser;
    bool onboarding = false;

    void awake() override;
    void start() override;

    // The services' part of the creation steps: whichever is missing, in this order.
    void makeMissingServices();

    static void reflect(pk::Reflector<UIController>& r);
};
