#pragma once
#include <vector>

#include "platform/engine/Engine.h"
#include "scenes/LevelFile.h"

namespace pk {
class Vehicle;
class VehicleControls;
}

// The autoplay bot: drives the player car along a level's route through the on-screen
// controls a player has (accelerator and brake pedals, the steering wheel or turn buttons,
// the gear slider), never by moving the car. It aims at a point a little ahead on the route
// (pure pursuit), keeps each leg's speed with the pedals, brakes in time for every stop, and
// waits at its hold points for a barrier to open or for traffic to pass.
class RouteDriver : public pk::Component {
    PK_COMPONENT(RouteDriver)
public:
    enum class Mode { Route, FullThrottle };

    scenes::Route route;
    Mode mode = Mode::Route;
    float lookahead = 2.2f;        // metres ahead at a standstill
    float lookaheadPerMps = 0.45f; // more per metre a second
    float planDeceleration = 2.2f; // m/s^2 the speed plan brakes with
    float gateLead = 0.9f;         // seconds before a barrier opens that the car sets off

    void start() override;
    void update() override;

    bool finished() const { return index_ >= route.points.size() && !route.loop; }
    std::size_t pointIndex() const { return index_; }
    int laps() const { return laps_; }

    static void reflect(pk::Reflector<RouteDriver>& r);

private:
    struct Pedals {
        bool gas = false, brake = false, handbrake = false;
        float steer = 0.0f;  // -1 left .. 1 right
        bool reverse = false;
    };
    bool stopsAt(std::size_t i) const;
    bool holdSatisfied(const scenes::RoutePoint& p);
    Pedals drive(pk::Vehicle& car);
    void apply(const Pedals& pedals, pk::Vehicle& car);
    void touch();
    void watchBarriers();
    pk::Vec3 legStart(std::size_t i) const;

    std::size_t index_ = 0;
    int laps_ = 0;
    pk::Vec3 origin_{0.0f};
    bool holding_ = false;
    int touchFrames_ = 0;
    std::vector<double> downSince_;  // per barrier: when it last went down (-1 while up)
};
