// Where widgets land on screen (anchors, canvas scaler, safe area, the column for widgets
// without a layout) and what a finger reaches there (topmost, clicks on release inside,
// holds, drags, a picture in front stopping the touch).
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenDensity.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiScreen.h"

namespace {

class UiScreenTest : public ::testing::Test {
protected:
    pk::Engine engine;
    pk::UiScreen ui;
    pk::SceneObject& canvas = pk::create("Canvas");

    pk::RectTransform& rect(pk::SceneObject& o, pk::Vec2 aMin, pk::Vec2 aMax, pk::Vec2 pivot, pk::Vec2 size,
                            pk::Vec2 pos = pk::Vec2(0.0f)) {
        auto& r = o.add<pk::RectTransform>();
        r.anchorMin = aMin;
        r.anchorMax = aMax;
        r.pivot = pivot;
        r.sizeDelta = size;
        r.anchoredPosition = pos;
        return r;
    }
    pk::ScreenRect placed(pk::SceneObject& o, pk::Vec2 screen, pk::SafeInsets safe = {}) {
        ui.setScreen(screen);
        ui.setSafeInsets(safe);
        const pk::UiNode* node = ui.layout().find(&o);
        return node ? node->rect : pk::ScreenRect{-1, -1, -1, -1};
    }
};

void expectRect(const pk::ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 0.5f);
    EXPECT_NEAR(r.y, y, 0.5f);
    EXPECT_NEAR(r.w, w, 0.5f);
    EXPECT_NEAR(r.h, h, 0.5f);
}

TEST_F(UiScreenTest, RectsFollowAnchorsPivotAndTheCanvasScaler) {
    auto& corner = pk::create("Corner", &canvas);
    rect(corner, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -10});  // top right, inset
    corner.add<pk::Image>();
    auto& bar = pk::create("Bar", &canvas);
    rect(bar, {0, 0}, {1, 0}, {0.5f, 0}, {-40, 120});  // stretched along the bottom
    bar.add<pk::Image>();

    // At the reference size one unit is one pixel.
    expectRect(placed(corner, {1920, 1080}), 1920 - 20 - 200, 10, 200, 100);
    expectRect(placed(bar, {1920, 1080}), 20, 1080 - 120, 1880, 120);
    // Half the size: everything halves.
    expectRect(placed(corner, {960, 540}), 960 - 10 - 100, 5, 100, 50);
    // 21:9: the height rules, the extra width goes to the canvas (corners stay in corners).
    expectRect(placed(corner, {2520, 1080}), 2520 - 220, 10, 200, 100);
    // 4:3: the width rules, the canvas grows taller.
    expectRect(placed(bar, {1024, 768}), 1024 * 20 / 1920.0f, 768 - 64, 1024 - 1024 * 40 / 1920.0f, 64);
    // A notch on the right keeps the corner widget clear of it.
    expectRect(placed(corner, {2520, 1080}, pk::SafeInsets{0, 0, 120, 0}), 2400 - 220, 10, 200, 100);
}

TEST_F(UiScreenTest, WidgetsWithoutALayoutStandInACentredColumnAndPartsFillTheirWidget) {
    auto& panel = pk::create("Panel", &canvas);
    auto& a = pk::create("A", &panel);
    a.add<pk::Button>();
    auto& label = pk::create("Label", &a);
    label.add<pk::Text>().setText("Play");
    auto& b = pk::create("B", &panel);
    b.add<pk::Button>();
    auto& hidden = pk::create("Hidden", &panel);
    hidden.add<pk::Button>();
    hidden.setActive(false);

    const auto ra = placed(a, {1920, 1080}), rb = placed(b, {1920, 1080});
    EXPECT_NEAR(ra.centre().x, 960, 0.5f);
    EXPECT_NEAR(rb.centre().x, 960, 0.5f);
    EXPECT_LT(ra.y + ra.h, rb.y) << "the second stands below the first, not on it";
    EXPECT_NEAR((ra.y + rb.y + rb.h) * 0.5f, 540, 0.5f) << "the column is centred (a hidden one takes no room)";
    const auto rl = placed(label, {1920, 1080});
    expectRect(rl, ra.x, ra.y, ra.w, ra.h);
}

TEST_F(UiScreenTest, AFingerReachesTheTopmostWidgetAndClicksOnReleaseInside) {
    auto& under = pk::create("Under", &canvas);
    rect(under, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200});
    auto& underButton = under.add<pk::Button>();
    auto& over = pk::create("Over", &canvas);
    rect(over, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {400, 200});  // covers the right half
    auto& overButton = over.add<pk::Button>();
    auto& icon = pk::create("Icon", &over);  // a picture on the button hands the touch up
    rect(icon, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    icon.add<pk::Image>();

    ui.setScreen({1920, 1080});
    EXPECT_EQ(ui.hit({900, 540}), &under);
    EXPECT_EQ(ui.hit({1000, 540}), &over);
    EXPECT_EQ(ui.hit({10, 10}), nullptr);

    struct Case {
        const char* what;
        pk::Vec2 down, up;
        int underClicks, overClicks;
    } const cases[] = {
        {"press and release inside", {1000, 540}, {1010, 545}, 0, 1},
        {"released outside: no click", {1000, 540}, {1500, 540}, 0, 1},
        {"released over another button: neither", {900, 540}, {1000, 540}, 0, 1},
        {"the covered half still takes its own", {900, 540}, {900, 540}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.down(0, c.down);
        ui.up(0, c.up);
        EXPECT_EQ(underButton.clickCount(), c.underClicks);
        EXPECT_EQ(overButton.clickCount(), c.overClicks);
    }

    // A disabled button does not click, and a full-screen picture in front stops every touch.
    overButton.setInteractable(false);
    ui.down(0, {1000, 540});
    ui.up(0, {1000, 540});
    EXPECT_EQ(overButton.clickCount(), 1);
    auto& cover = pk::create("Cover", &canvas);
    rect(cover, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0});
    cover.add<pk::Image>().setColor(pk::Color{0, 0, 0, 0.5f});
    EXPECT_EQ(ui.hit({900, 540}), nullptr);
    EXPECT_EQ(ui.topAt({900, 540}), &cover);
}

TEST_F(UiScreenTest, TwoFingersHoldAPedalAndDragASliderAtOnce) {
    auto& pedal = pk::create("Pedal", &canvas);
    rect(pedal, {1, 0}, {1, 0}, {1, 0}, {200, 200});
    auto& hold = pedal.add<pk::HoldButton>();
    auto& track = pk::create("Track", &canvas);
    rect(track, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {1000, 100});
    auto& slider = track.add<pk::Slider>();
    slider.setRange(0, 10);

    ui.setScreen({1920, 1080});
    ui.down(3, {1820, 980});
    EXPECT_TRUE(hold.held());
    ui.down(7, {250, 540});
    EXPECT_NEAR(slider.value(), 2.5f, 0.01f);
    ui.move(7, {2000, 540});  // past the end: clamped
    EXPECT_NEAR(slider.value(), 10.0f, 0.01f);
    EXPECT_TRUE(hold.held()) << "the other finger's drag does not let go of the pedal";
    ui.up(3, {1820, 980});
    EXPECT_FALSE(hold.held());
    ui.up(7, {2000, 540});
    EXPECT_NEAR(slider.value(), 10.0f, 0.01f) << "a plain slider stays where it was let go";
}

TEST_F(UiScreenTest, APedalThatAlsoClicksHoldsWhilePressedAndClicksOnRelease) {
    // The first level's tutorial listens for a click on the gas pedal, which must still hold.
    auto& pedal = pk::create("Pedal", &canvas);
    rect(pedal, {1, 0}, {1, 0}, {1, 0}, {200, 200});
    auto& hold = pedal.add<pk::HoldButton>();
    auto& button = pedal.add<pk::Button>();
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });

    ui.setScreen({1920, 1080});
    ui.down(1, {1820, 980});
    EXPECT_TRUE(hold.held());
    ui.up(1, {1820, 980});
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(clicks, 1);

    ui.down(2, {1820, 980});
    ui.up(2, {100, 100});  // let go elsewhere: released, no click
    EXPECT_FALSE(hold.held());
    EXPECT_EQ(clicks, 1);

    ui.down(3, {1820, 980});
    ui.cancelAll();
    EXPECT_FALSE(hold.held()) << "nothing stays held when the fingers are dropped";
}

TEST_F(UiScreenTest, ASelfCentringSliderReturnsToTheMiddleWhenLetGoOrCancelled) {
    auto& pad = pk::create("Wheel", &canvas);
    rect(pad, {0, 0}, {0, 0}, {0, 0}, {400, 400});
    auto& wheel = pad.add<pk::Slider>();
    wheel.setRange(-450, 450);
    wheel.springsBack = true;
    ui.setScreen({1920, 1080});
    for (const bool cancelled : {false, true}) {
        ui.down(2, {300, 880});
        EXPECT_NEAR(wheel.value(), 225.0f, 0.5f);
        if (cancelled) ui.cancelAll();
        else ui.up(2, {300, 880});
        EXPECT_EQ(wheel.value(), 0.0f) << (cancelled ? "cancelled" : "let go");
    }
}

TEST_F(UiScreenTest, AScrollbarIsToldWhenItsFingerLetsGoOrIsLost) {
    auto& knob = pk::create("Gear", &canvas);
    rect(knob, {0, 0}, {0, 0}, {0, 0}, {100, 400});
    auto& bar = knob.add<pk::Scrollbar>();
    std::vector<float> released;
    bar.onRelease.addListener([&](float v) { released.push_back(v); });
    ui.setScreen({1920, 1080});
    ui.down(1, {50, 980});
    ui.move(1, {50, 780});
    EXPECT_TRUE(released.empty()) << "not while held";
    ui.up(1, {50, 780});
    ui.down(1, {50, 1000});
    ui.cancelAll();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_NEAR(released[0], 0.75f, 0.01f);
    EXPECT_NEAR(released[1], 0.2f, 0.01f);
}

TEST_F(UiScreenTest, ADropdownOpensItsListAndPicksARow) {
    auto& box = pk::create("Lang", &canvas);
    rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100});
    auto& dropdown = box.add<pk::Dropdown>();
    dropdown.setOptions({"English", "Português", "Español"});
    ui.setScreen({1920, 1080});

    ui.down(0, {960, 540});
    ui.up(0, {960, 540});
    ASSERT_EQ(ui.openDropdown(), &box);
    ui.down(0, {960, 540 + 50 + 100 + 50});  // the second row below the box
    ui.up(0, {960, 540 + 50 + 100 + 50});
    EXPECT_EQ(dropdown.value(), 1);
    EXPECT_EQ(ui.openDropdown(), nullptr);
    // Opened again, a touch elsewhere closes it and picks nothing.
    ui.down(0, {960, 540});
    ui.up(0, {960, 540});
    ui.down(0, {50, 50});
    ui.up(0, {50, 50});
    EXPECT_EQ(ui.openDropdown(), nullptr);
    EXPECT_EQ(dropdown.value(), 1);
    // The widget says whether its list is open; closed by the game, the next touch is not the list's.
    ui.down(0, {960, 540});
    ui.up(0, {960, 540});
    EXPECT_TRUE(dropdown.expanded());
    dropdown.hide();
    EXPECT_EQ(ui.openDropdown(), nullptr);
    ui.down(0, {960, 540 + 50 + 100 + 50});
    ui.up(0, {960, 540 + 50 + 100 + 50});
    EXPECT_EQ(dropdown.value(), 1);
}

// A horizontal view 800 wide over content 2000 wide holding ten 200-wide buttons.
class ScrollViewTest : public UiScreenTest {
protected:
    void SetUp() override {
        rect(viewObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 300});
        view.vertical = false;
        view.content = rect(contentObject, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {2000, 300});
        for (int i = 0; i < 10; ++i) {
            auto& cell = pk::create("Cell" + std::to_string(i), &contentObject);
            rect(cell, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {200, 300}, {200.0f * i, 0});
            cells.push_back(&cell.add<pk::Button>());
        }
        ui.setScreen({1920, 1080});
    }
    float cellX(int i) { return ui.layout().find(&cells[i]->object())->rect.x; }

    pk::SceneObject& viewObject = pk::create("View", &canvas);
    pk::ScrollRect& view = viewObject.add<pk::ScrollRect>();
    pk::SceneObject& contentObject = pk::create("Content", &viewObject);
    std::vector<pk::Button*> cells;
};

TEST_F(ScrollViewTest, TheContentMovesWithThePositionAndTheViewClipsIt) {
    const float left = 960 - 400;  // the view's left edge on screen
    struct Case {
        float position;
        int firstShown;  // the cell at the view's left edge
    } cases[] = {{0.0f, 0}, {0.5f, 3}, {1.0f, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        view.setHorizontalNormalizedPosition(c.position);
        EXPECT_NEAR(cellX(c.firstShown), left, 0.5f);
        // A cell inside the view is reached; one scrolled out is not, though it is laid out.
        const pk::ScreenRect in = ui.layout().find(&cells[c.firstShown + 1]->object())->rect;
        EXPECT_EQ(ui.hit(in.centre()), &cells[c.firstShown + 1]->object());
        const pk::UiNode* out = ui.layout().find(&cells[c.position < 1.0f ? 9 : 0]->object());
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(out->clip.contains(out->rect.centre()));
        EXPECT_NE(ui.hit(out->rect.centre()), out->object);
    }
    // Moving the content directly is read back as the position.
    view.content->anchoredPosition.x = -600;
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 0.5f, 1e-6);
}

// A box marked onTop (a guide's hand under a cell) is drawn after everything, is placed in its
// parent's box, is not clipped by the view and lets a touch through to what is under it.
TEST_F(ScrollViewTest, ABoxOnTopIsDrawnLastAndNotClippedByItsView) {
    auto& hand = pk::create("Hand", &cells[0]->object());
    auto& box = rect(hand, {0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {100, 100});
    box.onTop = true;
    auto& picture = hand.add<pk::Image>();
    picture.raycastTarget = false;
    auto& later = pk::create("Later", &canvas);
    rect(later, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    later.add<pk::Image>();

    const auto& nodes = ui.layout().nodes();
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes.back().object, &hand) << "after the canvas's later children";
    const pk::ScreenRect cell = ui.layout().find(&cells[0]->object())->rect;
    const pk::UiNode& h = nodes.back();
    EXPECT_NEAR(h.rect.y + h.rect.h, cell.y, 0.5f) << "standing on the cell's top edge";
    EXPECT_NEAR(h.rect.centre().x, cell.centre().x, 0.5f);
    EXPECT_TRUE(h.clip.contains(h.rect.centre())) << "above the view, still shown";
    EXPECT_EQ(nodes[static_cast<std::size_t>(h.parent)].object, &cells[0]->object());
    // Hanging down over the cell, the hand takes no touch: the cell under it does.
    box.pivot = pk::Vec2(0.5f, 1.0f);
    EXPECT_EQ(ui.hit(pk::Vec2(cell.centre().x, cell.y + 5)), &cells[0]->object());
}

TEST_F(ScrollViewTest, ASwipeMovesTheContentWithTheFingerAndDoesNotClick) {
    view.setHorizontalNormalizedPosition(0.0f);
    const float before = cellX(2);
    int clicks = 0;
    cells[2]->onClick.addListener([&] { ++clicks; });
    // Down on a cell, 300 pixels to the left: the content follows by as much.
    ui.down(0, {1000, 540});
    ui.move(0, {850, 540});
    ui.move(0, {700, 540});
    ui.up(0, {700, 540});
    EXPECT_NEAR(cellX(2), before - 300, 0.5f);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 300.0f / 1200.0f, 1e-5);
    // Past the end it stops at the end.
    ui.down(0, {900, 540});
    ui.move(0, {-3000, 540});
    ui.up(0, {-3000, 540});
    EXPECT_FLOAT_EQ(view.horizontalNormalizedPosition(), 1.0f);
    EXPECT_NEAR(cellX(9) + 200, 960 + 400, 0.5f);
    EXPECT_EQ(clicks, 0);
}

}  // namespace

namespace {

TEST_F(UiScreenTest, TheLayoutIsMadeAgainOnlyWhenSomethingItReadsChanged) {
    canvas.add<pk::RectTransform>();
    auto& panel = pk::create("Panel", &canvas);
    auto& box = rect(panel, {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 10});
    panel.add<pk::Image>();
    auto& label = pk::create("Label", &panel);
    label.add<pk::Text>();
    const pk::Vec2 screen(1920, 1080);
    placed(panel, screen);
    const auto made = [&] { return ui.lastLayout().layoutsMade(); };

    struct Case {
        const char* what;
        std::function<void()> change;
        bool relaid;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a text's words", [&] { label.get<pk::Text>()->setText("Hello"); }, false},
        {"a box moved", [&] { box.anchoredPosition = pk::Vec2(50, 10); }, true},
        {"a box resized", [&] { box.sizeDelta = pk::Vec2(300, 100); }, true},
        {"a widget scaled", [&] { panel.transform().setLocalScale(pk::Vec3(0.5f, 0.5f, 1)); }, true},
        {"a finger's least size", [&] { box.minMm = 9.0f; }, true},
        {"the screen's density", [&] { pk::ScreenDensity::setCalibration(6.0f); }, true},
        {"switched off", [&] { label.setActive(false); }, true},
        {"switched on", [&] { label.setActive(true); }, true},
        {"a widget added", [&] { pk::create("New", &canvas).add<pk::Image>(); }, true},
        {"moved to another parent", [&] { label.setParent(&canvas); }, true},
        {"the screen's size", [&] { ui.setScreen(pk::Vec2(1280, 720)); }, true},
        {"the safe area", [&] { ui.setSafeInsets(pk::SafeInsets{40, 0, 40, 0}); }, true},
    };
    for (const Case& c : cases) {
        ui.layout();
        const auto before = made();
        c.change();
        ui.layout();
        EXPECT_EQ(made() != before, c.relaid) << c.what;
        ui.layout();
        EXPECT_EQ(made(), before + (c.relaid ? 1u : 0u)) << c.what << ": made once, then kept";
    }
    // What the kept layout answers is the change's: the box at its new place and size.
    pk::ScreenDensity::setCalibration(0.0f);
    box.minMm = 0.0f;
    ui.setSafeInsets({});
    ui.setScreen(screen);
    const pk::UiNode* node = ui.layout().find(&panel);
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->rect.w, 150.0f, 0.5f) << "300 wide at half scale";

    // Destroyed: gone from the next layout.
    const pk::SceneObject* gone = &label;
    pk::destroy(label);
    engine.frame(0.0);
    EXPECT_EQ(ui.layout().find(gone), nullptr);
}

}  // namespace
