// Level props: the boom barrier's cycle, the sign board's pause and resume, the brake
// lights, the first level's tutorial and the demo mover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/localization/LocalizationSettings.h"
#include "platform/localization/StringTable.h"
#include "platform/ui/Text.h"
#include "scenes/SplashScene.h"
#include "scenes/WorldRig.h"
#include "world/Barrior.h"
#include "world/Df.h"
#include "world/Example.h"
#include "frontend/GuidePointer.h"
#include "world/FirstLevelDemo.h"
#include "world/SignBoards.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class WorldProps : public ::testing::Test {
protected:
    // The log is reached through static functions, and several tests ask whether it contains a
    // line, so lines from earlier tests must be gone.
    void SetUp() override { pk::Log::clear(); }
    // Keys and the pointer are static state as well; one left pressed would carry over into the
    // next test.
    void TearDown() override { pk::Input::releaseAll(); }

    // Steps the current engine and not the fixture's member, so it also works in tests that build
    // a fresh engine of their own.
    void frames(int n) {
        for (int i = 0; i < n; ++i) pk::Engine::current().frame(kFrame);
    }
    // Adding 0.5 before the cast rounds to the nearest frame. Without it, 2.1 s could come out as
    // 125.99 frames and be cut to 125 in place of 126.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    pk::Engine engine;
};

// --- boom barrier ---------------------------------------------------------------------------

// Runs the barrier for `total` seconds and answers when each trigger was fired, in seconds
// since its start step, with the frame it happened in.
struct Fired {
    std::string trigger;
    double at;
    // Lets a test ask for "exactly one frame later", which times compared with a tolerance cannot
    // show.
    std::int64_t frame;
};
// The engine passed in must be the current one, because the builder and pk::Time take no engine
// and work on whichever is current.
std::vector<Fired> runBarrier(pk::Engine& engine, float delay, double total) {
    auto& barrier = scenes::buildBoomBarrier(pk::Vec3(0.0f), delay);
    auto* anim = barrier.get<pk::Animator>();
    std::vector<Fired> fired;
    // A negative value means the barrier has not started yet; the first frame replaces it with the
    // time from which all the others are measured.
    double startedAt = -1.0;
    std::size_t seen = 0;
    while (pk::Time::time() < total + 0.5) {
        engine.frame(kFrame);
        if (startedAt < 0.0) startedAt = pk::Time::time();  // the start step ran in this frame
        const auto& h = anim->history();
        // The index lives outside the frame loop, so each history entry is read once and dated by
        // the frame in which it appeared. The rfind test accepts only entries that begin with
        // "trigger:", and substr(8) cuts off those eight characters.
        for (; seen < h.size(); ++seen)
            if (h[seen].rfind("trigger:", 0) == 0)
                fired.push_back({h[seen].substr(8), pk::Time::time() - startedAt, engine.framesRun()});
        if (pk::Time::time() - startedAt > total) break;
    }
    return fired;
}

TEST_F(WorldProps, BarrierStaysUpTwoSecondsAndDownForItsDelay) {
    const struct {
        float delay;
        double run;
        // Derived from two seconds up and the delay down. With a delay of 3 that is 2, 2 + 3 = 5,
        // 5 + 2 = 7, 10 and 12. The run stops at 12.2, well before the next Up at 15, so the
        // number of triggers is fixed too.
        std::vector<std::pair<const char*, double>> expected;
    } cases[] = {
        {3.0f, 12.2, {{"Down", 2.0}, {"Up", 5.0}, {"Down", 7.0}, {"Up", 10.0}, {"Down", 12.0}}},
        {0.5f, 7.2, {{"Down", 2.0}, {"Up", 2.5}, {"Down", 4.5}, {"Up", 5.0}, {"Down", 7.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        // A new engine for each row, so that the second barrier does not share a scene or a clock
        // with the first.
        pk::Engine fresh;
        const auto fired = runBarrier(fresh, c.delay, c.run);
        ASSERT_EQ(fired.size(), c.expected.size());
        for (std::size_t i = 0; i < fired.size(); ++i) {
            EXPECT_EQ(fired[i].trigger, c.expected[i].first) << i;
            // Waits can only end on a frame, so a trigger may come slightly late; one and a half
            // frames is 25 ms.
            EXPECT_NEAR(fired[i].at, c.expected[i].second, 1.5 * kFrame) << i;
        }
    }
}

TEST_F(WorldProps, BarrierWithNoDelayComesUpOnTheNextFrame) {
    const auto fired = runBarrier(engine, 0.0f, 6.5);
    // Down falls at about 2, 4 and 6 seconds, each followed by an Up, which makes six triggers in
    // 6.5 s.
    ASSERT_EQ(fired.size(), 6u);
    for (std::size_t i = 0; i < fired.size(); i += 2) {
        EXPECT_EQ(fired[i].trigger, "Down");
        EXPECT_EQ(fired[i + 1].trigger, "Up");
        EXPECT_EQ(fired[i + 1].frame, fired[i].frame + 1) << "never in the frame the wait began";
        // Every cycle adds the one frame spent down, so the times drift and the allowance grows
        // with them. For the third Down, i = 4, the expected time is 6.0 and the slack 1.5 + 2
        // frames.
        EXPECT_NEAR(fired[i].at, 2.0 * double(i / 2 + 1), 1.5 * kFrame + kFrame * double(i / 2));
    }
}

// The arm's collider moves with the cycle: a ray across the lane at the boom's height meets
// it only while the barrier is down.
TEST_F(WorldProps, TheBoomBlocksTheLaneOnlyWhileDown) {
    scenes::buildBoomBarrier(pk::Vec3(0.0f), 3.0f);
    // The ray starts at z = -3 and runs 6 m along +Z at a height of 1 m, so it crosses the lane
    // from one side to the other through the barrier at the origin.
    auto blocked = [] {
        return pk::PhysicsWorld::current().raycast(pk::Vec3(2.0f, 1.0f, -3.0f), pk::Vec3(0.0f, 0.0f, 1.0f), 6.0f).has_value();
    };
    // With a delay of 3 the barrier is down from 2 to 5 and again from 7 to 10. The checks keep at
    // least half a second away from each change, and must be listed in rising time because the
    // loop only runs forward.
    const struct {
        double at;
        bool down;
    } checks[] = {{1.0, false}, {2.5, true}, {4.5, true}, {5.6, false}, {7.6, true}};
    for (const auto& c : checks) {
        while (pk::Time::time() < c.at) frames(1);
        EXPECT_EQ(blocked(), c.down) << "at " << c.at << " s";
    }
}

TEST_F(WorldProps, BarrierAnimatorFollowsTheTriggers) {
    auto& barrier = scenes::buildBoomBarrier(pk::Vec3(1.0f, 0.0f, 2.0f), 1.0f, pk::Vec3(0.0f, 90.0f, 0.0f));
    auto& anim = *barrier.get<pk::Animator>();
    frames(1);
    EXPECT_EQ(anim.currentStateName(), "Up");
    // The barrier goes down at 2 s and, with a delay of 1, up again at 3 s. The checks fall near
    // 2.1 and 3.1 s, just after each change.
    seconds(2.1);
    EXPECT_EQ(anim.currentStateName(), "Down");
    EXPECT_FALSE(barrier.get<Barrior>()->isUp());
    seconds(1.0);
    EXPECT_EQ(anim.currentStateName(), "Up");
    EXPECT_TRUE(barrier.get<Barrior>()->isUp());
    EXPECT_NE(barrier.find("Boom"), nullptr);
    EXPECT_EQ(barrier.find("Boom")->tag, "Obstacle");
}

// Half of the two-second wait passes, then 30 seconds of frames run with time stopped. The wait
// counts scaled time, so it picks up where it was: still up at 1.9 s and down at 2.1 s.
TEST_F(WorldProps, PausedGameFreezesTheBarrierCycle) {
    auto& barrier = scenes::buildBoomBarrier(pk::Vec3(0.0f), 3.0f);
    auto& anim = *barrier.get<pk::Animator>();
    seconds(1.0);
    pk::Time::setTimeScale(0.0);
    seconds(30.0);
    EXPECT_TRUE(barrier.get<Barrior>()->isUp());
    EXPECT_FALSE(anim.isTriggerSet("Down"));
    EXPECT_EQ(anim.currentStateName(), "Up");
    pk::Time::setTimeScale(1.0);
    seconds(0.9);
    EXPECT_TRUE(barrier.get<Barrior>()->isUp()) << "the second left of the wait still runs";
    seconds(0.2);
    EXPECT_FALSE(barrier.get<Barrior>()->isUp());
}

// The state kept by Barrior does not depend on the animation: without an Animator it still goes
// down after two seconds, and the log gives the reason why nothing moves.
TEST_F(WorldProps, BarrierWithoutAnimatorKeepsTimeAndSaysWhy) {
    auto& o = pk::create("BareBarrier");
    o.add<Barrior>().Delay = 1.0f;
    seconds(2.1);
    EXPECT_FALSE(o.get<Barrior>()->isUp());
    EXPECT_TRUE(pk::Log::contains("has no Animator"));
}

// --- sign board -----------------------------------------------------------------------------

class SignBoardTest : public WorldProps {
protected:
    // The board at the origin facing +Z, a UI canvas, and a car far behind it.
    void SetUp() override {
        WorldProps::SetUp();
        // pauseAfter is handed over here, once, so a derived fixture must set it before it calls
        // this SetUp.
        board = &scenes::buildSignBoard(scenes::Pose{}, 20.0f, "sign.barriers", pauseAfter);
        sign = board->get<SignBoards>();
        canvas = &pk::create("Canvas");
        canvas->tag = "Canvas";
        // Something on another layer between the board and its target: the ray looks past it.
        auto& wall = pk::create("Wall");
        wall.transform().setPosition(pk::Vec3(0.0f, 0.0f, 4.0f));
        wall.add<pk::BoxCollider>().size = pk::Vec3(8.0f, 8.0f, 0.5f);
    }
    // A player car heading `yawDegrees` whose collider named `colliderName` drives into the board.
    pk::SceneObject& driveIn(float yawDegrees, const std::string& colliderName = "Body") {
        auto& car = pk::create("PlayerCar");
        car.tag = "Player";
        // Starts 30 m away, so that the later jump onto the board is a true entry and not a
        // contact that was there from the start.
        car.transform().setPosition(pk::Vec3(0.0f, 0.5f, -30.0f));
        car.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, yawDegrees, 0.0f)));
        // Kinematic, so the car stays where the test puts it and neither gravity nor collisions
        // push it about.
        car.add<pk::RigidBody>().setKinematic(true);
        // The collider sits on a child whose name the board looks at, while the Player tag is on
        // the car above it.
        pk::create(colliderName, &car).add<pk::BoxCollider>().size = pk::Vec3(1.8f, 1.0f, 4.0f);
        // Lets physics take in the car at its distant place first. The two frames after the move
        // then give it time to notice the contact.
        frames(2);
        car.transform().setPosition(pk::Vec3(0.0f, 0.5f, 0.0f));
        frames(2);
        return car;
    }
    bool shown() const { return sign->camera->activeSelf(); }

    float pauseAfter = -1.0f;  // nothing pauses unless a test says so
    pk::SceneObject* board = nullptr;
    SignBoards* sign = nullptr;
    pk::SceneObject* canvas = nullptr;
};

TEST_F(SignBoardTest, BodyHeadingAtTheTargetShowsTheSign) {
    ASSERT_FALSE(shown());
    driveIn(0.0f);
    EXPECT_TRUE(pk::Log::contains("Did HitSignTarget"));
    EXPECT_TRUE(shown());
    EXPECT_FALSE(canvas->activeSelf());
    // The canvas is switched off by now, so the board keeps hold of it in order to switch it on
    // again when play resumes.
    EXPECT_EQ(sign->rememberedCanvas().get(), canvas);
}

// Each row breaks one condition and keeps the others. The third shortens the ray to 5, which no
// longer reaches the target that the usual 20 does.
TEST_F(SignBoardTest, NothingShowsWithoutAHitOrABody) {
    const struct {
        const char* what;
        float yaw;
        const char* collider;
        float rayDistance;
    } cases[] = {
        {"heading away from the target", 180.0f, "Body", 20.0f},
        {"heading across it", 90.0f, "Body", 20.0f},
        {"target beyond the ray", 0.0f, "Body", 5.0f},
        {"collider name lacks Body", 0.0f, "Wheel", 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pk::Engine fresh;
        pk::Log::clear();
        // Called by hand to build the board and canvas in this row's engine. The fixture's
        // pointers now refer to that engine's objects and are good only until the row ends.
        SetUp();
        sign->rayDistance = c.rayDistance;
        driveIn(c.yaw, c.collider);
        EXPECT_FALSE(shown());
        EXPECT_TRUE(canvas->activeSelf());
        EXPECT_FALSE(pk::Log::contains("Did Hit"));
    }
}

TEST_F(SignBoardTest, TouchResumesOnlyAPausedGame) {
    driveIn(0.0f);
    ASSERT_TRUE(shown());
    // Shown but not paused: a touch changes nothing, nor at a slowed (not stopped) game.
    for (double scale : {1.0, 0.5}) {
        // Neither speed is zero, so to the board the game is not paused and the touch must be
        // ignored, leaving the scale as it was.
        pk::Time::setTimeScale(scale);
        pk::Input::setPointer(true);
        frames(3);
        // Released before the next round and before the pause below, so that the touch which
        // resumes the game is a new one.
        pk::Input::setPointer(false);
        frames(1);
        EXPECT_TRUE(shown()) << scale;
        EXPECT_FALSE(canvas->activeSelf()) << scale;
        EXPECT_EQ(pk::Time::timeScale(), scale);
    }
    // Called directly, because this fixture's negative pauseAfter keeps the sign from ever pausing
    // by itself.
    sign->pauseScene();
    EXPECT_EQ(pk::Time::timeScale(), 0.0);
    frames(5);
    EXPECT_TRUE(shown()) << "paused, waiting for a touch";
    pk::Input::setPointer(true);
    // The frame runs while the time scale is 0, so the touch has to be noticed without any game
    // time passing.
    frames(1);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_FALSE(shown());
    EXPECT_FALSE(board->activeSelf()) << "shown at most once";
}

// While the game waits for the touch the board says something and how to go on, in the
// player's language, and both go with the sign.
TEST_F(SignBoardTest, TheWaitShowsTheMessageAndTapToContinueInTheLanguage) {
    scenes::prepareLocalization();
    auto& localization = pk::loc::LocalizationSettings::current();
    frames(1);
    // The message hangs under the sign's camera object, so it appears and vanishes with the sign
    // and needs no switching of its own. It can be found while still inactive.
    pk::SceneObject* message = sign->camera->find("SignMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->activeInHierarchy()) << "nothing before the sign";
    EXPECT_EQ(sign->text, "sign.barriers");
    driveIn(0.0f);
    sign->pauseScene();
    ASSERT_TRUE(message->activeInHierarchy());
    auto line = [&](const char* path) { return message->find(path)->get<pk::Text>()->text(); };
    // Returning to English at the end shows that the texts follow a change in both directions, and
    // sets the language for the check after the loop.
    for (const char* id : {"en", "pt", "en"}) {
        SCOPED_TRACE(id);
        localization.setSelectedLocale(localization.locale(id));
        // The expected words come from the language file itself, so rewording a text does not
        // break the test. Both keys must exist in each file, as the results of find are
        // dereferenced.
        const auto table = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/" + id + ".json");
        EXPECT_EQ(line("Board/Message"), *table.find("sign.barriers"));
        EXPECT_EQ(line("Board/TapToContinue"), *table.find("sign.tapToContinue"));
    }
    // Compares with fixed words, which ties the loop above to at least one text a player would
    // see.
    EXPECT_EQ(line("Board/TapToContinue"), "Tap to continue");
    pk::Input::setPointer(true);
    frames(1);
    EXPECT_FALSE(message->activeInHierarchy());
}

class SignBoardPausing : public SignBoardTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which passes the value on when it builds the board.
        pauseAfter = 1.0f;
        SignBoardTest::SetUp();
    }
};

TEST_F(SignBoardPausing, CameraAnimationPausesTheGameThenATouchResumes) {
    driveIn(0.0f);
    ASSERT_TRUE(shown());
    // driveIn may already have used two frames of the one-second wait, about 0.03 s. Another 0.9 s
    // stays short of the end, and the 0.2 s after that goes past it.
    seconds(0.9);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
    seconds(0.2);
    EXPECT_EQ(pk::Time::timeScale(), 0.0);
    pk::Input::setPointer(true);
    frames(1);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
    EXPECT_FALSE(board->activeSelf());
}

TEST_F(SignBoardTest, MissingPlayerOrCanvasIsLoggedNotFatal) {
    // Untagged before the car arrives, so the board looks for a canvas to hide and finds none.
    // Showing, pausing and resuming must all work without it.
    canvas->tag = "Untagged";
    driveIn(0.0f);
    EXPECT_TRUE(shown()) << "the sign still shows";
    EXPECT_TRUE(pk::Log::contains("no object tagged \"Canvas\""));
    sign->pauseScene();
    pk::Input::setPointer(true);
    frames(1);
    EXPECT_EQ(pk::Time::timeScale(), 1.0);
    EXPECT_FALSE(board->activeSelf());
}

// --- brake lights ---------------------------------------------------------------------------

TEST_F(WorldProps, BrakeLightsFollowTheSpaceKeyOnTheSameFrame) {
    auto& car = pk::create("Car");
    auto& holder = scenes::buildBrakeLights(car);
    pk::SceneObject& lights = *holder.get<Df>()->breaklights;
    frames(1);
    EXPECT_FALSE(lights.activeSelf());
    pk::Input::setKey("space", true);
    // The key is set before the frame, and that single frame must be enough to switch the lights,
    // both on and off. The ten frames in between show that holding the key keeps them lit.
    frames(1);
    EXPECT_TRUE(lights.activeSelf());
    frames(10);
    EXPECT_TRUE(lights.activeSelf());
    pk::Input::setKey("space", false);
    frames(1);
    EXPECT_FALSE(lights.activeSelf());
}

// --- tutorial -------------------------------------------------------------------------------

class TutorialTest : public WorldProps {
protected:
    void SetUp() override {
        WorldProps::SetUp();
        auto& canvas = pk::create("Canvas");
        forward = &pk::create("Accelerator", &canvas);
        brake = &pk::create("Brake", &canvas);
        hint = &scenes::buildTutorial(canvas, forward, brake);
        anim = hint->get<pk::Animator>();
        pointer = hint->get<GuidePointer>();
        // One frame lets the hint start, so that the animator is in its first state and the hand
        // already points somewhere when a test begins.
        frames(1);
    }
    // The pedals are created bare in SetUp, so the Button used here is one that binding the
    // tutorial gave them. The click acts at once and does not wait for a frame.
    void press(pk::SceneObject* o) { o->get<pk::Button>()->click(); }
    std::string pointedAt() const { return pointer->pointingAt(); }

    pk::SceneObject* forward = nullptr;
    pk::SceneObject* brake = nullptr;
    pk::SceneObject* hint = nullptr;
    pk::Animator* anim = nullptr;
    GuidePointer* pointer = nullptr;
};

// The hand points at the gas until it is pressed, then at the brake until that is pressed,
// then the tutorial is over and the hand is gone.
TEST_F(TutorialTest, TheHandPointsAtGasThenBrakeThenHides) {
    EXPECT_EQ(anim->currentStateName(), "ShowForward");
    EXPECT_EQ(pointedAt(), "Canvas/Accelerator");
    frames(30);
    EXPECT_EQ(pointedAt(), "Canvas/Accelerator") << "until the gas is pressed";
    press(forward);
    frames(1);
    EXPECT_TRUE(anim->getBool("FwdBtn"));
    EXPECT_EQ(anim->currentStateName(), "ShowBrake");
    EXPECT_EQ(pointedAt(), "Canvas/Brake");
    // The brake clears the flag that the gas had set, ends the tutorial and removes the component;
    // the hint object itself remains.
    press(brake);
    frames(1);
    EXPECT_FALSE(anim->getBool("FwdBtn"));
    EXPECT_EQ(anim->currentStateName(), "Done");
    EXPECT_EQ(pointedAt(), "");
    EXPECT_EQ(hint->get<FirstLevelDemo>(), nullptr) << "the component is gone";
    EXPECT_FALSE(hint->destroyPending()) << "its object stays";
    // The component no longer exists. A listener left on the button would show up here as the flag
    // set again or as an error about a lost target.
    press(forward);
    frames(2);
    EXPECT_FALSE(anim->getBool("FwdBtn")) << "later presses no longer reach it";
    EXPECT_EQ(anim->currentStateName(), "Done");
    EXPECT_EQ(pointedAt(), "");
    EXPECT_EQ(forward->get<pk::Button>()->onClick.size(), 0u) << "nor call anything: the buttons forget it";
    EXPECT_FALSE(pk::Log::contains("has no target"));
}

// At a keyboard the gas and brake keys move the hand on as the pedals do.
TEST_F(TutorialTest, TheKeyboardsPedalsMoveTheHandOn) {
    // One frame down and one frame up, so that a later tap counts as a new press and not as a key
    // still held.
    auto tap = [&](const char* key) {
        pk::Input::setKey(key, true);
        frames(1);
        pk::Input::setKey(key, false);
        frames(1);
    };
    tap("w");
    EXPECT_EQ(pointedAt(), "Canvas/Brake");
    // A second gas key after the gas step is done must neither skip the brake nor send the hand
    // back.
    tap("up");
    EXPECT_EQ(pointedAt(), "Canvas/Brake");
    tap("down");
    EXPECT_EQ(pointedAt(), "");
    EXPECT_EQ(hint->get<FirstLevelDemo>(), nullptr);
}

TEST_F(TutorialTest, ABrakeFirstEndsItAsWell) {
    press(brake);
    frames(1);
    EXPECT_EQ(hint->get<FirstLevelDemo>(), nullptr);
    EXPECT_EQ(pointedAt(), "") << "no hand left pointing at the gas";
    // While it points, the hand is away from the hint, so finding it below the hint again shows
    // that it was brought back before being hidden.
    pk::SceneObject* hand = hint->find(scenes::kTutorialHandName);
    ASSERT_NE(hand, nullptr) << "the hand is back under the hint";
    EXPECT_FALSE(hand->activeSelf());
}

TEST_F(TutorialTest, PressesLaterInTheBrakesFrameDoNotReachIt) {
    // No frame runs between the three presses. The first sets the flag, the second clears it and
    // asks for the removal, and the third arrives while the component still exists but must be
    // ignored.
    press(forward);
    press(brake);
    press(forward);  // the removal is only done at the end of the frame
    EXPECT_FALSE(anim->getBool("FwdBtn"));
    frames(1);
    EXPECT_EQ(pointedAt(), "");
}

// With the controls on the other side the hand goes to the pedal that is on show.
TEST_F(TutorialTest, TheHandGoesToTheControlSideOnShow) {
    auto& left = pk::create("Left");
    auto& leftGas = pk::create("Accelerator", &left);
    auto& leftBrake = pk::create("Brake", &left);
    // Binds a second pair of pedals to the same tutorial. The first pair is then switched off, so
    // the hand has to choose by which pedal is active.
    scenes::bindTutorialButtons(*hint->get<FirstLevelDemo>(), &leftGas, &leftBrake);
    forward->setActive(false);
    brake->setActive(false);
    frames(1);
    EXPECT_EQ(pointedAt(), "Left/Accelerator");
    press(&leftGas);
    frames(1);
    EXPECT_EQ(pointedAt(), "Left/Brake");
}

// --- demo mover -----------------------------------------------------------------------------

class ExampleTest : public WorldProps {
protected:
    void SetUp() override {
        WorldProps::SetUp();
        camera = &pk::create("MainCamera");
        camera->tag = "MainCamera";
        target = &pk::create("Mirrored");
        // Three different coordinates, none of them zero, so a mirroring that missed an axis would
        // show.
        target->transform().setPosition(pk::Vec3(1.0f, 2.0f, 3.0f));
    }
    pk::SceneObject* camera = nullptr;
    pk::SceneObject* target = nullptr;
};

TEST_F(ExampleTest, CreationSetsTheStage) {
    // The vector is where the mover is to go and not where it starts, which is why it is still at
    // the origin two lines below.
    auto& mover = scenes::buildExample(pk::Vec3(0.0f, 0.0f, 3.0f), target);
    EXPECT_EQ(Example::Instance.get(), mover.get<Example>());
    EXPECT_EQ(mover.transform().position(), pk::Vec3(0.0f));
    pk::SceneObject* cylinder = engine.find("Cylinder");
    pk::SceneObject* plane = engine.find("Plane");
    ASSERT_NE(cylinder, nullptr);
    ASSERT_NE(plane, nullptr);
    EXPECT_NE(cylinder->get<pk::Collider>(), nullptr);
    EXPECT_NE(plane->get<pk::Collider>(), nullptr);
    EXPECT_EQ(cylinder->transform().position(), pk::Vec3(0.0f));
    EXPECT_EQ(plane->transform().position(), pk::Vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(camera->transform().position(), pk::Vec3(0.85f, 1.0f, -3.0f));
    const pk::Quat expected = pk::fromEulerDegrees(pk::Vec3(15.0f, -20.0f, -0.5f));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(camera->transform().localRotation(), expected)), 1.0f, 1e-6f);
}

TEST_F(ExampleTest, GlidesThreeMetresInThreeSecondsThenMirrorsEveryFrame) {
    auto& mover = scenes::buildExample(pk::Vec3(0.0f, 0.0f, 3.0f), target, 1.0f);
    mover.transform().setPosition(pk::Vec3(0.0f));
    // At 1 m/s and 60 frames a second, 179 frames give 179 / 60 = 2.983 m, one frame short of the
    // goal.
    frames(179);
    EXPECT_NEAR(mover.transform().position().z, 179.0f / 60.0f, 1e-4f);
    EXPECT_EQ(target->transform().position(), pk::Vec3(1.0f, 2.0f, 3.0f)) << "not there yet";
    // Frame 180 brings it to 3 m, and the target is mirrored in that same frame. From then on each
    // frame flips the signs again, so the position swings between two values.
    frames(1);
    const float z = mover.transform().position().z;
    EXPECT_NEAR(z, 3.0f, Example::kArrived) << "there after three seconds";
    EXPECT_LE(z, 3.0f) << "no overshoot";
    EXPECT_EQ(target->transform().position(), pk::Vec3(-1.0f, -2.0f, -3.0f));
    frames(1);
    EXPECT_EQ(target->transform().position(), pk::Vec3(1.0f, 2.0f, 3.0f));
    frames(1);
    EXPECT_EQ(target->transform().position(), pk::Vec3(-1.0f, -2.0f, -3.0f));
}

TEST_F(ExampleTest, WithoutCameraOrTargetItStillGlides) {
    // Untagged before the mover is built, because the camera is looked up during creation; the log
    // line is there without a frame having run.
    camera->tag = "Untagged";
    auto& mover = scenes::buildExample(pk::Vec3(0.0f, 0.0f, 0.5f), nullptr, 1.0f);
    EXPECT_TRUE(pk::Log::contains("no object tagged \"MainCamera\""));
    // Half a metre takes half a second, so it has stood still for as long again. The exact
    // comparison shows that it stops on the goal itself and not just near it.
    seconds(1.0);
    EXPECT_EQ(mover.transform().position(), pk::Vec3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(camera->transform().position(), pk::Vec3(0.0f));
}

}  // namespace
