// Scene objects, the component lifecycle, scenes and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace {

using pk::Engine;
using pk::SceneObject;

// Shared by all Probes, since a component has no way to the test fixture. The tests compare it as
// a whole, so they clear it just before the action whose steps they want to see.
std::vector<std::string> journal;

// Writes every step it receives into the journal as "<object>.<step>".
class Probe : public pk::Component {
    PK_COMPONENT(Probe)
public:
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { ++steps; }
    void update() override { ++frames; }
    void lateUpdate() override { ++lateFrames; }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onApplicationPause(bool paused) override { note(paused ? "pause" : "resume"); }

    // Steps that repeat are counted here instead of being written to the journal, so its exact
    // contents don't depend on how many frames a test runs.
    int steps = 0, frames = 0, lateFrames = 0;

    // The strings given here are the names pk::Registry looks up at run time. The registry test
    // below spells them the same way, so renaming one means changing both.
    static void reflect(pk::Reflector<Probe>& r) {
        r.method("Add", &Probe::Add).method("Frames", &Probe::Frames).field("frames", &Probe::frames)
            .field("buddy", &Probe::buddy);
    }
    void Add(int n) { frames += n; }
    int Frames() { return frames; }
    pk::Ref<SceneObject> buddy;

private:
    // The object's name is read at the moment of the step, so object() must still be reachable
    // during onDestroy for "Victim.destroy" to be written.
    void note(const char* step) { journal.push_back(object().name + "." + step); }
};

// Finds another object in its creation step and remembers whether it had woken by then.
class Seeker : public pk::Component {
    PK_COMPONENT(Seeker)
public:
    void start() override {
        SceneObject* other = pk::findWithTag("Player");
        // Stays false when no object has the tag, when that object has no Probe, or when its Probe
        // isn't live yet. The order of the tests keeps get() off a null object.
        sawPlayer = other && other->get<Probe>() && other->get<Probe>()->live();
    }
    bool sawPlayer = false;
};

// Each test gets a new fixture and so its own Engine, built before SetUp empties the journal.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
    // Runs n frames of 1/60 s each, so 60 of them make one second. With n = 0 the loop body is
    // skipped and no frame runs.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    }
    Engine engine;
};

TEST_F(EngineTest, SceneLoadRunsEveryCreationStepBeforeAnyStart) {
    engine.addScene("Level", [](pk::Scene&) {
        auto& a = pk::create("A");
        a.add<Probe>();
        // The Seeker is added before B exists. It can find the "Player" later only if start waits
        // until the whole scene has been built.
        a.add<Seeker>();
        auto& b = pk::create("B");
        b.tag = "Player";
        b.add<Probe>();
        auto& hidden = pk::create("Hidden", &b);
        // Switched off before the Probe is added, so Hidden has no awake or enable in the journal
        // after the load.
        hidden.setActive(false);
        hidden.add<Probe>();
    });
    ASSERT_TRUE(engine.loadSceneNow(0));
    EXPECT_EQ(journal, (std::vector<std::string>{"A.awake", "A.enable", "B.awake", "B.enable"}));
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.awake", "A.enable", "B.awake", "B.enable", "A.start", "B.start"}));
    EXPECT_TRUE(engine.activeScene().find("A")->get<Seeker>()->sawPlayer);

    // The inactive object wakes when first activated, and starts before the next frame's steps.
    journal.clear();
    // Activation wakes the object inside this call, without waiting for a frame. Its start is left
    // for the frame that follows.
    engine.activeScene().find("B/Hidden")->setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Hidden.awake", "Hidden.enable"}));
    frames(1);
    EXPECT_EQ(journal.back(), "Hidden.start");
}

TEST_F(EngineTest, DeactivationAndActivationRunTheirStepsDownTheTree) {
    auto& root = pk::create("Root");
    root.add<Probe>();
    auto& child = pk::create("Child", &root);
    child.add<Probe>();
    auto& off = pk::create("Off", &root);
    // Off is inactive by its own flag, so switching Root off and on changes nothing for it. It
    // must appear in neither of the two lists below.
    off.setActive(false);
    off.add<Probe>();
    frames(1);
    journal.clear();

    root.setActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"Root.disable", "Child.disable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    // The child keeps its own flag while its parent is off. That is how it comes back by itself
    // when Root is activated again.
    EXPECT_TRUE(child.activeSelf());
    const int framesBefore = child.get<Probe>()->frames;
    frames(2);
    EXPECT_EQ(child.get<Probe>()->frames, framesBefore);

    journal.clear();
    root.setActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Root.enable", "Child.enable"}));
    frames(1);
    EXPECT_EQ(journal.size(), 2u) << "no second start";
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesReferences) {
    auto& victim = pk::create("Victim");
    victim.add<Probe>();
    auto& child = pk::create("Child", &victim);
    // A Ref follows the life of what it points to and turns empty when that is destroyed, whereas
    // the plain references above can't be tested for it. The child is never destroyed by name: it
    // has to go with its parent.
    pk::Ref<SceneObject> ref(victim);
    pk::Ref<SceneObject> childRef(child);
    pk::Ref<Probe> probe(victim.get<Probe>());
    frames(1);

    pk::destroy(victim);
    EXPECT_TRUE(ref) << "usable until the frame ends";
    EXPECT_EQ(probe->object().name, "Victim");
    EXPECT_EQ(pk::find("Victim"), nullptr) << "no longer found once destroy was asked";
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probe);
    // Access through an empty Ref throws instead of reaching a destroyed component.
    EXPECT_THROW(probe->frames++, pk::MissingReference);
    EXPECT_EQ(journal.back(), "Victim.destroy");
    EXPECT_EQ(engine.activeScene().roots().size(), 0u);
}

TEST_F(EngineTest, DelayedDestroyWaitsItsScaledSecondsAndSurvivesAnEarlierEnd) {
    auto& parent = pk::create("Parent");
    auto& timed = pk::create("Timed", &parent);
    auto& early = pk::create("Early", &parent);
    pk::Ref<SceneObject> timedRef(timed);
    pk::Ref<SceneObject> earlyRef(early);
    frames(1);
    // Half a second is 30 frames. One frame runs before time is stopped and 28 after it resumes,
    // making 29/60 = 0.483 s, still too early. Two more make 31/60 = 0.517 s, just past it. The
    // frame of margin on either side absorbs rounding.
    pk::destroy(timed, 0.5);
    pk::destroy(early, 0.5);
    pk::destroy(early);  // gone before its time: the later destroy finds nothing
    frames(1);
    EXPECT_FALSE(earlyRef);
    pk::Time::setTimeScale(0.0);
    frames(60);
    EXPECT_TRUE(timedRef) << "scaled time stands still";
    pk::Time::setTimeScale(1.0);
    frames(28);
    EXPECT_TRUE(timedRef);
    frames(2);
    EXPECT_FALSE(timedRef);
    EXPECT_EQ(parent.childCount(), 0u);

    // Nothing left waiting for an object that went with its parent.
    auto& orphan = pk::create("Orphan", &parent);
    // Due after 6 frames, but the parent takes the orphan along at the end of the first. The 10
    // frames run past the due time, when the waiting destroy must cope with an object already
    // gone.
    pk::destroy(orphan, 0.1);
    pk::destroy(parent);
    frames(10);
}

TEST_F(EngineTest, DestroyingOneComponentLeavesItsObject) {
    auto& o = pk::create("O");
    auto& p = o.add<Probe>();
    frames(1);
    pk::destroy(p);
    // The component stays attached until the frame ends, just as a destroyed object does.
    EXPECT_EQ(o.get<Probe>(), &p);
    frames(1);
    EXPECT_EQ(o.get<Probe>(), nullptr);
    EXPECT_EQ(journal.back(), "O.destroy");
    EXPECT_EQ(journal[journal.size() - 2], "O.disable");
}

TEST_F(EngineTest, SceneChangesTakeEffectNextFrameAndKeepKeptObjects) {
    engine.addScene("First", [](pk::Scene&) {
        pk::create("Service").add<Probe>();
        pk::create("Local").add<Probe>();
    });
    engine.addScene("Second", [](pk::Scene&) { pk::create("Other"); });
    engine.loadSceneNow(0);
    // Must come before the switch: a kept object survives the scene it was created in, and Local
    // shows what happens to the others.
    pk::keep(*pk::find("Service"));
    frames(1);

    EXPECT_TRUE(engine.loadScene("Second"));
    // Runs no frame, so the check below sees the state straight after the request.
    frames(0);
    EXPECT_EQ(engine.activeSceneName(), "First") << "a load asked for takes effect next frame";
    journal.clear();
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Second");
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    // Service is absent from the list: the switch neither disables it nor wakes it a second time.
    EXPECT_EQ(journal, (std::vector<std::string>{"Local.disable", "Local.destroy"}));
    ASSERT_NE(pk::find("Service"), nullptr);
    // One frame ran in First and one with the switch, so a count above 1 shows that this is the
    // same component and not a new one starting from zero.
    EXPECT_GT(pk::find("Service")->get<Probe>()->frames, 1);
    EXPECT_EQ(pk::find("Local"), nullptr);
}

TEST_F(EngineTest, AsyncLoadProgressesOverFramesThenSwitches) {
    engine.addScene("Menu", nullptr);
    engine.addScene("Level", [](pk::Scene&) { pk::create("Car"); });
    engine.loadSceneNow(0);
    auto op = engine.loadSceneAsync(1);
    ASSERT_TRUE(op);
    std::vector<float> progress;
    // The limit of 10 frames makes a load that never finishes fail at the assertion below instead
    // of looping forever. The old scene is checked before each frame, so it must stay active right
    // up to the frame that completes the load.
    for (int i = 0; i < 10 && !op->isDone; ++i) {
        EXPECT_EQ(engine.activeSceneName(), "Menu");
        frames(1);
        progress.push_back(op->progress);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(engine.activeSceneName(), "Level");
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_GE(progress.size(), 3u);
    // Equal neighbours count as sorted, so progress may stand still for a frame but must not fall.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(EngineTest, UnknownScenesAreLoggedAndIgnored) {
    engine.addScene("Only", nullptr);
    engine.loadSceneNow(0);
    pk::Log::clear();
    EXPECT_FALSE(engine.loadScene("Nowhere"));
    EXPECT_FALSE(engine.loadScene(7));
    EXPECT_EQ(engine.loadSceneAsync(-1), nullptr);
    // A load takes effect in the next frame, so one has to run before the check that none of the
    // three requests left a switch pending.
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Only");
    EXPECT_TRUE(pk::Log::contains("Scene \"Nowhere\" is not in the build list"));
    EXPECT_TRUE(pk::Log::contains("build index 7"));
}

TEST_F(EngineTest, InstantiateBuildsTheWholeTreeBeforeItsCreationSteps) {
    auto& parent = pk::create("Parent");
    parent.transform().setLocalPosition({10, 0, 0});
    pk::Template tmpl{"Crate", [](SceneObject& root) {
                          root.add<Probe>();
                          root.transform().setLocalPosition({1, 2, 3});
                          pk::create("Lid", &root).add<Probe>();
                          // Checked inside the builder, after both Probes have been added. Their
                          // steps run once the builder has returned, parent before child.
                          EXPECT_TRUE(journal.empty()) << "nothing wakes while the tree is built";
                      }};
    auto& crate = pk::instantiate(tmpl, &parent);
    EXPECT_EQ(journal, (std::vector<std::string>{"Crate.awake", "Crate.enable", "Lid.awake", "Lid.enable"}));
    EXPECT_EQ(crate.path(), "Parent/Crate");
    // The parent is neither turned nor scaled, so the positions simply add up: (10, 0, 0) + (1, 2,
    // 3) = (11, 2, 3).
    EXPECT_EQ(crate.transform().position(), pk::Vec3(11, 2, 3));
    EXPECT_EQ(engine.findPath("Parent/Crate/Lid"), crate.find("Lid"));
}

TEST_F(EngineTest, FindSeesOnlyActiveObjectsAndTagsAreExact) {
    auto& a = pk::create("Barrior");
    a.tag = "DeathFloor";
    auto& b = pk::create("Hidden");
    b.setActive(false);
    // Inside is active itself, but its parent isn't. The search by name goes by the state in the
    // hierarchy and passes it over.
    pk::create("Inside", &b);
    EXPECT_EQ(pk::find("Barrior"), &a);
    EXPECT_EQ(pk::find("Inside"), nullptr);
    EXPECT_EQ(pk::find("Barr"), nullptr);
    EXPECT_EQ(pk::findWithTag("DeathFloor"), &a);
    EXPECT_EQ(pk::findWithTag("Floor"), nullptr);
    EXPECT_TRUE(pk::contains(a.tag, "Floor")) << "the game's tests are substring tests";
    EXPECT_NE(engine.findPath("Hidden/Inside"), nullptr) << "paths find inactive objects";
}

TEST_F(EngineTest, TimeScaleZeroStopsPhysicsStepsButNotFrames) {
    auto& o = pk::create("O");
    auto& p = o.add<Probe>();
    for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60.0);
    EXPECT_EQ(p.steps, 50) << "one second holds 50 steps of 0.02 s";
    EXPECT_EQ(pk::Time::stepCount(), 50);
    pk::Time::setTimeScale(0.0);
    frames(30);
    EXPECT_EQ(p.steps, 50);
    // 60 frames at normal speed plus 30 at scale zero: update and lateUpdate go on while
    // fixedUpdate stands still.
    EXPECT_EQ(p.frames, 90);
    EXPECT_EQ(p.lateFrames, 90);
    pk::Time::setTimeScale(-1.0);
    EXPECT_EQ(pk::Time::timeScale(), 0.0);
}

// Counts the frames a routine of its own resumes on, and its waits of a second.
class Ticker : public pk::Component {
    PK_COMPONENT(Ticker)
public:
    void start() override {
        startRoutine("frames", everyFrame());
        startRoutine("seconds", everySecond());
    }
    int frameWakes = 0, secondWakes = 0;

private:
    // An endless loop is fine here because each pass hands control back at co_await. The count
    // rises after the wait, so it tells how often the routine was resumed, not how often it began
    // to wait.
    pk::Routine everyFrame() {
        for (;;) {
            co_await pk::nextFrame();
            ++frameWakes;
        }
    }
    pk::Routine everySecond() {
        for (;;) {
            co_await pk::seconds(1.0);
            ++secondWakes;
        }
    }
};

TEST_F(EngineTest, AHeldGameRunsOnlyWhatIsKeptAcrossScenes) {
    auto& scene = pk::create("InScene");
    auto& inScene = scene.add<Probe>();
    auto& ticker = scene.add<Ticker>();
    auto& service = pk::create("Service");
    pk::keep(service);
    auto& kept = service.add<Probe>();
    frames(60);
    bool cover = false;
    // The hold reads `cover` by reference, so setting the variable is enough to raise or drop it.
    // The engine outlives this local variable, which is why the hold is removed at the end of the
    // test.
    const int hold = engine.addHold([&] { return cover; });
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "covered" : "in the background");
        if (way == 0)
            cover = true;
        else
            pk::Application::notifyPause(true);
        const int steps = inScene.steps, framesSeen = inScene.frames, late = inScene.lateFrames;
        const int wakes = ticker.frameWakes, seconds = ticker.secondWakes, keptFrames = kept.frames;
        const double time = pk::Time::time();
        // Three seconds: a game that was not held would take 150 physics steps and wake the
        // seconds routine three times.
        frames(180);
        EXPECT_TRUE(engine.held());
        EXPECT_EQ(inScene.steps, steps);
        EXPECT_EQ(inScene.frames, framesSeen);
        EXPECT_EQ(inScene.lateFrames, late);
        EXPECT_EQ(ticker.frameWakes, wakes);
        EXPECT_EQ(ticker.secondWakes, seconds);
        EXPECT_EQ(pk::Time::time(), time) << "no game time passes";
        EXPECT_EQ(pk::Time::timeScale(), 1.0) << "and the time scale is left alone";
        EXPECT_EQ(kept.frames, keptFrames + 180) << "what is kept goes on";
        cover = false;
        pk::Application::notifyPause(false);
        frames(60);
        EXPECT_FALSE(engine.held());
        // One second after release gives 50 steps and one wake, so the three held seconds are not
        // caught up on.
        EXPECT_EQ(inScene.steps, steps + 50);
        EXPECT_EQ(ticker.secondWakes, seconds + 1);
    }
    engine.removeHold(hold);
}

class Thrower : public pk::Component {
    PK_COMPONENT(Thrower)
public:
    void update() override { throw std::runtime_error("boom"); }
};

TEST_F(EngineTest, AStepThatThrowsIsLoggedAndTheFrameGoesOn) {
    // Bad is created before Good, so that its exception comes up with Good's update still to run.
    pk::create("Bad").add<Thrower>();
    auto& p = pk::create("Good").add<Probe>();
    pk::Log::clear();
    frames(2);
    EXPECT_EQ(p.frames, 2);
    EXPECT_TRUE(pk::Log::contains("Exception in Thrower.update on \"Bad\": boom"));
}

TEST_F(EngineTest, PauseNoticesReachLiveComponentsAndListenersAfterPostedTasks) {
    pk::create("O").add<Probe>();
    frames(1);
    journal.clear();
    std::vector<std::string> order;
    int id = pk::Application::addPauseListener([&](bool paused) { order.push_back(paused ? "pause" : "resume"); });
    // The task is posted after this notice and still runs first, so the notice is queued for the
    // frame and not delivered during the call. A resume is passed on even though no pause came
    // before it.
    pk::Application::notifyPause(false);
    Engine::post([&] { order.push_back("task"); });
    frames(1);
    // The listener captures the local `order` by reference and so has to be removed before the
    // test returns.
    pk::Application::removePauseListener(id);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "resume"}));
    EXPECT_EQ(journal, (std::vector<std::string>{"O.resume"}));
}

TEST_F(EngineTest, RegistryCallsOperationsAndReadsFieldsByName) {
    auto& o = pk::create("O");
    auto& p = o.add<Probe>();
    auto& other = pk::create("Other", &o);
    p.buddy = other;
    pk::Registry::call(p, "Add", 5);
    // No frame has run yet, so update() has added nothing and the 5 comes from Add alone.
    EXPECT_EQ(pk::Registry::call(p, "Frames"), 5);
    EXPECT_EQ(pk::Registry::field(p, "frames"), 5);
    // A reference to an object reads as that object's path, and as null once the object is
    // destroyed.
    EXPECT_EQ(pk::Registry::field(p, "buddy"), "O/Other");
    EXPECT_THROW(pk::Registry::call(p, "Nope"), pk::RegistryError);
    // An argument of the wrong type raises the same error as an unknown name.
    EXPECT_THROW(pk::Registry::call(p, "Add", "five"), pk::RegistryError);
    pk::destroy(other);
    frames(1);
    EXPECT_TRUE(pk::Registry::field(p, "buddy").is_null());
}

TEST_F(EngineTest, ReparentingKeepsTheWorldPoseAndFollowsActivation) {
    auto& a = pk::create("A");
    a.transform().setLocalPosition({5, 0, 0});
    a.transform().setLocalRotation(pk::fromEulerDegrees({0, 90, 0}));
    auto& b = pk::create("B");
    b.add<Probe>();
    b.transform().setLocalPosition({5, 0, 1});
    b.setParent(&a);
    EXPECT_NEAR(b.transform().position().z, 1.0f, 1e-5);
    EXPECT_NEAR(b.transform().position().x, 5.0f, 1e-5);
    // B lies at (0, 0, 1) from A in the world. A's quarter turn about y carries its local -x axis
    // onto world +z, so the same spot is (-1, 0, 0) in A's space.
    EXPECT_NEAR(b.transform().localPosition().x, -1.0f, 1e-5);
    a.setActive(false);
    journal.clear();
    // B was inactive only through A, so leaving A enables it at once.
    b.setParent(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"B.enable"}));
    a.setParent(&b);
    // A already hangs under B. The request is refused and B stays a root, because a loop of
    // parents would leave walks up or down the tree without an end.
    b.setParent(&a);  // would be a cycle
    EXPECT_EQ(b.parent(), nullptr);
}

}  // namespace
