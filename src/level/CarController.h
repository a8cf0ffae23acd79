#pragma once
#include <optional>
#include <vector>

#include "level/hitObs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

// The player car's level rules: loses the level on a fall, a long time in the air, a death
// floor or heavy damage; wins it after a long enough stay in the parking area; remembers the
// last checkpoint and the obstacles knocked so that a revive can put them back.
class CarController : public pk::Component {
    PK_COMPONENT(CarController)
public:
    static inline pk::Ref<CarController> Instance;

    int WinCount = 0;
    pk::Ref<pk::SceneObject> LastCheckpoint;
    std::vector<pk::Ref<pk::SceneObject>> obstaclesList;
    hitObs HitObjects;

private:
    int NotGroundedCount = 0;
    bool wheelOnDeathFloor_ = false;

public:
    void awake() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const pk::Collision& collision) override;
    void onTriggerEnter(const pk::TriggerContact& other) override;
    void onTriggerStay(const pk::TriggerContact& other) override;
    void onTriggerExit(const pk::TriggerContact& other) override;

    // Puts the car back at the last checkpoint after a revive advert has paid out.
    void Revive();

    int notGroundedCount() const { return NotGroundedCount; }
    int recordedObstacles() const { return static_cast<int>(HitObjects.size()); }

    // Thresholds of the rules.
    static constexpr float kFallHeight = -5.0f;
    static constexpr int kAirborneFrames = 500;
    static constexpr int kParkingStays = 75;  // the next stay wins
    static constexpr int kWon = 150;
    static constexpr float kCrashDamage = 90.0f;
    static constexpr float kObstacleDamage = 50.0f;
    static constexpr double kFrozenAfterRevive = 1.0;

    // The heading (degrees about the vertical, 0 along +z) a scene's parking rule asks of
    // the car, when it asks one: the level's painted arrow points there.
    static std::optional<float> parkingHeading(int sceneIndex);

    static void reflect(pk::Reflector<CarController>& r);

private:
    void parkingRule();
    void scorePark();
    void obstacleRule(const pk::Collision& collision);
    pk::Routine waitAfterrespawn();
};
