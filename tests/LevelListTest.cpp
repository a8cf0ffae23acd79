// The main menu's level lists: lock state, stars and progress from the stored progress of
// the current path, snapping to the highest unlocked row, the held arrows and the cells'
// buttons.
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "frontend/LevelMenu.h"
#include "level/ParkBest.h"
#include "platform/engine/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "scenes/LevelListRig.h"

namespace {

// Stands in for the menu controller's level launch.
class LoadRecorder : public pk::Component {
    PK_COMPONENT(LoadRecorder)
public:
    // Kept in the order of the clicks with repeats included, so a test that compares the whole
    // vector also catches a double or extra launch.
    std::vector<int> loads;
    void LoadLevel(int i) { loads.push_back(i); }
    // Puts the method under its name in the component's reflection. The tests never call LoadLevel
    // themselves; what lands in loads comes from clicking cells.
    static void reflect(pk::Reflector<LoadRecorder>& r) { r.method("LoadLevel", &LoadRecorder::LoadLevel); }
};

// Tests follow one order: launch with the lists, set the progress, pick the path through
// DataManager's practice flag, show the list, check it, hide it. Progress and path have to be set
// before the showing, because that is when the cells take them up.
class LevelListTest : public GameFixture {
protected:
    // A launched menu with both lists built into its canvas; the cells call `loader`.
    void launchWithLists() {
        // The menu's canvas exists only once the game is launched, so the lists are built after
        // that and hung beneath it.
        launch();
        frames(1);
        canvas = engine->findPath("Canvas");
        ASSERT_NE(canvas, nullptr);
        loader = &pk::create("Loader").add<LoadRecorder>();
        lists = scenes::buildLevelLists(*canvas, *loader);
    }
    // Stores how far the main path (HL) and the practice path (PL) are open, then has DataManager
    // take up the stored values. The call comes last, or DataManager would go on with the earlier
    // numbers.
    void setProgress(int hl, int pl) {
        pk::settings().setInt("HL", hl);
        pk::settings().setInt("PL", pl);
        DataManager::Instance->updateVariables();
    }
    // The frame after activation lets the menu's start work and the layout run before a test looks
    // at the cells.
    void show(scenes::LevelList& list) {
        list.panel->setActive(true);
        frames(1);
    }
    // The cells are filled when the panel is activated, so a list has to be hidden before new
    // progress can show in it.
    void hide(scenes::LevelList& list) {
        list.panel->setActive(false);
        frames(1);
    }
    // The menu keeps the places of a cell's stars, grey cover and button as child indices, and
    // this turns them into objects.
    static pk::SceneObject& cellChild(pk::SceneObject& cell, int index) { return cell.child(static_cast<std::size_t>(index)); }

    // Cells 1..u open, stars on 1..u-1, the rest grey with their buttons disabled.
    void expectCells(const scenes::LevelList& list, int u, int n) {
        LevelMenu& menu = *list.menu;
        // Fatal, as the loop indexes the vector up to n.
        ASSERT_EQ(static_cast<int>(menu.Levels.size()), n);
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE("level " + std::to_string(k + 1));
            ASSERT_TRUE(menu.Levels[k]);
            pk::SceneObject& cell = *menu.Levels[k];
            EXPECT_EQ(cell.name, "Level" + std::to_string(k + 1)) << "cells in level order";
            // k counts from 0, so level k + 1 has stars once the level after it is open. With u =
            // 3, stars are on levels 1 and 2, the grey cover starts at level 4, and the buttons of
            // levels 1 to 3 work.
            EXPECT_EQ(cellChild(cell, menu.starsInt).activeSelf(), k < u - 1);
            EXPECT_EQ(cellChild(cell, menu.GreyImgInt).activeSelf(), k >= u);
            EXPECT_EQ(cellChild(cell, menu.triggerInt).get<pk::Button>()->interactable, k < u);
        }
        EXPECT_EQ(list.progress->text(), std::to_string(u) + "/" + std::to_string(n));
    }
    // Snapping with the scroll view at the canvas origin and unit scale puts the row 850 units
    // to the right of the content's own place; rows are 300 apart.
    static float snappedX(int u) { return 850.0f - 300.0f * static_cast<float>((u - 1) / 2); }

    // These point at objects the running scene holds; the fixture does not delete them. They are
    // null until a test launches, and a relaunch calls for new ones.
    pk::SceneObject* canvas = nullptr;
    LoadRecorder* loader = nullptr;
    scenes::LevelLists lists;
};

// Looks at the lists before any showing, so even level 1 is still locked. Two cells per row make
// 30 levels from 15 rows and 12 from 6.
TEST_F(LevelListTest, BuildsTheMainAndPracticeGridsLockedAndInactive) {
    launchWithLists();
    struct Case {
        scenes::LevelList* list;
        const char* name;
        int rows;
    } cases[] = {{&lists.main, "LevelUI", 15}, {&lists.practice, "PLevels", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list->panel->name, c.name);
        EXPECT_FALSE(c.list->panel->activeSelf()) << "the panel handlers show it";
        LevelMenu& menu = *c.list->menu;
        pk::SceneObject& grid = menu.content->object();
        // The counts of rows and of cells are fatal, since the children are then reached by index.
        ASSERT_EQ(static_cast<int>(grid.childCount()), c.rows);
        for (int r = 0; r < c.rows; ++r) {
            ASSERT_EQ(grid.child(r).childCount(), 2u);
            for (int col = 0; col < 2; ++col) {
                pk::SceneObject& cell = grid.child(r).child(col);
                EXPECT_FALSE(cellChild(cell, menu.starsInt).activeSelf());
                EXPECT_TRUE(cellChild(cell, menu.GreyImgInt).activeSelf());
                EXPECT_FALSE(cellChild(cell, menu.triggerInt).get<pk::Button>()->interactable);
                // Numbers run across a row and then on to the next: row index 3, column 1 gives 2
                // * 3 + 1 + 1 = 8.
                EXPECT_EQ(cellChild(cell, menu.triggerInt).find("Number")->get<pk::Text>()->text(),
                          std::to_string(2 * r + col + 1));
            }
        }
        EXPECT_EQ(static_cast<int>(c.list->buttons.size()), 2 * c.rows);
        // The menu and the scroll view must share the same view and content, or snapping and the
        // arrows would move something other than what is on screen.
        EXPECT_EQ(menu.scrollRect, c.list->scrollView);
        EXPECT_EQ(c.list->scrollView->content, menu.content);
        EXPECT_TRUE(c.list->scrollView->horizontal);
        EXPECT_FALSE(c.list->scrollView->vertical);
    }
}

TEST_F(LevelListTest, ShowingOpensTheUnlockedLevelsOfTheCurrentPath) {
    launchWithLists();
    struct Case {
        bool practice;
        int hl, pl;
        int u, n;
    } cases[] = {
        {false, 1, 1, 1, 30},    // fresh game: only level 1, no stars, first row
        {false, 2, 1, 2, 30},    // the second cell of the first row
        {false, 15, 1, 15, 30},  // the first cell of row 8
        {false, 30, 1, 30, 30},  // all open, stars on all but the last
        {true, 30, 1, 1, 12},    // the practice path ignores "HL"
        {true, 1, 7, 7, 12},
        {true, 1, 12, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.practice ? "practice" : "main") + " u=" + std::to_string(c.u));
        setProgress(c.hl, c.pl);
        DataManager::Instance->practice = c.practice;
        scenes::LevelList& list = c.practice ? lists.practice : lists.main;
        // A running count, so only its growth during the showing says anything.
        const int before = pk::Layout::canvasUpdates();
        show(list);
        expectCells(list, c.u, c.n);
        EXPECT_GT(pk::Layout::canvasUpdates(), before) << "layout forced before measuring the row";
        // For u = 15 the row index is 14 / 2 = 7, which puts the content at 850 - 2100 = -1250.
        // Levels 1 and 2 share a row and so give the same place.
        EXPECT_FLOAT_EQ(list.menu->contentPanel->anchoredPosition.x, snappedX(c.u));
        EXPECT_FLOAT_EQ(list.menu->contentPanel->anchoredPosition.y, 0.0f);
        // Hiding makes the next case a fresh opening of the list, even when it is the same one.
        hide(list);
    }
}

// A level's best park shows as a badge on its cell; a damaged record shows none and says so,
// and a locked level shows none whatever is stored for it.
TEST_F(LevelListTest, OpenCellsShowTheirBestParkScore) {
    launchWithLists();
    // Records are stored by build index. The four here are a good one, one whose score is not a
    // number, one for a practice level, and a good one for a level the progress leaves locked.
    pk::settings().setRecord(ParkBest::kRecordKind, 1,
                             R"({"score":87,"stars":2,"lateralCm":4,"longitudinalCm":-20,"headingDeg":1,"contacts":0,"timeUsedS":12.5})");
    pk::settings().setRecord(ParkBest::kRecordKind, 2, R"({"score":"lots"})");
    pk::settings().setRecord(ParkBest::kRecordKind, 33,
                             R"({"score":64,"stars":1,"lateralCm":0,"longitudinalCm":0,"headingDeg":0,"contacts":2,"timeUsedS":30})");
    pk::settings().setRecord(ParkBest::kRecordKind, 4,
                             R"({"score":99,"stars":3,"lateralCm":0,"longitudinalCm":0,"headingDeg":0,"contacts":0,"timeUsedS":9})");
    // Opens main levels 1 to 3 and practice levels 1 and 2, which leaves main level 4 shut with
    // its record of 99 in place.
    setProgress(3, 2);
    // Takes the level number as a player sees it, from 1, and finds the badge by name in that
    // level's cell.
    auto badge = [](scenes::LevelList& list, int level) -> pk::SceneObject& {
        return *list.menu->Levels[static_cast<std::size_t>(level - 1)]->find("ParkBadge");
    };
    show(lists.main);
    EXPECT_TRUE(badge(lists.main, 1).activeSelf());
    EXPECT_EQ(badge(lists.main, 1).find("Score")->get<pk::Text>()->text(), "87");
    EXPECT_FALSE(badge(lists.main, 2).activeSelf());
    // The damaged record is reported in the log, while the list goes on to fill the other cells.
    EXPECT_TRUE(pk::Log::contains("The best park stored for level 2 is damaged; ignoring it"));
    EXPECT_FALSE(badge(lists.main, 4).activeSelf()) << "level 4 is locked";
    hide(lists.main);

    DataManager::Instance->practice = true;  // practice level 2 is build index 33
    show(lists.practice);
    EXPECT_TRUE(badge(lists.practice, 2).activeSelf());
    EXPECT_EQ(badge(lists.practice, 2).find("Score")->get<pk::Text>()->text(), "64");
    // Main level 1 has a record under index 1, so this would fail if practice cells looked up
    // their own number instead of the build index.
    EXPECT_FALSE(badge(lists.practice, 1).activeSelf());
}

// Sets no progress at all: the "1" comes from what a new game starts with, on both paths.
TEST_F(LevelListTest, FreshGameProgressTextsReadOneOfTheTotal) {
    launchWithLists();
    show(lists.main);
    EXPECT_EQ(lists.main.progress->text(), "1/30");
    hide(lists.main);
    DataManager::Instance->practice = true;
    show(lists.practice);
    EXPECT_EQ(lists.practice.progress->text(), "1/12");
}

TEST_F(LevelListTest, ANewlyUnlockedLevelShowsAtTheNextOpening) {
    launchWithLists();
    setProgress(4, 1);
    show(lists.main);
    expectCells(lists.main, 4, 30);
    // A win while the list is showing is not picked up until it is shown again.
    setProgress(5, 1);
    // Several frames pass with the new value in place, which shows that no per-frame work
    // refreshes the cells.
    frames(3);
    expectCells(lists.main, 4, 30);
    hide(lists.main);
    show(lists.main);
    expectCells(lists.main, 5, 30);
    // The scroll place moves with the reopening too: level 4 is in the second row at 550, level 5
    // in the third at 250.
    EXPECT_FLOAT_EQ(lists.main.menu->contentPanel->anchoredPosition.x, snappedX(5));
}

// Nothing sets the progress again after the relaunch, so the 9 and the 3 can come only from the
// reopened store.
TEST_F(LevelListTest, ProgressSurvivesARelaunchOnTheSameStore) {
    launch();
    setProgress(9, 3);
    relaunchWithReopenedStore();
    frames(1);
    // The relaunch replaces the scene, so the loader and the lists are built anew in it; the lists
    // are not built before the relaunch, where they would be lost.
    loader = &pk::create("Loader").add<LoadRecorder>();
    lists = scenes::buildLevelLists(*engine->findPath("Canvas"), *loader);
    show(lists.main);
    expectCells(lists.main, 9, 30);
    hide(lists.main);
    DataManager::Instance->practice = true;
    show(lists.practice);
    expectCells(lists.practice, 3, 12);
}

TEST_F(LevelListTest, TheLevelToPlayNextIsMarkedAndSnappedIntoTheMiddleOfTheView) {
    launchWithLists();
    // Covers both cells of the first row, a row in the middle and the last cell of all.
    for (int u : {1, 2, 9, 30}) {
        SCOPED_TRACE(u);
        setProgress(u, 1);
        show(lists.main);
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(lists.main.menu->Levels[k]->find("Current")->activeSelf(), k == u - 1) << "level " << k + 1;
        // The snap stays within the content's travel, so the arrows go on from where it left it.
        const float x = lists.main.scrollView->horizontalNormalizedPosition();
        // Fifteen rows leave 14 steps of travel. The division is a whole-number one: u = 9 gives
        // row index 4 and 4 / 14, about 0.286, and u = 30 gives 14 / 14, the very end.
        EXPECT_NEAR(x, static_cast<float>((u - 1) / 2) / 14.0f, 1e-5);
        hide(lists.main);
    }
}

TEST_F(LevelListTest, SnappingWorksInTheScrollViewsOwnSpace) {
    launchWithLists();
    // A scaled, moved scroll view: the offset is taken in world units, the result in its space.
    lists.main.scrollView->object().transform().setLocalPosition(pk::Vec3(100.0f, 40.0f, 0.0f));
    // A scale other than 1 tells world units and the view's own units apart; at scale 1 a missed
    // conversion would go unnoticed.
    lists.main.scrollView->object().transform().setLocalScale(pk::Vec3(2.0f));
    setProgress(7, 1);  // row 4, world x 100 + 2 * 900
    show(lists.main);
    // In the view's space the row's 1800 world units are 900 again, and the 850 of the unscaled
    // case becomes 425, so the result is -475. The view's own shift of 100 and 40 drops out.
    EXPECT_FLOAT_EQ(lists.main.menu->contentPanel->anchoredPosition.x, 425.0f - 900.0f);
    EXPECT_FLOAT_EQ(lists.main.menu->contentPanel->anchoredPosition.y, 0.0f);
    // Snapping again to the same row lands on the same place.
    lists.main.menu->SnapTo(*lists.main.menu->Levels[6]->parent()->get<pk::RectTransform>());
    // The second snap starts from content that has already moved, so it would land elsewhere if
    // the offset were added on top of the old place.
    EXPECT_FLOAT_EQ(lists.main.menu->contentPanel->anchoredPosition.x, 425.0f - 900.0f);
}

TEST_F(LevelListTest, HeldArrowsStepThePositionOncePerFrameWithinTheirLimits) {
    launchWithLists();
    show(lists.main);
    auto* left = lists.main.leftArrow->get<pk::HoldButton>();
    auto* right = lists.main.rightArrow->get<pk::HoldButton>();
    pk::ScrollRect& view = *lists.main.scrollView;
    // Left adds 0.001 a frame while the position is at most 0.99, and right takes off 0.001 while
    // it is at least 0.01. That is why 0.99 goes to 0.991 and then stays there however long the
    // arrow is held.
    struct Case {
        const char* what;
        bool holdLeft, holdRight;
        float start;
        int frames;
        float expected;
    } cases[] = {
        {"left past its limit does nothing", true, false, 0.995f, 5, 0.995f},
        {"left at its limit steps once, then stops", true, false, 0.99f, 5, 0.991f},
        {"left steps per frame", true, false, 0.5f, 10, 0.51f},
        {"right below its limit does nothing", false, true, 0.005f, 5, 0.005f},
        {"right at its limit steps once, then stops", false, true, 0.01f, 5, 0.009f},
        {"right steps per frame", false, true, 0.5f, 10, 0.49f},
        {"both held cancel out", true, true, 0.5f, 10, 0.5f},
        {"nothing held", false, false, 0.3f, 10, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.setHorizontalNormalizedPosition(c.start);
        if (c.holdLeft) left->press();
        if (c.holdRight) right->press();
        // The flags follow the press itself and are read before any frame runs; the movement comes
        // only with the frames.
        EXPECT_EQ(lists.main.menu->scrollLeft, c.holdLeft);
        EXPECT_EQ(lists.main.menu->scrollRight, c.holdRight);
        frames(c.frames);
        EXPECT_NEAR(view.horizontalNormalizedPosition(), c.expected, 1e-4);
        // Both arrows are let go whichever was pressed, so no hold carries over into the next
        // case.
        left->release();
        right->release();
        EXPECT_FALSE(lists.main.menu->scrollLeft);
        EXPECT_FALSE(lists.main.menu->scrollRight);
        // Compared exactly, unlike the positions above: after release not even a rounding
        // difference may appear.
        const float released = view.horizontalNormalizedPosition();
        frames(2);
        EXPECT_EQ(view.horizontalNormalizedPosition(), released) << "released arrows stop at once";
    }
    // The step does not depend on the frame's length.
    view.setHorizontalNormalizedPosition(0.5f);
    left->press();
    // One long frame of a quarter of a second still moves by a single step of 0.001.
    engine->frame(0.25);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 0.501f, 1e-5);
    left->release();
}

TEST_F(LevelListTest, OpenCellsLoadTheirBuildIndexAndLockedOnesDoNothing) {
    launchWithLists();
    // Opens both paths to the end, so the first and last cell of each can be clicked.
    setProgress(30, 12);
    show(lists.main);
    lists.main.buttons[0]->click();
    lists.main.buttons[29]->click();
    hide(lists.main);
    DataManager::Instance->practice = true;
    show(lists.practice);
    lists.practice.buttons[0]->click();
    lists.practice.buttons[11]->click();
    // The buttons count from 0 and the levels from 1: indices 0 and 29 load 1 and 30, and practice
    // indices 0 and 11 load 31 + 1 and 31 + 12.
    EXPECT_EQ(loader->loads, (std::vector<int>{1, 30, 32, 43})) << "practice level p is build index 31 + p";
    hide(lists.practice);

    loader->loads.clear();
    setProgress(3, 1);
    DataManager::Instance->practice = false;
    show(lists.main);
    // A click reports whether the button took it. Index 2 is level 3, the last open one; index 3
    // is the first locked one, and its click must leave no entry in loads.
    EXPECT_TRUE(lists.main.buttons[2]->click());
    EXPECT_FALSE(lists.main.buttons[3]->click());
    EXPECT_EQ(loader->loads, (std::vector<int>{3}));
}

TEST_F(LevelListTest, ACellLaunchesItsLevelThroughTheMenuController) {
    pk::settings().setString("Language", "en");  // no language choice holding the game's time
    launch();
    frames(1);
    // Here the real controller gets the clicks in place of the recorder, so the test follows a
    // cell all the way to the loaded scene. This local list hides the fixture's member of the same
    // name.
    auto lists = scenes::buildLevelLists(*engine->findPath("Canvas"), *UIController::Instance);
    setProgress(1, 3);
    DataManager::Instance->practice = true;
    show(lists.practice);
    ASSERT_TRUE(lists.practice.buttons[2]->click());
    // The target is set by the click itself, before any of the waiting frames have run.
    EXPECT_EQ(UIController::Instance->levelGo, 34) << "practice level 3 is build index 34";
    frames(150);  // the 2-second wait, then the asynchronous load
    EXPECT_EQ(engine->activeSceneIndex(), 34);
}

// A stored value outside the list is brought to the nearest level for the cells and the snapping,
// so 0 and -4 open level 1, and 31 and 500 open all 30. The text alone keeps the stored number.
TEST_F(LevelListTest, OutOfRangeProgressIsLoggedAndShownWithinTheList) {
    launchWithLists();
    struct Case {
        int hl;
        int open;
        const char* shown;
    } cases[] = {{0, 1, "0/30"}, {-4, 1, "-4/30"}, {31, 30, "31/30"}, {500, 30, "500/30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hl);
        setProgress(c.hl, 1);
        // Marks the end of the log before the showing, so an error logged for an earlier case
        // cannot satisfy this one.
        std::size_t cursor = pk::Log::count();
        show(lists.main);
        bool logged = false;
        for (const auto& line : pk::Log::since(cursor))
            if (line.level == pk::Log::Level::Error && pk::contains(line.text, "outside 1..30")) logged = true;
        EXPECT_TRUE(logged);
        EXPECT_EQ(lists.main.progress->text(), c.shown) << "the text tells the stored value as it is";
        const auto& levels = lists.main.menu->Levels;
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ(levels[k]->child(lists.main.menu->triggerInt).get<pk::Button>()->interactable, k < c.open) << k;
        // The snap uses the limited value: 850 for the two low cases and 850 - 4200 = -3350 for
        // the two high ones.
        EXPECT_FLOAT_EQ(lists.main.menu->contentPanel->anchoredPosition.x, snappedX(c.open));
        hide(lists.main);
    }
}

TEST_F(LevelListTest, AGridThatDoesNotFitTheTotalIsLoggedNotCrashed) {
    launchWithLists();
    // An odd total: the last level has no place in a grid of two per row.
    DataManager::Instance->Maximumlevels = 5;
    // The total in DataManager is set to the same 5 first, so the only thing out of step is the
    // grid of two per row.
    auto odd = scenes::buildLevelList(*canvas, *loader, {"Odd", "ODD", 5, 1});
    setProgress(5, 1);
    std::size_t cursor = pk::Log::count();
    show(odd);
    EXPECT_EQ(odd.progress->text(), "5/5");
    // There is a slot for all five levels, but the last one stays empty because no cell was built
    // for it. Code that walks Levels has to allow for an empty slot.
    ASSERT_EQ(odd.menu->Levels.size(), 5u);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(odd.buttons[k]->interactable) << k;
    EXPECT_FALSE(odd.menu->Levels[4]);
    bool logged = false;
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == pk::Log::Level::Error && pk::contains(line.text, "is odd")) logged = true;
    EXPECT_TRUE(logged);
    hide(odd);

    // The main list shown while the total says 40: the missing cells are logged, the rest work.
    DataManager::Instance->Maximumlevels = 40;
    // Progress equal to the new total keeps the range check out of the way, so the missing cells
    // are what is tested.
    setProgress(40, 1);
    cursor = pk::Log::count();
    show(lists.main);
    // The first showing builds twice (activation, then start): count the levels, not the lines.
    std::set<std::string> missing;
    for (const auto& line : pk::Log::since(cursor))
        if (pk::contains(line.text, "has no cell for level")) missing.insert(line.text);
    // The total of 40 against 30 cells leaves levels 31 to 40 without one. The set folds the
    // repeated lines of the two builds together.
    EXPECT_EQ(missing.size(), 10u);
    for (int k = 0; k < 30; ++k) EXPECT_TRUE(lists.main.buttons[k]->interactable) << k;
    EXPECT_EQ(lists.main.progress->text(), "40/40");
}

// Runs without the game fixture, on a bare engine with no game launched, to see the menu cope when
// there is no progress to read.
TEST(LevelListBare, WithoutAProgressStoreTheListStaysLocked) {
    pk::Engine engine;
    auto& canvas = pk::create("Canvas");
    auto& loader = pk::create("Loader").add<LoadRecorder>();
    auto lists = scenes::buildLevelLists(canvas, loader);
    std::size_t cursor = pk::Log::count();
    lists.main.panel->setActive(true);
    engine.frame(1.0 / 60.0);
    bool logged = false;
    for (const auto& line : pk::Log::since(cursor))
        if (pk::contains(line.text, "no progress store")) logged = true;
    EXPECT_TRUE(logged);
    // Level 1 is refused as well, although a new game would have it open: with no store the cells
    // keep their locked state.
    for (const auto& button : lists.main.buttons) EXPECT_FALSE(button->click());
    EXPECT_TRUE(loader.loads.empty());
    // The text reads the same as for a new game, so the locked buttons and the log line are what
    // tell the two apart.
    EXPECT_EQ(lists.main.progress->text(), "1/30");
}

}  // namespace
