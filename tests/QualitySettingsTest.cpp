// The quality choice: what a launch starts on (the first launch's measurement, or medium with
// the dynamic scale off under automation), what the settings page stores and a relaunch reads
// back, a damaged stored value, and the scale the world is drawn at.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "MainMenuFixture.h"
#include "frontend/QualitySettings.h"
#include "platform/render/DynamicScale.h"
#include "platform/render/RenderQuality.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace {

using pk::QualityChoice;
using pk::QualityPreset;
using pk::RenderQuality;

// RenderQuality keeps its choice and its measurement flag in static state that outlives a test, so
// TearDown puts both back before the menu fixture cleans up. Without that, a High preset left by
// one test would be the starting point of the next.
class QualitySettingsTest : public MainMenuFixture {
protected:
    void TearDown() override {
        RenderQuality::set(QualityChoice{});
        RenderQuality::setMeasurementWanted(false);
        MainMenuFixture::TearDown();
    }
    const std::string page = "Canvas/SettingsDialog/ControlsView/Quality";
    QualitySettings& rows() { return *at(page).get<QualitySettings>(); }
    // Needs a launched menu, since it goes through menu(). The frame at the end lets the page
    // react to the click before a test reads its rows.
    void openPage() {
        menu().settings();
        at("Canvas/SettingsDialog/ControlsAndView").get<pk::Button>()->click();
        frames(1);
    }
};

TEST_F(QualitySettingsTest, AFirstLaunchStoresNothingAndStartsAsItsModeWants) {
    struct Case {
        bool automation;
        bool dynamic;
        bool measured;
    };
    // Both cases run on an empty store. Automation comes first, so the second call also has to
    // turn the dynamic scale back on and ask for the measurement rather than keep what the first
    // call left.
    for (const Case c : {Case{true, false, false}, Case{false, true, true}}) {
        SCOPED_TRACE(c.automation ? "automation" : "real time");
        QualitySettings::applyStored(c.automation);
        EXPECT_EQ(RenderQuality::current().preset, QualityPreset::Medium);
        EXPECT_EQ(RenderQuality::current().renderScale, 1.0f);
        EXPECT_EQ(RenderQuality::current().dynamic, c.dynamic);
        EXPECT_EQ(RenderQuality::measurementWanted(), c.measured);
    }
    // The menu starts from the loop's last case, the real-time one. A slider at its far end stands
    // for a scale of 1.0.
    launchMenu();
    openPage();
    EXPECT_TRUE(at(page + "/Medium").get<pk::Toggle>()->isOn());
    EXPECT_FLOAT_EQ(at(page + "/Slider").get<pk::Slider>()->normalizedValue(), 1.0f);
    // Showing the page sets its toggles and slider from the current choice. That must not count as
    // a change by the player, or a mere look at the page would store a choice and end the first
    // launch's special treatment.
    EXPECT_FALSE(store->hasKey(QualitySettings::kQualityKey));
    EXPECT_FALSE(store->hasKey(QualitySettings::kScaleKey));
}

TEST_F(QualitySettingsTest, AChangeOnThePageIsTakenStoredAndReadBackOnTheNextLaunch) {
    QualitySettings::applyStored(false);
    launchMenu();
    openPage();
    // Setting the toggle from code has to run the same path as a tap: the choice changes, the
    // world pass takes the new quality at once, the wanted measurement is dropped and the Medium
    // toggle goes off.
    at(page + "/High").get<pk::Toggle>()->setIsOn(true);
    EXPECT_EQ(RenderQuality::current().preset, QualityPreset::High);
    EXPECT_EQ(pk::WorldPass::quality(), RenderQuality::worldOf(QualityPreset::High));
    EXPECT_FALSE(RenderQuality::measurementWanted()) << "the player's choice is not measured over";
    EXPECT_FALSE(at(page + "/Medium").get<pk::Toggle>()->isOn());
    // The slider's position is not the scale itself. Position 1.0 is scale 1.0 and 0.5 is 0.75,
    // which fits a straight line from 0.5 to 1.0: 0.5 + 0.5 * 0.5 = 0.75.
    at(page + "/Slider").get<pk::Slider>()->setValue(0.5f);  // halfway: 75%
    EXPECT_FLOAT_EQ(RenderQuality::current().renderScale, 0.75f);
    EXPECT_EQ(store->getString(QualitySettings::kQualityKey), "high");
    EXPECT_FLOAT_EQ(store->getFloat(QualitySettings::kScaleKey), 0.75f);

    // A relaunch: the store opened again from its file, the choice read from it.
    engine.reset();
    // Clears the choice held in memory. Otherwise High and 0.75 would still be there from before,
    // and the checks below would pass even if nothing was read from the file.
    RenderQuality::set(QualityChoice{});
    openStore();
    QualitySettings::applyStored(false);
    EXPECT_EQ(RenderQuality::current().preset, QualityPreset::High);
    EXPECT_FLOAT_EQ(RenderQuality::current().renderScale, 0.75f);
    EXPECT_TRUE(RenderQuality::current().dynamic);
    // A stored choice is enough to call off the measurement, even though this launch is in real
    // time like the first.
    EXPECT_FALSE(RenderQuality::measurementWanted());
    launchMenu();
    openPage();
    EXPECT_TRUE(at(page + "/High").get<pk::Toggle>()->isOn());
    EXPECT_EQ(at(page + "/Readout").get<pk::Text>()->text(), "75%");
}

TEST_F(QualitySettingsTest, ADamagedStoredValueIsLoggedAndLeftOut) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing and get
        // the store as an argument.
        void (*store)(pk::StoredSettings&);
        const char* logged;
    };
    // The keys are written out as text, so the cases also pin the names used in the stored file.
    // NaN has a case of its own because it compares false with both ends of a range, so a test for
    // "too small or too large" alone would let it through.
    const Case cases[] = {
        {"unknown preset", [](pk::StoredSettings& s) { s.setString("Quality", "ultra"); }, "\"Quality\" is no quality (\"ultra\")"},
        {"scale too large", [](pk::StoredSettings& s) { s.setFloat("RenderScale", 7.0f); }, "\"RenderScale\" is no render scale"},
        {"scale not a number",
         [](pk::StoredSettings& s) { s.setFloat("RenderScale", std::numeric_limits<float>::quiet_NaN()); },
         "\"RenderScale\" is no render scale"},
        {"scale too small", [](pk::StoredSettings& s) { s.setFloat("RenderScale", 0.1f); }, "\"RenderScale\" is no render scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves one bad value in the store per case, so the fallback can't come from an earlier
        // one.
        store->deleteAll();
        c.store(*store);
        // Three of the cases expect the same message. Without clearing the log, the first one's
        // line would satisfy the other two.
        pk::Log::clear();
        QualitySettings::applyStored(false);
        EXPECT_TRUE(pk::Log::contains(c.logged));
        EXPECT_EQ(RenderQuality::current().preset, QualityPreset::Medium);
        EXPECT_EQ(RenderQuality::current().renderScale, 1.0f);
        EXPECT_TRUE(RenderQuality::measurementWanted()) << "nothing readable was chosen: the first launch's pick";
    }
}

TEST(RenderQualityPick, AFasterDeviceGetsMoreAndASlowOneAShareOfTheScreen) {
    struct Case {
        // The cost of drawing, so a larger number means a slower device. The phone below has 2520
        // * 1080 = 2.72 megapixels: 2.0 comes to about 5 ms a frame and 80.0 to about 218 ms.
        double msPerMegapixel;
        QualityPreset preset;
        float scale;
    };
    const pk::Vec2 phone(2520.0f, 1080.0f);
    // The preset drops first and the scale after it: at 25.0 the pick is Low at full scale, and at
    // 80.0 it is still Low but at about 0.6. A cost of 0.0 gives Medium, not High, so a zero is
    // not taken for a very fast device.
    for (const Case c : {Case{2.0, QualityPreset::High, 1.0f}, Case{12.0, QualityPreset::Medium, 1.0f},
                         Case{25.0, QualityPreset::Low, 1.0f}, Case{80.0, QualityPreset::Low, 0.6f},
                         Case{0.0, QualityPreset::Medium, 1.0f}}) {
        SCOPED_TRACE(c.msPerMegapixel);
        const QualityChoice picked = RenderQuality::pick(c.msPerMegapixel, phone);
        EXPECT_EQ(picked.preset, c.preset);
        // The tolerance leaves room for rounding of the scale: for an expected 0.6, anything from
        // about 0.55 to 0.65 passes.
        EXPECT_NEAR(picked.renderScale, c.scale, 0.051f);
        EXPECT_TRUE(picked.dynamic);
    }
}

TEST(DynamicScaleTest, HoldsTheWorldToItsBudgetAndFollowsLateFrames) {
    // One object runs through the whole test and carries its budget from block to block, so the
    // order of the blocks below matters.
    pk::DynamicScale dynamic;
    const QualityChoice fixed{QualityPreset::Medium, 0.8f, false};
    const QualityChoice held{QualityPreset::Medium, 1.0f, true};
    EXPECT_FLOAT_EQ(dynamic.scale({2520, 1080}, fixed), 0.8f) << "fixed: the chosen scale whatever the screen";
    EXPECT_FLOAT_EQ(dynamic.scale({1280, 720}, held), 1.0f);
    // The budget is 1280 * 720 = 921600 pixels. This screen has 2721600, a ratio of 0.339, and
    // since the scale applies to both width and height its root is taken: about 0.58.
    EXPECT_NEAR(dynamic.scale({2520, 1080}, held), std::sqrt(1280.0f * 720.0f / (2520.0f * 1080.0f)), 1e-4f);
    // By the budget alone this would be 921600 / 8294400 = 1/9, a scale of 1/3, so the least scale
    // takes over.
    EXPECT_FLOAT_EQ(dynamic.scale({3840, 2160}, held), pk::DynamicScale::kLeastScale) << "never under its least";
    EXPECT_FLOAT_EQ(dynamic.scale({1280, 720}, QualityChoice{QualityPreset::Medium, 0.7f, true}), 0.7f)
        << "never over the player's scale";

    for (int i = 0; i < 60; ++i) dynamic.frameTook(1.0);  // stalls: not a frame rate
    // Every tenth frame takes 0.2 s and the rest are in time. Such single long frames must not add
    // up to a late stretch, even over 600 frames.
    for (int i = 0; i < 600; ++i) dynamic.frameTook(i % 10 == 0 ? 0.2 : 1.0 / 60.0);  // a compile's stall now and then
    EXPECT_FLOAT_EQ(dynamic.budgetShare(), 1.0f);
    // Half a second of another program's load between frames in time moves nothing.
    for (int burst = 0; burst < 3; ++burst) {
        // Each burst is 15 * 0.04 = 0.6 s late, followed by a second in time. Three bursts make
        // 1.8 s of late frames in all, so the check below fails if lateness is summed across the
        // gaps.
        for (int i = 0; i < 15; ++i) dynamic.frameTook(0.04);
        for (int i = 0; i < 60; ++i) dynamic.frameTook(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(dynamic.budgetShare(), 1.0f) << "a lone late half second";
    // 60 frames of 0.022 s are 1.32 s without a frame in time between them, which is long enough
    // to count.
    for (int i = 0; i < 60; ++i) dynamic.frameTook(0.02 * 1.1);
    EXPECT_LT(dynamic.budgetShare(), 1.0f) << "a second late in a row lowers it";
    for (int i = 0; i < 600; ++i) dynamic.frameTook(0.05);
    EXPECT_FLOAT_EQ(dynamic.budgetShare(), 0.5f) << "late frames halve the budget at most";
    // The share applies to pixels, not to the side of the picture, so half the budget is a scale
    // of about 0.71 rather than 0.5.
    EXPECT_FLOAT_EQ(dynamic.scale({1280, 720}, held), std::sqrt(0.5f));
    EXPECT_NEAR(dynamic.scale({2520, 1080}, held), std::sqrt(0.5f * 1280.0f * 720.0f / (2520.0f * 1080.0f)), 1e-4f)
        << "a large screen's world held to the same pixels as a middling one's";
    // Thirty seconds in time. The same object has to climb back from 0.5, so the recovery is
    // tested from its lowest point.
    for (int i = 0; i < 60 * 30; ++i) dynamic.frameTook(1.0 / 60.0);
    EXPECT_GT(dynamic.budgetShare(), 0.95f) << "frames in time give the budget back";
}

// Under the driver: medium at 100% with the dynamic scale off, nothing stored, until a
// command sets them for the run (still nothing stored); a bad value is refused.
TEST(QualityUnderTheDriver, MediumAndFixedUntilACommandSetsThem) {
    using Json = nlohmann::json;
    gameprocess::ScratchFolder scratch;
    // One command a line, and the replies are read back by position: a[1] answers the second line,
    // and a[4] the settings query sent after the others have taken effect or been refused.
    const std::string input = R"({"op":"quality"}
{"op":"quality","preset":"high","render_scale":0.75,"dynamic":true}
{"op":"quality","preset":"ultra"}
{"op":"quality","render_scale":2}
{"op":"settings"}
)";
    const auto out = gameprocess::runGame({"--headless", "--automation", "--data-dir", scratch.path(), "--scene", "MainMenu"}, input);
    ASSERT_EQ(out.exitCode, 0) << out.err;
    std::vector<Json> a;
    // With exceptions off, a line that is not JSON becomes a discarded value instead of throwing,
    // so the count is still checked with the whole output printed.
    for (const std::string& line : out.lines()) a.push_back(Json::parse(line, nullptr, false));
    ASSERT_EQ(a.size(), 5u) << out.out;
    EXPECT_EQ(a[0]["preset"], "medium");
    EXPECT_EQ(a[0]["render_scale"], 1.0);
    EXPECT_EQ(a[0]["dynamic"], false);
    EXPECT_EQ(a[1]["preset"], "high");
    EXPECT_EQ(a[1]["render_scale"], 0.75);
    EXPECT_EQ(a[1]["dynamic"], true);
    EXPECT_EQ(a[2]["ok"], false);
    EXPECT_EQ(a[3]["ok"], false);
    // The query comes after a command that was accepted, so this shows that a quality set by the
    // driver stays out of the stored values.
    EXPECT_FALSE(a[4]["values"].contains("Quality"));
    EXPECT_FALSE(a[4]["values"].contains("RenderScale"));
}

}  // namespace
