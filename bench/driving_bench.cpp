// The driving figures of every car of the car table, measured on the real car rig at 60
// frames per second: acceleration, top speed and gears, braking, the crawl at a third of the
// pedal, coasting, a tap of the on-screen pedal, reverse, full steer at 40 km/h, standing
// on a ramp and on one very large ground box. Prints a table; times nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "garage/CarTable.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/CarRig.h"

namespace {

using pk::Vec3;
constexpr double kFrame = 1.0 / 60.0;

// One car on the ground, facing +z, settled on its wheels.
struct Run {
    std::unique_ptr<pk::Engine> engine = std::make_unique<pk::Engine>();
    pk::Vehicle* v = nullptr;
    pk::RigidBody* body = nullptr;

    // Ground: tiles of 200 x 500 m from z = -250 on (or one box of 2,000 x 8,000 m), tilted
    // by `slopeDegrees` about x (nose up).
    Run(int car, float slopeDegrees = 0.0f, bool oneHugeBox = false) {
        const pk::Quat tilt = glm::angleAxis(glm::radians(-slopeDegrees), Vec3(1, 0, 0));
        if (oneHugeBox) {
            auto& g = pk::create("Floor");
            g.transform().setLocalPosition(Vec3(0, -0.5f, 3750));
            g.add<pk::BoxCollider>().size = Vec3(2000, 1, 8000);
        } else {
            for (int i = 0; i < 14; ++i) {
                auto& g = pk::create("Floor" + std::to_string(i));
                g.transform().setLocalPosition(tilt * Vec3(0, -0.5f, -250.0f + 500.0f * float(i) + 250.0f));
                g.transform().setLocalRotation(tilt);
                g.add<pk::BoxCollider>().size = Vec3(200, 1, 500.5f);
            }
        }
        auto& o = pk::instantiate(scenes::carTemplate(car));
        o.transform().setPosition(Vec3(0, 0.05f, 0));
        o.transform().setRotation(tilt);
        v = o.get<pk::Vehicle>();
        body = o.get<pk::RigidBody>();
        v->brake = 1.0f;
        seconds(1.5);
        v->brake = 0.0f;
    }
    void frame() { engine->frame(kFrame); }
    void seconds(double s) {
        for (int i = 0; i < int(s / kFrame + 0.5); ++i) frame();
    }
    float kmh() const { return v->forwardSpeedKmh(); }
    Vec3 position() const { return v->transform().position(); }
    // Runs frames until `done` or the time is up; the game seconds it took.
    double until(const std::function<bool()>& done, double limit) {
        double t = 0.0;
        while (t < limit && !done()) {
            frame();
            t += kFrame;
        }
        return t;
    }
};

struct Figures {
    double zeroTo100 = NAN;
    float topSpeed = 0.0f;
    std::string gearsUsed;
    float brake50 = NAN, brake100 = NAN;
    float crawl10 = 0, crawl20 = 0, crawlReverse20 = 0;
    float coastMetres = NAN;
    double coastSeconds = NAN;
    float tapPeak = 0, tapRoll = 0;
    float reverseTop = 0;
    float lateralG = 0, rollDegrees = 0, understeer = 0;
    float turningCircle = 0;
    bool rolledOver = false;
    float rampDrift = 0, flatDrift = 0;
    int hugeBoxWheelsLost = 0;
    float hugeBoxSideSlip = 0;
};

float brakingDistance(int car, float from) {
    Run r(car);
    r.v->throttle = 1.0f;
    if (r.until([&] { return r.kmh() >= from; }, 60.0) >= 60.0) return NAN;
    const Vec3 start = r.position();
    r.v->throttle = 0.0f;
    r.v->brake = 1.0f;
    r.until([&] { return r.kmh() < 0.2f; }, 30.0);
    return glm::length(r.position() - start);
}

Figures measure(int car) {
    Figures f;
    {  // 0-100, top speed and the gears it went through
        Run r(car);
        r.v->throttle = 1.0f;
        int highest = 0;
        double t = 0.0;
        while (t < 100.0) {
            r.frame();
            t += kFrame;
            highest = std::max(highest, r.v->gear());
            if (std::isnan(f.zeroTo100) && r.kmh() >= 100.0f) f.zeroTo100 = t;
            f.topSpeed = std::max(f.topSpeed, r.kmh());
        }
        f.gearsUsed = std::to_string(highest + 1) + "/" + std::to_string(r.v->forwardGears());
    }
    f.brake50 = brakingDistance(car, 50.0f);
    f.brake100 = brakingDistance(car, 100.0f);
    {  // a third of the pedal, in first
        Run r(car);
        r.v->throttle = 1.0f / 3.0f;
        r.seconds(10.0);
        f.crawl10 = r.kmh();
        r.seconds(10.0);
        f.crawl20 = r.kmh();
    }
    {  // and in reverse
        Run r(car);
        r.v->changeGear(-1);
        r.v->throttle = 1.0f / 3.0f;
        r.seconds(20.0);
        f.crawlReverse20 = r.kmh();
    }
    {  // coasting from 5 km/h in gear
        Run r(car);
        r.v->throttle = 0.3f;
        r.until([&] { return r.kmh() >= 5.0f; }, 20.0);
        r.v->throttle = 0.0f;
        const Vec3 start = r.position();
        f.coastSeconds = r.until([&] { return std::abs(r.kmh()) < 0.1f; }, 30.0);
        f.coastMetres = glm::length(r.position() - start);
    }
    {  // a 200 ms tap of the on-screen pedal
        Run r(car);
        auto& pedals = pk::create("Controls").add<pk::VehicleControls>();
        const Vec3 start = r.position();
        pedals.setGas(true);
        for (int i = 0; i < 12; ++i) {
            r.frame();
            f.tapPeak = std::max(f.tapPeak, r.kmh());
        }
        pedals.setGas(false);
        for (int i = 0; i < 20 * 60; ++i) {
            r.frame();
            f.tapPeak = std::max(f.tapPeak, r.kmh());
        }
        f.tapRoll = glm::length(r.position() - start);
    }
    {  // reverse, full pedal
        Run r(car);
        r.v->changeGear(-1);
        r.v->throttle = 1.0f;
        for (int i = 0; i < 15 * 60; ++i) {
            r.frame();
            f.reverseTop = std::max(f.reverseTop, -r.kmh());
        }
    }
    {  // full steer at 40 km/h, the pedal holding the speed
        Run r(car);
        r.v->throttle = 1.0f;
        r.until([&] { return r.kmh() >= 40.0f; }, 30.0);
        r.v->steering = 1.0f;
        float minUp = 1.0f;
        double lateral = 0.0, roll = 0.0;
        int samples = 0;
        for (int i = 0; i < 6 * 60; ++i) {
            const float speed = std::abs(r.kmh());
            r.v->throttle = std::clamp((40.0f - speed) * 0.3f, 0.0f, 1.0f);
            r.frame();
            const Vec3 up = r.v->transform().up();
            minUp = std::min(minUp, up.y);
            if (i >= 3 * 60) {  // settled into the turn
                const Vec3 vel = r.body->velocity();
                const float yawRate = r.body->angularVelocity().y;
                lateral += std::abs(glm::length(Vec3(vel.x, 0, vel.z)) * yawRate) / 9.81;
                roll += glm::degrees(std::asin(std::clamp(std::abs(r.v->transform().right().y), 0.0f, 1.0f)));
                ++samples;
            }
        }
        // Path radius against the radius the front wheels' angle would give without slip.
        const float speed = glm::length(r.body->velocity());
        const float yaw = std::abs(r.body->angularVelocity().y);
        const float lock = glm::radians(r.v->maxSteerAngle) * (1.0f + (r.v->highSpeedSteerFactor - 1.0f) * std::abs(r.kmh()) / 120.0f);
        const float wheelbase = r.v->wheels[0].position.z - r.v->wheels[2].position.z;
        if (yaw > 1e-3f) f.understeer = (speed / yaw) / (wheelbase / std::tan(lock));
        f.lateralG = float(lateral / samples);
        f.rollDegrees = float(roll / samples);
        f.rolledOver = minUp < 0.3f;
    }
    {  // turning circle at the outer front wheel, at full lock and crawling speed
        Run r(car);
        r.v->throttle = 1.0f / 3.0f;
        r.v->steering = 1.0f;  // to the right: the left front wheel is the outer one
        r.seconds(3.0);
        Vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 15 * 60; ++i) {
            r.frame();
            const Vec3 p = r.v->wheelPose(0).first;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        f.turningCircle = ((hi.x - lo.x) + (hi.z - lo.z)) * 0.5f;
    }
    {  // no pedal: on the flat and on a 10 % ramp, after a short drive
        for (float slope : {0.0f, 5.7f}) {
            Run r(car, slope);
            r.v->throttle = 0.5f;
            r.seconds(1.0);
            r.v->throttle = 0.0f;
            r.seconds(5.0);
            const Vec3 parked = r.position();
            r.seconds(20.0);
            (slope == 0.0f ? f.flatDrift : f.rampDrift) = glm::length(r.position() - parked);
        }
    }
    {  // one ground box of 2,000 x 8,000 m: at rest, then at speed
        Run r(car, 0.0f, true);
        for (int i = 0; i < 120; ++i) {
            r.frame();
            f.hugeBoxWheelsLost = std::max(f.hugeBoxWheelsLost, 4 - r.v->wheelsOnGround());
        }
        r.v->throttle = 1.0f;
        for (int i = 0; i < 20 * 60; ++i) {
            r.frame();
            f.hugeBoxWheelsLost = std::max(f.hugeBoxWheelsLost, 4 - r.v->wheelsOnGround());
        }
        f.hugeBoxSideSlip = std::abs(r.position().x);
    }
    return f;
}

}  // namespace

int main() {
    pk::Log::setEcho(false);
    const CarTable& table = CarTable::game();
    std::printf("%-14s %7s %6s %5s %7s %7s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s %5s %5s %5s %6s %6s %5s %6s\n", "car", "0-100s",
                "top", "gears", "50-0m", "100-0m", "crw10", "crw20", "crwR20", "coastm", "coasts", "tapkmh", "tapm", "revtop",
                "lat_g", "roll", "under", "over", "turnm", "flatm", "rampm", "huge", "hugeX");
    for (int i = 0; i < table.count(); ++i) {
        const Figures f = measure(i);
        std::printf("%-14s %7.2f %6.1f %5s %7.2f %7.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.1f %6.2f %6.2f %5.2f %5s %5.1f %6.3f %6.3f %5d %6.2f\n",
                    table.car(i)->name.c_str(), f.zeroTo100, f.topSpeed, f.gearsUsed.c_str(), f.brake50, f.brake100, f.crawl10,
                    f.crawl20, f.crawlReverse20, f.coastMetres, f.coastSeconds, f.tapPeak, f.tapRoll, f.reverseTop, f.lateralG,
                    f.rollDegrees, f.understeer, f.rolledOver ? "yes" : "no", f.turningCircle, f.flatDrift, f.rampDrift, f.hugeBoxWheelsLost, f.hugeBoxSideSlip);
        std::fflush(stdout);
    }
    return 0;
}
