// The win and lose screens over a real level, laid out at a 16:9 phone's, a 4:3 tablet's and a
// 21:9 phone's size: every label inside its panel, the panels clear of each other and of the
// level's header behind them, and the new-car offer naming its car.
#include "LevelPlayFixture.h"
#include "ScreenLayout.h"
#include "garage/CarTable.h"
#include "level/UiManager.h"
#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

const pk::Vec2 kScreens[] = {{1920.0f, 1080.0f}, {1440.0f, 1080.0f}, {2520.0f, 1080.0f}};

class ResultLayout : public LevelPlayFixture {
protected:
    void TearDown() override {
        pk::Input::releaseAll();
        GameFixture::TearDown();
    }
    void startRun() {
        enterLevel(17);
        pk::Input::setPointer(true);
        frames(1);
        pk::Input::setPointer(false);
        car().throttle = 0.4f;
        frames(30);
        car().throttle = 0.0f;
    }
    // Each shown part of the panel at `path` lies inside it.
    static void allInside(const ScreenLayout& laid, const std::string& path) {
        const pk::ScreenRect panel = laid.rect(path);
        for (const pk::UiNode* node : laid.under(path))
            EXPECT_TRUE(inside(node->rect, panel)) << node->object->path() << " " << node->rect << " outside " << path << " " << panel;
    }
    // None of `panels` overlaps another or anything shown of the level's header.
    static void apart(const ScreenLayout& laid, const std::vector<std::string>& panels) {
        for (std::size_t i = 0; i < panels.size(); ++i) {
            const pk::ScreenRect a = laid.rect(panels[i]);
            for (std::size_t k = i + 1; k < panels.size(); ++k)
                EXPECT_FALSE(overlap(a, laid.rect(panels[k]))) << panels[i] << " " << a << " over " << panels[k];
            for (const pk::UiNode* node : laid.under("Canvas/CanvasHeader"))
                EXPECT_FALSE(overlap(a, node->rect)) << panels[i] << " " << a << " over " << node->object->path() << " " << node->rect;
        }
    }
};

TEST_F(ResultLayout, TheWinPanelHoldsTheBestTimeAndTheOfferNamesItsCar) {
    startRun();
    driveTo(39.0f);  // level 17's bay is straight ahead
    for (int i = 0; i < 360 && !UiManager::Instance->gameOver; ++i) frames(1);
    frames(5);
    ASSERT_TRUE(engine->findPath("Canvas/WinScreen")->activeSelf());
    ASSERT_TRUE(engine->findPath("Canvas/WinScreen/Panel/ParkResult")->activeSelf()) << "the park is told in figures";
    const pk::SceneObject* best = engine->findPath("Canvas/WinScreen/Panel/BestTime");
    ASSERT_TRUE(best && best->activeSelf()) << "the win shows the level's best time";
    EXPECT_FALSE(best->find("Value")->get<pk::Text>()->text().empty());
    const std::string offer = "Canvas/WinScreen/CarOffer/UnlockCar2";
    ASSERT_TRUE(engine->findPath(offer)) << "one car owned and coins enough: the next car is offered";
    EXPECT_EQ(engine->findPath(offer + "/CarName")->get<pk::Text>()->text(), CarTable::game().car(1)->name);
    EXPECT_EQ(engine->findPath(offer + "/Price")->get<pk::Text>()->text(), "250");
    EXPECT_TRUE(engine->findPath(offer + "/Picture/Car/Paint")) << "with the car's picture";
    for (pk::Vec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const ScreenLayout laid(*engine, screen);
        allInside(laid, "Canvas/WinScreen/Panel");
        allInside(laid, offer);
        apart(laid, {"Canvas/WinScreen/Panel", offer});
    }
}

TEST_F(ResultLayout, TheLosePanelsEachHoldTheirWordsAndStandApart) {
    startRun();
    CarController::Instance->transform().setPosition(pk::Vec3(0.0f, -6.0f, 5.0f));  // off the course
    frames(100);  // past the lose screen's 1.5 s
    const std::string lose = "Canvas/LoseScreen/";
    ASSERT_TRUE(engine->findPath(lose + "ReplayReason")->activeSelf()) << "the replay says why";
    for (const char* panel : {"Header", "ReplayReason"})
        EXPECT_TRUE(engine->findPath(lose + panel)->get<pk::Image>()) << panel << " is a panel of its own";
    // The three states of the screen: the options, the revive offer, the time-up notice.
    for (const std::string shown : {"ResultOptions", "ReviveOffer", "TimeUp"}) {
        SCOPED_TRACE(shown);
        for (const std::string child : {"ResultOptions", "ReviveOffer", "TimeUp"}) engine->findPath(lose + child)->setActive(child == shown);
        for (pk::Vec2 screen : kScreens) {
            SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
            const ScreenLayout laid(*engine, screen);
            for (const std::string panel : {std::string("Header"), std::string("ReplayReason"), shown}) allInside(laid, lose + panel);
            apart(laid, {lose + "Header", lose + "ReplayReason", lose + shown});
        }
    }
}

// The traffic card of level 30 (and the city) folds to a small tab that a tap opens, and the
// tab stays clear of the result screens' panels; folded, the card goes on counting the cars.
TEST_F(ResultLayout, TheTrafficCardFoldsToATabClearOfTheResultScreens) {
    enterLevel(30);
    const std::string panel = "Canvas/TrafficPanel/";
    pk::SceneObject* bodyObject = engine->findPath(panel + "Body");
    pk::SceneObject* tabObject = engine->findPath(panel + "Tab");
    ASSERT_TRUE(bodyObject && tabObject && tabObject->get<pk::Button>()) << "a card under a tab";
    pk::SceneObject& body = *bodyObject;
    pk::Button& tab = *tabObject->get<pk::Button>();
    EXPECT_FALSE(body.activeSelf()) << "folded at first";
    frames(70);
    EXPECT_EQ(engine->findPath(panel + "Body/ActiveText")->get<pk::Text>()->text().rfind("Cars Active: ", 0), 0u)
        << "the count goes on while folded";
    ASSERT_TRUE(tab.click());
    EXPECT_TRUE(body.activeSelf()) << "a tap opens it";
    {
        const ScreenLayout laid(*engine);
        allInside(laid, panel + "Body");
    }
    ASSERT_TRUE(tab.click());
    EXPECT_FALSE(body.activeSelf()) << "and another folds it";

    UiManager::Instance->GameOver(true);
    frames(5);
    for (pk::Vec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const ScreenLayout laid(*engine, screen);
        const pk::ScreenRect folded = laid.rect(panel + "Tab");
        EXPECT_LT(folded.w * folded.h, 0.02f * screen.x * screen.y) << "a small tab";
        for (const pk::UiNode* node : laid.under("Canvas/WinScreen"))
            if (node->object->parent() == engine->findPath("Canvas/WinScreen") || node->object->name.rfind("UnlockCar", 0) == 0)
                EXPECT_FALSE(overlap(folded, node->rect)) << "under " << node->object->path();
    }
}

}  // namespace
