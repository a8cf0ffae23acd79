// The player's steering feel (sensitivity and dead zone per way to steer, "SteerFeel"), tilt
// steering ("TiltSteer") and the "Controls and view" page's switches and sliders for them.
#include <cmath>
#include <limits>

#include "GameFixture.h"
#include "MainMenuFixture.h"
#include "controls/ControlSwitch.h"
#include "controls/DrivingFeel.h"
#include "controls/SteerFeel.h"
#include "platform/engine/Input.h"
#include "platform/input/Tilt.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/vehicle/SteerResponse.h"
#include "platform/vehicle/Vehicle.h"

namespace {

TEST(SteerResponse, DeadZoneThenSensitivityUpToFullLock) {
    const struct {
        // The braces in the cases fill sensitivity first, then dead zone.
        pk::SteerResponse r;
        float in, out;
    } cases[] = {
        {{}, 0.3f, 0.3f},                      // the default steers as it always has
        {{}, -1.0f, -1.0f},
        {{1.0f, 0.1f}, 0.1f, 0.0f},            // inside the dead zone
        {{1.0f, 0.1f}, 0.55f, 0.5f},           // then from zero to full lock over the rest
        {{1.0f, 0.1f}, -1.0f, -1.0f},
        {{2.5f, 0.0f}, 0.4f, 1.0f},            // 180 of the wheel's 450 degrees: full lock
        {{2.5f, 0.0f}, -0.2f, -0.5f},
        {{0.5f, 0.0f}, 1.0f, 0.5f},
        {{}, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.r.shape(c.in), c.out, 1e-5f) << c.r.sensitivity << " " << c.r.deadZone << " " << c.in;
}

TEST(SteerFeelStore, DefaultsRoundTripAndBadValuesReadAsDefaults) {
    pk::Log::clear();
    pk::StoredSettings store("");
    SteerFeel absent = SteerFeel::load(store);
    EXPECT_EQ(absent.of(SteerFeel::Scheme::Wheel).sensitivity, 1.0f);
    EXPECT_EQ(absent.of(SteerFeel::Scheme::Keys).deadZone, 0.0f);
    EXPECT_EQ(absent.of(SteerFeel::Scheme::Tilt).deadZone, SteerFeel::kTiltDeadZone);
    EXPECT_FALSE(store.hasKey(SteerFeel::kKey)) << "reading writes nothing";

    SteerFeel feel;
    feel.set(SteerFeel::Scheme::Arrows, {2.0f, 0.2f});
    // Out-of-range values given through the setter end at the nearest limit: 9 becomes the maximum
    // sensitivity and -1 a dead zone of zero.
    feel.set(SteerFeel::Scheme::Wheel, {9.0f, -1.0f});  // clamped into range
    feel.store(store);
    const SteerFeel back = SteerFeel::load(store);
    EXPECT_EQ(back.of(SteerFeel::Scheme::Arrows).sensitivity, 2.0f);
    EXPECT_NEAR(back.of(SteerFeel::Scheme::Arrows).deadZone, 0.2f, 1e-6f);
    EXPECT_EQ(back.of(SteerFeel::Scheme::Wheel).sensitivity, SteerFeel::kMaxSensitivity);
    EXPECT_EQ(back.of(SteerFeel::Scheme::Wheel).deadZone, 0.0f);

    struct Bad {
        const char* text;
        float wheelSensitivity, keysDeadZone;
    };
    // Each field falls back on its own: a wheel sensitivity that is text reads as 1, while the
    // keys' dead zone of 0.2 beside it is kept. Unlike the setter's 9, a stored 7 is not clamped
    // to the maximum but reads as the default.
    for (const Bad& b : {Bad{"not json", 1.0f, 0.0f}, Bad{"[1,2]", 1.0f, 0.0f},
                         Bad{R"({"wheel":{"sensitivity":"fast"},"keys":{"deadZone":0.2}})", 1.0f, 0.2f},
                         Bad{R"({"wheel":{"sensitivity":7},"keys":3})", 1.0f, 0.0f}}) {
        SCOPED_TRACE(b.text);
        store.setString(SteerFeel::kKey, b.text);
        // Counted afresh for each text, so every bad one must log something itself.
        const std::size_t logged = pk::Log::count();
        const SteerFeel read = SteerFeel::load(store);
        EXPECT_GT(pk::Log::count(), logged);
        EXPECT_EQ(read.of(SteerFeel::Scheme::Wheel).sensitivity, b.wheelSensitivity);
        EXPECT_NEAR(read.of(SteerFeel::Scheme::Keys).deadZone, b.keysDeadZone, 1e-6f);
    }
}

class SteerFeelInLevel : public GameFixture {
protected:
    // Launches the level afresh, so a test can call it again after changing the store and have the
    // new settings take effect. The pointer is released before the test steers.
    void enter() {
        launch(5);
        pk::Input::setPointer(true, pk::Vec2(0));
        frames(2);
        pk::Input::setPointer(false, pk::Vec2(0));
        frames(1);
    }
    pk::VehicleControls& controls() {
        return *engine->findPath("Canvas/KestrelCanvasRHS")->get<pk::VehicleControls>();
    }
    // The angle reaches the vehicle only as frames run, so three pass before its steering is read.
    float steerWithWheelAt(float degrees) {
        controls().setSteeringWheelAngle(degrees);
        frames(3);
        return pk::Vehicle::active()->steering;
    }
    // The tilt reading is shared state that outlives the engine; left set, it would steer the next
    // test.
    void TearDown() override {
        pk::Tilt::clear();
        GameFixture::TearDown();
    }
};

TEST_F(SteerFeelInLevel, TheWheelsFeelIsThePlayersAndTheDefaultIsTodays) {
    enter();
    EXPECT_NEAR(steerWithWheelAt(180.0f), 180.0f / 450.0f, 1e-4f);
    EXPECT_FALSE(store->hasKey(SteerFeel::kKey));

    SteerFeel feel;
    feel.set(SteerFeel::Scheme::Wheel, {2.5f, 0.1f});
    feel.store(*store);
    enter();
    // 180 of 450 degrees is 0.4; less the dead zone and rescaled it is 0.333, and times 2.5 about
    // 0.833. At -220 degrees the same sum passes -1 and is clamped, while 30 degrees is only
    // 0.067.
    EXPECT_NEAR(steerWithWheelAt(180.0f), (0.4f - 0.1f) / 0.9f * 2.5f, 1e-4f);
    EXPECT_NEAR(steerWithWheelAt(-220.0f), -1.0f, 1e-4f) << "full lock within one thumb's drag";
    EXPECT_EQ(steerWithWheelAt(30.0f), 0.0f) << "inside the dead zone";
}

TEST_F(SteerFeelInLevel, TiltSteersFromTheLevelsFirstReadingWhileSwitchedOn) {
    store->setInt(ControlSwitch::kTiltKey, 1);
    // Must be set before the level starts, because that first reading becomes straight ahead.
    pk::Tilt::set(5.0f, 0.0f);  // the phone held a little turned as the level begins
    enter();
    pk::Tilt::set(5.0f + 12.5f, 0.0f);
    frames(3);
    // 12.5 degrees from the first reading is half of the 25 that give full lock; the dead zone is
    // then taken out as for the wheel.
    const float half = (0.5f - SteerFeel::kTiltDeadZone) / (1.0f - SteerFeel::kTiltDeadZone);
    EXPECT_NEAR(pk::Vehicle::active()->steering, half, 1e-3f);
    pk::Tilt::set(5.0f - 40.0f, 0.0f);
    frames(3);
    EXPECT_NEAR(pk::Vehicle::active()->steering, -1.0f, 1e-4f);
    pk::Tilt::set(5.0f + 1.0f, 0.0f);
    frames(3);
    EXPECT_EQ(pk::Vehicle::active()->steering, 0.0f) << "a tremor inside the dead zone";

    // Without a sensor the layout's own steering stays.
    pk::Tilt::clear();
    enter();
    EXPECT_NEAR(steerWithWheelAt(90.0f), 0.2f, 1e-4f);

    // Switched off, a reading steers nothing.
    store->setInt(ControlSwitch::kTiltKey, 0);
    // The level starts with a reading, so only the switch can keep the later 20 degrees, most of
    // full lock, from steering.
    pk::Tilt::set(0.0f, 0.0f);
    enter();
    pk::Tilt::set(20.0f, 0.0f);
    EXPECT_NEAR(steerWithWheelAt(0.0f), 0.0f, 1e-4f);
}

class ControlsPageTest : public MainMenuFixture {};

TEST_F(ControlsPageTest, OpeningStoresNothingAndEachChangeIsStored) {
    launchMenu();
    menu().settings();
    const std::string page = "Canvas/SettingsDialog/ControlsView/";
    at("Canvas/SettingsDialog/ControlsView").setActive(true);
    // Filling the page's controls must not count as a change, or merely opening it would write all
    // three keys.
    for (const char* key : {SteerFeel::kKey, ControlSwitch::kTiltKey, ControlSwitch::kHapticsKey})
        EXPECT_FALSE(pk::settings().hasKey(key)) << key << ": first-run values stay as they are";
    auto* sensitivity = at(page + "SteerFeel/Wheel/Sensitivity").get<pk::Slider>();
    EXPECT_EQ(sensitivity->value(), 1.0f);
    EXPECT_FALSE(at(page + "TiltSteer").get<pk::Toggle>()->isOn());
    EXPECT_TRUE(at(page + "Haptics").get<pk::Toggle>()->isOn());

    sensitivity->setValue(2.0f);
    // A different scheme and field from the change before; both must be found below, so saving one
    // must not reset the other.
    at(page + "SteerFeel/Tilt/DeadZone").get<pk::Slider>()->setValue(0.2f);
    at(page + "TiltSteer").get<pk::Toggle>()->setIsOn(true);
    at(page + "Haptics").get<pk::Toggle>()->setIsOn(false);
    const SteerFeel stored = SteerFeel::load();
    EXPECT_EQ(stored.of(SteerFeel::Scheme::Wheel).sensitivity, 2.0f);
    EXPECT_NEAR(stored.of(SteerFeel::Scheme::Tilt).deadZone, 0.2f, 1e-6f);
    EXPECT_TRUE(ControlSwitch::tiltOn());
    EXPECT_FALSE(ControlSwitch::hapticsOn());

    // Shown again as stored when the page opens next.
    sensitivity->setValueWithoutNotify(1.0f);
    // The slider was moved to 1 without notifying, so nothing was stored, and the 2 it shows after
    // reopening can only come from the store.
    at("Canvas/SettingsDialog/ControlsView").setActive(false);
    at("Canvas/SettingsDialog/ControlsView").setActive(true);
    EXPECT_EQ(sensitivity->value(), 2.0f);
}

}  // namespace
