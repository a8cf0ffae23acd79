// The vibration seam: what game code asks for reaches the platform's motor, trimmed to what a
// motor can do, and a headless run sees the same pulses through the driver.
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Vibration.h"

namespace {

TEST(VibrationTest, PulsesReachTheMotorTrimmedAndAreKeptUntilTaken) {
    pk::Vibration::take();
    std::vector<pk::Vibration::Pulse> felt;
    pk::Vibration::setMotor([&felt](const pk::Vibration::Pulse& p) { felt.push_back(p); });
    struct Case {
        int ms;
        float strength;
        int wantMs;  // 0: nothing asked
        float wantStrength;
    };
    const Case cases[] = {{40, 0.5f, 40, 0.5f}, {0, 1.0f, 0, 0}, {-5, 1.0f, 0, 0},
                          {5000, 2.0f, pk::Vibration::kLongestMs, 1.0f}, {10, -1.0f, 10, 0.0f}};
    std::vector<pk::Vibration::Pulse> want;
    for (const Case& c : cases) {
        pk::Vibration::pulse(c.ms, c.strength);
        if (c.wantMs > 0) want.push_back({c.wantMs, c.wantStrength});
    }
    pk::Vibration::setMotor({});
    pk::Vibration::pulse(20);  // no motor: still kept for whoever reads

    const auto taken = pk::Vibration::take();
    ASSERT_EQ(felt.size(), want.size());
    ASSERT_EQ(taken.size(), want.size() + 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(felt[i].ms, want[i].ms) << i;
        EXPECT_FLOAT_EQ(felt[i].strength, want[i].strength) << i;
        EXPECT_EQ(taken[i].ms, want[i].ms) << i;
    }
    EXPECT_EQ(taken.back().ms, 20);
    EXPECT_TRUE(pk::Vibration::take().empty()) << "taken pulses are gone";
}

}  // namespace
