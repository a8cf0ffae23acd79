#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Template.h"

namespace pk {

class SceneObject;

// Traffic: a pool of cars made from one template when the controller wakes, all inactive.
// Each frame it wakes or parks a few of them until the active share of the pool meets
// `targetDensity`; active cars drive round their loop of waypoints at `speed`, facing
// the way they go. Movement is kinematic (straight along each leg) and deterministic.
class TrafficController : public Component {
    PK_COMPONENT(TrafficController)
public:
    Template carTemplate;                  // one traffic car; set by the scene
    int poolSize = 20;                     // cars made at wake-up
    float targetDensity = 0.5f;            // share of the pool that should drive, 0..1
    std::vector<std::vector<Vec3>> loops;  // closed loops of world positions; the last point joins the first
    float speed = 8.0f;                    // metres per second of scaled time
    int changesPerFrame = 2;               // cars woken or parked per frame on the way to the target

    // Cars in the pool (fewer than poolSize only if some were destroyed from outside).
    int poolCount() const;
    int activeCount() const;
    // The target as a number of cars: targetDensity of the pool, rounded to the nearest car.
    int targetCount() const;
    // Sets the target as a number of cars (clamped to the pool).
    void setTargetCount(int cars);

    // Where the pool's cars are, for tests and tools: their objects in pool order.
    std::vector<SceneObject*> pool() const;
    // The loop an active car drives (-1 when parked) and how far along it, in metres.
    int loopOf(const SceneObject& car) const;
    float distanceOf(const SceneObject& car) const;
    // Length of a loop in metres (0 for one that cannot be driven).
    float loopLength(int loop) const;

    void awake() override;
    void update() override;
    void onDestroy() override;

    static void reflect(Reflector<TrafficController>& r);

private:
    struct Car {
        Ref<SceneObject> object;
        int loop = -1;  // -1: parked
        float distance = 0.0f;
        std::uint64_t wokenOrder = 0;
    };
    struct LoopGeometry {
        std::vector<Vec3> points;
        std::vector<float> starts;  // distance at which each leg begins
        std::vector<Quat> ahead;    // each leg's facing, driven forwards and backwards
        std::vector<Quat> back;
        float length = 0.0f;
    };

    void buildPool();
    void refreshGeometry();
    bool wakeOne();
    bool parkOne();
    void place(Car& car, bool backwards) const;
    const Car* carOf(const SceneObject& object) const;

    std::vector<Car> cars_;
    std::vector<LoopGeometry> geometry_;
    std::vector<std::vector<Vec3>> geometrySource_;  // the loops the geometry was built from
    std::uint64_t wakeCounter_ = 0;
    bool reportedNoLoop_ = false;
};

}  // namespace pk
