// A player's ordinary session, start to finish, leaves no error in the log: the menu into
// level 1, a win, Replay, a crash, a revive through a watched advert, and back to the menu.
#include <string>

#include "GameFixture.h"
#include "bot/LevelRun.h"
#include "level/CarController.h"
#include "level/UiManager.h"
#include "platform/ads/AdNetwork.h"
#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Scrollbar.h"
#include "platform/vehicle/Vehicle.h"

namespace {

class SessionLogTest : public GameFixture {
protected:
    void TearDown() override {
        pk::Input::releaseAll();
        GameFixture::TearDown();
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    void press(const std::string& path) {
        pk::SceneObject* o = engine->findPath(path);
        ASSERT_TRUE(o && o->activeInHierarchy() && o->get<pk::Button>()) << path;
        EXPECT_TRUE(o->get<pk::Button>()->click()) << path;
    }
    // Runs frames until `done`, at most `limit` seconds.
    template <class F>
    void until(F done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60.0) && !done(); ++i) frames(1);
    }
    bool over() { return UiManager::Instance && UiManager::Instance->gameOver; }
    static std::string errors() {
        std::string found;
        for (const pk::Log::Line& line : pk::Log::all())
            if (line.level == pk::Log::Level::Error) found += "[error] " + line.text + "\n";
        return found;
    }
};

TEST_F(SessionLogTest, MenuLevelOneWinReplayLoseReviveAndBackToTheMenuLogNoError) {
    pk::ads::AdNetwork::setFillRate(1.0);
    pk::ads::AdNetwork::setWatchTime(1000.0);  // the advert pays when the test says
    launch();
    seconds(1.0);
    // A look at the next mode card and back (each page change has its sound).
    for (float card : {0.5f, 0.0f}) {
        pk::Input::setPointer(true);
        engine->findPath("Canvas/Body/CarouselScrollbar")->get<pk::Scrollbar>()->setValue(card);
        frames(2);
        pk::Input::setPointer(false);
        seconds(1.5);
    }
    press("Canvas/Body/Pages/ParkingLotPage/Play");
    seconds(1.0);
    press("Canvas/CarsList/Entries/Car1");
    seconds(1.0);
    // The first-run guide's next car and back (each change has its sound).
    press("Canvas/ShowroomUI/NextButton");
    seconds(1.0);
    press("Canvas/ShowroomUI/PrevButton");
    seconds(1.0);
    press("Canvas/ShowroomUI/PlayButton");
    seconds(1.0);
    press("Canvas/LevelUI/ScrollView/Content/Row1/Level1/Button");
    until([&] { return engine->activeSceneName() == "Level1"; }, 5.0);
    ASSERT_EQ(engine->activeSceneName(), "Level1");
    seconds(0.5);
    // The tutorial's taps, gas then brake, and gas again once it has gone.
    for (const char* pedal : {"Accelerator", "Brake", "Accelerator"}) {
        press(std::string("Canvas/KestrelCanvasRHS/") + pedal);
        frames(2);
    }

    // The win, driven by the bot through the on-screen pedals as a finger drives them.
    ASSERT_TRUE(bot::attachBot(1, RouteDriver::Mode::Route));
    until([&] { return over(); }, 60.0);
    ASSERT_TRUE(over());
    pk::Input::releaseAll();
    until([&] { return UiManager::Instance->winScreen->activeInHierarchy(); }, 5.0);
    ASSERT_TRUE(UiManager::Instance->winScreen->activeInHierarchy()) << "the bot parks";
    seconds(1.0);
    press("Canvas/WinScreen/Panel/Replay");
    seconds(1.0);
    ASSERT_EQ(engine->activeSceneName(), "Level1");
    ASSERT_FALSE(over());

    // Past the checkpoint and into the end wall with the pedal down: a crash.
    until([&] { return pk::Vehicle::active(); }, 2.0);
    ASSERT_TRUE(pk::Vehicle::active());
    pk::SceneObject* pedal = engine->findPath("Canvas/KestrelCanvasRHS/Accelerator");
    ASSERT_TRUE(pedal && pedal->get<pk::HoldButton>());
    ASSERT_TRUE(pedal->get<pk::HoldButton>()->press());
    until([&] { return over(); }, 30.0);
    ASSERT_TRUE(over()) << "the car crashed";
    ASSERT_TRUE(CarController::Instance->LastCheckpoint) << "the checkpoint was passed";
    until([&] { return engine->findPath("Canvas/LoseScreen/ReviveOffer")->activeInHierarchy(); }, 5.0);
    press("Canvas/LoseScreen/ReviveOffer/Watch");
    frames(2);
    EXPECT_TRUE(pk::ads::AdNetwork::earn());
    EXPECT_TRUE(pk::ads::AdNetwork::close());
    seconds(1.0);
    EXPECT_FALSE(over()) << "revived";

    // Held back key: straight to the main menu.
    pk::Input::setKey("escape", true);
    until([&] { return engine->activeSceneName() == "MainMenu"; }, 5.0);
    pk::Input::setKey("escape", false);
    seconds(1.0);
    EXPECT_EQ(engine->activeSceneName(), "MainMenu");
    EXPECT_EQ(errors(), "");
}

}  // namespace
