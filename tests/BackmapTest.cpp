// The back-action map on the escape key, driven through the engine's frame as the game runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "controls/Backmap.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace in = pk::input;

namespace {

// The two lists grow together, so the same index in both belongs to the same callback.
struct Recorder : IEscapeActions {
    std::vector<in::ActionPhase> phases;
    std::vector<std::string> controls;
    void OnGoback(const in::CallbackContext& context) override {
        phases.push_back(context.phase);
        controls.push_back(context.control);
    }
};

// Key states and the log are shared by the process, not owned by the engine. Keys are released on
// both sides of a test because some tests end with escape still held, and the log is emptied
// because one test searches it for a message.
class BackmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        pk::Input::releaseAll();
    }
    void TearDown() override { pk::Input::releaseAll(); }

    // Setting the key changes only its state; the callbacks come from the frame that follows.
    // Calling this twice with the same value therefore acts as a held key, not as a second press.
    void escape(bool held) {
        pk::Input::setKey("escape", held);
        engine.frame(1.0 / 60.0);
    }

    pk::Engine engine;
};

using P = in::ActionPhase;

TEST_F(BackmapTest, DescriptionMatchesTheShippedFile) {
    std::ifstream file(std::string(PARKLINE_DATA_ROOT) + "/input/back_actions.json");
    ASSERT_TRUE(file) << "data/input/back_actions.json";
    std::stringstream text;
    text << file.rdbuf();
    std::string shipped = text.str();
    while (!shipped.empty() && (shipped.back() == '\n' || shipped.back() == '\r')) shipped.pop_back();
    // Line ends at the close of the file were stripped above, so a final newline is the one
    // difference allowed.
    EXPECT_EQ(Backmap::json(), shipped);
    // Four-space indentation, one member per line, members in their written order.
    EXPECT_EQ(nlohmann::ordered_json::parse(Backmap::json()).dump(4), Backmap::json());
}

TEST_F(BackmapTest, ConstructionBuildsOneMapActionBindingAndScheme) {
    Backmap map;
    ASSERT_NE(map.asset(), nullptr);
    EXPECT_EQ(map.asset()->name(), "Backmap");
    ASSERT_EQ(map.asset()->maps().size(), 1u);
    EXPECT_EQ(map.asset()->maps()[0]->id(), "167b7ef2-a759-4eff-a7fb-b2d6fd8d33da");

    std::vector<in::InputAction*> actions(map.begin(), map.end());
    ASSERT_EQ(actions.size(), 1u);
    // Addresses are compared, not contents: the iterator, the lookup by name, the lookup by id and
    // the accessor must all lead to the same action object.
    EXPECT_EQ(actions[0], &map.Escape().Goback());
    EXPECT_EQ(map.FindAction("Goback"), &map.Escape().Goback());
    EXPECT_EQ(map.FindAction("73d8c413-8d2f-45c4-89fe-b102192671b0"), &map.Escape().Goback());
    EXPECT_TRUE(map.Contains(map.Escape().Goback()));
    EXPECT_EQ(map.Escape().Goback().type(), in::ActionType::Button);
    EXPECT_EQ(&map.Escape().Get(), map.asset()->findMap("Escape"));
    // The wrapper converts implicitly to the map it stands for, so it can be passed wherever an
    // InputActionMap reference is wanted.
    in::InputActionMap& asMap = map.Escape();
    EXPECT_EQ(asMap.name(), "Escape");

    const auto bindings = map.bindings();
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0]->path, "<Keyboard>/escape");
    EXPECT_EQ(bindings[0]->groups, "KeysControls");
    EXPECT_EQ(bindings[0]->id, "635d38c7-1494-4975-bc56-8a289b74d408");

    ASSERT_EQ(map.controlSchemes().size(), 1u);
    const auto& scheme = map.controlSchemes()[0];
    // This is the same group name the binding carries, and it is what ties the binding to the
    // scheme.
    EXPECT_EQ(scheme.bindingGroup, "KeysControls");
    ASSERT_EQ(scheme.devices.size(), 1u);
    EXPECT_EQ(scheme.devices[0].devicePath, "<Keyboard>");
    EXPECT_FALSE(scheme.devices[0].isOptional);
    EXPECT_FALSE(scheme.devices[0].isOR);
}

TEST_F(BackmapTest, FindActionAndFindBindingMisses) {
    Backmap map;
    EXPECT_EQ(map.FindAction("Jump"), nullptr);
    // The second argument turns a miss from a null result into an exception.
    EXPECT_THROW(map.FindAction("Jump", true), std::out_of_range);

    // Starts as a non-null dummy that is never dereferenced, so the checks can show that
    // FindBinding writes the pointer in both cases: the action on a hit, null on a miss.
    in::InputAction* action = reinterpret_cast<in::InputAction*>(0x1);
    EXPECT_EQ(map.FindBinding(in::BindingMask{"", "<Keyboard>/escape", ""}, action), 0);
    EXPECT_EQ(action, &map.Escape().Goback());
    EXPECT_EQ(map.FindBinding(in::BindingMask{"Gamepad", "", ""}, action), -1);
    EXPECT_EQ(action, nullptr);
}

TEST_F(BackmapTest, KeysControlsSchemeIsLookedUpOnce) {
    Backmap map;
    // An index of -1 means the scheme has not been looked up yet. The first call stores index 0,
    // and the second must return the very same object.
    EXPECT_EQ(map.cachedKeysControlsSchemeIndex(), -1);
    const in::ControlScheme* first = &map.KeysControlsScheme();
    EXPECT_EQ(first->name, "KeysControls");
    EXPECT_EQ(map.cachedKeysControlsSchemeIndex(), 0);
    EXPECT_EQ(&map.KeysControlsScheme(), first);
}

TEST_F(BackmapTest, EscapeKeySendsStartedPerformedThenCanceled) {
    Backmap map;
    Recorder r;
    map.Escape().SetCallbacks(&r);
    escape(true);
    EXPECT_TRUE(r.phases.empty()) << "the map is not enabled yet";
    // Released before the map is enabled, so that the next escape(true) is a new press and not a
    // key already held.
    escape(false);

    map.Escape().Enable();
    EXPECT_TRUE(map.Escape().enabled());
    escape(true);
    // A button press sends both phases within a single frame; Canceled waits for the release.
    EXPECT_EQ(r.phases, (std::vector<P>{P::Started, P::Performed}));
    escape(true);  // held: nothing new
    EXPECT_EQ(r.phases.size(), 2u);
    escape(false);
    EXPECT_EQ(r.phases, (std::vector<P>{P::Started, P::Performed, P::Canceled}));
    EXPECT_EQ(r.controls.front(), "<Keyboard>/escape");

    // Other keys are not bound.
    pk::Input::setKey("space", true);
    engine.frame(1.0 / 60.0);
    EXPECT_EQ(r.phases.size(), 3u);
}

TEST_F(BackmapTest, SetCallbacksKeepsOneRegistrationAndNoneRemovesAll) {
    Backmap map;
    map.Escape().Enable();
    in::InputAction& goback = map.Escape().Goback();
    Recorder a, b;

    map.Escape().SetCallbacks(&a);
    map.Escape().SetCallbacks(&a);
    // Setting the same object twice must leave one registration per phase. With two, each key
    // press would run the back action twice.
    EXPECT_EQ(goback.started.size(), 1u);
    EXPECT_EQ(goback.performed.size(), 1u);
    EXPECT_EQ(goback.canceled.size(), 1u);

    // A second object replaces the first.
    map.Escape().SetCallbacks(&b);
    escape(true);
    escape(false);
    EXPECT_TRUE(a.phases.empty());
    EXPECT_EQ(b.phases.size(), 3u);

    map.Escape().SetCallbacks(nullptr);
    EXPECT_TRUE(goback.started.empty());
    EXPECT_TRUE(goback.performed.empty());
    EXPECT_TRUE(goback.canceled.empty());
    escape(true);
    escape(false);
    EXPECT_EQ(b.phases.size(), 3u);
}

TEST_F(BackmapTest, DisablingTheMapCancelsAHeldEscape) {
    Backmap map;
    Recorder r;
    map.Escape().SetCallbacks(&r);
    map.Enable();
    escape(true);
    map.Escape().Disable();
    EXPECT_FALSE(map.Escape().enabled());
    // Disable() itself sends the Canceled, with no frame in between, so a listener that saw
    // Started also sees the end of it. The later release must not send a second one.
    EXPECT_EQ(r.phases, (std::vector<P>{P::Started, P::Performed, P::Canceled}));
    escape(false);
    escape(true);
    EXPECT_EQ(r.phases.size(), 3u);
}

TEST_F(BackmapTest, BindingMaskAndDevicesFilterTheEscapeKey) {
    Backmap map;
    Recorder r;
    map.Escape().SetCallbacks(&r);
    map.Enable();

    // The escape binding belongs to the group "KeysControls", so a mask for "Touch" leaves nothing
    // that could fire.
    map.setBindingMask(in::BindingMask{"Touch", "", ""});
    ASSERT_TRUE(map.bindingMask().has_value());
    escape(true);
    escape(false);
    EXPECT_TRUE(r.phases.empty()) << "masked out";

    // The mask is lifted first, so that the device list alone explains the silence that follows.
    map.setBindingMask(std::nullopt);
    map.setDevices(std::vector<std::string>{"<Gamepad>"});
    escape(true);
    escape(false);
    EXPECT_TRUE(r.phases.empty()) << "no keyboard in the device list";

    map.setDevices(std::vector<std::string>{"<Keyboard>"});
    escape(true);
    EXPECT_EQ(r.phases.size(), 2u);
}

TEST_F(BackmapTest, UseAfterDisposeIsLoggedNotFatal) {
    Backmap map;
    Recorder r;
    map.Escape().SetCallbacks(&r);
    map.Enable();
    map.Dispose();
    EXPECT_TRUE(map.disposed());
    // After Dispose() lookups give null or empty results and the calls below log an error text
    // instead of throwing, so late callers such as a closing screen don't bring the game down.
    EXPECT_EQ(map.FindAction("Goback"), nullptr);
    EXPECT_TRUE(map.bindings().empty());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_TRUE(map.KeysControlsScheme().name.empty());
    EXPECT_FALSE(map.Escape().enabled());
    map.Escape().SetCallbacks(&r);
    map.Enable();
    EXPECT_TRUE(pk::Log::contains("after Dispose()"));
    escape(true);  // the set is gone from the frame
    EXPECT_TRUE(r.phases.empty());
    map.Dispose();  // twice is harmless
}

TEST_F(BackmapTest, ListenerMayDisposeTheWrapperMidNotification) {
    // Disposes the set from inside its own callback, while the action is still going through the
    // phases of that key press.
    struct Disposer : IEscapeActions {
        Backmap* map = nullptr;
        int calls = 0;
        void OnGoback(const in::CallbackContext&) override {
            ++calls;
            map->Dispose();
        }
    };
    Backmap map;
    Disposer d;
    d.map = &map;
    map.Escape().SetCallbacks(&d);
    map.Enable();
    escape(true);
    // The press would normally give Started and Performed. Dispose() during the first must stop
    // the second, and the release below must find nothing left to call.
    EXPECT_EQ(d.calls, 1) << "started only: the set is gone before performed";
    escape(false);
    EXPECT_EQ(d.calls, 1);
}

}  // namespace
