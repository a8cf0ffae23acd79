// The dashboard gear sliders of both control layouts, on a bare engine with the controls rig
// and a vehicle that claims the active slot.
#include <gtest/gtest.h>

#include "controls/CarControls.h"
#include "controls/GearSliderControl.h"
#include "controls/Kestrel_Gear_Custom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/vehicle/Vehicle.h"
#include "scenes/ControlsRig.h"

namespace {

class GearSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        rig = scenes::buildControls(pk::create("Canvas"));
        engine.frame(1.0 / 60.0);
        L = Kestrel_Gear_Custom::Instance->gearSliderL.get();
        R = Kestrel_Gear_Custom::Instance->gearSliderR.get();
        ASSERT_TRUE(L && R);
    }
    pk::Vehicle& addCar() {
        auto& car = pk::create("Car").add<pk::Vehicle>();
        engine.frame(1.0 / 60.0);
        return car;
    }

    pk::Engine engine;
    scenes::ControlsRig rig;
    pk::Scrollbar* L = nullptr;
    pk::Scrollbar* R = nullptr;
};

TEST_F(GearSliderTest, PositionOfSliderValue) {
    const struct {
        float value;
        int position;
    } cases[] = {{0.0f, 0}, {0.001f, 1}, {0.5f, 1}, {0.501f, 2}, {1.0f, 2}};
    for (const auto& c : cases) EXPECT_EQ(GearSliderControl::positionOf(c.value), c.position) << c.value;
}

// A knob let go settles on a gear's mark, through the slider, so the car and both knobs follow.
TEST_F(GearSliderTest, AKnobLetGoSettlesOnTheNearestMark) {
    auto& car = addCar();
    const struct {
        float from, to, mark;
        int gear;
        bool neutral;
    } cases[] = {
        {0.0f, 0.12f, 0.0f, 0, false},   // just above D: drives instead of sitting in neutral
        {0.0f, 0.25f, 0.0f, 0, false},
        {0.0f, 0.26f, 0.5f, 0, true},
        {1.0f, 0.5f, 0.5f, -1, true},
        {0.0f, 0.51f, 1.0f, -1, false},
        {1.0f, 0.9f, 1.0f, -1, false},   // already in reverse: nothing new to apply
        {1.0f, 0.2f, 0.0f, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        R->setValue(c.from);
        R->letGo();
        for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
        R->setValue(c.to);
        R->letGo();
        for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
        EXPECT_FLOAT_EQ(R->value(), c.mark);
        EXPECT_FLOAT_EQ(L->value(), c.mark);
        EXPECT_EQ(car.neutral, c.neutral);
        if (!c.neutral) EXPECT_EQ(car.gear(), c.gear);
    }
    EXPECT_EQ(GearSliderControl::detentOf(0.0f), 0.0f);
    EXPECT_EQ(GearSliderControl::detentOf(1.0f), 1.0f);
}

TEST_F(GearSliderTest, ReverseOnOneSideMovesBothSliders) {
    auto& car = addCar();
    ASSERT_EQ(pk::Vehicle::active().get(), &car);
    car.setSemiAutomatic(false);
    R->setValue(1.0f);
    EXPECT_TRUE(car.semiAutomaticShifting);
    EXPECT_FALSE(car.neutral);
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
    EXPECT_EQ(car.gear(), -1);
    EXPECT_FLOAT_EQ(L->value(), 1.0f);
    EXPECT_FLOAT_EQ(R->value(), 1.0f);

    // The same position again does nothing, not even the shifting mode.
    car.setSemiAutomatic(false);
    L->setValue(0.8f);
    EXPECT_FALSE(car.semiAutomaticShifting);
    EXPECT_FLOAT_EQ(R->value(), 1.0f);

    // Neutral from the other side, then back to first gear from the first side.
    L->setValue(0.3f);
    EXPECT_TRUE(car.neutral);
    EXPECT_FLOAT_EQ(R->value(), 0.3f);
    R->setValue(0.0f);
    EXPECT_FALSE(car.neutral);
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
    EXPECT_EQ(car.gear(), 0);
    EXPECT_FLOAT_EQ(L->value(), 0.0f);
}

TEST_F(GearSliderTest, MovingBackOnTheMirroredSideStillCounts) {
    auto& car = addCar();
    L->setValue(1.0f);
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
    ASSERT_EQ(car.gear(), -1);
    // "ScrollbarGR" was only moved by the mirroring; taking it back to 0 must engage first gear.
    R->setValue(0.0f);
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
    EXPECT_EQ(car.gear(), 0);
}

TEST_F(GearSliderTest, NoActiveVehicleLeavesEverythingAlone) {
    R->setValue(1.0f);
    EXPECT_FLOAT_EQ(L->value(), 0.0f);
    EXPECT_EQ(rig.right.gearSlider->get<GearSliderControl>()->appliedPosition(), 0);
    // A car arriving later still gets the first move.
    auto& car = addCar();
    R->setValue(0.9f);
    for (int i = 0; i < 30; ++i) engine.frame(1.0 / 60.0);
    EXPECT_EQ(car.gear(), -1);
    EXPECT_FLOAT_EQ(L->value(), 0.9f);
}

// The gear button changes the car's gear, not only the display; the display and both sliders
// follow the gear whichever control changed it.
TEST_F(GearSliderTest, TheGearButtonChangesTheGearAndEveryControlFollowsTheGear) {
    auto& car = addCar();
    CarControls& display = *CarControls::Instance;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0 / 60.0);
    };
    const auto showsReverse = [&] {
        for (const auto& image : display.GearI)
            if (image->sprite() != display.GR) return false;
        return !display.D;
    };

    display.Gear();  // drive -> reverse
    frames(20);
    EXPECT_EQ(car.gear(), -1);
    EXPECT_TRUE(showsReverse());
    EXPECT_FLOAT_EQ(L->value(), 1.0f);
    EXPECT_FLOAT_EQ(R->value(), 1.0f);
    display.Gear();  // reverse -> first
    frames(20);
    EXPECT_EQ(car.gear(), 0);
    EXPECT_TRUE(display.D);
    EXPECT_FLOAT_EQ(L->value(), 0.0f);

    // Neutral on a slider, then the button: reverse, out of neutral.
    L->setValue(0.3f);
    frames(2);
    EXPECT_TRUE(display.D) << "neutral shows drive, as before";
    EXPECT_FLOAT_EQ(R->value(), 0.3f) << "a slider within the position keeps its value";
    display.Gear();
    frames(20);
    EXPECT_EQ(car.gear(), -1);
    EXPECT_FALSE(car.neutral);
    EXPECT_FLOAT_EQ(R->value(), 1.0f);

    // Another control (the keyboard at a standstill) puts it back in first: all follow.
    car.changeGear(0);
    frames(2);
    EXPECT_TRUE(display.D);
    EXPECT_FLOAT_EQ(L->value(), 0.0f);
    EXPECT_FLOAT_EQ(R->value(), 0.0f);
    // And the slider still answers a move to reverse afterwards.
    R->setValue(1.0f);
    frames(20);
    EXPECT_EQ(car.gear(), -1);
    EXPECT_TRUE(showsReverse());
}

}  // namespace
