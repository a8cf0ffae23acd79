// The game's fixed step on level 3 (less its sign board, which pauses the game) against raw
// Bullet stepping the same world, side by side in one run, from 10 to 200 traffic cars.
//
// Game: the traffic's pose writes (its per-frame step, one frame per fixed step here) and the
// engine's whole fixed step: per-step rules (the vehicle's drivetrain...), the physics phase,
// contact and trigger dispatch; and the whole frame (the step, the per-frame behaviours,
// routines, animators, the sound model). Raw: a Bullet world holding copies of the same
// collision objects (same shapes, poses, masses, triggers), the player's ray-cast vehicle with
// the same wheel-ray filter held to the game car's speed, and the kinematic traffic moved
// along the same loops at the same speed, stepped by stepSimulation alone. Counters: the
// median game_us, frame_us and raw_us per step, step_ratio and frame_ratio over raw, and the
// proof that the level ran (never paused or decided, a step per frame, the car driving and
// stopped before it reaches anything).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/traffic/TrafficController.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "scenes/LevelFile.h"
#include "BusyLevel.h"

namespace {

using Clock = std::chrono::steady_clock;

// Four loops of 330 m beside the course, so 200 cars keep a car's length apart.
std::vector<std::vector<pk::Vec3>> trafficLoops() {
    std::vector<std::vector<pk::Vec3>> loops;
    // Each rectangle is 150 m by 15 m, so its closed length is 2 * (150 + 15) = 330 m. An even
    // share of 200 cars is 50 a loop, which leaves 6.6 m for each.
    for (float x : {30.0f, -45.0f, 60.0f, -75.0f})
        loops.push_back({{x, 0.5f, 0}, {x, 0.5f, 150}, {x + 15, 0.5f, 150}, {x + 15, 0.5f, 0}});
    return loops;
}

// The same wheel rays as the vehicle package: the nearest solid thing, never the car itself.
struct RawWheelRays : btVehicleRaycaster {
    // Both pointers are filled in by addVehicle before the first step; castRay uses world without
    // checking it.
    btDynamicsWorld* world = nullptr;
    const btCollisionObject* chassis = nullptr;
    // Bullet's vehicle calls this for its wheels during a step. A null return means the wheel
    // touches nothing; any other pointer means ground, described by the three result fields.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Nearest : btCollisionWorld::ClosestRayResultCallback {
            using ClosestRayResultCallback::ClosestRayResultCallback;
            const btCollisionObject* self = nullptr;
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // The ray begins at the car, so its own shape could be the nearest hit. Objects
                // without contact response are triggers, and a wheel would otherwise stand on one
                // as if it were road.
                if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
                // The base class then applies the group and mask test. A ray's default group is
                // bit 1, the same bit as kDynamic, so an object stays visible to the wheels as
                // long as its mask includes kDynamic.
                return ClosestRayResultCallback::needsCollision(proxy);
            }
        } nearest(from, to);
        nearest.self = chassis;
        world->rayTest(from, to, nearest);
        if (!nearest.hasHit()) return nullptr;
        result.m_hitPointInWorld = nearest.m_hitPointWorld;
        result.m_hitNormalInWorld = nearest.m_hitNormalWorld.normalized();
        // The fraction runs from 0 at the ray's start to 1 at its end, and the vehicle turns it
        // into the suspension's current length.
        result.m_distFraction = nearest.m_closestHitFraction;
        return const_cast<btCollisionObject*>(nearest.m_collisionObject);
    }
};

// A hand-written Bullet world: groups and masks keep apart what can never meet (standing
// things, kinematic traffic among itself), with no filter callback.
struct RawWorld {
    static constexpr int kDynamic = 1, kKinematic = 2, kStatic = 4, kTrigger = 8;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    RawWheelRays rays;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<int> driven;
    btVector3 chassisStart{0, 0, 0};
    struct Car {
        btCollisionObject* object;
        int loop;
        float distance;
    };
    std::vector<Car> cars;
    std::vector<std::vector<pk::Vec3>> loops;
    std::vector<float> loopLengths;
    float speed = 0.0f;

    RawWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bounding boxes are now refreshed for active objects alone, so sleeping and standing
        // things are passed over. An object that is moved by hand has to be active for the
        // broadphase to follow it.
        world.setForceUpdateAllAabbs(false);
    }
    // The objects are declared after the world and so are destroyed before it. They must be taken
    // out here, or the world would be left holding pointers to freed objects.
    ~RawWorld() {
        if (vehicle) world.removeAction(vehicle.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }

    // A copy of one of the game's collision objects, sharing its shape.
    btCollisionObject* copy(const btCollisionObject& from) {
        const btRigidBody* body = btRigidBody::upcast(&from);
        const bool trigger = from.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // A trigger becomes a plain collision object even when the game gives it a rigid body,
        // since it has to report overlaps and needs no dynamics.
        if (!body || trigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(const_cast<btCollisionShape*>(from.getCollisionShape()));
            o->setCollisionFlags(from.getCollisionFlags());
            o->setWorldTransform(from.getWorldTransform());
            // Bullet skips a pair when both objects are inactive, so keeping the trigger awake
            // lets it still meet a body that has gone to sleep.
            o->forceActivationState(DISABLE_DEACTIVATION);
            world.addCollisionObject(o.get(), kTrigger, kDynamic | kKinematic);
            objects.push_back(std::move(o));
            return objects.back().get();
        }
        const float inverseMass = body->getInvMass();
        // The constructor wants mass, while the body stores its inverse: 1/1200 becomes 1200
        // again, and 0 stays 0, which Bullet reads as immovable. There is no motion state, so
        // poses are written straight to the body.
        btRigidBody::btRigidBodyConstructionInfo info(inverseMass > 0 ? 1.0f / inverseMass : 0.0f, nullptr,
                                                      const_cast<btCollisionShape*>(body->getCollisionShape()),
                                                      body->getLocalInertia());
        info.m_friction = body->getFriction();
        info.m_restitution = body->getRestitution();
        info.m_linearDamping = body->getLinearDamping();
        info.m_angularDamping = body->getAngularDamping();
        auto rb = std::make_unique<btRigidBody>(info);
        // The flags go in before the body joins the world, because addRigidBody looks at them to
        // tell static and kinematic bodies from dynamic ones.
        rb->setCollisionFlags(body->getCollisionFlags());
        rb->setWorldTransform(body->getWorldTransform());
        rb->setLinearVelocity(body->getLinearVelocity());
        rb->setAngularVelocity(body->getAngularVelocity());
        rb->setLinearFactor(body->getLinearFactor());
        rb->setAngularFactor(body->getAngularFactor());
        const bool kinematic = body->isKinematicObject();
        // A kinematic body counts as kinematic whatever its mass; what is neither kinematic nor
        // moving falls through to the static group.
        const bool moving = inverseMass > 0 && !kinematic;
        if (kinematic) {
            world.addRigidBody(rb.get(), kKinematic, kDynamic | kTrigger);
        } else if (moving) {
            world.addRigidBody(rb.get(), kDynamic, kDynamic | kKinematic | kStatic | kTrigger);
        } else {
            world.addRigidBody(rb.get(), kStatic, kDynamic);
        }
        // This has to follow addRigidBody, which overwrites a dynamic body's gravity with the
        // world's. The activation state comes after it for the same reason: adding a static body
        // puts it to sleep.
        rb->setGravity(body->getGravity());
        rb->forceActivationState(body->getActivationState());
        objects.push_back(std::move(rb));
        return objects.back().get();
    }

    void addVehicle(btRigidBody& chassis, const pk::Vehicle& like, const pk::RigidBody& body) {
        rays.world = &world;
        rays.chassis = &chassis;
        btRaycastVehicle::btVehicleTuning tuning;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, &chassis, &rays);
        vehicle->setCoordinateSystem(0, 1, 2);
        const pk::Vec3 com = body.centerOfMass();
        for (const pk::WheelDef& w : like.wheels) {
            btWheelInfo& info = vehicle->addWheel(btVector3(w.position.x - com.x, w.position.y - com.y, w.position.z - com.z),
                                                  btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionRestLength,
                                                  w.radius, tuning, w.steered);
            info.m_suspensionStiffness = w.suspensionStiffness;
            info.m_wheelsDampingCompression = w.dampingCompression;
            info.m_wheelsDampingRelaxation = w.dampingRelaxation;
            info.m_frictionSlip = w.frictionSlip;
            info.m_rollInfluence = w.rollInfluence;
            info.m_maxSuspensionTravelCm = w.maxTravel * 100.0f;
            info.m_maxSuspensionForce = body.mass() * 9.81f * 8.0f;
        }
        chassis.setActivationState(DISABLE_DEACTIVATION);
        world.addAction(vehicle.get());
        for (int i = 0; i < vehicle->getNumWheels(); ++i)
            if (like.wheels[std::size_t(i)].driven) driven.push_back(i);
        chassisStart = chassis.getWorldTransform().getOrigin();
    }
    // Drive while slower than the game's car, so both cars cover the same ground.
    void holdSpeed(float kmh) {
        if (!vehicle) return;
        const float force = vehicle->getCurrentSpeedKmHour() < kmh ? 1500.0f : 0.0f;
        for (int i : driven) vehicle->applyEngineForce(force, i);
    }
    double carMetres() const {
        return vehicle ? double(vehicle->getRigidBody()->getWorldTransform().getOrigin().distance(chassisStart)) : 0.0;
    }

    // The traffic's way of driving: straight along each leg, facing the way it goes.
    void moveTraffic(float dt) {
        for (Car& c : cars) {
            const auto& points = loops[std::size_t(c.loop)];
            const float length = loopLengths[std::size_t(c.loop)];
            // Wraps at the end of the loop: 329.5 m plus 1 m on a 330 m loop gives 0.5 m. The
            // length must not be zero.
            c.distance = std::fmod(c.distance + speed * dt, length);
            float start = 0.0f;
            for (std::size_t k = 0; k < points.size(); ++k) {
                const pk::Vec3& a = points[k];
                const pk::Vec3& b = points[(k + 1) % points.size()];
                const float leg = glm::distance(a, b);
                // Walks the legs until one contains the distance. At 160 m on the loop at x = 30,
                // the first leg ends at 150, so the car is 10/15 along the second, at x = 40, z =
                // 150. The last leg is taken unconditionally, so a rounding error in the summed
                // lengths can't leave a car unplaced.
                if (c.distance <= start + leg || k + 1 == points.size()) {
                    const pk::Vec3 p = a + (b - a) * std::clamp((c.distance - start) / leg, 0.0f, 1.0f);
                    const pk::Quat q = glm::quatLookAtLH(glm::normalize(b - a), pk::Vec3(0, 1, 0));
                    // Bullet's quaternion takes w last, whereas glm's constructor takes it first.
                    btTransform t(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
                    c.object->setWorldTransform(t);
                    break;
                }
                start += leg;
            }
        }
    }

    void step(float dt, float carKmh) {
        holdSpeed(carKmh);
        moveTraffic(dt);
        world.stepSimulation(dt, 0);
    }
};

struct Level {
    pk::StoredSettings memory{""};
    std::unique_ptr<pk::Engine> engine;
    pk::TrafficController* traffic = nullptr;
    RawWorld raw;

    explicit Level(int cars) {
        pk::StoredSettings::setCurrent(&memory);
        engine = std::make_unique<pk::Engine>();
        scenes::LevelDescription level = bench::level3();
        level.traffic->poolSize = cars;
        level.traffic->density = cars;
        level.traffic->loops = trafficLoops();
        bench::playLevel(*engine, level);
        traffic = pk::findComponent<pk::TrafficController>();
        traffic->changesPerFrame = cars;
        for (int i = 0; i < 20; ++i) drive();
        // From here the bench calls the traffic's step itself, to time it.
        traffic->setEnabled(false);
        copyIntoRaw();
    }
    ~Level() {
        engine.reset();
        pk::StoredSettings::setCurrent(nullptr);
    }

    void drive() {
        if (auto car = pk::Vehicle::active()) car->throttle = bench::kDrivePedal;
        engine->frame(pk::Time::kFixedStep);
    }
    float carKmh() const {
        auto car = pk::Vehicle::active();
        return car ? car->speedKmh() : 0.0f;
    }

    void copyIntoRaw() {
        btDiscreteDynamicsWorld& game = pk::PhysicsWorld::current().bulletWorld();
        auto vehicle = pk::Vehicle::active();
        pk::RigidBody* playerBody = vehicle ? vehicle->object().get<pk::RigidBody>() : nullptr;
        // Pairs each game object with its copy, so the chassis and the traffic cars can be found
        // again in the raw world.
        std::vector<std::pair<const btCollisionObject*, btCollisionObject*>> copies;
        for (int i = 0; i < game.getNumCollisionObjects(); ++i) {
            const btCollisionObject* o = game.getCollisionObjectArray()[i];
            copies.emplace_back(o, raw.copy(*o));
        }
        auto copyOf = [&](const btCollisionObject* o) -> btCollisionObject* {
            for (auto& [from, to] : copies)
                if (from == o) return to;
            return nullptr;
        };
        if (playerBody && playerBody->bulletBody())
            if (auto* chassis = btRigidBody::upcast(copyOf(playerBody->bulletBody())))
                raw.addVehicle(*chassis, *vehicle, *playerBody);
        raw.loops = traffic->loops;
        // Kept in the same order as the loops, because moveTraffic uses a car's loop number to
        // index both.
        for (int loop = 0; loop < int(raw.loops.size()); ++loop) raw.loopLengths.push_back(traffic->loopLength(loop));
        raw.speed = traffic->speed;
        for (pk::SceneObject* car : traffic->pool()) {
            const int loop = traffic->loopOf(*car);
            auto* body = car->get<pk::RigidBody>();
            // A pooled car with a negative loop number isn't on a loop, so it gets no entry in the
            // list that moveTraffic drives.
            if (loop < 0 || !body || !body->bulletBody()) continue;
            if (btCollisionObject* copy = copyOf(body->bulletBody()))
                raw.cars.push_back({copy, loop, traffic->distanceOf(*car)});
        }
    }
};

// Takes a copy because nth_element reorders it. For an even count this is the upper middle value:
// index 500 of 1000. The vector must not be empty.
double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_FixedStepAgainstRawBullet(benchmark::State& state) {
    const int cars = int(state.range(0));
    Level level(cars);
    const float dt = float(pk::Time::kFixedStep);
    bench::LevelWatch watch;
    watch.frame();
    // Step by step, one side then the other, so both see the same machine; medians per step
    // keep a step the scheduler interrupted from weighing on either side.
    std::vector<double> game, frame, raw;
    for (auto _ : state) {
        const double stepsBefore = level.engine->stepSeconds();
        const auto begin = Clock::now();
        level.traffic->update();
        const auto trafficDone = Clock::now();
        level.drive();
        const auto frameDone = Clock::now();
        const double trafficSeconds = std::chrono::duration<double>(trafficDone - begin).count();
        const double gameStep = trafficSeconds + (level.engine->stepSeconds() - stepsBefore);
        const double wholeFrame = std::chrono::duration<double>(frameDone - begin).count();

        const float kmh = level.carKmh();
        const auto rawBegin = Clock::now();
        level.raw.step(dt, kmh);
        const double rawStep = std::chrono::duration<double>(Clock::now() - rawBegin).count();

        game.push_back(gameStep);
        frame.push_back(wholeFrame);
        raw.push_back(rawStep);
        state.SetIterationTime(gameStep);
        watch.frame();
    }
    const double gameMedian = median(game), frameMedian = median(frame), rawMedian = median(raw);
    state.counters["cars"] = double(level.traffic->activeCount());
    state.counters["game_us"] = 1e6 * gameMedian;
    state.counters["frame_us"] = 1e6 * frameMedian;
    state.counters["raw_us"] = 1e6 * rawMedian;
    state.counters["step_ratio"] = gameMedian / rawMedian;
    state.counters["frame_ratio"] = frameMedian / rawMedian;
    state.counters["raw_car_metres"] = level.raw.carMetres();
    watch.report(state);
    // The game stepped a running level, one step a frame, its car driving (at half the
    // pedal's speed at least) and stopped before it reached anything; the raw world's car
    // went the same way.
    const auto steps = std::int64_t(game.size());
    if (!watch.checkRunning(state, steps, steps * dt * 2.0)) return;
    bench::require(state, level.traffic->activeCount() == cars, "cars=" + std::to_string(cars) + " on the loops");
    bench::require(state, std::abs(level.raw.carMetres() - watch.metres) < 0.25 * watch.metres + 1.0,
                   "the raw world's car covers the game car's ground");
}
BENCHMARK(BM_FixedStepAgainstRawBullet)
    ->ArgName("cars")
    ->Arg(10)
    ->Arg(40)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

PK_BENCHMARK_MAIN();
