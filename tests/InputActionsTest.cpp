// Input actions: reading a description, finding its parts, and keyboard-fed notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/input/InputActionSystem.h"
#include "platform/input/InputActions.h"

namespace {

using namespace pk::input;

// Checks the input action library from JSON text through to delivered callbacks. The fixture tests
// load an asset, attach listeners, enable it, then change a key on the static Input and run one
// engine frame; the phases and controls the listeners recorded are compared with the expected
// order. Enabling, masks and device lists decide whether a key is heard at all, so their order
// relative to each press matters. The parse tests at the end need no engine and look only at the
// resulting asset or the error text.
const std::string kBackActions = std::string(PARKLINE_DATA_ROOT) + "/input/back_actions.json";

// One map with a keyboard button, a second keyboard key, an arrow key and a gamepad binding.
const char* kTwoKeys = R"({
    "name": "Test",
    "maps": [{
        "name": "Menu",
        "actions": [{"name": "Back"}, {"name": "Up", "type": "Button", "id": "up-id"},
                    {"name": "Look", "type": "PassThrough"}],
        "bindings": [
            {"path": "<Keyboard>/escape", "action": "Back", "groups": "Keyboard"},
            {"path": "<Keyboard>/backspace", "action": "Back", "groups": "Keyboard"},
            {"path": "<Gamepad>/buttonEast", "action": "Back", "groups": "Gamepad"},
            {"path": "<Keyboard>/upArrow", "action": "up-id", "groups": "Keyboard"},
            {"path": "<Keyboard>/l", "action": "Look"}
        ]
    }]
})";

// Googletest builds a new fixture for each test, so the engine and the recorded lists start fresh.
// Assets are locals of the test bodies and therefore die before the engine member does.
class InputActionsTest : public ::testing::Test {
protected:
    // The log outlives a single test, so it is emptied first; otherwise a check for a logged line
    // could match one left by an earlier test.
    void SetUp() override { pk::Log::clear(); }

    // Parses the text and hands ownership of the asset to the caller. The check is an EXPECT
    // because ASSERT macros only work in functions that return void.
    std::unique_ptr<InputActionAsset> load(const std::string& text) {
        ParseResult r = InputActionAsset::fromJson(text);
        EXPECT_TRUE(r.ok()) << r.error();
        return r.take();
    }
    // Records every notification of `action` as "started", "performed" or "canceled".
    void listen(InputAction& action) {
        // One lambda serves all three events; the context's phase tells them apart when the
        // notification arrives.
        for (ActionEvent* e : {&action.started, &action.performed, &action.canceled})
            e->add([this](const CallbackContext& c) {
                // The names come from toString and are capitalised, so expectations must spell
                // "Started", "Performed" and "Canceled".
                heard.push_back(toString(c.phase));
                controls.push_back(c.control);
            });
    }
    // Sets the key's state and runs exactly one frame, so a press and its release fall into
    // separate frames. Calling it again with the same state models a key that stays held.
    void press(const std::string& key, bool held) {
        pk::Input::setKey(key, held);
        engine.frame(1.0 / 60.0);
    }

    pk::Engine engine;
    // Parallel lists: controls[i] is the path of the control behind heard[i]. Nothing clears them
    // within a test, so expected sizes are running totals.
    std::vector<std::string> heard, controls;
};

using Heard = std::vector<std::string>;

// The names and ids below are those of the shipped data file, so an edit to that file has to be
// matched here.
TEST_F(InputActionsTest, BackDescriptionReadsWithEveryPartFindable) {
    ParseResult r = InputActionAsset::fromFile(kBackActions);
    ASSERT_TRUE(r.ok()) << r.error();
    // A reference into the result, which keeps the asset; r has to stay alive for the rest of the
    // test.
    InputActionAsset& asset = *r;
    EXPECT_EQ(asset.name(), "Backmap");
    // The counts are asserted, not just expected, because elements are later taken by index 0.
    ASSERT_EQ(asset.maps().size(), 1u);
    ASSERT_EQ(asset.actions().size(), 1u);
    ASSERT_EQ(asset.bindings().size(), 1u);
    ASSERT_EQ(asset.controlSchemes().size(), 1u);

    InputActionMap* map = asset.findMap("Escape");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->id(), "167b7ef2-a759-4eff-a7fb-b2d6fd8d33da");
    // A map can be found by name or by id, and both lead to the same object.
    EXPECT_EQ(asset.findMap("167b7ef2-a759-4eff-a7fb-b2d6fd8d33da"), map);

    InputAction* back = map->findAction("Goback");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type(), ActionType::Button);
    EXPECT_EQ(back->id(), "73d8c413-8d2f-45c4-89fe-b102192671b0");
    EXPECT_EQ(back->expectedControlType(), "Button");
    EXPECT_FALSE(back->initialStateCheck());
    EXPECT_EQ(&back->map(), map);
    EXPECT_TRUE(asset.contains(*back));
    // Three spellings find an action: its bare name, "map/action" and its id.
    for (const char* name : {"Goback", "Escape/Goback", "73d8c413-8d2f-45c4-89fe-b102192671b0"})
        EXPECT_EQ(asset.findAction(name), back) << name;
    // These must miss: a map's name alone, the wrong map, an empty action part, different letter
    // case and the empty string.
    for (const char* name : {"Escape", "Other/Goback", "Escape/", "goback", ""})
        EXPECT_EQ(asset.findAction(name), nullptr) << name;

    const InputBinding& b = *asset.bindings()[0];
    EXPECT_EQ(b.id, "635d38c7-1494-4975-bc56-8a289b74d408");
    EXPECT_EQ(b.path, "<Keyboard>/escape");
    EXPECT_EQ(b.device, "Keyboard");
    EXPECT_EQ(b.key, "escape");
    EXPECT_TRUE(b.inGroup("KeysControls"));
    EXPECT_FALSE(b.isComposite || b.isPartOfComposite);
    // Compares addresses: the action's list points at the very binding the asset lists, not at a
    // copy.
    EXPECT_EQ(back->bindings(), std::vector<const InputBinding*>{&b});

    EXPECT_EQ(asset.findControlSchemeIndex("KeysControls"), 0);
    EXPECT_EQ(asset.findControlSchemeIndex("Gamepad"), -1);
    const ControlScheme& scheme = asset.controlSchemes()[0];
    EXPECT_EQ(scheme.bindingGroup, "KeysControls");
    ASSERT_EQ(scheme.devices.size(), 1u);
    EXPECT_EQ(scheme.devices[0].devicePath, "<Keyboard>");
    EXPECT_FALSE(scheme.devices[0].isOptional || scheme.devices[0].isOR);

    // A mask with only the group filled in matches on the group alone. The hit gives position 0
    // and fills the out pointer; the miss that follows gives -1 and must also reset that pointer
    // to null, so no earlier result lingers.
    InputAction* found = nullptr;
    EXPECT_EQ(asset.findBinding(BindingMask{"KeysControls", "", ""}, &found), 0);
    EXPECT_EQ(found, back);
    EXPECT_EQ(asset.findBinding(BindingMask{"", "<Keyboard>/enter", ""}, &found), -1);
    EXPECT_EQ(found, nullptr);
    // Loading leaves the asset disabled; nothing is heard until enable() is called.
    EXPECT_FALSE(asset.enabled());
}

// The action gives no type here, so this is also the behaviour of the default, Button.
TEST_F(InputActionsTest, EscapePressAndReleaseGiveStartedPerformedThenCanceled) {
    auto asset = load(R"({"maps":[{"name":"Escape","actions":[{"name":"Goback"}],
        "bindings":[{"path":"<Keyboard>/escape","action":"Goback"}]}]})");
    InputAction& back = *asset->findAction("Goback");
    listen(back);
    asset->enable();
    // Enabling moves the phase to Waiting without any notification.
    EXPECT_EQ(back.phase(), ActionPhase::Waiting);

    press("escape", true);
    EXPECT_EQ(heard, (Heard{"Started", "Performed"}));
    // One press gives two entries, Started and Performed, both within the same frame and both
    // naming the key that caused them.
    EXPECT_EQ(controls, (Heard{"<Keyboard>/escape", "<Keyboard>/escape"}));
    EXPECT_EQ(back.phase(), ActionPhase::Performed);
    EXPECT_TRUE(back.isPressed());
    press("escape", true);  // held: nothing new
    press("space", true);   // some other key
    EXPECT_EQ(heard.size(), 2u);

    press("escape", false);
    EXPECT_EQ(heard, (Heard{"Started", "Performed", "Canceled"}));
    EXPECT_EQ(back.phase(), ActionPhase::Waiting);

    // Once more, to show it rearms.
    press("escape", true);
    press("escape", false);
    // Each full press and release gives three notifications, so two rounds make 6.
    EXPECT_EQ(heard.size(), 6u);
}

// Follows one list of notifications through never enabled, enabled, disabled while held, and
// enabled while held.
TEST_F(InputActionsTest, DisabledMapsAreSilentAndDisablingMidPressCancels) {
    auto asset = load(kTwoKeys);
    InputAction& back = *asset->findAction("Back");
    listen(back);

    press("escape", true);  // never enabled
    press("escape", false);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(back.phase(), ActionPhase::Disabled);

    asset->findMap("Menu")->enable();
    press("escape", true);
    asset->findMap("Menu")->disable();  // while held: the press ends
    // No frame runs between disable() and this check, so the Canceled notification has to come
    // from disable() itself.
    EXPECT_EQ(heard, (Heard{"Started", "Performed", "Canceled"}));
    press("escape", false);
    // Escape is deliberately left down here, which sets up the enabling with a held key below.
    press("escape", true);
    EXPECT_EQ(heard.size(), 3u) << "a disabled map hears nothing";

    // Enabled while the key is held: it counts only from the next press.
    asset->enable();
    // The key was already down when the asset was enabled, so this frame is no new press, and the
    // release after it has no press to cancel. The count stays at 3.
    press("escape", true);
    press("escape", false);
    EXPECT_EQ(heard.size(), 3u);
    press("escape", true);
    // A fresh press adds Started and Performed: 3 + 2 = 5.
    EXPECT_EQ(heard.size(), 5u);
}

// An action counts as pressed while at least one of its bound keys is down, so overlapping keys
// give one Started and one Canceled for the whole stretch.
TEST_F(InputActionsTest, SeveralKeysActAsOneAndOtherDevicesNeverFire) {
    auto asset = load(kTwoKeys);
    InputAction& back = *asset->findAction("Back");
    InputAction& up = *asset->findAction("Up");
    listen(back);
    int ups = 0;
    up.performed.add([&](const CallbackContext&) { ++ups; });
    asset->enable();

    press("escape", true);
    press("backspace", true);
    press("escape", false);  // backspace still holds it
    // The second key going down and the first going up both leave the action pressed, so neither
    // is reported.
    EXPECT_EQ(heard, (Heard{"Started", "Performed"}));
    press("backspace", false);
    EXPECT_EQ(heard, (Heard{"Started", "Performed", "Canceled"}));

    // The engine calls this key "up" while the description says "upArrow"; the reader has to
    // translate the name for the press to arrive.
    press("up", true);  // bound as "upArrow", by the action's id
    EXPECT_EQ(ups, 1);

    // Bindings keep the order of the description, so index 2 is the third one naming "Back".
    const InputBinding& pad = *back.bindings()[2];
    EXPECT_EQ(pad.device, "Gamepad");
    EXPECT_EQ(pad.control, "buttonEast");
    // A gamepad path keeps its control name but gets no key name. That is why setting an engine
    // key called "buttonEast" does not fire it.
    EXPECT_TRUE(pad.key.empty());
    press("buttonEast", true);
    press("buttonEast", false);
    EXPECT_EQ(heard.size(), 3u);
}

// A PassThrough action has no press cycle: going down and coming up are each reported as
// Performed, with the value telling which.
TEST_F(InputActionsTest, PassThroughReportsEveryChangeAsPerformed) {
    auto asset = load(kTwoKeys);
    InputAction& look = *asset->findAction("Look");
    std::vector<float> values;
    // The values -1 and -2 are markers. If Started or Canceled were raised, they would turn up in
    // the list and break the comparison.
    look.started.add([&](const CallbackContext&) { values.push_back(-1); });
    look.canceled.add([&](const CallbackContext&) { values.push_back(-2); });
    look.performed.add([&](const CallbackContext& c) { values.push_back(c.value); });
    asset->enable();
    press("l", true);
    press("l", false);
    // The press reports 1 and the release reports 0, in that order.
    EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(InputActionsTest, BindingMaskAndDeviceListFilterBindings) {
    auto asset = load(kTwoKeys);
    InputAction& back = *asset->findAction("Back");
    listen(back);
    asset->enable();

    // Only the group is set, and the escape binding is in group "Keyboard", so it is filtered out
    // although the asset is enabled.
    asset->bindingMask = BindingMask{"Gamepad", "", ""};
    press("escape", true);
    press("escape", false);
    EXPECT_TRUE(heard.empty());

    asset->bindingMask.reset();
    // Device names are given here in angle brackets and further down without them; both forms shut
    // out the keyboard.
    asset->devices = std::vector<std::string>{"<Gamepad>"};
    press("escape", true);
    EXPECT_TRUE(heard.empty());
    // Released before the list changes, so that the next press is a new one and not a key already
    // held.
    press("escape", false);
    asset->devices = std::vector<std::string>{"<Keyboard>"};
    press("escape", true);
    EXPECT_EQ(heard, (Heard{"Started", "Performed"}));
    // Filtering out the held key ends the press.
    asset->devices = std::vector<std::string>{"Gamepad"};
    // Assigning the device list runs no code of its own that is checked here; the held press is
    // looked for as Canceled after one more frame.
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(heard.back(), "Canceled");
}

// Covers three ways the listener list can change: removal before delivery, removal during
// delivery, and the owner disappearing during delivery.
TEST_F(InputActionsTest, ListenersCanBeRemovedThrowOrDisposeTheAssetSafely) {
    auto asset = load(kTwoKeys);
    InputAction& back = *asset->findAction("Back");
    asset->enable();

    // Added to all three and removed again, the way a callbacks object is swapped out.
    int calls = 0;
    auto handler = [&](const CallbackContext&) { ++calls; };
    // Each add returns the id that the same event's remove expects. Braced initialisers run left
    // to right, so ids[0], ids[1] and ids[2] belong to started, performed and canceled.
    const int ids[] = {back.started.add(handler), back.performed.add(handler), back.canceled.add(handler)};
    EXPECT_TRUE(back.started.remove(ids[0]) && back.performed.remove(ids[1]) && back.canceled.remove(ids[2]));
    // Removing the same id twice is harmless and returns false the second time.
    EXPECT_FALSE(back.started.remove(ids[0]));
    press("escape", true);
    press("escape", false);
    EXPECT_EQ(calls, 0);

    // A throwing listener is logged; the next one still hears; one removed mid-delivery does not.
    int second = 0, third = 0;
    // Captured by reference, because the listener that removes it is added before the id exists;
    // it is read only at delivery.
    int thirdId = 0;
    back.started.add([](const CallbackContext&) { throw std::runtime_error("boom"); });
    back.started.add([&](const CallbackContext&) {
        ++second;
        back.started.remove(thirdId);
    });
    thirdId = back.started.add([&](const CallbackContext&) { ++third; });
    press("escape", true);
    press("escape", false);
    // Listeners run in the order they were added: the first throws, the second still counts, and
    // it removes the third before its turn comes.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 0);
    // The logged line carries the action, the phase and the exception's text.
    EXPECT_TRUE(pk::Log::contains("Input action \"Back\" Started listener failed: boom"));

    // A listener that disposes of the whole asset ends the delivery there.
    int performedAfter = 0;
    // Resetting the asset destroys the action that is being delivered, so the reference "back"
    // must not be used after the next press.
    back.started.add([&](const CallbackContext&) { asset.reset(); });
    back.performed.add([&](const CallbackContext&) { ++performedAfter; });
    press("escape", true);
    EXPECT_EQ(asset, nullptr);
    // Performed normally follows Started in the same frame, so a count of 0 shows the delivery
    // stopped at the disposal.
    EXPECT_EQ(performedAfter, 0);
    // Runs another frame after the disposal, to show that the system copes once the asset has
    // gone.
    press("escape", false);
    // The destroyed asset must have taken itself off the system's list.
    EXPECT_EQ(engine.system<InputActionSystem>().count(), 0u);
}

TEST(InputActionsParse, MissingOptionalFieldsAreTolerated) {
    ParseResult empty = InputActionAsset::fromJson("{}");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty->maps().empty());

    // Puts the tolerated gaps into one text: a null id, an unknown field, a binding without a
    // path, a path without a named device, a path that is only a device, and a binding without an
    // action.
    ParseResult r = InputActionAsset::fromJson(R"({"maps":[{"name":"M","id":null,
        "actions":[{"name":"A","somethingNew":[1,2]}],
        "bindings":[{"action":"A"},{"path":"*/{Back}","action":"A"},{"path":"<Keyboard>"}]}],
        "controlSchemes":[{"name":"Pad"}]})");
    ASSERT_TRUE(r.ok()) << r.error();
    InputAction* a = r->findAction("M/A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type(), ActionType::Button);
    // Two of the three bindings name "A"; the third names no action and belongs to none.
    EXPECT_EQ(a->bindings().size(), 2u);
    EXPECT_TRUE(r->bindings()[1]->key.empty());
    // A scheme without its own binding group uses its name as the group.
    EXPECT_EQ(r->controlSchemes()[0].bindingGroup, "Pad");
}

TEST(InputActionsParse, MalformedDescriptionsNameTheProblemAndPlace) {
    // The 2^20 letters plus 11 characters of JSON around them make 1048587 bytes, just above the
    // limit of 1048576.
    const std::string big = "{\"name\":\"" + std::string(1u << 20, 'x') + "\"}";
    struct Case {
        std::string text;
        std::string message;
    };
    // Each message is a fragment that must appear in the error, with the place written as a path
    // such as maps[0].actions[1].name. For the cut-off text, column 11 is right after its 10
    // characters.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"maps\": [", "not valid JSON: parse error at line 1, column 11"},
        {"[]", "the description must be a JSON object, got array"},
        {R"({"name": 3})", "name: expected a string, got number"},
        {R"({"maps": {}})", "maps: expected an array, got object"},
        {R"({"maps": [1]})", "maps[0]: expected an object, got number"},
        {R"({"maps": [{"actions": []}]})", "maps[0].name: missing"},
        {R"({"maps": [{"name": ""}]})", "maps[0].name: must not be empty"},
        {R"({"maps": [{"name": "A"}, {"name": "A"}]})", "maps[1].name: a map named \"A\" already exists"},
        {R"({"maps": [{"name": "A/B"}]})", "maps[0].name: \"A/B\" must not contain '/'"},
        {R"({"maps": [{"name": "A", "actions": {}}]})", "maps[0].actions: expected an array, got object"},
        {R"({"maps": [{"name": "A", "actions": [{"name": "B", "type": "Buton"}]}]})",
         "maps[0].actions[0].type: unknown action type \"Buton\" (Button, Value or PassThrough)"},
        {R"({"maps": [{"name": "A", "actions": [{"name": "B", "type": 1}]}]})",
         "maps[0].actions[0].type: expected a string, got number"},
        {R"({"maps": [{"name": "A", "actions": [{"name": "B", "initialStateCheck": "no"}]}]})",
         "maps[0].actions[0].initialStateCheck: expected true or false, got string"},
        {R"({"maps": [{"name": "A", "actions": [{"name": "B"}, {"name": "B"}]}]})",
         "maps[0].actions[1].name: map \"A\" already has an action \"B\""},
        {R"({"maps": [{"name": "A", "actions": [{"name": "B"}], "bindings": [{"path": "<Keyboard>/x", "action": "C"}]}]})",
         "maps[0].bindings[0].action: no action \"C\" in map \"A\""},
        {R"({"maps": [{"name": "A", "bindings": [{"path": "<Keyboard/escape"}]}]})",
         "maps[0].bindings[0].path: unclosed '<' in \"<Keyboard/escape\""},
        {R"({"maps": [{"name": "A", "bindings": [{"path": "<>/escape"}]}]})",
         "maps[0].bindings[0].path: empty device name"},
        {R"({"maps": [{"name": "A", "bindings": [{"path": ["<Keyboard>/a"]}]}]})",
         "maps[0].bindings[0].path: expected a string, got array"},
        {R"({"maps": [{"name": "A", "bindings": [{"isComposite": "yes"}]}]})",
         "maps[0].bindings[0].isComposite: expected true or false, got string"},
        {R"({"maps": [{"name": "A", "bindings": [{"isComposite": true, "isPartOfComposite": true}]}]})",
         "maps[0].bindings[0]: a binding cannot be both a composite and a part of one"},
        {R"({"controlSchemes": [{"name": "K", "devices": [{"isOptional": false}]}]})",
         "controlSchemes[0].devices[0].devicePath: missing"},
        {R"({"controlSchemes": [{"name": "K", "devices": [{"devicePath": "<Keyboard>", "isOR": 0}]}]})",
         "controlSchemes[0].devices[0].isOR: expected true or false, got number"},
        {R"({"controlSchemes": [{"name": "K"}, {"name": "K"}]})",
         "controlSchemes[1].name: a control scheme named \"K\" already exists"},
        {big, "bytes; at most 1048576 are read"},
    };
    for (const Case& c : cases) {
        ParseResult r = InputActionAsset::fromJson(c.text);
        // Texts are cut to 80 characters in failure output, or the oversized case would print a
        // megabyte.
        EXPECT_FALSE(r.ok()) << c.text.substr(0, 80);
        EXPECT_NE(r.error().find(c.message), std::string::npos)
            << c.text.substr(0, 80) << "\n  said: " << r.error() << "\n  want: " << c.message;
    }

    // A file that cannot be opened gives an error quoting the path, in the same way as bad
    // contents.
    ParseResult missing = InputActionAsset::fromFile("/nonexistent/back_actions.json");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("cannot open \"/nonexistent/back_actions.json\""), std::string::npos);
}

TEST(InputActionsParse, KeyNamesFollowTheEngineInput) {
    // Names are lowercased, and the four arrow keys also lose their "Arrow" ending: "leftShift"
    // becomes "leftshift" but "leftArrow" becomes "left".
    const std::pair<const char*, const char*> cases[] = {
        {"escape", "escape"}, {"A", "a"}, {"upArrow", "up"}, {"downArrow", "down"}, {"leftArrow", "left"},
        {"rightArrow", "right"}, {"enter", "enter"}, {"space", "space"}, {"leftShift", "leftshift"},
    };
    for (auto [control, key] : cases) EXPECT_EQ(keyNameOf(control), key) << control;
}

}  // namespace
