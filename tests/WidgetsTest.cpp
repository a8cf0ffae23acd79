// UI widgets: click rules, listener and binding order, value clamping and change notices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace {

// A screen script that buttons reach through registered operations.
class PanelScript : public pk::Component {
    PK_COMPONENT(PanelScript)
public:
    // Each test points this at the fixture's journal before any operation runs, since the methods
    // write through it without checking.
    std::vector<std::string>* journal = nullptr;
    void Note(std::string what) { journal->push_back(what); }
    void SetFlag(bool on) { journal->push_back(on ? "flag:on" : "flag:off"); }
    void SetLevel(float v) { journal->push_back("level:" + std::to_string(static_cast<int>(v))); }
    // Only the names registered here can be reached by a binding. The strings passed to addBinding
    // and addValueBinding must match them letter for letter, and the order test relies on
    // "NoSuchOperation" not being among them.
    static void reflect(pk::Reflector<PanelScript>& r) {
        r.method("Note", &PanelScript::Note).method("SetFlag", &PanelScript::SetFlag).method("SetLevel", &PanelScript::SetLevel);
    }
};

// Counts the Error lines logged from the cursor on whose text contains the given string. Callers
// take the cursor from Log::count() just before the step they check, so errors from the set-up
// stay out of the count.
int errorsSince(std::size_t& cursor, const std::string& containing) {
    int n = 0;
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == pk::Log::Level::Error && line.text.find(containing) != std::string::npos) ++n;
    return n;
}

// gtest builds a new fixture for each test, so every test starts with its own engine and an empty
// journal.
class WidgetsTest : public ::testing::Test {
protected:
    pk::Engine engine;
    std::vector<std::string> journal;
};

// Every row spoils a fresh button in at most one way. The return value, the click counter and the
// listener must then agree, so a refused click leaves no trace in any of them.
TEST_F(WidgetsTest, ButtonClicksOnlyWhenItCouldBePressed) {
    struct Case {
        const char* name;
        // Takes the parent as well as the button because the "parent inactive" row must leave the
        // button itself untouched and switch off only what is above it.
        std::function<void(pk::SceneObject& parent, pk::Button&)> spoil;
        bool clicks;
    };
    const Case cases[] = {
        {"live and interactable", [](pk::SceneObject&, pk::Button&) {}, true},
        {"parent inactive", [](pk::SceneObject& p, pk::Button&) { p.setActive(false); }, false},
        {"component disabled", [](pk::SceneObject&, pk::Button& b) { b.setEnabled(false); }, false},
        {"not interactable", [](pk::SceneObject&, pk::Button& b) { b.interactable = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& canvas = pk::create("Canvas");
        auto& button = pk::create("Play", &canvas).add<pk::Button>();
        int heard = 0;
        button.onClick.addListener([&] { ++heard; });
        c.spoil(canvas, button);
        // The direct click is checked in full before the registry call further down, which would
        // add a second click and upset the expected counts of 0 or 1.
        EXPECT_EQ(button.click(), c.clicks);
        EXPECT_EQ(button.clickCount(), c.clicks ? 1 : 0);
        EXPECT_EQ(heard, c.clicks ? 1 : 0);
        // The automation driver goes through the registry and must meet the same rules.
        EXPECT_EQ(pk::Registry::call(button, "click").get<bool>(), c.clicks);
        // Destruction is completed by running a frame, so the old Canvas is gone before the next
        // row creates another of the same name.
        pk::destroy(canvas);
        engine.frame(1.0 / 60);
    }
}

// Six entries are added: three that work, mixed with one that throws, one that names no operation
// and one whose target is gone. The three good ones must run in order, and the three bad ones must
// log one error apiece without stopping the rest.
TEST_F(WidgetsTest, ClickRunsListenersAndBindingsInTheOrderAdded) {
    auto& canvas = pk::create("Canvas");
    auto& script = canvas.add<PanelScript>();
    script.journal = &journal;
    auto& button = pk::create("Garage", &canvas).add<pk::Button>();
    auto& doomed = pk::create("Doomed").add<PanelScript>();
    doomed.journal = &journal;

    button.onClick.addListener([&] { journal.push_back("first"); });
    // The extra argument is fixed when the binding is made, so Note receives "bound" at every
    // click.
    button.onClick.addBinding(pk::Ref<pk::Component>(script), "Note", "bound");
    button.onClick.addListener([] { throw std::runtime_error("listener broke"); });
    button.onClick.addBinding(pk::Ref<pk::Component>(script), "NoSuchOperation");
    // The target is still alive when it is bound and is destroyed before the click, so "never"
    // must not reach the journal.
    button.onClick.addBinding(pk::Ref<pk::Component>(doomed), "Note", "never");
    button.onClick.addListener([&] { journal.push_back("last"); });
    pk::destroy(doomed.object());
    engine.frame(1.0 / 60);

    // Taken after the frame that removes the doomed object, so only errors from the click itself
    // are counted.
    std::size_t cursor = pk::Log::count();
    ASSERT_TRUE(button.click());
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "bound", "last"}));
    EXPECT_EQ(errorsSince(cursor, "Canvas/Garage"), 3) << "each broken entry logged, naming the button";
}

TEST_F(WidgetsTest, ReflectedFieldsReadTheLiveValues) {
    auto& o = pk::create("Hud");
    auto& text = o.add<pk::Text>();
    text.setText("Level 3");
    auto& slider = o.add<pk::Slider>();
    slider.setValue(0.25f);
    EXPECT_EQ(pk::Registry::field(text, "text"), "Level 3");
    EXPECT_FLOAT_EQ(pk::Registry::field(slider, "value").get<float>(), 0.25f);
    // The registry hands the number on to the real setter, so its clamping applies: 4.0 ends as 1,
    // the top of the slider's default range.
    pk::Registry::call(slider, "setValue", 4.0);
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
}

TEST_F(WidgetsTest, ToggleNotifiesOnlyOnRealChanges) {
    auto& o = pk::create("Settings");
    auto& script = o.add<PanelScript>();
    script.journal = &journal;
    auto& toggle = o.add<pk::Toggle>();
    // A value binding passes the event's own value to the operation, unlike addBinding above,
    // which passes an argument chosen in advance.
    toggle.onValueChanged.addValueBinding(pk::Ref<pk::Component>(script), "SetFlag");

    // Only the first and last of these five calls are heard. The second repeats the value, the
    // third is silent by request, and the fourth finds the toggle already off.
    toggle.setIsOn(true);
    toggle.setIsOn(true);
    toggle.setIsOnWithoutNotify(false);
    toggle.setIsOn(false);  // already off: silent
    toggle.setIsOn(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"flag:on", "flag:on"}));
    EXPECT_TRUE(toggle.isOn());
}

// C starts on and hidden. Switching A on must turn C off, and switching B on must turn A off, with
// no notice from the toggle that was turned off.
TEST_F(WidgetsTest, AToggleGroupKeepsOneOnAndItsHandlersSeeOnlyTheNewChoice) {
    auto& holder = pk::create("Controls");
    auto& group = holder.add<pk::ToggleGroup>();
    std::vector<pk::Toggle*> members;
    for (const char* name : {"A", "B", "C"}) {
        auto& t = pk::create(name, &holder).add<pk::Toggle>();
        t.group = group;
        members.push_back(&t);
    }
    // Under the group's object but not in it.
    auto& loose = pk::create("Loose", &holder).add<pk::Toggle>();
    loose.setIsOn(true);
    members[2]->object().setActive(false);  // hidden members are still kept in line
    // Done before the listeners are attached, so this starting state adds nothing to what they
    // see.
    members[2]->setIsOnWithoutNotify(true);

    std::vector<std::string> seen;
    for (pk::Toggle* t : members)
        t->onValueChanged.addListener([&, t](bool on) {
            // Counts the members that are on while the handler runs. A count of 1 proves the group
            // had already switched the old choice off; had the notice come first, "A:on" would
            // have seen 2, with C still on.
            int onCount = 0;
            for (pk::Toggle* m : members) onCount += m->isOn();
            seen.push_back(t->object().name + (on ? ":on/" : ":off/") + std::to_string(onCount));
        });

    members[0]->setIsOn(true);
    members[1]->setIsOn(true);
    members[1]->setIsOn(false);  // switching one off leaves none on; nothing else changes
    EXPECT_EQ(seen, (std::vector<std::string>{"A:on/1", "B:on/1", "B:off/0"}));
    EXPECT_FALSE(members[0]->isOn());
    EXPECT_FALSE(members[2]->isOn());
    // Sharing the parent object does not make a toggle a member. Only its group field does, and
    // for this one it was never set.
    EXPECT_TRUE(loose.isOn());
}

TEST_F(WidgetsTest, AnImagesIconFollowsItsSprite) {
    auto& image = pk::create("Sound").add<pk::Image>();
    // Both tables are keyed by sprite name. "sound_on" has no row in the caption table, so its
    // caption must become empty and not keep the "OFF" of the sprite before it.
    image.setIcons({{"sound_on", "on"}, {"sound_off", "off"}});
    image.setCaptions({{"sound_off", "OFF"}});
    image.setSprite("sound_off");
    EXPECT_EQ(image.icon(), "off");
    EXPECT_EQ(image.caption(), "OFF");
    image.setSprite("sound_on");
    EXPECT_EQ(image.icon(), "on");
    EXPECT_EQ(image.caption(), "");
    // A sprite missing from the table falls back to the image's own icon, which is empty here
    // until setIcon gives it one.
    image.setSprite("other");
    EXPECT_EQ(image.icon(), "");
    image.setIcon("speaker");
    EXPECT_EQ(image.icon(), "speaker") << "a sprite with no icon of its own shows the image's";
}

TEST_F(WidgetsTest, SliderClampsAndRounds) {
    struct Case {
        float min, max;
        bool whole;
        float input, expected;
    };
    // With whole numbers 3.4 goes to 3 and 3.6 to 4, while 0.2 would round to 0 but is held at the
    // minimum of 1. In the last row both limits are 2, a valid range with a single value.
    const Case cases[] = {
        {0, 1, false, 0.3f, 0.3f},  {0, 1, false, -2, 0},  {0, 1, false, 7, 1},
        {1, 10, true, 3.4f, 3},     {1, 10, true, 3.6f, 4}, {1, 10, true, 0.2f, 1},
        {-5, -1, false, 0, -1},     {2, 2, false, 9, 2},
    };
    auto& o = pk::create("Slider");
    auto& slider = o.add<pk::Slider>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " whole=" << c.whole << " in=" << c.input);
        // The wide range lifts the limits of the row before, so that no row depends on the order
        // of the table.
        slider.setRange(-100, 100);
        slider.setWholeNumbers(c.whole);
        slider.setRange(c.min, c.max);
        slider.setValue(c.input);
        EXPECT_FLOAT_EQ(slider.value(), c.expected);
    }
}

// Follows the stored value: 12 is stored as 10 and heard, 15 gives 10 again and is not, 5 is set
// silently, and the range 0..4 pulls 5 down to 4, which is heard.
TEST_F(WidgetsTest, SliderNotifiesWhenTheStoredValueMoves) {
    auto& o = pk::create("Volume");
    auto& slider = o.add<pk::Slider>();
    std::vector<float> heard;
    slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    slider.setRange(0, 10);
    slider.setValue(12);  // clamps to 10
    slider.setValue(15);  // still 10: no notice
    slider.setValueWithoutNotify(5);
    slider.setRange(0, 4);  // the value no longer fits
    std::size_t cursor = pk::Log::count();
    // A minimum above the maximum, and then a value that is not a number, are both refused with an
    // error naming the object. The old range and value stay, so the maximum is still 4 and no
    // third notice comes.
    slider.setRange(3, 1);
    slider.setValue(NAN);
    EXPECT_EQ(errorsSince(cursor, "Volume"), 2);
    EXPECT_EQ(heard, (std::vector<float>{10, 4}));
    EXPECT_FLOAT_EQ(slider.maxValue(), 4);
}

TEST_F(WidgetsTest, ScrollbarClampsAndSnapsToSteps) {
    struct Case {
        int steps;
        float input, expected;
    };
    // With n steps the stops lie 1/(n-1) apart. For five steps that is 0.25, so 0.37 * 4 = 1.48
    // rounds to stop 1 and 0.38 * 4 = 1.52 to stop 2, giving 0.25 and 0.5. With 0 or 1 step
    // nothing snaps.
    const Case cases[] = {
        {0, 0.37f, 0.37f}, {0, -0.5f, 0}, {0, 1.5f, 1}, {1, 0.37f, 0.37f},
        {5, 0.37f, 0.25f}, {5, 0.38f, 0.5f}, {5, 1.2f, 1}, {2, 0.49f, 0}, {2, 0.51f, 1},
    };
    auto& scrollbar = pk::create("Bar").add<pk::Scrollbar>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "steps=" << c.steps << " in=" << c.input);
        scrollbar.setNumberOfSteps(0);
        scrollbar.setNumberOfSteps(c.steps);
        scrollbar.setValue(c.input);
        EXPECT_FLOAT_EQ(scrollbar.value(), c.expected);
    }
    // Adding steps later snaps the current value, and says so.
    std::vector<float> heard;
    scrollbar.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    scrollbar.setNumberOfSteps(0);
    scrollbar.setValue(0.7f);
    // Three steps allow 0, 0.5 and 1. The stored 0.7 is nearest to 0.5, so the change of steps
    // moves the value and is heard like a call to setValue.
    scrollbar.setNumberOfSteps(3);
    EXPECT_EQ(heard, (std::vector<float>{0.7f, 0.5f}));
}

// With no options the index stays 0 and nothing is heard. With three, 7 becomes 2 and -1 becomes
// 0; cutting the list to two then moves index 2 to 1.
TEST_F(WidgetsTest, DropdownKeepsItsIndexWithinTheOptions) {
    auto& dropdown = pk::create("Quality").add<pk::Dropdown>();
    std::vector<int> heard;
    dropdown.onValueChanged.addListener([&](int v) { heard.push_back(v); });
    dropdown.setValue(3);  // no options yet
    EXPECT_EQ(dropdown.value(), 0);
    dropdown.setOptions({"Low", "Medium", "High"});
    dropdown.setValue(7);
    dropdown.setValue(-1);
    dropdown.setValue(2);
    dropdown.setOptions({"Low", "High"});  // index 2 is gone
    // Checked before clearOptions, so this list says nothing about whether clearing sends a
    // notice.
    EXPECT_EQ(heard, (std::vector<int>{2, 0, 2, 1}));
    EXPECT_EQ(dropdown.captionText(), "High");
    dropdown.clearOptions();
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(dropdown.captionText(), "");
}

TEST_F(WidgetsTest, ScrollRectClampsPositionsAndReportsMoves) {
    auto& o = pk::create("Levels");
    auto& content = pk::create("Content", &o).add<pk::RectTransform>();
    auto& scroll = o.add<pk::ScrollRect>();
    scroll.content = content;
    int moves = 0;
    scroll.onValueChanged.addListener([&](pk::Vec2) { ++moves; });
    scroll.setHorizontalNormalizedPosition(1.7f);
    scroll.setHorizontalNormalizedPosition(1.0f);  // unchanged
    scroll.setVerticalNormalizedPosition(-3.0f);
    EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 1.0f);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.0f);
    // The horizontal move to 1 and the vertical move to 0 count; the repeated 1.0 does not. It
    // follows that the vertical position does not start at 0, or its clamped move would have been
    // silent.
    EXPECT_EQ(moves, 2);
    EXPECT_FLOAT_EQ(pk::Registry::field(scroll, "horizontalNormalizedPosition").get<float>(), 1.0f);
    EXPECT_EQ(scroll.content.get(), &content);
}

TEST_F(WidgetsTest, ForcedLayoutPassesAreCounted) {
    // The counts are kept by Layout's static functions and not by the panel, so they are set to
    // zero before anything is measured.
    pk::Layout::resetCounts();
    auto& rect = pk::create("Panel").add<pk::RectTransform>();
    pk::Layout::forceUpdateCanvases();
    pk::Layout::forceRebuildLayoutImmediate(rect);
    pk::Layout::forceRebuildLayoutImmediate(rect);
    EXPECT_EQ(pk::Layout::canvasUpdates(), 1);
    EXPECT_EQ(pk::Layout::layoutRebuilds(), 2);
    // The rect keeps a count of its own, which the forced canvas update must not raise.
    EXPECT_EQ(rect.forcedRebuilds, 2);
}

}  // namespace
