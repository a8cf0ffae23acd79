#pragma once
// Level 3 with 40 traffic cars on two loops beside it: the busy level the benchmarks share,
// and a watch on a level played for a benchmark that tells whether it really was played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "level/UiManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Names.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "scenes/LevelFile.h"
#include "Proof.h"

namespace bench {

// Level 3 as its file has it, less its sign board: a driven car reaches the board within
// seconds and it holds the game at time scale 0 for its message, and a paused game is not
// what a benchmark of a running level means to time. With `openGround` the car starts on the
// open ground west of the course (the lane it starts in is a slalom between two barriers),
// so a car held straight drives for half a minute at kDrivePedal before it comes to
// anything: the traffic's loops are 14 m to its side and the ground's end 150 m ahead.
inline scenes::LevelDescription level3(bool openGround = true) {
    scenes::LevelDescription level = *scenes::loadLevelFile("level3.json").level;
    std::erase_if(level.props, [](const scenes::Prop& p) { return p.kind == scenes::Prop::Kind::SignBoard; });
    if (openGround) level.start.position = pk::Vec3(-15.0f, 0.6f, 0.0f);
    return level;
}

inline scenes::LevelDescription busyLevel(bool openGround = true) {
    scenes::LevelDescription level = level3(openGround);
    level.traffic->poolSize = 40;
    level.traffic->density = 40;
    level.traffic->loops = {{{30, 0.5f, 0}, {30, 0.5f, 150}, {45, 0.5f, 150}, {45, 0.5f, 0}},
                            {{-30, 0.5f, 0}, {-30, 0.5f, 150}, {-45, 0.5f, 150}, {-45, 0.5f, 0}}};
    return level;
}

// The benchmarks' pedal: about 14.5 km/h once under way.
inline constexpr float kDrivePedal = 0.4f;

// The level loaded in the engine as the game plays it: the game's scenes registered, the
// long-lived services made as the menu makes them, then the level built as a scene of its own.
inline void playLevel(pk::Engine& engine, const scenes::LevelDescription& level, const std::string& scene = "Bench") {
    scenes::registerBuildList(engine);
    engine.addScene(scene, [level](pk::Scene&) { scenes::buildLevel(level); });
    scenes::makeLongLivedServices();
    engine.loadSceneNow(engine.buildIndexOf(scene));
}

// Counts the player car's touches of anything but the floor (a wall, a barrier, a car).
class TouchCounter : public pk::Component {
    PK_COMPONENT(TouchCounter)
public:
    int touches = 0;
    void onCollisionEnter(const pk::Collision& c) override {
        if (const pk::SceneObject* o = c.object.get(); o && !pk::contains(o->tag, "Floor")) ++touches;
    }
};

// What a level run for a benchmark was, frame by frame: frames with the game paused (at
// time scale 0, or held as in the background), frames with the level decided, physics steps run, the metres the player car moved, and
// its touches. `frame()` after each engine frame; the car is followed across replays.
class LevelWatch {
public:
    void frame() {
        ++frames;
        if (pk::Time::timeScale() == 0.0 || pk::Engine::current().held()) ++pausedFrames;
        if (!UiManager::Instance || UiManager::Instance->gameOver) ++overFrames;
        const std::int64_t steps = pk::PhysicsWorld::current().stats().steps;
        if (started_) physicsSteps += std::max<std::int64_t>(0, steps - lastSteps_);
        lastSteps_ = steps;
        started_ = true;
        pk::Vehicle* car = pk::Vehicle::active().get();
        if (car != car_.get()) {
            car_ = pk::Ref<pk::Vehicle>(car);
            if (car) {
                counter_ = pk::Ref<TouchCounter>(car->object().get<TouchCounter>() ? car->object().get<TouchCounter>()
                                                                                   : &car->object().add<TouchCounter>());
                touchesBefore_ = touches;
                last_ = car->transform().position();
            }
        }
        if (car) {
            const pk::Vec3 at = car->transform().position();
            metres += glm::distance(at, last_);
            last_ = at;
            speedKmh = car->speedKmh();
            if (counter_) touches = touchesBefore_ + counter_->touches;
        }
    }
    // Every figure beside the benchmark's own.
    void report(benchmark::State& state) const {
        state.counters["paused_frames"] = double(pausedFrames);
        state.counters["level_over_frames"] = double(overFrames);
        state.counters["physics_steps"] = double(physicsSteps);
        state.counters["car_metres"] = metres;
        state.counters["touches"] = double(touches);
    }
    // The claims of a running level: never paused, never decided, `steps` physics steps (one
    // either way), the car moved at least `leastMetres` and touched nothing.
    bool checkRunning(benchmark::State& state, std::int64_t steps, double leastMetres) const {
        return require(state, pausedFrames == 0, "paused_frames=0") &&
               require(state, overFrames == 0, "level_over_frames=0 (the level is still being played)") &&
               require(state, std::abs(physicsSteps - steps) <= 1, "physics_steps=" + std::to_string(steps)) &&
               require(state, metres >= leastMetres, "the car moved " + std::to_string(leastMetres) + " m or more") &&
               require(state, touches == 0, "touches=0 (the car is clear of the walls)");
    }

    std::int64_t frames = 0, pausedFrames = 0, overFrames = 0, physicsSteps = 0;
    double metres = 0.0;
    float speedKmh = 0.0f;
    int touches = 0;

private:
    bool started_ = false;
    std::int64_t lastSteps_ = 0;
    pk::Ref<pk::Vehicle> car_;
    pk::Ref<TouchCounter> counter_;
    int touchesBefore_ = 0;
    pk::Vec3 last_{0.0f};
};

}  // namespace bench
