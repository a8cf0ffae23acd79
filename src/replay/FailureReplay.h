#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/visual/Visual.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "replay/CarPose.h"
#include "replay/ClipPlayer.h"
#include "replay/LossReason.h"

// Behind the lose screen, a copy of the car drives the last seconds before the loss again, in
// a loop, with the level's camera following it and the reason in words on the screen. It
// begins when the lose screen shows and ends when the screen goes (a revive). The player may
// pause it, drag it along its bar, and watch it from behind the car or from straight above;
// none of that touches the lose screen's own timeline or its revive offer.
class FailureReplay : public pk::Component {
    PK_COMPONENT(FailureReplay)
public:
    pk::Ref<pk::SceneObject> copy;        // "ReplayCar", inactive between replays
    std::vector<pk::Ref<pk::Visual>> copyWheels;
    pk::Ref<pk::SceneObject> loseScreen;
    pk::Ref<pk::SceneObject> reasonLabel;  // the lose screen's "ReplayReason", a child per reason
    pk::Ref<pk::SceneObject> controls;     // the lose screen's "ReplayControls", shown while it plays
    pk::Ref<pk::Slider> bar;               // its "Scrub": where the clip stands
    pk::Ref<pk::Text> pauseWords;  // its "Pause" button's words
    pk::Ref<pk::Text> viewWords;   // its "View" button's words

    // The copy holds still at the end of the clip this long before the clip starts again.
    static constexpr int kHoldSteps = ClipPlayer::kHoldSteps;
    static constexpr float kTopHeight = 16.0f;  // metres above the copy, seen from the top
    static constexpr float kTopAside = 11.0f;   // the copy shows left of the lose screen's panels
    // The camera looks this far to the right of the copy, which then drives in the band left
    // of the lose screen's panels rather than behind them.
    static constexpr float kLookAside = 7.5f;

    // Called at the loss: the clip to play once the lose screen shows.
    void play(std::vector<CarPose> clip, LossReason reason);

    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    // The bar's controls: to a point of the clip (0 to 1), which pauses it there; pause or go
    // on; from behind the car or from above.
    void Scrub(float position);
    void TogglePause();
    void ToggleView();

    bool playing() const { return playing_; }
    bool paused() const { return clip_.paused(); }
    bool topView() const { return topView_; }
    int frame() const { return clip_.frame(); }
    int clipSteps() const { return clip_.steps(); }

    static void reflect(pk::Reflector<FailureReplay>& r);

private:
    void begin();
    void end();
    void followCopy();
    void hideCar(bool hidden);

    void showPose();
    void label();

    ClipPlayer clip_;
    LossReason reason_ = LossReason::Unknown;
    bool waiting_ = false;
    bool playing_ = false;
    bool topView_ = false;
};
