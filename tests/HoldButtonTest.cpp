// The press-and-hold widget behind the pedals and the held arrows: press and release rules,
// and letting go whenever it can no longer be touched, so nothing stays held down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/HoldButton.h"
#include "platform/vehicle/Vehicle.h"

namespace {

using Journal = std::vector<std::string>;

class HoldButtonTest : public ::testing::Test {
protected:
    // A side canvas as the controls rig makes it: the control state on the canvas and a pedal
    // under it bound by name to setGas, plus listeners that write to the journal.
    struct Pedal {
        pk::SceneObject* canvas;
        pk::VehicleControls* controls;
        pk::HoldButton* hold;
    };
    Pedal pedal(pk::VehicleControls* target = nullptr) {
        auto& canvas = pk::create("Side");
        auto* controls = target ? target : &canvas.add<pk::VehicleControls>();
        auto& hold = pk::create("Accelerator", &canvas).add<pk::HoldButton>();
        hold.onPress.addListener([this] { journal.push_back("press"); });
        hold.onPress.addBinding(pk::Ref<pk::Component>(controls), "setGas", true);
        hold.onRelease.addListener([this] { journal.push_back("release"); });
        hold.onRelease.addBinding(pk::Ref<pk::Component>(controls), "setGas", false);
        return {&canvas, controls, &hold};
    }
    void frame() { engine.frame(1.0 / 60.0); }

    void SetUp() override { pk::Log::clear(); }

    pk::Engine engine;
    Journal journal;
};

TEST_F(HoldButtonTest, PressHoldsOnceAndReleaseLetsGoOnlyWhenHeld) {
    Pedal p = pedal();
    pk::HoldButton& hold = *p.hold;
    EXPECT_FALSE(hold.release()) << "nothing to let go of";
    EXPECT_TRUE(hold.press());
    EXPECT_TRUE(hold.held());
    EXPECT_TRUE(p.controls->gas);
    EXPECT_FALSE(hold.press()) << "a second finger on a held pedal";
    frame();
    EXPECT_TRUE(hold.held()) << "a held pedal stays held across frames";
    EXPECT_TRUE(hold.release());
    EXPECT_FALSE(hold.held());
    EXPECT_FALSE(p.controls->gas);
    EXPECT_FALSE(hold.release());
    EXPECT_EQ(journal, (Journal{"press", "release"}));

    // The automation driver's way in, through the registry.
    EXPECT_TRUE(pk::Registry::call(hold, "press").get<bool>());
    EXPECT_TRUE(pk::Registry::field(hold, "held").get<bool>());
    EXPECT_FALSE(pk::Registry::call(hold, "press").get<bool>());
    EXPECT_TRUE(pk::Registry::call(hold, "release").get<bool>());
    EXPECT_FALSE(pk::Registry::field(hold, "held").get<bool>());
    EXPECT_EQ(journal, (Journal{"press", "release", "press", "release"}));
}

TEST_F(HoldButtonTest, PressIsIgnoredWhenItCannotBeTouched) {
    struct Case {
        const char* name;
        std::function<void(Pedal&)> spoil;
    };
    const Case cases[] = {
        {"not interactable", [](Pedal& p) { p.hold->setInteractable(false); }},
        {"component disabled", [](Pedal& p) { p.hold->setEnabled(false); }},
        {"object inactive", [](Pedal& p) { p.hold->object().setActive(false); }},
        {"canvas inactive", [](Pedal& p) { p.canvas->setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Pedal p = pedal();
        c.spoil(p);
        EXPECT_FALSE(p.hold->press());
        EXPECT_FALSE(pk::Registry::call(*p.hold, "press").get<bool>());
        EXPECT_FALSE(p.hold->held());
        EXPECT_FALSE(p.controls->gas);
        EXPECT_TRUE(journal.empty());
        pk::destroy(*p.canvas);
        frame();
    }
}

TEST_F(HoldButtonTest, LeavingTheScreenWhileHeldLetsGoAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Pedal&)> hide;
        std::function<void(Pedal&)> showAgain;  // null: the pedal is gone
    };
    const Case cases[] = {
        {"pedal hidden", [](Pedal& p) { p.hold->object().setActive(false); },
         [](Pedal& p) { p.hold->object().setActive(true); }},
        {"canvas hidden", [](Pedal& p) { p.canvas->setActive(false); }, [](Pedal& p) { p.canvas->setActive(true); }},
        {"component disabled", [](Pedal& p) { p.hold->setEnabled(false); }, [](Pedal& p) { p.hold->setEnabled(true); }},
        {"pedal destroyed", [](Pedal& p) { pk::destroy(p.hold->object()); }, nullptr},
        {"component destroyed", [](Pedal& p) { pk::destroy(*p.hold); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Pedal p = pedal();
        ASSERT_TRUE(p.hold->press());
        c.hide(p);
        frame();  // destruction happens at the end of the frame
        EXPECT_EQ(journal, (Journal{"press", "release"}));
        EXPECT_FALSE(p.controls->gas);
        if (c.showAgain) {
            EXPECT_FALSE(p.hold->held());
            c.showAgain(p);
            frame();
            EXPECT_EQ(journal.size(), 2u) << "coming back does not press or release";
            EXPECT_TRUE(p.hold->press()) << "and it can be pressed again";
        }
        pk::destroy(*p.canvas);
        frame();
    }
}

TEST_F(HoldButtonTest, MadeNonInteractableWhileHeldItLetsGoOnTheNextFrame) {
    Pedal p = pedal();
    ASSERT_TRUE(p.hold->press());
    p.hold->interactable = false;
    EXPECT_TRUE(p.hold->held()) << "not before the frame";
    frame();
    EXPECT_FALSE(p.hold->held());
    EXPECT_FALSE(p.controls->gas);
    frame();
    EXPECT_EQ(journal, (Journal{"press", "release"}));
    EXPECT_FALSE(p.hold->press());
}

TEST_F(HoldButtonTest, DestroyedWhileHeldItCallsNoDestroyedTarget) {
    // The whole side canvas going (a scene change): the release reaches the control state
    // before it goes. A target destroyed first is skipped with a log line.
    {
        Pedal p = pedal();
        pk::Ref<pk::VehicleControls> controls = p.controls;
        p.hold->onRelease.addListener([&] { journal.push_back(controls ? "target there" : "target gone"); });
        ASSERT_TRUE(p.hold->press());
        pk::destroy(*p.canvas);
        frame();
        EXPECT_EQ(journal, (Journal{"press", "release", "target there"}));
        EXPECT_FALSE(pk::Log::contains("has no target"));
    }
    journal.clear();
    auto& elsewhere = pk::create("Controls");
    Pedal p = pedal(&elsewhere.add<pk::VehicleControls>());
    ASSERT_TRUE(p.hold->press());
    pk::destroy(elsewhere);
    frame();
    pk::destroy(*p.canvas);
    frame();
    EXPECT_EQ(journal, (Journal{"press", "release"}));
    EXPECT_TRUE(pk::Log::contains("binding to \"setGas\" has no target"));
}

// The real controls rig in a level from the build list.
class HoldButtonLevelTest : public GameFixture {};

TEST_F(HoldButtonLevelTest, TheAcceleratorDrivesTheCarAndLetsGoWhenItsCanvasIsHidden) {
    store->setString("HC", "RHS");  // the right-hand canvas is the one shown
    launch(17);
    frames(2);
    ASSERT_TRUE(pk::Vehicle::active());
    pk::Vehicle& car = *pk::Vehicle::active();
    pk::SceneObject* side = engine->findPath("Canvas/KestrelCanvasRHS");
    pk::SceneObject* pedalObject = engine->findPath("Canvas/KestrelCanvasRHS/Accelerator");
    ASSERT_TRUE(side && pedalObject && pedalObject->activeInHierarchy());
    pk::HoldButton& pedal = *pedalObject->get<pk::HoldButton>();
    pk::VehicleControls& controls = *side->get<pk::VehicleControls>();

    const float startZ = car.transform().position().z;
    ASSERT_TRUE(pk::Registry::call(pedal, "press").get<bool>());
    frames(180);
    EXPECT_GT(car.transform().position().z, startZ + 3.0f);
    EXPECT_GT(car.speedKmh(), 5.0f);
    pedal.release();
    frames(1);
    EXPECT_FALSE(controls.gas);
    EXPECT_LT(car.throttle, 1.0f);  // the pedal lets go quickly, not at once
    frames(10);
    EXPECT_EQ(car.throttle, 0.0f);

    ASSERT_TRUE(pedal.press());
    frames(40);
    ASSERT_EQ(car.throttle, 1.0f);
    side->setActive(false);  // what the level does at game over
    frames(1);
    EXPECT_FALSE(pedal.held());
    EXPECT_FALSE(controls.gas);
    EXPECT_EQ(car.throttle, 0.0f) << "the car is not left on full throttle";
}

}  // namespace
