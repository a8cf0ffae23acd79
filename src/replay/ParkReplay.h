#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/visual/Visual.h"
#include "replay/CarPose.h"
#include "replay/ClipPlayer.h"

// Behind the win screen, a copy of the car drives the last seconds before the park again, in
// a loop, seen from straight above the bay, with the bay's outline and the car's final
// footprint drawn over the ground. It begins when the win screen shows, while its switch is on.
class ParkReplay : public pk::Component {
    PK_COMPONENT(ParkReplay)
public:
    pk::Ref<pk::SceneObject> copy;  // "ParkReplayCar", inactive until the replay
    std::vector<pk::Ref<pk::Visual>> copyWheels;
    pk::Ref<pk::SceneObject> winScreen;
    pk::Ref<pk::SceneObject> bay;        // "ParkingArea": the bay's centre and axes
    pk::Ref<pk::SceneObject> outline;    // the bay's outline, shown while the replay plays
    pk::Ref<pk::SceneObject> footprint;  // the car's place at the win, shown likewise

    static constexpr int kSteps = 500;         // ten seconds of physics steps
    static constexpr float kHeight = 19.0f;  // metres above the bay
    static constexpr float kAside = 13.5f;   // the bay shows left of the win panel
    static constexpr float kLeadIn = 2.5f;   // metres out of the bay's open end, the view's middle

    // Called at the win: the clip to play once the win screen shows.
    void play(std::vector<CarPose> clip);

    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    bool playing() const { return playing_; }
    int frame() const { return clip_.frame(); }
    int clipSteps() const { return clip_.steps(); }

    static void reflect(pk::Reflector<ParkReplay>& r);

private:
    void begin();
    void end();
    void showCar(bool shown);

    ClipPlayer clip_;
    bool waiting_ = false;
    bool playing_ = false;
};
