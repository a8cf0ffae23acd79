// The daily reward offer at menu start, its two claims, and the hourly stamp.
#include <string>

#include "MainMenuFixture.h"
#include "platform/engine/Clock.h"
#include "platform/ui/Button.h"

namespace {

using pk::ads::AdNetwork;
using pk::ads::Format;

constexpr double kHour = 3600.0;
// Clock steps in these tests are given in seconds, so a day is 86400.
constexpr double kDay = 24 * kHour;

class DailyRewardTest : public MainMenuFixture {
protected:
    bool panelShown() { return active("Canvas/DailyRewardPannel"); }
    std::string stamp(const char* key) { return pk::settings().getString(key); }
    std::string nowStamp() { return pk::toStampText(pk::Clock::now()); }
    int coins() { return pk::settings().getInt("Coins"); }
    // A menu start a whole day after the last offer, so the panel is up.
    void offerToday() {
        // The clock moves before the reload because the offer is decided while the menu starts. A
        // failed ASSERT leaves this helper and not the calling test, which then carries on.
        pk::Clock::advance(kDay);
        reloadMenu();
        ASSERT_TRUE(panelShown());
    }
};

TEST_F(DailyRewardTest, FirstLaunchOffersNothing) {
    launchMenu();
    EXPECT_FALSE(panelShown());
    // Both stamps take the moment of the launch, so the waiting times count from the first start.
    EXPECT_EQ(stamp("sysString"), nowStamp());
    EXPECT_EQ(stamp("sysStringHourly"), nowStamp());
}

TEST_F(DailyRewardTest, AWholeDayAfterTheLastOfferItComesOnceAndRenewsTheStamp) {
    struct Case {
        const char* name;
        double after;
        bool offered;
    };
    // Elapsed time decides, not the calendar date: 86400 - 60 = 86340 seconds is too short and
    // 86400 is enough. After three days and 5 hours there is one offer, and the stamp moves to the
    // moment of that offer. Had it moved on by whole days instead, the 23 hours below would make 5
    // + 23 = 28 and bring a second offer.
    const Case cases[] = {
        {"23:59 later", kDay - 60.0, false},
        {"24:00 later", kDay, true},
        {"three days later", 3 * kDay + 5 * kHour, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launchMenu();
        const std::string before = stamp("sysString");
        pk::Clock::advance(c.after);
        reloadMenu();
        EXPECT_EQ(panelShown(), c.offered);
        EXPECT_EQ(stamp("sysString"), c.offered ? nowStamp() : before);
        if (!c.offered) continue;
        // Later the same day: nothing more, the stamp was renewed with the offer.
        pk::Clock::advance(23 * kHour);
        reloadMenu();
        EXPECT_FALSE(panelShown());
    }
}

TEST_F(DailyRewardTest, AClockSetBackOffersNothingUntilItPassesTheStampByADay) {
    launchMenu();
    const std::string stamped = stamp("sysString");
    // Measured from the stamp, the reloads happen at -259200, 86399 and 86400 seconds. A refused
    // start leaves the stamp alone. If it were renewed while the clock was back, the next reload
    // would find almost four days gone and offer too early.
    pk::Clock::advance(-3 * kDay);
    reloadMenu();
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(stamp("sysString"), stamped);
    pk::Clock::advance(3 * kDay + kDay - 1.0);  // one second short of a day past the stamp
    reloadMenu();
    EXPECT_FALSE(panelShown());
    pk::Clock::advance(1.0);
    reloadMenu();
    EXPECT_TRUE(panelShown());
}

TEST_F(DailyRewardTest, AStampThatIsNoNumberIsRenewedWithoutAReward) {
    for (const char* bad : {"", "yesterday", "99999999999999999999999", "12 34"}) {
        SCOPED_TRACE(bad);
        launchMenu();
        pk::settings().setString("sysString", bad);
        // Cleared after the launch, so that the message found below comes from the reload that met
        // the bad stamp.
        pk::Log::clear();
        reloadMenu();
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(stamp("sysString"), nowStamp());
        EXPECT_TRUE(pk::Log::contains("is not a time stamp"));
    }
}

TEST_F(DailyRewardTest, PlainClaimPaysTen) {
    launchMenu();
    offerToday();
    const int before = coins();
    menu().DailyRewardClaim();
    EXPECT_EQ(coins(), before + 10);
    // The cached count has to move together with the stored one.
    EXPECT_EQ(data().coinsCount, before + 10);
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(fired(*menu().HeaderAnim, "rewarded"));
}

TEST_F(DailyRewardTest, AdvertClaimPaysTwentyOnlyWhenTheRewardIsEarned) {
    for (bool earn : {false, true}) {
        SCOPED_TRACE(earn ? "earned" : "closed early");
        launchMenu();
        offerToday();
        frames(1);
        ASSERT_TRUE(AdsManager::Instance->IsRewardedLoaded());
        EXPECT_TRUE(menu().rewardButton->get<pk::Button>()->interactable);
        const int before = coins();
        // The claim itself sets dailyreward and takes the panel down; the advert is up a frame
        // later. An advert closed early pays nothing and does not bring the panel back.
        menu().DailyRewardAdClaim();
        EXPECT_TRUE(menu().dailyreward);
        EXPECT_FALSE(panelShown());
        frames(1);
        ASSERT_EQ(AdNetwork::showing(), Format::Rewarded);
        EXPECT_EQ(coins(), before);  // nothing before the advert says so
        if (earn) {
            ASSERT_TRUE(AdNetwork::earn());
            frames(1);
        }
        ASSERT_TRUE(AdNetwork::close());
        frames(1);
        EXPECT_EQ(coins(), before + (earn ? 20 : 0));
        EXPECT_EQ(fired(*menu().HeaderAnim, "rewarded"), earn);
        EXPECT_FALSE(panelShown());
    }
}

TEST_F(DailyRewardTest, WithNoAdvertLoadedTheAdvertButtonGoesAndThePlainClaimStays) {
    // Set before the launch, so that no advert requested during start-up can be filled.
    AdNetwork::setFillRate(0.0);
    launchMenu();
    offerToday();
    frames(1);
    EXPECT_FALSE(menu().rewardButton->get<pk::Button>()->interactable);
    const int before = coins();
    menu().DailyRewardAdClaim();
    EXPECT_FALSE(active("Canvas/DailyRewardPannel/RewardButton"));
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(menu().dailyreward);
    EXPECT_FALSE(AdNetwork::showing().has_value());
    menu().DailyRewardClaim();
    EXPECT_EQ(coins(), before + 10);
}

TEST_F(DailyRewardTest, HourlyStampIsRenewedFromFourHoursBeyondWholeDays) {
    struct Case {
        const char* name;
        double after;
        bool renewed;
    };
    // Whole days are dropped from the elapsed time before the limit of four hours is applied: 26
    // hours leave 2 and are too few, 28 hours leave 4 and renew the stamp.
    const Case cases[] = {
        {"3:59", 4 * kHour - 60.0, false},
        {"4:00", 4 * kHour, true},
        {"5 hours", 5 * kHour, true},
        {"1 day 2 hours", kDay + 2 * kHour, false},
        {"1 day 4 hours", kDay + 4 * kHour, true},
        {"clock set back 5 hours", -5 * kHour, false},
    };
    launchMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stamp for each case keeps the cases independent, also after one that was not
        // renewed or that set the clock back.
        menu().SaveTimeHourly();
        const std::string before = stamp("sysStringHourly");
        pk::Clock::advance(c.after);
        menu().runHourlyCheck();
        EXPECT_EQ(stamp("sysStringHourly"), c.renewed ? nowStamp() : before);
        EXPECT_EQ(pk::settings().getInt("Coins"), data().coinsCount);  // pays nothing
    }
    pk::settings().setString("sysStringHourly", "not a stamp");
    menu().runHourlyCheck();
    EXPECT_EQ(stamp("sysStringHourly"), nowStamp());
}

}  // namespace
