// What the player feels: level 22's car backed into the wall behind its start, first slowly
// (the beeps' tone, then a touch), then hard (a crash), with the "Haptics" switch on and off.
#include <vector>

#include "GameFixture.h"
#include "controls/HapticCues.h"
#include "platform/engine/Input.h"
#include "platform/engine/Vibration.h"
#include "platform/vehicle/Vehicle.h"

namespace {

class HapticCuesTest : public GameFixture {
protected:
    // Backs the car from its start into the wall 6 m behind at about `kmh`, for `seconds`.
    std::vector<pk::Vibration::Pulse> backInto(float kmh, double seconds) {
        launch(22);
        pk::Input::setPointer(true, pk::Vec2(0));
        frames(2);
        pk::Input::setPointer(false, pk::Vec2(0));
        pk::Vibration::take();
        pk::Vehicle& car = *pk::Vehicle::active();
        car.changeGear(-1);
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            car.throttle = car.speedKmh() < kmh ? 0.6f : 0.0f;
            frames(1);
        }
        return pk::Vibration::take();
    }
};

TEST_F(HapticCuesTest, TheToneATouchAndACrashEachHaveTheirPulse) {
    struct Case {
        const char* what;
        float kmh;
        int haptics;  // -1: no key
        std::vector<int> pulses;  // lengths, in order
    };
    const Case cases[] = {
        {"creeping in: the tone, then a touch", 4.0f, -1, {HapticCues::kToneMs, HapticCues::kTouchMs}},
        {"backing in hard: the tone, then a crash", 25.0f, -1, {HapticCues::kToneMs, HapticCues::kCrashMs}},
        {"switched off", 25.0f, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.haptics >= 0) store->setInt("Haptics", c.haptics);
        std::vector<int> felt;
        for (const auto& p : backInto(c.kmh, 6.0)) felt.push_back(p.ms);
        if (c.pulses.empty()) EXPECT_TRUE(felt.empty());
        ASSERT_GE(felt.size(), c.pulses.size());
        // The car may touch the wall more than once as it settles; the first cues tell.
        felt.resize(c.pulses.size());
        EXPECT_EQ(felt, c.pulses);
    }
    EXPECT_EQ(pk::Vibration::take().size(), 0u);
}

}  // namespace
