// Analytics start-up: the dependency check's outcome decides whether the service is configured.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "services/BeaconImplementation.h"

namespace {

namespace a = pk::analytics;

// The analytics service is a single instance for the process, so it is reset before and after each
// test. The log is emptied because the tests compare it as a whole.
class BeaconTest : public ::testing::Test {
protected:
    void SetUp() override {
        pk::Log::clear();
        a::Service::instance().reset();
    }
    void TearDown() override { a::Service::instance().reset(); }

    // Creates the start-up object and waits for the check's continuation on its worker.
    void startUp() {
        pk::create("Beacon").add<BeaconImplementation>();
        // The continuation runs on a worker thread; without this wait the checks would race with
        // it.
        a::Service::instance().waitForIdle();
    }
    // Returns the text of the whole log in order, so comparing it with a list also fails on an
    // extra or misplaced line.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (auto& l : pk::Log::all()) out.push_back(l.text);
        return out;
    }
    pk::Engine engine;
};

TEST_F(BeaconTest, AnAvailableServiceIsConfiguredInOrder) {
    startUp();
    EXPECT_EQ(lines(), (std::vector<std::string>{"I am Awake of Beacon", "Enabling data collection.", "Set user properties."}));
    auto& s = a::Service::instance();
    EXPECT_TRUE(s.collectionEnabled());
    EXPECT_EQ(s.userProperty(a::kUserPropertySignUpMethod), "Google");
    EXPECT_EQ(s.userId(), "plke_yggo_292");
    // 30 × 60 × 1000 ms is 1,800,000 ms, or half an hour.
    EXPECT_EQ(s.sessionTimeout(), std::chrono::milliseconds(30 * 60 * 1000));
}

TEST_F(BeaconTest, AnyOtherStatusIsTheOnlyErrorAndConfiguresNothing) {
    for (auto status : {a::DependencyStatus::UnavailableMissing, a::DependencyStatus::UnavailableUpdateRequired}) {
        pk::Log::clear();
        // SetUp runs once per test, not once per pass, so its two steps are repeated here.
        // Otherwise the second status would be judged with the first one's log lines. The status
        // is set after the reset and before the start-up that reads it.
        a::Service::instance().reset();
        a::Service::instance().setNextDependencyStatus(status);
        startUp();
        const std::string expected = std::string("Could not resolve all Beacon dependencies: ") + a::statusName(status);
        EXPECT_EQ(lines(), (std::vector<std::string>{"I am Awake of Beacon", expected}));
        auto all = pk::Log::all();
        EXPECT_EQ(all.back().level, pk::Log::Level::Error);
        auto& s = a::Service::instance();
        EXPECT_FALSE(s.collectionEnabled());
        // The getters return values that may be unset, and unset is what proves the configuration
        // steps were not reached.
        EXPECT_FALSE(s.userProperty(a::kUserPropertySignUpMethod));
        EXPECT_FALSE(s.userId());
        EXPECT_FALSE(s.sessionTimeout());
    }
}

TEST_F(BeaconTest, EventsSentBeforeTheStartUpEndsAreStillHandedOver) {
    a::Service::instance().logEvent(a::kEventAppOpen, {{a::kParameterContent, std::string("Game Exit")},
                                                       {a::kParameterLevel, std::int64_t{0}}});
    startUp();
    // The event was logged before the start-up object existed. Exactly one must remain: neither
    // dropped by the start-up nor sent twice.
    ASSERT_EQ(a::Service::instance().events().size(), 1u);
}

}  // namespace
