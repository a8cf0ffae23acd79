// The in-level header on the real build list: a level scene entered from the main menu, with
// the controls rig built into it as the level assembly does.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "controls/CanvasHeader.h"
#include "controls/CarControls.h"
#include "controls/Kestrel_Gear_Custom.h"
#include "level/TimerScript.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/ControlsRig.h"

namespace {

// Checks the in-level header in real level scenes. enterLevel opens the main menu, lets the test
// prepare stored values, loads the level and replaces its canvas with a fresh controls rig, whose
// header starts on the last frame. The tests then click buttons or call the header directly and
// compare the settings store, DataManager's cached fields, the visible layout and the active
// scene. Values the header reads at its start must be written in `before`; changed later, they
// would not show in what these tests read.
class CanvasHeaderTest : public GameFixture {
protected:
    // Main menu first (it makes the services), then the level, then the rig inside it.
    // `before` runs once the services exist and before the header starts.
    template <class F>
    void enterLevel(int buildIndex, F before) {
        launch();
        frames(1);
        before();
        engine->loadScene(buildIndex);
        frames(1);
        // On failure this leaves enterLevel only; the calling test goes on without a rig.
        ASSERT_EQ(engine->activeSceneIndex(), buildIndex);
        dropLevelCanvas();
        auto& canvas = pk::create("Canvas");
        rig = scenes::buildControls(canvas);
        // The header starts during this frame, so its texts and layout can be read as soon as
        // enterLevel returns.
        frames(1);
    }
    // The level's own rig goes, so the header under test is the only one.
    void dropLevelCanvas() {
        if (pk::SceneObject* own = engine->activeScene().root("Canvas")) pk::destroy(*own);
        // The frame passes before enterLevel creates the next object named "Canvas", so the two do
        // not overlap.
        frames(1);
    }
    void enterLevel(int buildIndex) {
        enterLevel(buildIndex, [] {});
    }
    // Writes the store first and then has DataManager reread it. Without updateVariables the
    // cached fields would still hold the earlier values.
    void storeControls(const std::string& hc, const std::string& bsc, int hanTog) {
        auto& s = pk::settings();
        s.setString("HC", hc);
        s.setString("BSC", bsc);
        s.setInt("HanTog", hanTog);
        DataManager::Instance->updateVariables();
    }
    struct Layout {
        bool rhsc, lhsc, stL, stR;
    };
    // Goes through CanvasHeader::Instance on each call, so after another enterLevel it reads the
    // new header.
    Layout layout() const {
        auto& h = *CanvasHeader::Instance;
        return {h.RHSC->activeSelf(), h.LHSC->activeSelf(), h.StL->activeSelf(), h.StR->activeSelf()};
    }
    // The flags form two pairs that must be opposite: RHSC with StL, and LHSC with StR. For the
    // right-hand layout the expected values are {true, false, false, false} for everything but
    // StL, which is also on.
    static void expectLayout(const Layout& got, bool rightHand, const std::string& label) {
        EXPECT_EQ(got.rhsc, rightHand) << label;
        EXPECT_EQ(got.stL, rightHand) << label;
        EXPECT_EQ(got.lhsc, !rightHand) << label;
        EXPECT_EQ(got.stR, !rightHand) << label;
    }

    // Filled by enterLevel and replaced at each new entry, so references taken from it belong to
    // the current level only.
    scenes::ControlsRig rig;
};

TEST_F(CanvasHeaderTest, StartFindsBothCanvasesAndShowsCoins) {
    enterLevel(3, [] {
        // Stored before the header starts, which is when it takes the number for its text.
        pk::settings().setInt("Coins", 1234);
        DataManager::Instance->updateVariables();
    });
    ASSERT_TRUE(CanvasHeader::Instance);
    EXPECT_EQ(CanvasHeader::Instance.get(), rig.canvasHeader.get());
    EXPECT_EQ(CanvasHeader::Instance->RHSC.get(), rig.right.canvas.get());
    EXPECT_EQ(CanvasHeader::Instance->LHSC.get(), rig.left.canvas.get());
    EXPECT_EQ(CanvasHeader::Instance->Coins->text(), "1234");
    EXPECT_EQ(CanvasHeader::Instance->LevelCount->text(), "3");
}

TEST_F(CanvasHeaderTest, StoredSideChoosesTheLayout) {
    // Only a value that contains "LHS" gives the left-hand layout.
    const struct {
        const char* hc;
        bool rightHand;
    } cases[] = {{"RHS", true}, {"", true}, {"lhs", true}, {"Right", true}, {"LHS", false}, {"xLHSx", false}};
    for (const auto& c : cases) {
        // The other two values are the same in each row, so HC alone decides the layout. "lhs"
        // stays right-handed because the match is case-sensitive.
        enterLevel(2, [&] { storeControls(c.hc, "SC", 0); });
        expectLayout(layout(), c.rightHand, std::string("HC=\"") + c.hc + "\"");
    }
}

TEST_F(CanvasHeaderTest, LevelNumberOfMainAndPracticeLevels) {
    // Practice numbers are the build index less 31: 32 shows "1" and 43 shows "12". Index 32
    // appears with both flags to show that the practice flag decides, not the index.
    const struct {
        int buildIndex;
        bool practice;
        const char* shown;
    } cases[] = {{1, false, "1"}, {30, false, "30"}, {32, true, "1"}, {32, false, "32"}, {43, true, "12"}};
    for (const auto& c : cases) {
        // Written in each row, false included, so no row depends on the one before it.
        enterLevel(c.buildIndex, [&] { DataManager::Instance->practice = c.practice; });
        EXPECT_EQ(CanvasHeader::Instance->LevelCount->text(), c.shown)
            << "build index " << c.buildIndex << (c.practice ? " as practice" : " as main");
    }
}

TEST_F(CanvasHeaderTest, SideSwitchStoresLayoutAndRefreshesTheCache) {
    // "BC" stores 3 for left and 2 for right, "SC" stores 1 and 0. With any other BSC in the table
    // HC still changes but HanTog stays as it was, so an empty BSC switched to the left ends with
    // "LHS" and 7.
    const struct {
        const char* bsc;
        bool toLeft;  // SwitchControlsR: the controls go to the left-hand side
        const char* hc;
        int hanTog;  // 7: the stored value is kept
    } cases[] = {
        {"BC", true, "LHS", 3}, {"BC", false, "RHS", 2}, {"SC", true, "LHS", 1},
        {"SC", false, "RHS", 0}, {"", true, "LHS", 7},   {"XY", false, "RHS", 7},
    };
    for (const auto& c : cases) {
        const std::string label = std::string("BSC=\"") + c.bsc + (c.toLeft ? "\" R" : "\" L");
        // Start on the opposite side, with a HanTog no switch would write.
        enterLevel(4, [&] { storeControls(c.toLeft ? "RHS" : "LHS", c.bsc, 7); });
        auto& h = *CanvasHeader::Instance;
        if (c.toLeft)
            h.SwitchControlsR();
        else
            h.SwitchControlsL();
        EXPECT_EQ(pk::settings().getString("HC"), c.hc) << label;
        EXPECT_EQ(pk::settings().getInt("HanTog"), c.hanTog) << label;
        EXPECT_EQ(pk::settings().getString("BSC"), c.bsc) << label;
        // updateVariables ran: the cache matches the store at once.
        EXPECT_EQ(DataManager::Instance->handelingControls, c.hc) << label;
        EXPECT_EQ(DataManager::Instance->HanTog, c.hanTog) << label;
        // Read with no frame in between, so the switch itself must change the canvases and
        // buttons.
        expectLayout(layout(), !c.toLeft, label);
    }
}

TEST_F(CanvasHeaderTest, SideButtonsMoveTheControlsBackAndForth) {
    // HanTog 2 already fits "BC" on the right, so the first press must move it to 3 and the second
    // back to 2.
    enterLevel(5, [&] { storeControls("RHS", "BC", 2); });
    // Returns the result of click(), which is false for a button that is hidden, as the second
    // press of "StL" shows.
    auto press = [&](const char* name) {
        auto* button = rig.header->find(name)->get<pk::Button>();
        return button->click();
    };
    // The right-hand layout shows "StL"; it takes the controls left, and "StR" back.
    ASSERT_TRUE(press("StL"));
    EXPECT_EQ(pk::settings().getString("HC"), "LHS");
    EXPECT_EQ(pk::settings().getInt("HanTog"), 3);
    expectLayout(layout(), false, "after StL");
    EXPECT_FALSE(press("StL")) << "hidden with the left-hand layout";
    ASSERT_TRUE(press("StR"));
    EXPECT_EQ(pk::settings().getString("HC"), "RHS");
    EXPECT_EQ(pk::settings().getInt("HanTog"), 2);
    expectLayout(layout(), true, "after StR");
}

TEST_F(CanvasHeaderTest, BackButtonReportsTheLevelLeftThenOpensTheMenu) {
    for (const bool practice : {false, true}) {
        enterLevel(35, [&] { DataManager::Instance->practice = practice; });
        // Reset after the level is entered, so events from the menu or the loading do not disturb
        // the count of one below.
        pk::analytics::Service::instance().reset();
        auto& uiSource = *AudioManager::Instance->audios.at(2);
        uiSource.clearHistory();

        ASSERT_TRUE(rig.header->find("BackButton")->get<pk::Button>()->click());
        // Written during the click, while the level is still the active scene; the menu uses it on
        // the next frame.
        EXPECT_EQ(DataManager::Instance->levelnumber, 35);
        ASSERT_FALSE(uiSource.history().empty());
        EXPECT_EQ(uiSource.history().back(), (pk::AudioSource::HistoryEntry{"play", "backButtonSound"}));
        // Practice levels too report their build index, not their practice number.
        auto events = pk::analytics::Service::instance().events();
        // ASSERT, because events[0] is read next and must exist.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, pk::analytics::kEventLevelEnd);
        EXPECT_EQ(std::get<std::string>(events[0].parameter("content")->value), "BackButton");
        // std::get throws when the value holds another type, so this also fixes the parameter as a
        // 64-bit integer.
        EXPECT_EQ(std::get<std::int64_t>(events[0].parameter("level")->value), 35);
        EXPECT_EQ(engine->activeSceneIndex(), 35) << "the load waits for the next frame";

        // A reference kept across the scene change, to tell the same store from a newly made one.
        pk::Ref<DataManager> store = DataManager::Instance;
        frames(1);
        EXPECT_EQ(engine->activeSceneName(), "MainMenu");
        EXPECT_EQ(DataManager::Instance, store) << "the progress store survives the change";
        EXPECT_EQ(DataManager::Instance->levelnumber, 0) << "the menu used it to reopen the list";
    }
}

TEST_F(CanvasHeaderTest, BackButtonWithoutSoundPlayerStillLeaves) {
    enterLevel(6);
    pk::destroy(AudioManager::Instance->object());
    frames(1);
    // Makes sure that the sound player is really gone, so the call below runs without one.
    ASSERT_FALSE(AudioManager::Instance);
    pk::analytics::Service::instance().reset();
    CanvasHeader::Instance->backBtn();
    EXPECT_EQ(pk::analytics::Service::instance().events().size(), 1u);
    frames(1);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
}

TEST_F(CanvasHeaderTest, TimerWarningStartsOnceAtTenSeconds) {
    enterLevel(7);
    auto& panel = pk::create("TimerPanel");
    auto& timer = pk::create("TimerScript").add<TimerScript>();
    timer.TimerHolder = pk::create("Timer", &panel).add<pk::Text>();
    // Half a second above the limit, enough for the two frames to leave it over 10.
    timer.timeRemaining = 10.5f;
    frames(2);
    ASSERT_TRUE(TimerScript::Instance);
    auto& anim = *CanvasHeader::Instance->TimerAnim;
    EXPECT_FALSE(anim.enabled()) << "10.5 s left";

    // Set to the limit itself, which already counts as low.
    timer.timeRemaining = 10.0f;
    frames(1);
    EXPECT_TRUE(anim.enabled()) << "10.0 s left counts";

    // Once per level load: switched off by hand, it stays off however low the time goes.
    anim.setEnabled(false);
    // Far below the limit and with three frames to react, so a header that checked again would
    // switch the warning back on.
    timer.timeRemaining = 3.0f;
    frames(3);
    EXPECT_FALSE(anim.enabled());
}

TEST_F(CanvasHeaderTest, NoCountdownNoWarning) {
    enterLevel(8);
    frames(5);
    EXPECT_FALSE(CanvasHeader::Instance->TimerAnim->enabled());
}

TEST_F(CanvasHeaderTest, MissingCanvasIsLoggedAndTheRestStillRuns) {
    // enterLevel is not used, because it would build a full rig with both canvases.
    launch();
    frames(1);
    engine->loadScene(9);
    frames(1);
    dropLevelCanvas();
    // A header with only the left-hand canvas in the scene.
    engine->beginBuild();
    pk::create("KestrelCanvas");
    auto& header = pk::create("Header");
    auto& h = header.add<CanvasHeader>();
    // Both texts are set before the build ends and the next frame runs, so the header has them
    // when it starts.
    h.Coins = pk::create("Coins", &header).add<pk::Text>();
    h.LevelCount = pk::create("LevelCount", &header).add<pk::Text>();
    engine->endBuild();
    frames(1);
    EXPECT_TRUE(pk::Log::contains("no active scene object named \"KestrelCanvasRHS\""));
    EXPECT_EQ(h.LevelCount->text(), "9");
    // Switching to the side that exists must work and be stored although the other canvas was
    // never found.
    h.SwitchControlsR();
    EXPECT_TRUE(h.LHSC->activeSelf());
    EXPECT_EQ(pk::settings().getString("HC"), "LHS");
}

TEST_F(CanvasHeaderTest, GearPressesAlternateTheDisplay) {
    enterLevel(10);
    auto& cc = *CarControls::Instance;
    // Also guards the loops below, which would pass without checking anything on an empty list.
    ASSERT_EQ(cc.GearI.size(), 2u);
    EXPECT_TRUE(cc.D);
    // Until the first press the images keep the sprites the scene gave them.
    for (auto& image : cc.GearI) image->setSprite("Authored");
    frames(1);
    for (auto& image : cc.GearI) EXPECT_EQ(image->sprite(), "Authored");

    ASSERT_TRUE(rig.right.gearButton->get<pk::Button>()->click());
    EXPECT_FALSE(cc.D);
    for (auto& image : cc.GearI) EXPECT_EQ(image->sprite(), cc.GR);
    // The first press went through the button, this one calls the method directly; both must flip
    // the same state.
    cc.Gear();
    EXPECT_TRUE(cc.D);
    for (auto& image : cc.GearI) EXPECT_EQ(image->sprite(), cc.GD);
}

TEST_F(CanvasHeaderTest, GearDisplaySkipsAMissingImage) {
    enterLevel(11);
    auto& cc = *CarControls::Instance;
    // The empty reference at the front moves the real images to 1 and 2. The log must name index 0
    // and the loop must still reach the other two.
    cc.GearI.insert(cc.GearI.begin(), pk::Ref<pk::Image>());
    cc.Gear();
    EXPECT_TRUE(pk::Log::contains("gear image 0 is missing"));
    EXPECT_EQ(cc.GearI[1]->sprite(), cc.GR);
    EXPECT_EQ(cc.GearI[2]->sprite(), cc.GR);
}

TEST_F(CanvasHeaderTest, GearCustomFindsBothSliders) {
    enterLevel(12);
    ASSERT_TRUE(Kestrel_Gear_Custom::Instance);
    EXPECT_EQ(Kestrel_Gear_Custom::Instance->gearSliderL->object().name, "ScrollbarGL");
    EXPECT_EQ(Kestrel_Gear_Custom::Instance->gearSliderR->object().name, "ScrollbarGR");
    // The parents tell the sliders apart: each must come from its own canvas.
    EXPECT_EQ(Kestrel_Gear_Custom::Instance->gearSliderL->object().parent()->name, "KestrelCanvas");
    EXPECT_EQ(Kestrel_Gear_Custom::Instance->gearSliderR->object().parent()->name, "KestrelCanvasRHS");
    EXPECT_EQ(Kestrel_Gear_Custom::Instance->gearNumber, 0.0f);
}

}  // namespace
