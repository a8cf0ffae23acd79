#include "bot/RouteDriver.h"

#include <algorithm>
#include <cmath>

#include "controls/GearSliderControl.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/traffic/TrafficController.h"
#include "platform/ui/Scrollbar.h"
#include "platform/vehicle/Vehicle.h"
#include "world/Barrior.h"

namespace {

// Plan view: x across, z ahead.
struct Flat {
    float x = 0.0f, z = 0.0f;
};
Flat flat(const pk::Vec3& v) { return {v.x, v.z}; }
Flat operator-(Flat a, Flat b) { return {a.x - b.x, a.z - b.z}; }
Flat operator+(Flat a, Flat b) { return {a.x + b.x, a.z + b.z}; }
Flat operator*(Flat a, float k) { return {a.x * k, a.z * k}; }
float dot(Flat a, Flat b) { return a.x * b.x + a.z * b.z; }
float length(Flat a) { return std::hypot(a.x, a.z); }
Flat unit(Flat a) {
    const float l = length(a);
    return l > 1e-6f ? a * (1.0f / l) : Flat{0.0f, 1.0f};
}
// Positive when `b` lies to the right of `a` (from +z towards +x).
float signedAngle(Flat a, Flat b) { return std::atan2(a.z * b.x - a.x * b.z, dot(a, b)); }
Flat headingVector(float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    return {std::sin(r), std::cos(r)};
}

constexpr float kArrived = 0.35f;   // metres short of a stop that count as there
constexpr float kStandstillKmh = 0.4f;
constexpr float kTrafficGoneBy = 6.0f;  // metres past a crossing

}  // namespace

void RouteDriver::start() {
    if (auto car = pk::Vehicle::active()) origin_ = car->transform().position();
    if (route.points.empty() && mode == Mode::Route) pk::Log::error("RouteDriver: the level has no route to drive");
    touchFrames_ = 2;  // the countdown starts at the first touch
}

pk::Vec3 RouteDriver::legStart(std::size_t i) const {
    if (i == 0) return route.loop && laps_ > 0 ? route.points.back().at : origin_;
    return route.points[i - 1].at;
}

bool RouteDriver::stopsAt(std::size_t i) const {
    const auto& p = route.points;
    if (i + 1 >= p.size()) return !route.loop || p[i].reverse != p.front().reverse || p[i].stop;
    return p[i].stop || p[i].gate >= 0 || p[i].clearOf.has_value() || p[i + 1].reverse != p[i].reverse;
}

void RouteDriver::touch() {
    if (touchFrames_ > 0) {
        pk::Input::setPointer(touchFrames_ == 2);
        --touchFrames_;
    }
}

void RouteDriver::watchBarriers() {
    const auto barriers = pk::Engine::current().all<Barrior>();
    downSince_.resize(barriers.size(), -1.0);
    for (std::size_t k = 0; k < barriers.size(); ++k) {
        if (barriers[k]->isUp())
            downSince_[k] = -1.0;
        else if (downSince_[k] < 0.0)
            downSince_[k] = pk::Time::time();
    }
}

bool RouteDriver::holdSatisfied(const scenes::RoutePoint& p) {
    if (p.gate >= 0) {
        const auto barriers = pk::Engine::current().all<Barrior>();
        if (p.gate >= static_cast<int>(barriers.size())) return true;
        const Barrior& b = *barriers[static_cast<std::size_t>(p.gate)];
        // Set off just before the boom rises, so the car reaches it as it opens and is through
        // well inside the two seconds it stays up.
        const double since = downSince_[static_cast<std::size_t>(p.gate)];
        if (b.isUp() || since < 0.0) return false;
        if (pk::Time::time() - since < b.Delay - gateLead) return false;
    }
    if (p.clearOf) {
        if (pk::SceneObject* t = pk::Engine::current().findPath("Traffic"))
            if (auto* traffic = t->get<pk::TrafficController>())
                for (pk::SceneObject* car : traffic->pool()) {
                    if (!car || !car->activeInHierarchy()) continue;
                    const Flat toPoint = flat(*p.clearOf) - flat(car->transform().position());
                    // One that has gone by (its tail clear of the crossing) is no danger.
                    const bool gone = dot(unit(flat(car->transform().forward())), toPoint) < -kTrafficGoneBy;
                    if (!gone && length(toPoint) < p.clearRadius) return false;
                }
    }
    return true;
}

RouteDriver::Pedals RouteDriver::drive(pk::Vehicle& car) {
    Pedals out;
    if (mode == Mode::FullThrottle) {
        out.gas = true;
        return out;
    }
    if (finished()) {
        out.brake = true;
        out.reverse = !route.points.empty() && route.points.back().reverse;
        return out;
    }
    const auto& points = route.points;
    const scenes::RoutePoint& target = points[index_];
    out.reverse = target.reverse;

    // The rear axle follows the route; the car's own wheels say where it is.
    float frontZ = 0.0f, rearZ = 0.0f;
    int fronts = 0, rears = 0;
    for (const pk::WheelDef& w : car.wheels) {
        (w.steered ? frontZ : rearZ) += w.position.z;
        ++(w.steered ? fronts : rears);
    }
    frontZ = fronts ? frontZ / float(fronts) : 1.35f;
    rearZ = rears ? rearZ / float(rears) : -1.3f;
    const float wheelbase = std::max(1.0f, frontZ - rearZ);
    const pk::Transform& t = car.transform();
    const Flat forward = unit(flat(t.forward()));
    const Flat rear = flat(t.position()) + forward * rearZ;
    const float forwardKmh = car.forwardSpeedKmh();
    const float travelKmh = target.reverse ? -forwardKmh : forwardKmh;
    const float travelMps = std::max(0.0f, travelKmh / 3.6f);

    // Where on the current leg the car is.
    const Flat a = flat(legStart(index_)), b = flat(target.at);
    const Flat leg = b - a;
    const float legLength = std::max(length(leg), 1e-3f);
    const Flat dir = leg * (1.0f / legLength);
    const float along = dot(flat(t.position()) - a, dir);  // route points are where the car's centre goes
    const float left = legLength - along;
    const bool stop = stopsAt(index_);

    // Through a point the car need not stop at: on to the next leg.
    if (!stop && (left < 1.0f || along > legLength)) {
        ++index_;
        if (index_ >= points.size() && route.loop) {
            index_ = 0;
            ++laps_;
        }
        return drive(car);
    }

    // At a stop: stand still, wait for what the point waits for, then the next leg.
    if (stop && (left < kArrived || holding_)) {
        holding_ = true;
        out.brake = true;
        const bool still = std::abs(forwardKmh) < kStandstillKmh;
        if (still && index_ + 1 >= points.size() && !route.loop) {
            index_ = points.size();
            return out;
        }
        if (still && holdSatisfied(target)) {
            holding_ = false;
            index_ = index_ + 1 >= points.size() ? 0 : index_ + 1;
            if (index_ == 0) ++laps_;
            out.reverse = points[index_].reverse;
        }
        return out;
    }

    // Steering: aim at the point one look-ahead further along the route.
    const float ahead = lookahead + lookaheadPerMps * travelMps;
    float remaining = ahead + std::max(0.0f, along);
    Flat aim = a;
    {
        Flat from = a;
        std::size_t i = index_;
        for (;;) {
            const Flat to = flat(points[i].at);
            const float l = length(to - from);
            if (remaining <= l) {
                aim = from + unit(to - from) * remaining;
                break;
            }
            remaining -= l;
            if (stopsAt(i) || i + 1 >= points.size()) {
                const Flat beyond = points[i].heading ? headingVector(*points[i].heading) * (points[i].reverse ? -1.0f : 1.0f)
                                                      : unit(to - from);
                aim = to + beyond * remaining;
                break;
            }
            from = to;
            ++i;
        }
    }
    const Flat travel = target.reverse ? forward * -1.0f : forward;
    const Flat toAim = aim - rear;
    const float alpha = signedAngle(travel, toAim);
    const float distance = std::max(length(toAim), 0.5f);
    float wheel = std::atan(2.0f * wheelbase * std::sin(alpha) / distance);
    if (target.reverse) wheel = -wheel;
    const float speedShare = std::clamp(std::abs(forwardKmh) / 120.0f, 0.0f, 1.0f);
    const float lockDegrees = car.maxSteerAngle * (1.0f + (car.highSpeedSteerFactor - 1.0f) * speedShare);
    out.steer = std::clamp(wheel * 180.0f / 3.14159265f / std::max(lockDegrees, 1.0f), -1.0f, 1.0f);

    // Speed: the leg's, less where a stop or a slower leg is near enough to need braking for.
    float allowed = target.speed / 3.6f;
    {
        float distanceTo = left;
        std::size_t i = index_;
        for (int guard = 0; guard < 64; ++guard) {
            const float endSpeed = stopsAt(i) ? 0.0f : points[(i + 1) % points.size()].speed / 3.6f;
            const float margin = stopsAt(i) ? kArrived : 0.0f;
            allowed = std::min(allowed, std::sqrt(endSpeed * endSpeed + 2.0f * planDeceleration * std::max(0.0f, distanceTo - margin)));
            if (stopsAt(i) || distanceTo > 60.0f) break;
            const std::size_t next = (i + 1) % points.size();
            if (next == 0 && !route.loop) break;
            distanceTo += length(flat(points[next].at) - flat(points[i].at));
            i = next;
        }
    }
    // Creep the last bit of a stop instead of stalling short of it.
    if (stop) allowed = std::max(allowed, std::min(0.6f, target.speed / 3.6f));
    const float allowedKmh = allowed * 3.6f;
    if (travelKmh < -kStandstillKmh) {
        out.brake = true;  // rolling the wrong way: stop first
    } else if (travelKmh < allowedKmh - 0.8f) {
        out.gas = true;
    } else if (travelKmh > allowedKmh + 1.5f) {
        out.brake = true;
    }
    return out;
}

void RouteDriver::apply(const Pedals& pedals, pk::Vehicle& car) {
    pk::VehicleControls* controls = nullptr;
    for (pk::VehicleControls* c : pk::Engine::current().all<pk::VehicleControls>()) controls = c;
    if (!controls) return;
    // The gear slider of the same side: reverse at the far end, first gear at the start.
    // It is only moved at a standstill, as a player would.
    const bool inReverse = car.gear() < 0;
    if (pedals.reverse != inReverse && std::abs(car.forwardSpeedKmh()) < 1.0f) {
        for (GearSliderControl* g : controls->object().getAllInChildren<GearSliderControl>())
            if (g->slider) g->slider->setValue(pedals.reverse ? 1.0f : 0.0f);
    }
    const bool gearRight = pedals.reverse == (car.gear() < 0);
    controls->setGas(pedals.gas && gearRight);
    controls->setBrake(pedals.brake || (pedals.gas && !gearRight));
    controls->setHandbrake(pedals.handbrake);
    if (pk::VehicleSettings::mobileControlType == pk::MobileControlType::SteeringWheel) {
        controls->setSteeringWheelAngle(pedals.steer * controls->steeringWheelLock);
    } else {
        controls->setLeft(pedals.steer < -0.15f);
        controls->setRight(pedals.steer > 0.15f);
    }
}

void RouteDriver::update() {
    touch();
    // A sign board pauses the game until the next touch.
    if (pk::Time::timeScale() == 0.0) {
        pk::Input::setPointer(!pk::Input::pointerHeld());
        return;
    }
    watchBarriers();
    pk::Vehicle* car = pk::Vehicle::active().get();
    if (!car) return;
    apply(drive(*car), *car);
}

void RouteDriver::reflect(pk::Reflector<RouteDriver>& r) {
    r.method("finished", &RouteDriver::finished).method("laps", &RouteDriver::laps);
}
