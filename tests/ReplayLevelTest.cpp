// The ghost of the best park and the failure replay, in real levels with real physics.
#include <fstream>
#include <functional>

#include "LevelPlayFixture.h"
#include "level/CarController.h"
#include "level/CarRoofTrigger.h"
#include "level/Carundertrigger.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Settings.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/Vehicle.h"
#include "replay/FailureReplay.h"
#include "replay/GhostCar.h"
#include "replay/GhostFile.h"
#include "replay/ParkReplay.h"
#include "replay/ReplaySettings.h"
#include "replay/RunRecorder.h"
#include "world/Get_Damege_data.h"
#include "world/VehicleCamera.h"

namespace {
namespace fs = std::filesystem;

// Pointer input is shared between tests, so TearDown releases it first. The ASSERTs inside the
// helpers end just the helper and not the test that called it, as GoogleTest does for void
// functions, so a failed enterLevel or parkInLevel17 may be followed by further failures.
class ReplayLevelTest : public LevelPlayFixture {
protected:
    void TearDown() override {
        pk::Input::releaseAll();
        GameFixture::TearDown();
    }
    void enterLevel(int buildIndex) {
        LevelPlayFixture::enterLevel(buildIndex);
        // Checked here because the tests read the recorder through its Instance right after
        // entering a level.
        ASSERT_TRUE(RunRecorder::Instance);
    }
    // The player's first touch starts the countdown, and with it the run.
    void touch() {
        // The pointer is down for one frame and up for the next, so the game sees both the press
        // and the release.
        pk::Input::setPointer(true);
        frames(1);
        pk::Input::setPointer(false);
        frames(1);
    }
    // Level 17's bay is straight ahead: drive there, stop, and stay until it is won.
    void parkInLevel17() {
        driveTo(39.0f);
        // Waits up to 360 frames, six seconds at 60 a second, for the level to end, and stops at
        // the first frame where it has. The checks after it tell a win from a loss or from no end
        // at all.
        for (int i = 0; i < 360 && !UiManager::Instance->gameOver; ++i) frames(1);
        ASSERT_TRUE(UiManager::Instance->gameOver);
        ASSERT_TRUE(UiManager::Instance->winScreen->activeSelf()) << "the level is won";
    }
    fs::path ghostFile(int level) { return GhostFile::pathFor(folder.path(), level); }
    static GhostFile::Run runOf(float seconds) {
        GhostFile::Run run;
        run.level = 17;
        run.seconds = seconds;
        run.poses.resize(10);
        return run;
    }
    pk::SceneObject* at(const std::string& path) { return engine->findPath(path); }
    // The words the replay shows: the one shown child of the lose screen's "ReplayReason".
    std::string reasonShown() {
        pk::SceneObject* label = at("Canvas/LoseScreen/ReplayReason");
        // A missing or inactive label gives a marker instead of an empty string, so "no label
        // shown" differs from "label shown without words".
        if (!label || !label->activeSelf()) return "<hidden>";
        std::string shown;
        // Texts are joined with " + ", so two reasons shown at once give a string that matches
        // none of the expected ones.
        for (std::size_t i = 0; i < label->childCount(); ++i)
            if (label->child(i).activeSelf()) shown += (shown.empty() ? "" : " + ") + label->child(i).get<pk::Text>()->text();
        return shown;
    }
    std::string textAt(const std::string& path) {
        // A missing object or one without text gives a readable marker, so the comparison fails
        // with a message instead of following a null pointer.
        pk::SceneObject* o = at(path);
        return o && o->get<pk::Text>() ? o->get<pk::Text>()->text() : "<no text>";
    }
};

TEST_F(ReplayLevelTest, AWinKeepsTheRunAndTheNextTryRacesItsTranslucentGhost) {
    enterLevel(17);
    EXPECT_FALSE(at("GhostCar")) << "no ghost before the first park";
    EXPECT_FALSE(at("Canvas/CanvasHeader/BestTime")->activeSelf());
    touch();
    parkInLevel17();
    const int steps = RunRecorder::Instance->recordedSteps();
    // The time used is the level's allowance less what is left on the clock: with 120 s allowed
    // and 100 s left it would be 20 s. The stored run must carry the same figure.
    const float used = RunRecorder::Instance->levelSeconds - TimerScript::Instance->timeRemaining;
    const auto stored = GhostFile::load(ghostFile(17));
    ASSERT_TRUE(stored) << "the park is kept beside the settings";
    EXPECT_EQ(stored->level, 17);
    EXPECT_EQ(stored->car, DataManager::Instance->selectedcar);
    EXPECT_FLOAT_EQ(stored->seconds, used);
    // At 50 physics steps a second, 300 poses are six seconds of driving. This guards against a
    // file that holds just the end of the run.
    EXPECT_GT(stored->poses.size(), 300u);
    EXPECT_EQ(static_cast<int>(stored->poses.size()), steps) << "one pose a physics step";
    EXPECT_NEAR(stored->poses.back().position.z, 40.0f, 3.0f) << "the run ends in the bay";
    EXPECT_TRUE(pk::Log::contains("New best park on level 17: " + RunRecorder::format(used)));

    // Entering the level again is what reads the file back, so from here on the test sees what a
    // second try sees.
    enterLevel(17);
    EXPECT_TRUE(at("Canvas/CanvasHeader/BestTime")->activeSelf());
    EXPECT_EQ(textAt("Canvas/CanvasHeader/BestTime/Value"), RunRecorder::format(used));
    EXPECT_EQ(textAt("Canvas/CanvasHeader/BestTime/Caption"), "Best");
    pk::SceneObject* ghost = at("GhostCar");
    ASSERT_TRUE(ghost);
    // The ghost drives through the same places as the player's car. A collider or a rigid body on
    // it could push the car or set off the level's triggers.
    EXPECT_TRUE(ghost->getAllInChildren<pk::Collider>(true).empty()) << "the ghost touches nothing";
    EXPECT_TRUE(ghost->getAllInChildren<pk::RigidBody>(true).empty());
    const auto looks = ghost->getAllInChildren<pk::Visual>(true);
    EXPECT_GE(looks.size(), 6u) << "body, cabin, glass and wheels";
    for (const pk::Visual* v : looks) EXPECT_TRUE(v->material().translucent && v->material().color.a < 0.5f);

    // It waits at the start for the first touch, then keeps step with the run.
    frames(30);
    // Half a second passes without a touch. The playback counts from the start of the run, not
    // from the loading of the level, so it must still be at step 0 and on the first pose.
    EXPECT_EQ(ghost->get<GhostCar>()->step(), 0);
    EXPECT_EQ(ghost->transform().position(), stored->poses.front().position);
    touch();
    car().throttle = 0.3f;
    frames(150);
    GhostCar& playback = *ghost->get<GhostCar>();
    // 150 frames at 60 a second are about 125 physics steps. The ghost is compared with the
    // recorder's own count rather than a fixed number, since the race is fair just as long as both
    // advance together.
    EXPECT_EQ(playback.step(), RunRecorder::Instance->recordedSteps());
    // After n steps the ghost stands on pose n - 1: step 1 shows pose 0, the same one it waits on
    // at step 0.
    EXPECT_EQ(ghost->transform().position(), stored->poses[static_cast<std::size_t>(playback.step() - 1)].position);
    EXPECT_GT(ghost->transform().position().z, stored->poses.front().position.z + 1.0f);
}

// What the file held before a win, and whether the win takes its place.
TEST_F(ReplayLevelTest, OnlyAQuickerWinReplacesTheGhostAndADamagedOneIsIgnored) {
    struct Case {
        // Each case prepares the file in before. The flag replaced says whether the win's run
        // should be in it afterwards, and a non-empty logged means the file is refused when the
        // level loads.
        const char* what;
        std::function<void(const fs::path&)> before;
        bool replaced;
        const char* logged;  // "": the file is raced, not refused
    };
    // 110 s is meant to be slower than the park driven here and 1.5 s quicker than it can be. The
    // last case uses 1.5 s as well, so the win takes that file's place because its level is wrong
    // and not because its time is worse.
    const Case cases[] = {
        {"a slower best", [](const fs::path& f) { GhostFile::save(f, runOf(110.0f)); }, true, ""},
        {"a quicker best", [](const fs::path& f) { GhostFile::save(f, runOf(1.5f)); }, false, ""},
        {"a damaged file",
         [](const fs::path& f) {
             // The loop has just removed the folder, and an ofstream does not create one.
             fs::create_directories(f.parent_path());
             std::ofstream(f, std::ios::binary) << "PKGH\x01\x00garbage";
         },
         true, "is damaged"},
        {"another level's run",
         [](const fs::path& f) {
             GhostFile::Run other = runOf(1.5f);
             other.level = 12;
             GhostFile::save(f, other);
         },
         true, "holds level 12; ignoring it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case's win stored, so a case starts from its own file alone.
        fs::remove_all(folder.path() / "ghosts");
        c.before(ghostFile(17));
        // Takes the file's bytes before the level is entered, so loading it is covered by the
        // comparison too. The stream is local to the lambda and is closed before the game opens
        // the same file.
        const std::string before = [&] {
            std::ifstream in(ghostFile(17), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        pk::Log::clear();
        enterLevel(17);
        const bool refused = *c.logged != '\0';
        if (refused) EXPECT_TRUE(pk::Log::contains(c.logged));
        // A refused file must leave no ghost at all, while a good one has its ghost whether the
        // player then beats it or not.
        EXPECT_EQ(at("GhostCar") != nullptr, !refused);
        touch();
        parkInLevel17();
        const auto after = GhostFile::load(ghostFile(17));
        ASSERT_TRUE(after);
        // The prepared runs have ten poses and a real park has hundreds, so more than ten means
        // the file now holds the run just driven.
        EXPECT_EQ(after->poses.size() > 10u, c.replaced);
        if (!c.replaced) {
            std::ifstream in(ghostFile(17), std::ios::binary);
            // Compares bytes rather than loaded values, so even rewriting the same run would be
            // noticed if it changed the file.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << "the better park stands untouched";
        }
    }
}

TEST_F(ReplayLevelTest, EachSwitchTakesItsPartAwayAndAnAbsentKeyMeansOn) {
    // Saved once for the whole loop. The cases below end in a loss, so no win replaces it.
    GhostFile::save(ghostFile(17), runOf(50.0f));
    struct Case {
        // Whether a key is written at all is kept apart from its value, because an absent key and
        // a stored 0 must give opposite results.
        bool storeGhost, storeReplay;
        int ghost, replay;  // stored values (when stored)
    };
    // One hidden part is enough to count the ghost as unseen. The object itself is there in either
    // case, so its visuals are looked at rather than its presence.
    auto ghostSeen = [&] {
        for (const pk::Visual* v : at("GhostCar")->getAllInChildren<pk::Visual>(true))
            if (v->hidden()) return false;
        return true;
    };
    // The four cases are both keys absent, both stored as on, just the ghost off and just the
    // replay off. The last two show that neither switch affects the other's part.
    for (const Case& c : {Case{false, false, 0, 0}, Case{true, true, 1, 1}, Case{true, false, 0, 0}, Case{false, true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.storeGhost << c.ghost << c.storeReplay << c.replay);
        // The store lives on through the loop, so a 0 from an earlier case would otherwise pass
        // for an absent key's default.
        store->deleteKey(replay::kGhostKey);
        store->deleteKey(replay::kFailureReplayKey);
        if (c.storeGhost) store->setInt(replay::kGhostKey, c.ghost);
        if (c.storeReplay) store->setInt(replay::kFailureReplayKey, c.replay);
        enterLevel(17);
        frames(1);
        ASSERT_TRUE(at("GhostCar"));
        // A stored value counts only if it was stored: Case{false, true, 0, 0} has a ghost value
        // of 0 but still expects the ghost to be seen.
        EXPECT_EQ(ghostSeen(), !c.storeGhost || c.ghost != 0);
        EXPECT_TRUE(at("Canvas/CanvasHeader/BestTime")->activeSelf()) << "the best time shows either way";
        touch();
        frames(10);
        // Putting the car six units below the course loses the level at once, without having to
        // drive it off. The 100 frames after that, about 1.7 s, go past the lose screen's delay,
        // when the replay starts.
        CarController::Instance->transform().setPosition(pk::Vec3(0.0f, -6.0f, 5.0f));
        frames(100);
        EXPECT_EQ(at("FailureReplay")->get<FailureReplay>()->playing(), !c.storeReplay || c.replay != 0);
    }
}

// The last ten seconds before the park play again from straight above the bay, behind the win
// screen, in a loop; the park's own car steps out of the picture for its copy.
TEST_F(ReplayLevelTest, TheParkPlaysAgainFromAboveBehindTheWinScreen) {
    enterLevel(17);
    touch();
    parkInLevel17();
    // Read before any more frames run, so it is the length of the run as it stood when the level
    // was won.
    const int recorded = RunRecorder::Instance->recordedSteps();
    frames(2);
    ParkReplay& replay = *at("ParkReplay")->get<ParkReplay>();
    ASSERT_TRUE(replay.playing());
    // A run shorter than the full clip is played whole: with 400 steps recorded and a clip of 500,
    // it would be 400.
    EXPECT_EQ(replay.clipSteps(), std::min(recorded, ParkReplay::kSteps));
    EXPECT_TRUE(at("ParkReplayCar")->activeSelf());
    EXPECT_TRUE(at("ParkingArea/ReplayBayOutline")->activeSelf());
    EXPECT_TRUE(at("ReplayFootprint")->activeSelf());
    // The real car still stands in the bay. Left visible, it would cover the spot that its copy
    // drives into.
    for (const pk::Visual* v : CarController::Instance->object().getAllInChildren<pk::Visual>(true))
        EXPECT_TRUE(v->hidden()) << "the parked car stands where its copy is going";

    const pk::Transform& camera = VehicleCamera::Instance->camera()->transform();
    const pk::Vec3 bay = at("ParkingArea")->transform().position();
    EXPECT_GT(camera.position().y, bay.y + 15.0f);
    // Turning the forward axis by the camera's rotation gives the direction of view. A y below
    // -0.99 is within about 8 degrees of straight down.
    EXPECT_LT((camera.rotation() * pk::Vec3(0, 0, 1)).y, -0.99f) << "looking straight down";
    // Looking down leaves the camera free to turn about its own view, so its up axis is checked as
    // well: it must point along the level's z.
    EXPECT_GT((camera.rotation() * pk::Vec3(0, 1, 0)).z, 0.99f) << "the bay's way in is up the picture";
    EXPECT_LT(replay.frame(), 10);

    // Round again after the clip and its hold, the camera still over the bay.
    frames((replay.clipSteps() + ClipPlayer::kHoldSteps) * 60 / 50 + 10);
    // The wait above turns physics steps into frames, 60 for every 50: 100 steps would be 120
    // frames. The ten extra frames carry it past the end of the hold, so a replay that played once
    // and stopped would fail here.
    EXPECT_TRUE(replay.playing());
    EXPECT_LT(replay.frame(), replay.clipSteps());
    EXPECT_GT(VehicleCamera::Instance->camera()->transform().position().y, bay.y + 15.0f);
}

// Switched off, a win shows the car where it parked, seen from the chase camera; switched on
// again behind the win screen, the replay starts.
TEST_F(ReplayLevelTest, TheParksReplayFollowsItsSwitch) {
    store->setInt(replay::kParkReplayKey, 0);
    enterLevel(17);
    touch();
    parkInLevel17();
    frames(30);
    ParkReplay& replay = *at("ParkReplay")->get<ParkReplay>();
    // The replay's objects are in the level even when it is switched off, so the test asks whether
    // they are playing or active, not whether they exist.
    EXPECT_FALSE(replay.playing());
    EXPECT_FALSE(at("ParkReplayCar")->activeSelf());
    EXPECT_TRUE(VehicleCamera::Instance->enabled());
    for (const pk::Visual* v : CarController::Instance->object().getAllInChildren<pk::Visual>(true)) EXPECT_FALSE(v->hidden());
    // The switch is changed with the win screen already up and no new level entered, so the replay
    // has to look at the stored value while it runs and not just when the level is won.
    store->deleteKey(replay::kParkReplayKey);  // absent means on
    frames(2);
    EXPECT_TRUE(replay.playing());
    // The way back matters as much: the chase camera has to be on again and the outline drawn over
    // the bay has to go.
    store->setInt(replay::kParkReplayKey, 0);
    frames(2);
    EXPECT_FALSE(replay.playing());
    EXPECT_TRUE(VehicleCamera::Instance->enabled());
    EXPECT_FALSE(at("ParkingArea/ReplayBayOutline")->activeSelf());
}

// Every way of losing, and the words the replay shows for it.
TEST_F(ReplayLevelTest, TheReplayNamesEachKindOfLoss) {
    // Makes an object that the rules can be told about. The losses below are told apart by its
    // tag, so the name is there mostly for reading.
    auto thing = [](const char* name, const char* tag) -> pk::SceneObject& {
        auto& o = pk::create(name);
        o.tag = tag;
        o.isStatic = true;
        return o;
    };
    // Hands the car a collision made up here instead of driving it into something, which makes the
    // loss happen on a known frame.
    auto collide = [](pk::SceneObject& o) {
        pk::Collision c;
        c.object = o;
        c.colliderObject = o;
        CarController::Instance->onCollisionEnter(c);
    };
    auto roof = [&](const char* tag) {
        pk::TriggerContact t;
        t.object = thing("Ground", tag);
        // The trigger sits under the selected car's own object, so the path is built from its
        // number: car 3 would give "Car3/RoofTrigger". The roof is told through onTriggerStay and
        // the underside through onTriggerEnter, so the two helpers are not interchangeable.
        at("Car" + std::to_string(DataManager::Instance->selectedcar) + "/RoofTrigger")->get<CarRoofTrigger>()->onTriggerStay(t);
    };
    auto under = [&](const char* tag) {
        pk::TriggerContact t;
        t.object = thing("Hump", tag);
        at("Car" + std::to_string(DataManager::Instance->selectedcar) + "/UnderTrigger")->get<Carundertrigger>()->onTriggerEnter(t);
    };
    struct Case {
        const char* words;
        std::function<void()> lose;
    };
    // "Crashed into a container" appears twice on purpose: a container met by the roof or by the
    // underside gives the same words, while another tag on the same trigger gives that trigger's
    // own reason.
    const Case cases[] = {
        {"Fell off the course", [] { CarController::Instance->transform().setPosition(pk::Vec3(0.0f, -6.0f, 5.0f)); }},
        {"Airborne too long",
         [&] {
             // A kinematic body is not moved by gravity, so the car stays at height 20 for the 505
             // frames, about 8.4 s, instead of landing before the rule applies.
             CarController::Instance->object().get<pk::RigidBody>()->setKinematic(true);
             CarController::Instance->transform().setPosition(pk::Vec3(0.0f, 20.0f, 5.0f));
             frames(505);
         }},
        {"Hit a death floor", [&] { collide(thing("Water", "DeathFloor")); }},
        {"Rolled onto the roof", [&] { roof("Floor"); }},
        {"Crashed into a container", [&] { roof("Container"); }},
        {"Scraped the underside", [&] { under("Incline"); }},
        {"Crashed into a container", [&] { under("Container"); }},
        {"Damaged too badly",
         [&] {
             // The damage is set first and the hit follows, so the collision finds the hood
             // already at 95.
             Get_Damege_data::Instance->damagePercentageHood = 95.0f;
             collide(thing("Wall", "Obstacle"));
         }},
        {"Time up",
         [&] {
             // Two frames are about 0.033 s, more than the 0.01 s left on the clock.
             TimerScript::Instance->timeRemaining = 0.01f;
             frames(2);
         }},
        // Ended from outside the car's rules: the replay plays without words.
        {"<hidden>", [] { UiManager::Instance->GameOver(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Earlier cases leave the car moved, kinematic or damaged, so a case begins by entering
        // the level anew.
        enterLevel(17);
        touch();
        car().throttle = 0.4f;
        // Half a second of driving is 25 physics steps at 50 a second. It gives the replay
        // something to show and is what the lower bound on the clip's length rests on.
        frames(30);
        c.lose();
        frames(1);
        // Lets go of the throttle so that it does not carry over into the wait or the next case.
        car().throttle = 0.0f;
        ASSERT_TRUE(UiManager::Instance->gameOver);
        frames(100);  // past the lose screen's 1.5 s
        ASSERT_TRUE(UiManager::Instance->loseScreen->activeSelf());
        FailureReplay& replay = *at("FailureReplay")->get<FailureReplay>();
        EXPECT_TRUE(replay.playing());
        EXPECT_GT(replay.clipSteps(), 25);
        EXPECT_LE(replay.clipSteps(), RunRecorder::kReplaySteps);
        EXPECT_EQ(reasonShown(), c.words);
        EXPECT_TRUE(at("ReplayCar")->activeSelf());
        // Compares addresses, so the camera must be tied to the copy's own transform. One at the
        // same place as the copy would not pass.
        EXPECT_EQ(VehicleCamera::Instance->playerCar(), &at("ReplayCar")->transform()) << "the camera follows the copy";
        EXPECT_GT(VehicleCamera::Instance->lookAside, 0.0f) << "framed beside the panels";
    }

    // The same words in Portuguese.
    store->setString("Language", "pt");
    enterLevel(17);
    touch();
    frames(10);
    CarController::Instance->transform().setPosition(pk::Vec3(0.0f, -6.0f, 5.0f));
    frames(100);
    EXPECT_EQ(reasonShown(), "Caiu fora do percurso");
}

// With a revive on offer the lose screen keeps its delays and its children's order, the
// replay plays behind it, and a revive puts the camera back on the car.
TEST_F(ReplayLevelTest, TheLoseScreensTimelineStandsWithTheReplayBehindIt) {
    // Set before the level is entered, because the next check expects the rewarded ad to be loaded
    // by then. Without it there would be no revive to offer.
    pk::ads::AdNetwork::setNext(pk::ads::Format::Rewarded, pk::ads::AdNetwork::Outcome::Fill);
    enterLevel(17);
    ASSERT_TRUE(AdsManager::Instance->IsRewardedLoaded());
    touch();
    car().throttle = 0.4f;
    frames(60);
    // Gives the revive a place to put the car back, a little above the ground and near the start.
    auto& checkpoint = pk::create("CheckPoint1");
    checkpoint.transform().setPosition(pk::Vec3(0.0f, 0.6f, 2.0f));
    CarController::Instance->LastCheckpoint = checkpoint;
    CarController::Instance->transform().setPosition(pk::Vec3(0.0f, -6.0f, 5.0f));
    frames(1);
    ASSERT_TRUE(UiManager::Instance->gameOver);

    pk::SceneObject& lose = *UiManager::Instance->loseScreen;
    const char* order[] = {"Header", "TimeUp", "ResultOptions", "ReviveOffer", "ReplayReason", "ReplayControls"};
    // The order is checked first because the steps below pick the children by index: 1 is TimeUp,
    // 2 ResultOptions and 3 ReviveOffer.
    ASSERT_EQ(lose.childCount(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(lose.child(i).name, order[i]);

    FailureReplay& replay = *at("FailureReplay")->get<FailureReplay>();
    // Collected once and used to the end of the test, which works because the car object stays in
    // the level through the loss and the revive.
    const auto carLooks = CarController::Instance->object().getAllInChildren<pk::Visual>(true);
    ASSERT_FALSE(carLooks.empty());
    // Tells a car that is partly hidden from one fully hidden or fully shown. A plain yes or no
    // would let a forgotten wheel pass as one of the two.
    auto carHidden = [&] {
        int hidden = 0;
        for (const pk::Visual* v : carLooks) hidden += v->hidden() ? 1 : 0;
        return hidden == static_cast<int>(carLooks.size()) ? "all" : hidden == 0 ? "none" : "some";
    };
    // One frame has already run since the fall, so this makes 87 frames, or 1.45 s. Six more make
    // 93, or 1.55 s, and the two checks stand on either side of the screen's 1.5 s.
    frames(86);  // 1.45 s after the loss
    EXPECT_FALSE(lose.activeSelf());
    EXPECT_FALSE(replay.playing()) << "the car itself is watched until the screen comes";
    EXPECT_STREQ(carHidden(), "none");
    frames(6);  // 1.55 s
    EXPECT_TRUE(lose.activeSelf());
    // With a revive on offer the screen opens on the offer alone, and the result options have to
    // wait their turn.
    EXPECT_TRUE(lose.child(3).activeSelf() && !lose.child(2).activeSelf() && !lose.child(1).activeSelf());
    EXPECT_TRUE(replay.playing());
    EXPECT_STREQ(carHidden(), "all") << "only the copy is seen driving";
    EXPECT_TRUE(CarController::Instance->object().activeSelf()) << "the car stays in the level for a revive";

    // The bar under the replay: dragged to the middle it holds the clip there; the buttons go
    // on and look from above. None of it moves the screen's own timeline.
    pk::SceneObject& controls = *lose.find("ReplayControls");
    EXPECT_TRUE(controls.activeSelf());
    controls.find("Scrub")->get<pk::Slider>()->setValue(0.5f);
    // The bar runs from the first frame to the last, so the middle is taken from clipSteps - 1: a
    // clip of 101 steps would be held at frame 50. The tolerance of one allows for rounding.
    const int middle = (replay.clipSteps() - 1) / 2;
    EXPECT_NEAR(replay.frame(), middle, 1);
    EXPECT_TRUE(replay.paused());
    frames(30);
    EXPECT_NEAR(replay.frame(), middle, 1) << "held where the finger put it";
    EXPECT_EQ(textAt("Canvas/LoseScreen/ReplayControls/Pause/Text"), "Play");
    // Dragging has paused the replay, so this click resumes it. Ten frames are about eight physics
    // steps, enough to be more than five past the middle.
    controls.find("Pause")->get<pk::Button>()->click();
    frames(10);
    EXPECT_FALSE(replay.paused());
    EXPECT_GT(replay.frame(), middle + 5);
    // While the clip plays the bar has to follow it, and doing so must not count as a drag, which
    // would pause the replay again.
    EXPECT_NEAR(controls.find("Scrub")->get<pk::Slider>()->value(), float(replay.frame()) / float(replay.clipSteps() - 1), 0.02f);
    controls.find("View")->get<pk::Button>()->click();
    frames(1);
    EXPECT_TRUE(replay.topView());
    EXPECT_LT((VehicleCamera::Instance->camera()->transform().rotation() * pk::Vec3(0, 0, 1)).y, -0.99f);
    EXPECT_EQ(textAt("Canvas/LoseScreen/ReplayControls/View/Text"), "Behind");
    // The same button goes back to the view from behind, and the chase camera must be on again
    // after it.
    controls.find("View")->get<pk::Button>()->click();
    frames(1);
    EXPECT_FALSE(replay.topView());
    EXPECT_TRUE(VehicleCamera::Instance->enabled());
    // 42 is the number of frames run since the lose screen was checked: 30 held, 10 playing and
    // one for each press of the view button. Taking them off puts this at 294 frames, or 4.9 s. A
    // frames() call added above has to be counted here too.
    frames(294 - 42);  // 4.9 s into the offer
    EXPECT_TRUE(lose.child(3).activeSelf());
    frames(12);  // 5.1 s
    // 306 frames are 5.1 s, so the offer gives way to the options between the two checks, on time
    // in spite of the drag, the pause and the changes of view.
    EXPECT_TRUE(lose.child(2).activeSelf() && !lose.child(3).activeSelf());
    EXPECT_TRUE(replay.playing()) << "the replay loops on behind the options";

    // Called directly, without pressing the offer or showing an ad, so what follows checks just
    // how the replay is undone.
    CarController::Instance->Revive();
    frames(2);
    EXPECT_FALSE(replay.playing());
    EXPECT_FALSE(at("ReplayCar")->activeSelf());
    EXPECT_STREQ(carHidden(), "none") << "the revived car is seen again";
    EXPECT_FALSE(at("Canvas/LoseScreen/ReplayReason")->activeSelf());
    // The camera must let go of the copy, which is inactive now, and lose its sideways framing, or
    // the revived car would be driven with a view meant for the lose screen.
    EXPECT_EQ(VehicleCamera::Instance->playerCar(), &CarController::Instance->transform());
    EXPECT_EQ(VehicleCamera::Instance->lookAside, 0.0f);
}

}  // namespace
