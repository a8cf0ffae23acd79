// Controls sized for a thumb. Where the screen's density is known, the layout grows a control to
// the millimetres a finger needs, about the point it is anchored by, and never into a neighbour
// it was clear of; a level's driving controls reach 9 mm and its header's buttons 7 mm on a
// 6.1-inch phone and a 10-inch tablet, none over another, and so does every control of the settings
// dialog's two pages. The settings page's ruler stores the player's calibration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "ScreenLayout.h"
#include "frontend/ScreenCalibration.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenDensity.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

void forgetDensity() {
    pk::ScreenDensity::setEstimate(0.0f);
    pk::ScreenDensity::setCalibration(0.0f);
}

class FingerLayoutTest : public ::testing::Test {
protected:
    pk::Engine engine;
    pk::SceneObject& canvas = pk::create("Canvas");

    void TearDown() override { forgetDensity(); }

    // A widget at the bottom left corner's offset `x`, 100 x 100 reference units (pixels at 1920 x 1080).
    pk::SceneObject& widget(const std::string& name, float x, bool button, float minMm = 0.0f) {
        auto& o = pk::create(name, &canvas);
        auto& r = o.add<pk::RectTransform>();
        r.anchorMin = r.anchorMax = r.pivot = pk::Vec2(0.0f);
        r.sizeDelta = pk::Vec2(100.0f);
        r.anchoredPosition = pk::Vec2(x, 0.0f);
        r.minMm = minMm;
        o.add<pk::Image>();
        if (button) o.add<pk::Button>();
        return o;
    }
    pk::ScreenRect shown(const std::string& name) { return ScreenLayout(engine).rect("Canvas/" + name); }
};

TEST_F(FingerLayoutTest, ASmallControlGrowsAboutItsAnchorToWhatAFingerNeeds) {
    struct Case {
        const char* what;
        float density;  // px per mm
        bool button;
        float minMm;
        float side;  // expected, px
    };
    const Case cases[] = {
        {"unknown density: as laid out", 0.0f, true, 9.0f, 100.0f},
        {"a driving control: 9 mm", 20.0f, false, 9.0f, 180.0f},
        {"a button by default: 7 mm", 20.0f, true, 0.0f, 140.0f},
        {"a picture by default: as laid out", 20.0f, false, 0.0f, 100.0f},
        {"told never to grow", 20.0f, true, -1.0f, 100.0f},
        {"already big enough", 5.0f, false, 9.0f, 100.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "W" + std::to_string(n++);
        pk::SceneObject& o = widget(name, 40.0f, c.button, c.minMm);
        pk::ScreenDensity::setEstimate(c.density);
        const pk::ScreenRect r = shown(name);
        EXPECT_NEAR(r.w, c.side, 0.5f) << c.what;
        EXPECT_NEAR(r.h, c.side, 0.5f) << c.what;
        EXPECT_NEAR(r.x, 40.0f, 0.5f) << c.what << ": the anchored corner stays";
        EXPECT_NEAR(r.y + r.h, 1080.0f, 0.5f) << c.what << ": the anchored corner stays";
        o.setActive(false);
    }
}

TEST_F(FingerLayoutTest, AControlWithANeighbourInTheWayGrowsElsewhereOrAsFarAsItCanButNeverOverIt) {
    // Hemmed in between the screen's edge and a neighbour 10 px away, the first can only
    // reach the gap; the second has room on its far side and grows there in full.
    widget("A", 0.0f, false, 9.0f);
    widget("B", 110.0f, false, 9.0f);
    // The third has its neighbour where its pivot would grow it, and room the other way.
    widget("C", 900.0f, false, 9.0f);
    widget("D", 1090.0f, false, 0.0f);
    pk::ScreenDensity::setEstimate(20.0f);
    const pk::ScreenRect a = shown("A"), b = shown("B"), c = shown("C"), d = shown("D");
    EXPECT_FALSE(overlap(a, b)) << a << " " << b;
    EXPECT_GE(a.w, 100.0f);
    EXPECT_LE(a.x + a.w, 110.5f);
    EXPECT_GE(a.x, -0.5f) << "nothing grows off the screen";
    EXPECT_NEAR(b.w, 180.0f, 0.5f);
    EXPECT_NEAR(b.x, 110.0f, 0.5f);
    EXPECT_NEAR(c.w, 180.0f, 0.5f);
    EXPECT_FALSE(overlap(c, d)) << c << " " << d;
    EXPECT_FALSE(overlap(c, b)) << c << " " << b;
}

TEST_F(FingerLayoutTest, ARulerInMillimetresIsAsLongAsTheDensitySays) {
    auto& ruler = widget("Ruler", 0.0f, false);
    ruler.get<pk::RectTransform>()->sizeMm = pk::Vec2(85.6f, 0.0f);
    EXPECT_NEAR(shown("Ruler").w, 100.0f, 0.5f) << "unknown density: the layout's own size";
    pk::ScreenDensity::setEstimate(10.0f);
    EXPECT_NEAR(shown("Ruler").w, 856.0f, 0.5f);
    pk::ScreenDensity::setCalibration(5.0f);
    EXPECT_NEAR(shown("Ruler").w, 428.0f, 0.5f) << "the player's calibration overrides the estimate";
    EXPECT_NEAR(shown("Ruler").h, 100.0f, 0.5f);
}

// The level's controls on two real screens, both control styles.
class LevelControlsSizeTest : public GameFixture {
protected:
    void TearDown() override {
        forgetDensity();
        GameFixture::TearDown();
    }
};

TEST_F(LevelControlsSizeTest, DrivingControlsReach9MmAndHeaderButtons7MmOnAPhoneAndATabletNoneOverAnother) {
    struct Screen {
        const char* name;
        pk::Vec2 pixels;
        float cssPixelsPerDrawn;  // the device's pixel ratio
    };
    // A CSS pixel on a touch screen is 1/160 inch.
    const Screen screens[] = {{"6.1-inch phone, 844 x 390 at 3", {2532, 1170}, 3.0f},
                              {"10-inch tablet, 1280 x 800 at 2", {2560, 1600}, 2.0f}};
    for (const char* style : {"SC", "BC"}) {
        store->setString("BSC", style);
        store->setInt("HanTog", std::string(style) == "SC" ? 0 : 2);
        store->setString("HC", "RHS");
        launch(1);
        frames(2);
        const std::string side = "Canvas/KestrelCanvasRHS/";
        std::vector<std::string> driving = {"Accelerator", "Brake", "Handbrake", "ScrollbarGR", "GearButton"};
        if (std::string(style) == "SC") driving.push_back("SteeringWheel");
        else driving.insert(driving.end(), {"TurnButtons/TurnLeft", "TurnButtons/TurnRight"});
        const std::vector<std::string> header = {"Canvas/CanvasHeader/BackButton", "Canvas/CanvasHeader/StL"};
        const ScreenLayout plain(*engine, screens[0].pixels);
        for (const Screen& s : screens) {
            const float density = 160.0f / 25.4f * s.cssPixelsPerDrawn;
            pk::ScreenDensity::setEstimate(density);
            const ScreenLayout at(*engine, s.pixels);
            std::vector<std::pair<std::string, pk::ScreenRect>> all;
            for (const auto& name : driving) all.emplace_back(side + name, at.rect(side + name));
            for (const auto& path : header) all.emplace_back(path, at.rect(path));
            for (std::size_t i = 0; i < all.size(); ++i) {
                const auto& [path, r] = all[i];
                const float least = (i < driving.size() ? 9.0f : 7.0f) * density - 0.5f;
                EXPECT_GE(std::min(r.w, r.h), least) << s.name << ", " << style << ": " << path << " " << r << " is "
                                                     << std::min(r.w, r.h) / density << " mm across";
                EXPECT_TRUE(inside(r, pk::ScreenRect{0, 0, s.pixels.x, s.pixels.y})) << s.name << ": " << path << " " << r;
                for (std::size_t j = i + 1; j < all.size(); ++j)
                    EXPECT_FALSE(overlap(r, all[j].second)) << s.name << ", " << style << ": " << path << " " << r << " and "
                                                            << all[j].first << " " << all[j].second;
            }
            if (s.cssPixelsPerDrawn == 3.0f) {
                // The pedal keeps the corner it is anchored to.
                const pk::ScreenRect was = plain.rect(side + "Accelerator"), now = at.rect(side + "Accelerator");
                EXPECT_NEAR(now.x + now.w, was.x + was.w, 0.5f);
                EXPECT_NEAR(now.y + now.h, was.y + was.h, 0.5f);
            }
            forgetDensity();
        }
    }
}

TEST_F(LevelControlsSizeTest, TheRulerStoresTheCalibrationAndResetForgetsIt) {
    pk::ScreenDensity::setEstimate(10.0f);
    launch(kMainMenu);
    frames(2);
    auto& page = pk::create("Ruler");
    auto& slider = pk::create("Slider", &page).add<pk::Slider>();
    auto& readout = pk::create("Readout", &page).add<pk::Text>();
    auto& ruler = page.add<ScreenCalibration>();
    ruler.slider = &slider;
    ruler.readout = &readout;
    page.setActive(false);
    page.setActive(true);
    EXPECT_FLOAT_EQ(slider.value(), 0.5f) << "the estimate sits in the middle";
    slider.setValue(1.0f);
    ruler.Calibrate();
    EXPECT_FLOAT_EQ(store->getFloat("PxPerMm"), 15.0f);
    EXPECT_FLOAT_EQ(pk::ScreenDensity::pxPerMm(), 15.0f);
    EXPECT_EQ(readout.text(), "15.0 px/mm");
    ruler.ResetCalibration();
    EXPECT_FALSE(store->hasKey("PxPerMm"));
    EXPECT_FLOAT_EQ(pk::ScreenDensity::pxPerMm(), 10.0f);
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);

    // Read back at the next start; a stored value that is no density is logged and left out.
    store->setFloat("PxPerMm", 12.5f);
    ScreenCalibration::applyStored();
    EXPECT_FLOAT_EQ(pk::ScreenDensity::pxPerMm(), 12.5f);
    for (float bad : {-3.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f}) {
        store->setFloat("PxPerMm", bad);
        ScreenCalibration::applyStored();
        EXPECT_FLOAT_EQ(pk::ScreenDensity::pxPerMm(), 10.0f) << bad;
    }
    EXPECT_TRUE(pk::Log::contains("Stored setting \"PxPerMm\" is no screen density"));
}

}  // namespace

namespace {

// Every pressable widget shown, in drawing order.
std::vector<const pk::UiNode*> pressables(const ScreenLayout& at) {
    std::vector<const pk::UiNode*> out;
    for (const pk::UiNode& node : at.layout().nodes())
        if ((node.object->get<pk::Button>() || node.object->get<pk::Toggle>() || node.object->get<pk::Dropdown>()) &&
            !node.clip.intersect(node.rect).empty())
            out.push_back(&node);
    return out;
}

TEST_F(LevelControlsSizeTest, MenuButtonsReach7MmOnAPhoneAndTheSettingsDialogGrowsNoneOverAnother) {
    launch(kMainMenu);
    frames(5);
    const float density = 160.0f / 25.4f * 3.0f;
    pk::ScreenDensity::setEstimate(density);
    // The front page has room for every button at 7 mm.
    const ScreenLayout front(*engine, {2532, 1170});
    const auto buttons = pressables(front);
    ASSERT_GT(buttons.size(), 5u);
    for (const pk::UiNode* b : buttons)
        EXPECT_GE(std::min(b->rect.w, b->rect.h), 7.0f * density - 0.5f) << b->object->path() << " " << b->rect;
    // On the settings dialog's pages nothing grown covers a control it was clear of, whichever
    // branch of the page each is in.
    for (const char* page : {"Canvas/SettingsDialog", "Canvas/SettingsDialog/ControlsView"}) {
        engine->findPath(page)->setActive(true);
        pk::ScreenDensity::setEstimate(0.0f);
        const ScreenLayout plain(*engine, {2532, 1170});
        pk::ScreenDensity::setEstimate(density);
        const ScreenLayout grown(*engine, {2532, 1170});
        const auto shown = pressables(grown);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const pk::ScreenRect was = plain.rect(shown[i]->object->path());
            EXPECT_GE(shown[i]->rect.w, was.w - 0.5f) << shown[i]->object->path();
            EXPECT_GE(shown[i]->rect.h, was.h - 0.5f) << shown[i]->object->path();
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (!overlap(plain.rect(shown[i]->object->path()), plain.rect(shown[j]->object->path())))
                    EXPECT_FALSE(overlap(shown[i]->rect, shown[j]->rect))
                        << shown[i]->object->path() << " " << shown[i]->rect << " and " << shown[j]->object->path() << " "
                        << shown[j]->rect;
        }
    }
}

}  // namespace

namespace {

// Every control of a page shown, sliders too, in drawing order.
std::vector<const pk::UiNode*> controlsUnder(const ScreenLayout& at, const std::string& page) {
    std::vector<const pk::UiNode*> out;
    for (const pk::UiNode* node : at.under(page))
        if (node->object->get<pk::Button>() || node->object->get<pk::Toggle>() || node->object->get<pk::Dropdown>() ||
            node->object->get<pk::Slider>())
            out.push_back(node);
    return out;
}

TEST_F(LevelControlsSizeTest, EveryControlOfBothSettingsPagesReaches7MmOnAPhoneAndATabletNoneOverAnother) {
    launch(kMainMenu);
    frames(5);
    struct Screen {
        const char* name;
        pk::Vec2 pixels;
        float ratio;
    };
    const Screen screens[] = {{"6.1-inch phone, 844 x 390 at 3", {2532, 1170}, 3.0f},
                              {"10-inch tablet, 1280 x 800 at 2", {2560, 1600}, 2.0f}};
    engine->findPath("Canvas/SettingsDialog")->setActive(true);
    for (const Screen& s : screens) {
        const float density = 160.0f / 25.4f * s.ratio;
        pk::ScreenDensity::setEstimate(density);
        for (bool second : {false, true}) {
            engine->findPath("Canvas/SettingsDialog/ControlsView")->setActive(second);
            const ScreenLayout at(*engine, s.pixels);
            // The second page is drawn over the first: only its own controls are there to press.
            const std::vector<const pk::UiNode*> shown =
                controlsUnder(at, second ? "Canvas/SettingsDialog/ControlsView" : "Canvas/SettingsDialog");
            ASSERT_GT(shown.size(), 10u) << s.name;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const pk::ScreenRect& r = shown[i]->rect;
                const std::string path = shown[i]->object->path();
                EXPECT_GE(std::min(r.w, r.h), 7.0f * density - 0.5f)
                    << s.name << ": " << path << " " << r << " is " << std::min(r.w, r.h) / density << " mm across";
                EXPECT_TRUE(inside(r, pk::ScreenRect{0, 0, s.pixels.x, s.pixels.y})) << s.name << ": " << path << " " << r;
                for (std::size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_FALSE(overlap(r, shown[j]->rect))
                        << s.name << ": " << path << " " << r << " and " << shown[j]->object->path() << " " << shown[j]->rect;
            }
        }
        forgetDensity();
    }
}

}  // namespace
