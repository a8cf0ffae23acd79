#pragma once
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/visual/Visual.h"
#include "replay/CarPose.h"

// The translucent car that drives the level's best park again, step for step with the run
// being played: it has no collider and touches nothing. It waits at the start until the run
// starts and stays where it parked once its poses run out.
class GhostCar : public pk::Component {
    PK_COMPONENT(GhostCar)
public:
    std::shared_ptr<const std::vector<CarPose>> poses;
    std::vector<pk::Ref<pk::Visual>> wheels;

    void start() override;
    void fixedUpdate() override;
    // Out of the picture while the player's ghost switch is off; it keeps step all the same.
    void update() override;
    bool shown() const { return shown_; }

    int step() const { return step_; }
    int poseCount() const { return poses ? static_cast<int>(poses->size()) : 0; }

    static void reflect(pk::Reflector<GhostCar>& r);

private:
    void show(std::size_t index);
    int step_ = 0;
    bool shown_ = true;
};
