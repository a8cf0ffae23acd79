/*
 * Keeps a pool of cars parked or driving on closed loops. awake builds the pool; each update then
 * rebuilds the loop geometry if the waypoints changed, drops destroyed cars, wakes or parks a few
 * towards the target and moves the driving ones. That order matters: a car's loop number indexes
 * geometry_, and refreshGeometry parks cars whose loop can no longer be driven before the other
 * steps read it. A car's state is its loop, -1 while parked, and its distance along it, from which
 * place works out the pose.
 */
#include "platform/traffic/TrafficController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace pk {

namespace {
// More cars than this is a typing slip in the scene data, not traffic.
constexpr int kMaxPool = 1000;

// Needs a direction with some length, since a zero vector cannot be normalised; refreshGeometry
// drops repeated points before it calls this.
Quat facing(const Vec3& direction) {
    const Vec3 d = glm::normalize(direction);
    // Straight up or down: any up that is not parallel will do.
    const Vec3 up = std::abs(d.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    return glm::quatLookAtLH(d, up);  // the engine's forward is +Z
}
}  // namespace

// The fields are bound without setters, so ranges are enforced where the values are used:
// buildPool clamps poolSize and targetCount clamps targetDensity.
void TrafficController::reflect(Reflector<TrafficController>& r) {
    r.method("poolCount", &TrafficController::poolCount)
        .method("activeCount", &TrafficController::activeCount)
        .method("targetCount", &TrafficController::targetCount)
        .method("setTargetCount", &TrafficController::setTargetCount)
        .field("poolSize", &TrafficController::poolSize)
        .field("targetDensity", &TrafficController::targetDensity)
        .field("speed", &TrafficController::speed);
}

void TrafficController::awake() { buildPool(); }

void TrafficController::buildPool() {
    const std::string where = "TrafficController on \"" + object().path() + "\"";
    if (!carTemplate) {
        Log::error(where + ": no traffic car template; the pool stays empty");
        return;
    }
    int size = poolSize;
    if (size < 0 || size > kMaxPool) {
        size = std::clamp(size, 0, kMaxPool);
        // Logged before poolSize is overwritten, so the message still shows the number asked for:
        // 5000 is reported, then becomes 1000.
        Log::error(where + ": pool size " + std::to_string(poolSize) + " is outside 0.." + std::to_string(kMaxPool) +
                   "; using " + std::to_string(size));
        poolSize = size;
    }
    // Built inactive, so a pooled car's behaviours wake only when it first drives.
    Template parked{carTemplate.name, [build = carTemplate.build](SceneObject& root) {
                        root.setActive(false);
                        build(root);
                    }};
    cars_.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        SceneObject& car = instantiate(parked, &object());
        car.name = carTemplate.name + " " + std::to_string(i);
        if (car.activeSelf()) car.setActive(false);  // the template switched itself back on
        cars_.push_back(Car{Ref<SceneObject>(car)});
    }
}

int TrafficController::poolCount() const {
    return static_cast<int>(std::count_if(cars_.begin(), cars_.end(), [](const Car& c) { return bool(c.object); }));
}

int TrafficController::activeCount() const {
    return static_cast<int>(
        std::count_if(cars_.begin(), cars_.end(), [](const Car& c) { return c.object && c.loop >= 0; }));
}

// The share is taken of the cars still alive, and halves round up: a density of 0.5 with 5 cars
// gives 2.5, so 3.
int TrafficController::targetCount() const {
    float share = targetDensity;
    if (!(share >= 0.0f)) share = 0.0f;  // NaN too
    share = std::min(share, 1.0f);
    return static_cast<int>(std::lround(share * static_cast<float>(poolCount())));
}

// Kept as a share, so the target shrinks with the pool if cars are destroyed later: 7 of 20 is
// stored as 0.35, which targetCount turns back into 7. An empty pool stores 0 instead of dividing
// by zero.
void TrafficController::setTargetCount(int carsWanted) {
    const int pool = poolCount();
    targetDensity = pool == 0 ? 0.0f : static_cast<float>(std::clamp(carsWanted, 0, pool)) / static_cast<float>(pool);
}

std::vector<SceneObject*> TrafficController::pool() const {
    std::vector<SceneObject*> out;
    for (const Car& c : cars_)
        if (SceneObject* o = c.object.get()) out.push_back(o);
    return out;
}

const TrafficController::Car* TrafficController::carOf(const SceneObject& object) const {
    for (const Car& c : cars_)
        if (c.object.get() == &object) return &c;
    return nullptr;
}

int TrafficController::loopOf(const SceneObject& car) const {
    const Car* c = carOf(car);
    return c ? c->loop : -1;
}

// A parked car still holds its last distance, but 0 is returned for it; loopOf tells it apart from
// a car at the start of its loop.
float TrafficController::distanceOf(const SceneObject& car) const {
    const Car* c = carOf(car);
    return c && c->loop >= 0 ? c->distance : 0.0f;
}

float TrafficController::loopLength(int loop) const {
    if (loop < 0 || loop >= static_cast<int>(geometry_.size())) return 0.0f;
    return geometry_[static_cast<std::size_t>(loop)].length;
}

void TrafficController::refreshGeometry() {
    // Compared by value with the copy from the last build, so edits made straight to loops are
    // picked up on the next update.
    if (geometrySource_ == loops) return;
    geometrySource_ = loops;
    geometry_.assign(loops.size(), LoopGeometry{});
    bool anyDrivable = false;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        LoopGeometry& g = geometry_[i];
        // Repeated points would make legs of no length and no direction.
        for (const Vec3& p : loops[i])
            if (g.points.empty() || glm::distance(g.points.back(), p) > 1e-4f) g.points.push_back(p);
        while (g.points.size() > 1 && glm::distance(g.points.back(), g.points.front()) <= 1e-4f) g.points.pop_back();
        if (g.points.size() < 2) {
            // The entry stays, with length 0, so geometry_ keeps the same indexes as loops; the
            // zero length marks this loop as one that cannot be driven.
            g.points.clear();
            continue;
        }
        for (std::size_t k = 0; k < g.points.size(); ++k) {
            const Vec3& from = g.points[k];
            const Vec3& to = g.points[(k + 1) % g.points.size()];
            // Each start is the length before its own leg is added: legs of 10, 20 and 30 give
            // starts 0, 10 and 30 and a length of 60. The last leg wraps back to the first point.
            g.starts.push_back(g.length);
            g.ahead.push_back(facing(to - from));
            g.back.push_back(facing(from - to));
            g.length += glm::distance(from, to);
        }
        if (!std::isfinite(g.length)) {
            g = LoopGeometry{};
            continue;
        }
        anyDrivable = true;
    }
    // Allows the missing-loop error to be logged again if the loops later become undrivable once
    // more.
    if (anyDrivable) reportedNoLoop_ = false;
    // Cars on a loop that changed keep their distance where it still fits, else leave the road.
    for (Car& c : cars_) {
        if (c.loop < 0 || !c.object) continue;
        const float length = loopLength(c.loop);
        if (length <= 0.0f) {
            c.loop = -1;
            c.object->setActive(false);
        } else {
            // A distance past the end of a shortened loop wraps round: 130 on a loop now 100 long
            // becomes 30.
            c.distance = std::fmod(c.distance, length);
        }
    }
}

bool TrafficController::wakeOne() {
    Car* parked = nullptr;
    for (Car& c : cars_)
        if (c.object && c.loop < 0) {
            parked = &c;
            break;
        }
    if (!parked) return false;

    // The drivable loop with the fewest cars, the first of equals.
    int best = -1;
    int bestCount = 0;
    for (int i = 0; i < static_cast<int>(geometry_.size()); ++i) {
        if (geometry_[static_cast<std::size_t>(i)].length <= 0.0f) continue;
        const int n = static_cast<int>(
            std::count_if(cars_.begin(), cars_.end(), [i](const Car& c) { return c.object && c.loop == i; }));
        if (best < 0 || n < bestCount) {
            best = i;
            bestCount = n;
        }
    }
    if (best < 0) {
        // update calls this on every frame while too few cars drive, so the error is logged once
        // rather than each frame.
        if (!reportedNoLoop_) {
            Log::error("TrafficController on \"" + object().path() +
                       "\": no loop with two distinct waypoints; traffic stays parked");
            reportedNoLoop_ = true;
        }
        return false;
    }

    // Into the middle of the widest gap between the loop's cars, so they spread out.
    const float length = geometry_[static_cast<std::size_t>(best)].length;
    std::vector<float> taken;
    for (const Car& c : cars_)
        if (c.object && c.loop == best) taken.push_back(c.distance);
    float at = 0.0f;
    if (!taken.empty()) {
        std::sort(taken.begin(), taken.end());
        float widest = -1.0f;
        // The last car's gap runs past the loop's end to the first car. On a loop of 100 with cars
        // at 10 and 40, the gaps are 30 and 70 (40 to 110), so the new car starts at 75. A single
        // car at 80 has one gap, 80 to 180, whose middle 130 wraps to 30.
        for (std::size_t k = 0; k < taken.size(); ++k) {
            const float from = taken[k];
            const float to = k + 1 < taken.size() ? taken[k + 1] : taken.front() + length;
            if (to - from > widest) {
                widest = to - from;
                at = std::fmod(from + widest * 0.5f, length);
            }
        }
    }
    parked->loop = best;
    parked->distance = at;
    // The counter only rises, so the highest number among the driving cars is the latest woken,
    // which parkOne relies on.
    parked->wokenOrder = ++wakeCounter_;
    // Posed before it wakes, so its own first steps see it on the road.
    place(*parked, speed < 0.0f);
    parked->object->setActive(true);
    return true;
}

bool TrafficController::parkOne() {
    // The last car woken leaves first.
    Car* last = nullptr;
    for (Car& c : cars_)
        if (c.object && c.loop >= 0 && (!last || c.wokenOrder > last->wokenOrder)) last = &c;
    if (!last) return false;
    last->loop = -1;
    last->object->setActive(false);
    return true;
}

void TrafficController::place(Car& car, bool backwards) const {
    const LoopGeometry& g = geometry_[static_cast<std::size_t>(car.loop)];
    // The leg is the last one starting at or before the distance. With starts 0, 10 and 30, a
    // distance of 12 finds leg 1, and 2 of its 20 metres gives f = 0.1.
    const auto leg = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(0, std::upper_bound(g.starts.begin(), g.starts.end(), car.distance) - g.starts.begin() - 1));
    const Vec3& from = g.points[leg];
    const Vec3& to = g.points[(leg + 1) % g.points.size()];
    const float legLength = glm::distance(from, to);
    const float f = legLength > 0.0f ? std::clamp((car.distance - g.starts[leg]) / legLength, 0.0f, 1.0f) : 0.0f;
    Transform& t = car.object->transform();
    t.setPosition(from + (to - from) * f);
    t.setRotation(backwards ? g.back[leg] : g.ahead[leg]);
}

void TrafficController::update() {
    refreshGeometry();
    std::erase_if(cars_, [](const Car& c) { return !c.object; });  // destroyed from outside

    const int target = targetCount();
    // At least one change is allowed per frame, so a zero or negative changesPerFrame cannot stop
    // the pool from reaching its target.
    const int steps = std::max(1, changesPerFrame);
    for (int i = 0; i < steps; ++i) {
        const int active = activeCount();
        if (active < target) {
            if (!wakeOne()) break;
        } else if (active > target) {
            if (!parkOne()) break;
        } else {
            break;
        }
    }

    // An infinite or NaN speed counts as standing still; otherwise it would turn the stored
    // distances into NaN for good.
    const float step = std::isfinite(speed) ? speed * static_cast<float>(Time::deltaTime()) : 0.0f;
    for (Car& c : cars_) {
        if (!c.object || c.loop < 0) continue;
        const float length = geometry_[static_cast<std::size_t>(c.loop)].length;
        // fmod keeps the sign, hence the correction below: on a loop of 100, a distance of 2 with
        // a step of -5 gives -3, then 97.
        c.distance = std::fmod(c.distance + step, length);
        if (c.distance < 0.0f) c.distance += length;  // a negative speed drives the loop backwards
        place(c, step < 0.0f);
    }
}

void TrafficController::onDestroy() { cars_.clear(); }

}  // namespace pk
