#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/visual/Visual.h"
#include "replay/CarPose.h"
#include "replay/LossReason.h"

// Behind the lose screen, a copy of the car drives the last seconds before the loss again, in
// a loop, with the level's camera following it and the reason in words on the screen. It
// begins when the lose screen shows and ends when the screen goes (a revive).
class FailureReplay : public pk::Component {
    PK_COMPONENT(FailureReplay)
public:
    pk::Ref<pk::SceneObject> copy;        // "ReplayCar", inactive between replays
    std::vector<pk::Ref<pk::Visual>> copyWheels;
    pk::Ref<pk::SceneObject> loseScreen;
    pk::Ref<pk::SceneObject> reasonLabel;  // the lose screen's "ReplayReason", a child per reason

    // The copy holds still at the end of the clip this long before the clip starts again.
    static constexpr int kHoldSteps = 50;
    // The camera looks this far to the right of the copy, which then drives in the band left
    // of the lose screen's panels rather than behind them.
    static constexpr float kLookAside = 7.5f;

    // Called at the loss: the clip to play once the lose screen shows.
    void play(std::vector<CarPose> clip, LossReason reason);

    void update() override;
    void fixedUpdate() override;

    bool playing() const { return playing_; }
    int frame() const { return frame_; }
    int clipSteps() const { return static_cast<int>(clip_.size()); }

    static void reflect(pk::Reflector<FailureReplay>& r);

private:
    void begin();
    void end();
    void followCopy();
    void hideCar(bool hidden);

    std::vector<CarPose> clip_;
    LossReason reason_ = LossReason::Unknown;
    bool waiting_ = false;
    bool playing_ = false;
    int frame_ = 0;
};
