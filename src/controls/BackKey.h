#pragma once
#include <memory>
#include <vector>

#include "controls/Backmap.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"

// The device back key (escape) on one screen, through the game's back-action map: on each
// press (not while held) a full-screen advert on screen takes it and closes once its close
// control shows; otherwise an open one of `lists` closes without a pick, as a touch beside it
// does; otherwise, unless one of `waits` is shown, the first shown, pressable one of `buttons`
// is clicked, as a finger would (dialogs on top first, the header's back last). A press that
// began before this screen started (in the scene before) is let go unanswered.
class BackKey : public pk::Component, public IEscapeActions {
    PK_COMPONENT(BackKey)
public:
    std::vector<pk::Ref<pk::Dropdown>> lists;
    std::vector<pk::Ref<pk::Button>> buttons;
    std::vector<pk::Ref<pk::SceneObject>> waits;  // shown: the screen wants an answer of its own

    BackKey();
    ~BackKey() override;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void OnGoback(const pk::input::CallbackContext& context) override;

    // One press, as the key gives it.
    void back();

    static void reflect(pk::Reflector<BackKey>& r);

private:
    void listen(bool on);

    std::unique_ptr<Backmap> map_;
};
