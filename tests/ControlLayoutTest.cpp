// The player's layout of the driving controls ("ControlLayout"): read and written as one JSON
// string, checked against the screen, and applied to both control canvases of a level.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "GameProcess.h"
#include "MainMenuFixture.h"
#include "Picture.h"
#include "ScreenLayout.h"
#include "controls/ControlLayout.h"
#include "frontend/ControlLayoutEditor.h"
#include "frontend/SettingsPages.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScreenDensity.h"
#include "platform/ui/Slider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"
#include "platform/ui/RectTransform.h"
#include "scenes/ControlsRig.h"

namespace {

// Joins the log into one text, a line per entry, for the failure messages of the checks below.
std::string logText() {
    std::string s;
    for (const auto& line : pk::Log::all()) s += line.text + "\n";
    return s;
}

using Control = ControlLayout::Control;
using Place = ControlLayout::Place;

TEST(ControlLayoutStore, StoredValuesReadBackAndBadOnesReadAsTheDefault) {
    // An empty Place stands for the defaults: no offset, scale 1 and alpha 1. A bad value costs
    // only itself, so {"alpha":"half","x":10} keeps x = 10 and takes alpha 1. An entry that isn't
    // an object, or text that doesn't parse, leaves the brake wholly at its defaults. Leaving
    // values or controls out isn't an error and logs nothing.
    const struct {
        const char* stored;
        Place brake;  // what the brake reads as
        bool logged;
    } cases[] = {
        {R"({"Brake":{"x":-40,"y":120,"scale":1.2,"alpha":0.6}})", {{-40, 120}, 1.2f, 0.6f}, false},
        {R"({"Brake":{"y":30}})", {{0, 30}, 1.0f, 1.0f}, false},  // values left out: their defaults
        {R"({"Accelerator":{"x":5}})", {}, false},
        {R"({})", {}, false},
        {R"({"Brake":{"x":-40,"scale":0.5}})", {{-40, 0}, 1.0f, 1.0f}, true},  // below 70%: only it is dropped
        {R"({"Brake":{"scale":1.6,"alpha":0.3}})", {}, true},
        {R"({"Brake":{"alpha":"half","x":10}})", {{10, 0}, 1.0f, 1.0f}, true},
        {R"({"Brake":{"x":1e9}})", {}, true},
        {R"({"Brake":{"x":null}})", {}, true},
        {R"({"Brake":[1,2]})", {}, true},
        {R"([1,2])", {}, true},
        {R"({"Brake":{"x":)", {}, true},  // cut short
        {"", {}, true},
    };
    for (const auto& c : cases) {
        // The log is cleared for each case, because the check below also requires silence for good
        // values and an earlier case's message would break it.
        pk::Log::clear();
        pk::StoredSettings store("");
        store.setString(ControlLayout::kKey, c.stored);
        const ControlLayout layout = ControlLayout::load(store);
        EXPECT_EQ(layout.of(Control::Brake), c.brake) << c.stored;
        EXPECT_EQ(pk::Log::contains("Stored control layout"), c.logged) << c.stored;
        EXPECT_EQ(store.getString(ControlLayout::kKey), c.stored) << "a bad value is never written over";
    }
}

TEST(ControlLayoutStore, AbsentReadsAsTheScreenFileAndARoundTripKeepsEveryControl) {
    pk::StoredSettings store("");
    EXPECT_TRUE(ControlLayout::load(store).isDefault());
    EXPECT_FALSE(store.hasKey(ControlLayout::kKey)) << "reading writes nothing";

    ControlLayout layout;
    layout.set(Control::SteeringWheel, {{60, 100}, 1.3f, 0.5f});
    // set() clamps where load() rejects: scale 9 becomes kMaxScale here, while a stored 1.6 in the
    // test above is dropped and reads as 1. A layout built through set() therefore reads back
    // without losing values.
    layout.set(Control::GearSlider, {{-30, 0}, 9.0f, 0.0f});  // clamped into range
    layout.store(store);
    const ControlLayout back = ControlLayout::load(store);
    EXPECT_EQ(back.of(Control::SteeringWheel), (Place{{60, 100}, 1.3f, 0.5f}));
    EXPECT_EQ(back.of(Control::GearSlider), (Place{{-30, 0}, ControlLayout::kMaxScale, ControlLayout::kMinAlpha}));
    // The brake was never set, so it must come back as the default place even though other
    // controls were stored beside it.
    EXPECT_EQ(back.of(Control::Brake), Place{});
    layout.reset();
    EXPECT_TRUE(layout.isDefault());
}

// The rig built on a bare engine, the store as the level would read it.
class ControlLayoutRig : public ::testing::Test {
protected:
    // The level's builder takes its layout from the current settings store, so the fixture's own
    // store is installed before a test builds anything.
    void SetUp() override {
        pk::Log::clear();
        pk::StoredSettings::setCurrent(&store);
    }
    // The current store is a pointer to a member of this fixture, so it is unset before the
    // members are destroyed and can't be left dangling for the next test.
    void TearDown() override { pk::StoredSettings::setCurrent(nullptr); }
    // Stores the layout first and builds the controls afterwards, since building is when the
    // layout is read and checked; then it runs one frame. A layout that doesn't fit is still
    // stored, which the refusal test relies on.
    void build(const ControlLayout& layout) {
        layout.store(store);
        rig = scenes::buildControls(pk::create("Canvas"));
        engine.frame(1.0 / 60.0);
    }
    // Dereferences without a check, so it must only be given objects that have a RectTransform.
    static const pk::RectTransform& box(const pk::Ref<pk::SceneObject>& o) { return *o->get<pk::RectTransform>(); }

    // Declared before the engine, so it is destroyed after it: members go in reverse order.
    pk::StoredSettings store{""};
    pk::Engine engine;
    scenes::ControlsRig rig;
};

TEST_F(ControlLayoutRig, ALayoutThatFitsMovesSizesAndFadesBothCanvasesMirrored) {
    ControlLayout layout;
    layout.set(Control::Brake, {{-500, 0}, 1.2f, 0.6f});
    layout.set(Control::GearSlider, {{0, 0}, 0.8f, 1.0f});
    layout.set(Control::TurnButtons, {{0, 0}, 1.5f, 1.0f});
    build(layout);
    // Checked before the positions, because a refused layout falls back to the defaults and its
    // logged reason explains more than a wrong coordinate would.
    EXPECT_FALSE(pk::Log::contains("Stored control layout")) << logText();

    // The brake's default place is (-282, 48), so an offset of -500 gives -782. The left canvas
    // has the same distance with the sign of x turned; y is the same on both.
    EXPECT_EQ(box(rig.right.brake).anchoredPosition, pk::Vec2(-782, 48));
    EXPECT_EQ(box(rig.left.brake).anchoredPosition, pk::Vec2(782, 48)) << "mirrored for the other side";
    // 230 units at scale 1, times 1.2. The size grows while the anchored position stays put, so
    // scaling alone doesn't move the anchored corner.
    EXPECT_EQ(box(rig.right.brake).sizeDelta, pk::Vec2(276, 276));
    EXPECT_FLOAT_EQ(box(rig.left.brake).opacity, 0.6f);
    EXPECT_FLOAT_EQ(box(rig.right.accelerator).opacity, 1.0f);
    EXPECT_EQ(box(rig.right.accelerator).anchoredPosition, pk::Vec2(-48, 48)) << "left where it was";

    // The gear button above the slider moves with it, drawn in about the slider's corner.
    EXPECT_EQ(box(rig.right.gearSlider).anchoredPosition, pk::Vec2(-560, 48));
    // The button's distance from the slider's corner shrinks with the slider: 430 units up becomes
    // 430 * 0.8 = 344, so y is 48 + 344 = 392. Its side of 96 is 120 * 0.8.
    EXPECT_EQ(box(rig.right.gearButton).anchoredPosition, pk::Vec2(-544, 48 + 430 * 0.8f));
    EXPECT_EQ(box(rig.left.gearButton).anchoredPosition, pk::Vec2(544, 48 + 430 * 0.8f));
    EXPECT_EQ(box(rig.left.gearButton).sizeDelta, pk::Vec2(96, 96));

    // The arrows grow with their pair's box.
    EXPECT_EQ(box(rig.right.turnButtons).sizeDelta, pk::Vec2(750, 345));
    EXPECT_EQ(rig.left.turnButtons->find("TurnRight")->get<pk::RectTransform>()->sizeDelta, pk::Vec2(345, 345));
}

TEST_F(ControlLayoutRig, ALayoutThatDoesNotFitIsLoggedAndTheDefaultKept) {
    // Each case moves or sizes a single control. An accelerator 48 units from the right edge and
    // pushed 60 lands 12 beyond it. A brake at scale 1.5 is 345 high and reaches from 48 to 393,
    // into the handbrake that starts at 300.
    const struct {
        Control control;
        Place place;
        const char* why;
    } cases[] = {
        {Control::Accelerator, {{60, 0}, 1.0f, 1.0f}, "Accelerator is off the screen"},
        {Control::SteeringWheel, {{0, -60}, 1.0f, 1.0f}, "SteeringWheel is off the screen"},
        {Control::GearSlider, {{0, 300}, 1.0f, 1.0f}, "GearSlider is over the header"},
        {Control::Handbrake, {{0, 560}, 1.0f, 1.0f}, "Handbrake is over the header"},
        {Control::Brake, {{100, 0}, 1.0f, 1.0f}, "Accelerator is over Brake"},
        {Control::Brake, {{0, 0}, 1.5f, 1.0f}, "Brake is over Handbrake"},
        {Control::SteeringWheel, {{1000, 0}, 1.0f, 1.0f}, "is over SteeringWheel"},
    };
    for (const auto& c : cases) {
        pk::Log::clear();
        ControlLayout layout;
        layout.set(c.control, c.place);
        build(layout);
        EXPECT_TRUE(pk::Log::contains(c.why)) << c.why << "\n" << logText();
        // These are the places the two controls have without a stored layout, (-282, 48) and (-48,
        // 48).
        EXPECT_EQ(box(rig.right.brake).anchoredPosition, pk::Vec2(-282, 48)) << c.why;
        EXPECT_EQ(box(rig.left.steering).anchoredPosition, pk::Vec2(-48, 48)) << c.why;
        // The expected text is made by storing the same layout in a second store, so the check
        // doesn't depend on how the JSON is spelled out.
        EXPECT_EQ(store.getString(ControlLayout::kKey), [&] {
            pk::StoredSettings s("");
            layout.store(s);
            return s.getString(ControlLayout::kKey);
        }()) << "kept for the player to mend";
        // The header's parent is destroyed and a frame run before the next case builds another
        // "Canvas" on the same engine.
        pk::destroy(*rig.header->parent());
        engine.frame(1.0 / 60.0);
    }
    // The wheel and the arrows are never shown together: one may stand where the other does.
    pk::Log::clear();
    // Set on its own and expected to log nothing, the counterpart of the overlap cases above.
    ControlLayout shared;
    shared.set(Control::SteeringWheel, {{50, 0}, 1.0f, 1.0f});
    build(shared);
    EXPECT_FALSE(pk::Log::contains("Stored control layout")) << logText();
}

// Through the game: a layout stored by an earlier run moves the level's controls, and a tap
// where the moved pedal is drawn presses it.
TEST(ControlLayoutInTheGame, ATapAtTheMovedPedalPressesIt) {
    using Json = nlohmann::json;
    gameprocess::ScratchFolder scratch;
    const std::string data = scratch.path();
    {
        // The inner scope closes the settings file before the game is launched and opens the same
        // one.
        pk::StoredSettings store(data + "/settings.db");
        ControlLayout layout;
        layout.set(Control::Brake, {{-500, 0}, 0.8f, 0.5f});  // towards the middle
        layout.store(store);
    }
    // The game is launched twice with the same data folder: the first run only measures where the
    // brake is drawn, because the place to tap has to be known before the second run's commands
    // are written.
    const std::vector<Json> commands = {
        {{"op", "frames"}, {"n", 5}},
        {{"op", "rect"}, {"path", "Canvas/KestrelCanvasRHS/Brake"}},  // 1
    };
    std::string input;
    for (const Json& c : commands) input += c.dump() + "\n";
    const auto first = gameprocess::runGame({"--automation", "--window", "1280x720", "--data-dir", data, "--scene", "5"},
                                            input, kSoftwareGl);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto lines = first.lines();
    // One answer line comes back for each command, so a command's place in the list is the index
    // of its answer. The count is asserted before any line is picked out by number.
    ASSERT_EQ(lines.size(), commands.size()) << first.err;
    const Json r = Json::parse(lines[1]);
    ASSERT_TRUE(r.value("shown", false)) << r;
    // 1280x720 is the reference at 2/3: the brake 184 units square, 954 from the left.
    EXPECT_NEAR(r["w"].get<double>(), 184 * 2.0 / 3, 1.0);
    // On the 1920-wide reference the brake's right edge is 282 + 500 = 782 from the right, and it
    // is 230 * 0.8 = 184 wide: 1920 - 782 - 184 = 954.
    EXPECT_NEAR(r["x"].get<double>(), 954 * 2.0 / 3, 1.0);
    // Screen y runs downwards, so y + h is the lower edge, 48 units or 32 pixels above the bottom
    // of the window.
    EXPECT_NEAR(r["y"].get<double>() + r["h"].get<double>(), 720 - 48 * 2.0 / 3, 1.0);

    const double x = r["x"].get<double>() + r["w"].get<double>() / 2, y = r["y"].get<double>() + r["h"].get<double>() / 2;
    const std::vector<Json> taps = {
        {{"op", "frames"}, {"n", 5}},
        {{"op", "tap"}, {"x", x}, {"y", y}},  // 1
        // The middle of where the brake was made, now clear of every control.
        {{"op", "tap"}, {"x", 1523 * 2.0 / 3}, {"y", 720 - 163 * 2.0 / 3}},  // 2
    };
    input.clear();
    for (const Json& c : taps) input += c.dump() + "\n";
    const auto second = gameprocess::runGame({"--automation", "--window", "1280x720", "--data-dir", data, "--scene", "5"},
                                             input, kSoftwareGl);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const auto answers = second.lines();
    ASSERT_EQ(answers.size(), taps.size()) << second.err;
    EXPECT_EQ(Json::parse(answers[1]).value("hit", Json()), "Canvas/KestrelCanvasRHS/Brake") << answers[1];
    // The unmoved brake was 230 units square, so its middle was at 1920 - 282 - 115 = 1523 across
    // and 48 + 115 = 163 up. The moved one ends at 954 + 184 = 1138, well clear of that point.
    EXPECT_NE(Json::parse(answers[2]).value("hit", Json()), "Canvas/KestrelCanvasRHS/Brake") << answers[2];
}

// The editor on the settings dialog, driven headless: drags and sliders through its own steps.
class ControlLayoutEditorTest : public MainMenuFixture {
protected:
    // Goes the player's way, through the settings dialog to the layout editor, with a frame after
    // each step. The tests call it again after Done or Cancel and take the editor anew from what
    // it returns, which is opened on the stored layout.
    ControlLayoutEditor& open() {
        menu().settings();
        frames(1);
        at("Canvas/SettingsDialog").get<SettingsPages>()->ShowLayoutEditor();
        frames(1);
        return *at("Canvas/SettingsDialog/LayoutEditor").get<ControlLayoutEditor>();
    }
    // Takes a path below the preview, starting with the canvas, since the same control exists on
    // both the left and the right one.
    pk::RectTransform& preview(const std::string& part) {
        return *at("Canvas/SettingsDialog/LayoutEditor/Preview/" + part).get<pk::RectTransform>();
    }
};

TEST_F(ControlLayoutEditorTest, DoneStoresOnlyAChangeAndCancelNothing) {
    launchMenu();
    ControlLayoutEditor* editor = &open();
    // No drag came before this, so the key must not appear in the store at all, not even holding
    // the default layout.
    editor->Done();
    EXPECT_FALSE(store->hasKey(ControlLayout::kKey)) << "a look without a change writes nothing";

    editor = &open();
    editor->drag(Control::Handbrake, {0, 100});
    editor->Cancel();
    EXPECT_FALSE(store->hasKey(ControlLayout::kKey));
    EXPECT_FALSE(at("Canvas/SettingsDialog/LayoutEditor").activeSelf());

    editor = &open();
    EXPECT_EQ(preview("KestrelCanvasRHS/Handbrake").anchoredPosition, pk::Vec2(-282, 300)) << "cancelled, shown as stored";
    editor->drag(Control::Handbrake, {0, 100});
    EXPECT_EQ(preview("KestrelCanvasRHS/Handbrake").anchoredPosition, pk::Vec2(-282, 400)) << "the preview follows";
    editor->Done();
    EXPECT_EQ(ControlLayout::load(*store).of(Control::Handbrake).offset, pk::Vec2(0, 100));

    editor = &open();
    EXPECT_EQ(editor->layout().of(Control::Handbrake).offset, pk::Vec2(0, 100)) << "opened on the stored layout";
    // The reset reaches the store only with Done, and it counts as a change because the stored
    // layout had the handbrake moved.
    editor->ResetLayout();
    editor->Done();
    EXPECT_TRUE(ControlLayout::load(*store).isDefault());
}

TEST_F(ControlLayoutEditorTest, AControlStopsAtTheEdgeTheHeaderAndItsNeighbours) {
    launchMenu();
    ControlLayoutEditor& editor = open();
    editor.drag(Control::Accelerator, {500, 0});  // into the right edge: 48 units away
    // A drag that goes too far isn't refused: the control travels as far as it can. The
    // accelerator starts 48 units from the edge, so 48 of the 500 are used.
    EXPECT_NEAR(editor.layout().of(Control::Accelerator).offset.x, 48, 0.5f);
    editor.drag(Control::Accelerator, {0, 2000});  // up to the header
    const float header = ControlLayout::headerDepth(at("Canvas/SettingsDialog/LayoutEditor/Preview/CanvasHeader"));
    // The accelerator's top edge is at 378 units when unmoved, so the room above it is the frame's
    // height less the header's depth and 378.
    EXPECT_NEAR(editor.layout().of(Control::Accelerator).offset.y, ControlLayout::kFrameH - header - 378, 0.5f);
    editor.drag(Control::Brake, {0, 400});  // under the handbrake: 22 units below it
    // The brake's top is at 48 + 230 = 278 and the handbrake begins at 300, which leaves 22.
    EXPECT_NEAR(editor.layout().of(Control::Brake).offset.y, 22, 0.5f);
    editor.drag(Control::Brake, {-1000, 0});  // along to the gear slider
    // The brake's left edge is 282 + 230 = 512 from the right and the gear slider's near edge is
    // at 560, which leaves 48.
    EXPECT_NEAR(editor.layout().of(Control::Brake).offset.x, -48, 0.5f);

    // The size slider goes only as far as the brake fits, and shows where it stopped.
    editor.Select(static_cast<int>(Control::Brake));
    auto& size = *at("Canvas/SettingsDialog/LayoutEditor/Toolbar/Size").get<pk::Slider>();
    // The brake grows up and to the left from its anchored corner, and the two drags before have
    // put it against a neighbour on both sides. That is why almost no growth is possible from
    // here, while shrinking to 0.7 goes through in full.
    size.setValue(1.5f);
    EXPECT_LT(editor.layout().of(Control::Brake).scale, 1.01f);
    // The stop is written back to the slider, so its handle doesn't claim a size the brake hasn't
    // got.
    EXPECT_FLOAT_EQ(size.value(), editor.layout().of(Control::Brake).scale);
    size.setValue(0.7f);
    EXPECT_FLOAT_EQ(editor.layout().of(Control::Brake).scale, 0.7f);
    auto& fade = *at("Canvas/SettingsDialog/LayoutEditor/Toolbar/Fade").get<pk::Slider>();
    fade.setValue(0.4f);
    EXPECT_FLOAT_EQ(preview("KestrelCanvasRHS/Brake").opacity, 0.4f);
}

TEST_F(ControlLayoutEditorTest, WithThePedalsOnTheLeftADragIsStoredMirrored) {
    launchMenu();
    // The setting has to be written and DataManager refreshed before the editor is opened, or it
    // would come up with the right-hand canvas.
    pk::settings().setString("HC", "LHS");
    DataManager::Instance->updateVariables();
    ControlLayoutEditor& editor = open();
    EXPECT_TRUE(at("Canvas/SettingsDialog/LayoutEditor/Preview/KestrelCanvas").activeSelf());
    EXPECT_FALSE(at("Canvas/SettingsDialog/LayoutEditor/Preview/KestrelCanvasRHS").activeSelf());
    editor.drag(Control::SteeringWheel, {-30, 60});  // the wheel, on the right here, towards the middle
    // On this canvas the wheel starts at (-48, 48), so (-30, 60) brings it to (-78, 108). What is
    // stored has x turned round, 30 instead of -30, because one layout serves both canvases.
    EXPECT_EQ(preview("KestrelCanvas/SteeringWheel").anchoredPosition, pk::Vec2(-78, 108));
    editor.Done();
    EXPECT_EQ(ControlLayout::load(*store).of(Control::SteeringWheel).offset, pk::Vec2(30, 60)) << "kept as the right-hand side sees it";
}

TEST_F(ControlLayoutEditorTest, OnAPhoneTheToolbarIsAFingersSizeAndASmallPedalStill9Mm) {
    launchMenu();
    ControlLayoutEditor& editor = open();
    editor.Select(static_cast<int>(Control::Brake));
    editor.SetSize(ControlLayout::kMinScale);
    // Pixels per millimetre: 160 to the inch at three pixels each is about 18.9, so 7 mm is about
    // 132 pixels and 9 mm about 170.
    const float density = 160.0f / 25.4f * 3.0f;  // a 6.1-inch phone, 844 x 390 at 3
    // Set before the screen is laid out, since the sizes in millimetres depend on it.
    pk::ScreenDensity::setEstimate(density);
    const ScreenLayout at(*engine, {2532, 1170});
    std::vector<const pk::UiNode*> tools;
    for (const pk::UiNode* node : at.under("Canvas/SettingsDialog/LayoutEditor/Toolbar"))
        if (node->object->get<pk::Button>() || node->object->get<pk::Slider>()) tools.push_back(node);
    // The count is fixed so that the size check can't pass by finding no tools. A tool added to
    // the toolbar has to be counted here.
    ASSERT_EQ(tools.size(), 5u);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const pk::ScreenRect& r = tools[i]->rect;
        EXPECT_GE(std::min(r.w, r.h), 7.0f * density - 0.5f) << tools[i]->object->path() << " " << r;
        // Starting at i + 1 compares each pair once and never a tool with itself.
        for (std::size_t j = i + 1; j < tools.size(); ++j)
            EXPECT_FALSE(overlap(r, tools[j]->rect)) << tools[i]->object->path() << " " << tools[j]->object->path();
    }
    const pk::ScreenRect brake = at.rect("Canvas/SettingsDialog/LayoutEditor/Preview/KestrelCanvasRHS/Brake");
    EXPECT_GE(std::min(brake.w, brake.h), 9.0f * density - 0.5f) << brake;
    // The estimate is shared by the whole process, so it is put back to 0 for the tests that
    // follow.
    pk::ScreenDensity::setEstimate(0.0f);
}

// Through the game: a finger drags the brake in the editor, Done keeps it, and in the next
// launch's level a tap where it now stands presses it.
TEST(ControlLayoutInTheGame, ABrakeDraggedInTheEditorIsWhereTheLevelPutsIt) {
    using Json = nlohmann::json;
    gameprocess::ScratchFolder scratch;
    const std::string data = scratch.path();
    // Each call is a separate launch on the same data folder, so settings are what carries over
    // from one to the next. The arguments are taken by value because the common ones are appended
    // to them.
    const auto run = [&](std::vector<std::string> args, const std::vector<Json>& commands) {
        args.insert(args.end(), {"--automation", "--window", "1280x720", "--data-dir", data});
        return gameprocess::answersTo(args, commands, kSoftwareGl);
    };
    const std::string brake = "Canvas/SettingsDialog/LayoutEditor/Preview/KestrelCanvasRHS/Brake";
    // The settings dialog, its second page, the editor (7 answers).
    const std::vector<Json> openEditor = {{{"op", "frames"}, {"n", 5}},
                                          {{"op", "press"}, {"path", "Canvas/Body/SettingsButton"}},
                                          {{"op", "frames"}, {"n", 3}},
                                          {{"op", "press"}, {"path", "Canvas/SettingsDialog/ControlsAndView"}},
                                          {{"op", "frames"}, {"n", 3}},
                                          {{"op", "press"}, {"path", "Canvas/SettingsDialog/ControlsView/ControlLayout"}},
                                          {{"op", "frames"}, {"n", 3}}};
    // Puts the seven opening commands in front, so the first command of `more` has answer 7.
    const auto then = [&](std::vector<Json> more) {
        more.insert(more.begin(), openEditor.begin(), openEditor.end());
        return more;
    };
    {
        pk::StoredSettings store(data + "/settings.db");
        store.setString("Language", "en");
    }
    // This launch only measures the brake in the preview; the drag below needs its middle in
    // window pixels.
    const auto opened = run({"--scene", "MainMenu"}, then({{{"op", "rect"}, {"path", brake}}}));  // 7
    const Json r = opened[7];
    ASSERT_TRUE(r.value("reachable", false)) << r;
    const double x = r["x"].get<double>() + r["w"].get<double>() / 2, y = r["y"].get<double>() + r["h"].get<double>() / 2;
    // A frame runs after each touch phase, so the editor gets to handle down, move and up one at a
    // time. The settings are read a frame after Done is pressed.
    const auto dragged = run({"--scene", "MainMenu"},
                             then({{{"op", "touch"}, {"id", 1}, {"x", x}, {"y", y}, {"phase", "down"}},
                              {{"op", "frames"}, {"n", 1}},
                              {{"op", "touch"}, {"id", 1}, {"x", x - 60}, {"y", y - 150}, {"phase", "move"}},
                              {{"op", "frames"}, {"n", 1}},
                              {{"op", "touch"}, {"id", 1}, {"x", x - 60}, {"y", y - 150}, {"phase", "up"}},
                              {{"op", "frames"}, {"n", 1}},
                              {{"op", "press"}, {"path", "Canvas/SettingsDialog/LayoutEditor/Toolbar/Done"}},
                              {{"op", "frames"}, {"n", 1}},
                              {{"op", "settings"}}}));  // 15
    ASSERT_TRUE(dragged[15]["values"].contains(ControlLayout::kKey)) << dragged[15];
    // 60 pixels left is 90 units, into the gear slider at 48; 150 up is 225, to the handbrake at 22.
    const Json stored = Json::parse(dragged[15]["values"][ControlLayout::kKey].get<std::string>());
    EXPECT_NEAR(stored["Brake"]["x"].get<double>(), -48, 0.5) << stored;
    EXPECT_NEAR(stored["Brake"]["y"].get<double>(), 22, 0.5) << stored;

    // The third launch starts straight in the level. The stored offset of (-48, 22) units is 32
    // pixels left and about 14.7 up at 2/3, so the tap goes to the old middle moved by as much,
    // and the brake's corner must have moved likewise from its place in the preview.
    const auto level = run({"--scene", "5"}, {{{"op", "frames"}, {"n", 5}},
                                              {{"op", "rect"}, {"path", "Canvas/KestrelCanvasRHS/Brake"}},  // 1
                                              {{"op", "tap"}, {"x", x - 32}, {"y", y - 14}}});              // 2
    EXPECT_NEAR(level[1]["x"].get<double>(), r["x"].get<double>() - 32, 1.0) << level[1];
    EXPECT_NEAR(level[1]["y"].get<double>(), r["y"].get<double>() - 14.6, 1.0) << level[1];
    EXPECT_EQ(level[2].value("hit", Json()), "Canvas/KestrelCanvasRHS/Brake") << level[2];
}

}  // namespace
