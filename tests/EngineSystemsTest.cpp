// The engine's systems: what runs them, in which phase, and what may change under the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace {

using pk::Vec3;

// A sign board's trigger: on enter it puts up an animated board, the first animator of the scene.
class BoardTrigger : public pk::Component {
    PK_COMPONENT(BoardTrigger)
public:
    void onTriggerEnter(const pk::TriggerContact&) override {
        if (board) return;
        auto& o = pk::create("Board");
        board = &o.add<pk::Animator>();
        board->setController(pk::AnimatorControllerBuilder("Board").state("Show", 1.0).build());
    }
    pk::Ref<pk::Animator> board;
};

TEST(EngineSystems, ACallbackMayBringTheFirstAnimatorWhileTheSystemsRun) {
    pk::Engine engine;
    // Physics and sound are running before the animator appears.
    auto& zone = pk::create("Zone");
    auto& trigger = zone.add<pk::BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = Vec3(2);
    auto& sign = zone.add<BoardTrigger>();
    pk::create("Radio").add<pk::AudioSource>();

    auto& car = pk::create("Car");
    car.transform().setLocalPosition(Vec3(-2, 0, 0));
    auto& rb = car.add<pk::RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity(Vec3(5, 0, 0));
    car.add<pk::SphereCollider>().radius = 0.25f;

    for (int i = 0; i < 30; ++i) engine.frame(pk::Time::kFixedStep);

    ASSERT_TRUE(sign.board);
    EXPECT_EQ(sign.board->currentState(), "Show");
    EXPECT_GT(sign.board->stateTime(), 0.0);  // the new animator is stepped from then on
}

std::vector<std::string> journal;

// Writes each system phase it runs into the journal.
class PhaseProbe : public pk::EngineSystem {
public:
    explicit PhaseProbe(std::string name) : name_(std::move(name)) {}
    void run(double) override { journal.push_back(name_); }

private:
    std::string name_;
};
template <int N>
struct Probe : PhaseProbe {
    using PhaseProbe::PhaseProbe;
};

// Every repeating step, a routine and a destroy, in the journal.
class Stepper : public pk::Component {
    PK_COMPONENT(Stepper)
public:
    void start() override { journal.push_back("start"); }
    void fixedUpdate() override { journal.push_back("fixedUpdate"); }
    void update() override { journal.push_back("update"); }
    void lateUpdate() override {
        journal.push_back("lateUpdate");
        if (victim) pk::destroy(*victim);
    }
    pk::Ref<pk::SceneObject> victim;
};
class Leaver : public pk::Component {
    PK_COMPONENT(Leaver)
public:
    void onDestroy() override { journal.push_back("destroy"); }
};

pk::Routine waits() {
    co_await pk::nextFrame();
    journal.push_back("routine:nextFrame");
    co_await pk::endOfFrame();
    journal.push_back("routine:endOfFrame");
}

TEST(EngineSystems, OneFrameRunsInTheWrittenOrder) {
    journal.clear();
    pk::Engine engine(pk::Systems::none);
    // Installed out of order: the phase decides when a system runs, installation only the
    // order inside a phase.
    engine.install(std::make_unique<Probe<0>>("draw"), pk::Phase::draw);
    engine.install(std::make_unique<Probe<1>>("audio"), pk::Phase::audio);
    engine.install(std::make_unique<Probe<2>>("animate:first"), pk::Phase::animate);
    engine.install(std::make_unique<Probe<3>>("physics"), pk::Phase::physicsStep);
    engine.install(std::make_unique<Probe<4>>("animate:second"), pk::Phase::animate);

    auto& stepper = pk::create("Stepper").add<Stepper>();
    auto& victim = pk::create("Victim");
    victim.add<Leaver>();
    stepper.victim = &victim;
    stepper.startRoutine("waits", waits());
    pk::Engine::post([] { journal.push_back("posted"); });

    engine.frame(2 * pk::Time::kFixedStep);  // two physics steps
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "posted",                                  // 2. main-thread queue
                           "start", "fixedUpdate", "physics",         // 3. physics steps
                           "fixedUpdate", "physics",                  //
                           "update",                                  // 4. per-frame steps
                           "routine:nextFrame",                       // 5. routines
                           "animate:first", "animate:second",         // 6. animate
                           "lateUpdate",                              // 7. after-frame steps
                           "audio", "draw",                           // 8. audio and draw
                           "routine:endOfFrame",                      // 9. end-of-frame routines
                           "destroy",                                 // 10. deferred destroys
                       }));
}

// Steps that a class leaves alone are not its own: the frame skips them.
class Bare : public pk::Component {
    PK_COMPONENT(Bare)
};
class LateOnly : public pk::Component {
    PK_COMPONENT(LateOnly)
public:
    void lateUpdate() override {}
};
class InheritsLate : public LateOnly {
    PK_COMPONENT(InheritsLate)
public:
    void fixedUpdate() override {}
};

TEST(EngineSystems, AComponentHasTheStepsItOrABaseOverrides) {
    using C = pk::Component;
    EXPECT_EQ(Bare().frameSteps(), 0u);
    EXPECT_EQ(LateOnly().frameSteps(), unsigned(C::kLateUpdate));
    EXPECT_EQ(InheritsLate().frameSteps(), unsigned(C::kLateUpdate | C::kFixedUpdate));
    EXPECT_EQ(Stepper().frameSteps(), unsigned(C::kAllSteps));
}

// Installs a system of each phase from inside the physics step, once.
class Installer : public pk::EngineSystem {
public:
    void run(double) override {
        journal.push_back("installer");
        if (done) return;
        done = true;
        auto& engine = pk::Engine::current();
        engine.install(std::make_unique<Probe<10>>("late physics"), pk::Phase::physicsStep);
        engine.install(std::make_unique<Probe<11>>("late animate"), pk::Phase::animate);
    }
    bool done = false;
};

TEST(EngineSystems, SystemsInstalledDuringAFrameJoinTheirPhaseNextTime) {
    journal.clear();
    pk::Engine engine(pk::Systems::none);
    engine.install(std::make_unique<Installer>(), pk::Phase::physicsStep);
    engine.frame(2 * pk::Time::kFixedStep);
    EXPECT_EQ(journal, (std::vector<std::string>{"installer", "installer", "late physics", "late animate"}));
}

TEST(EngineSystems, LookupsAndInstallMistakes) {
    pk::Engine bare(pk::Systems::none);
    EXPECT_EQ(bare.findSystem<PhaseProbe>(), nullptr);
    EXPECT_THROW(bare.system<PhaseProbe>(), std::logic_error);  // no longer made on first use
    auto& probe = bare.install(std::make_unique<PhaseProbe>("p"), pk::Phase::draw);
    EXPECT_EQ(&bare.system<PhaseProbe>(), &probe);
    EXPECT_THROW(bare.install(std::make_unique<PhaseProbe>("again"), pk::Phase::audio), std::logic_error);
    EXPECT_THROW(bare.install(std::unique_ptr<PhaseProbe>(), pk::Phase::audio), std::logic_error);
}

}  // namespace
