// Drawn poses blended between the last two physics steps: even motion at any display rate,
// a restart on a teleport, the physics pose left to the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/visual/Visual.h"

namespace {

using pk::Vec3;

constexpr float kSpeed = 30.0f / 3.6f;  // 30 km/h

// Moves its object along +z at a steady speed in each physics step, as the ghost and the
// replays do.
class StepMover : public pk::Component {
    PK_COMPONENT(StepMover)
public:
    void fixedUpdate() override {
        transform().setPosition(transform().position() + Vec3(0, 0, kSpeed * pk::Time::kFixedStep));
    }
};

// A body in free flight, with nothing to slow or turn it: the physics moves it step by step.
pk::RigidBody& freeBody(const char* name) {
    auto& o = pk::create(name);
    auto& rb = o.add<pk::RigidBody>();
    rb.setUseGravity(false);
    rb.setAllowSleeping(false);
    rb.setAngularDrag(0.0f);
    o.add<pk::SphereCollider>().radius = 0.25f;
    return rb;
}

// Gliding at 30 km/h.
pk::SceneObject& glidingBody() {
    pk::RigidBody& rb = freeBody("Glider");
    rb.setVelocity(Vec3(0, 0, kSpeed));
    return rb.object();
}

// The advance of a pose from frame to frame over `frames` frames of `dt`.
template <class Read>
std::vector<float> advances(pk::Engine& engine, double dt, int frames, Read read) {
    std::vector<float> out;
    float last = read();
    for (int i = 0; i < frames; ++i) {
        engine.frame(dt);
        const float now = read();
        out.push_back(now - last);
        last = now;
    }
    return out;
}

float spread(const std::vector<float>& a) {
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    return *lo > 0.0f ? *hi / *lo - 1.0f : 1e9f;
}

TEST(SmoothMotionTest, AtASteadySpeedTheDrawnAdvanceIsEvenAtAnyDisplayRate) {
    struct Case {
        const char* mover;
        double hz;
    } cases[] = {{"physics body", 60}, {"physics body", 144}, {"step mover", 60}, {"step mover", 144}, {"physics body", 30}};
    for (const Case& c : cases) {
        pk::Engine engine;
        pk::SceneObject& o = std::string(c.mover) == "physics body" ? glidingBody() : pk::create("Ghost");
        if (std::string(c.mover) == "step mover") o.add<StepMover>();
        // A wheel rides on the body: a child drawn with its parent's blend.
        auto& wheel = pk::create("Wheel", &o);
        wheel.transform().setLocalPosition(Vec3(0.8f, -0.3f, 1.2f));
        const double dt = 1.0 / c.hz;
        for (int i = 0; i < 10; ++i) engine.frame(dt);

        const auto drawn = advances(engine, dt, 60, [&] { return o.transform().drawnPosition().z; });
        EXPECT_LE(spread(drawn), 0.10f) << c.mover << " at " << c.hz << " Hz";
        const float expected = static_cast<float>(kSpeed * dt);
        for (float a : drawn) EXPECT_NEAR(a, expected, expected * 0.05f) << c.mover << " at " << c.hz << " Hz";
        const auto wheelDrawn = advances(engine, dt, 30, [&] { return wheel.transform().drawnPosition().z; });
        EXPECT_LE(spread(wheelDrawn), 0.10f) << "the wheel, " << c.mover << " at " << c.hz << " Hz";

        // The physics pose itself moves in steps: the fault the blend mends.
        if (c.hz > 50.0) {
            const auto stepped = advances(engine, dt, 30, [&] { return o.transform().position().z; });
            EXPECT_GT(spread(stepped), 0.5f) << c.mover << " at " << c.hz << " Hz";
        }
    }
}

TEST(SmoothMotionTest, TheDrawnPoseTrailsThePhysicsByTheFramesShareOfAStep) {
    pk::Engine engine;
    auto& o = pk::create("Ghost");
    o.add<StepMover>();
    engine.frame(0.02);  // one step: from 0 to one step's travel
    engine.frame(0.005);  // a quarter into the next, which has not run
    const float step = kSpeed * 0.02f;
    EXPECT_NEAR(o.transform().position().z, step, 1e-5f) << "the rules see the physics pose";
    EXPECT_NEAR(o.transform().drawnPosition().z, 0.25f * step, 1e-5f);
    EXPECT_TRUE(o.transform().blending());

    // Moved between steps (a revive, a spawn, the driver's pose): drawn where it now is.
    o.transform().setPosition(Vec3(5, 0, 40));
    EXPECT_FALSE(o.transform().blending());
    EXPECT_EQ(o.transform().drawnPosition(), Vec3(5, 0, 40));
    // The next step blends on from the new place, never back across the jump.
    engine.frame(0.02);
    EXPECT_NEAR(o.transform().drawnPosition().z, 40.0f + 0.25f * step, 1e-4f);
    EXPECT_NEAR(o.transform().drawnPosition().x, 5.0f, 1e-6f);

    // A snap inside a step (a teleport a step's own code makes) restarts the blend too.
    o.transform().snap();
    EXPECT_EQ(o.transform().drawnPosition(), o.transform().position());

    // Time stopped: no step runs, and the drawn pose holds still.
    pk::Time::setTimeScale(0.0);
    engine.frame(0.02);
    const Vec3 held = o.transform().drawnPosition();
    engine.frame(0.013);
    EXPECT_EQ(o.transform().drawnPosition(), held);
    pk::Time::setTimeScale(1.0);
}

TEST(SmoothMotionTest, ATurningBodyIsDrawnTurnedPartWay) {
    pk::Engine engine;
    pk::RigidBody& rb = freeBody("Spinner");
    auto& o = rb.object();
    rb.setAngularVelocity(Vec3(0, 1.0f, 0));  // a radian a second about y
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 144.0);
    float last = glm::angle(o.transform().drawnRotation());
    std::vector<float> turns;
    for (int i = 0; i < 40; ++i) {
        engine.frame(1.0 / 144.0);
        const float now = glm::angle(o.transform().drawnRotation());
        turns.push_back(now - last);
        last = now;
    }
    EXPECT_LE(spread(turns), 0.10f);
}

}  // namespace

namespace {

// Turns a wheel by a steady amount each physics step, past the whole turn, as the car's look does.
class WheelTurner : public pk::Component {
    PK_COMPONENT(WheelTurner)
public:
    pk::Visual* wheel = nullptr;
    float spin = 300.0f;
    void fixedUpdate() override {
        spin = std::fmod(spin + 7.0f, 360.0f);
        wheel->setWheel({0.0f, spin, 0.0f});
    }
};

TEST(SmoothMotionTest, AWheelTurnsEvenlyAtAnyDisplayRateAcrossTheWholeTurn) {
    for (double hz : {144.0, 60.0, 30.0}) {
        pk::Engine engine;
        auto& o = pk::create("Wheel");
        auto& v = o.add<pk::Visual>(pk::MeshKind::Wheel, Vec3(0.3f, 0.7f, 0.7f), pk::Material{});
        o.add<WheelTurner>().wheel = &v;
        for (int i = 0; i < 10; ++i) engine.frame(1.0 / hz);
        float last = v.drawnWheel().spinDegrees;
        std::vector<float> turns;
        for (int i = 0; i < 90; ++i) {
            engine.frame(1.0 / hz);
            const float now = v.drawnWheel().spinDegrees;
            turns.push_back(std::remainder(now - last, 360.0f));
            last = now;
        }
        EXPECT_LE(spread(turns), 0.10f) << hz << " Hz";
        const float expected = static_cast<float>(7.0 * 50.0 / hz);
        for (float t : turns) EXPECT_NEAR(t, expected, expected * 0.05f) << hz << " Hz";
    }
}

}  // namespace
