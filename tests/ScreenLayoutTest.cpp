// The screens as a player sees them, laid out at a 16:9 phone's and a 4:3 tablet's size: labels
// inside their panels, panels clear of each other, the showroom's texts and arrows clear of the
// car on the turntable.
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "MainMenuFixture.h"
#include "ScreenLayout.h"
#include "garage/BrandBadge.h"
#include "garage/CarTable.h"
#include "garage/ShopScript.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/visual/Camera.h"
#include "platform/visual/Visual.h"

namespace {

// Each test steers the live menu into a state through the fixture, lets some frames run, then
// measures it with ScreenLayout and compares boxes in pixels using inside and overlap; nothing is
// drawn. ScreenLayout computes its boxes once, in its constructor, so it must be built after the
// state change and anew for each size. The car has no box in the UI layout, so carOnScreen
// projects its shapes into the same pixel space. The third size here is wider than the other two,
// 21:9.
const pk::Vec2 kScreens[] = {{1920.0f, 1080.0f}, {1440.0f, 1080.0f}, {2520.0f, 1080.0f}};

// Where the car's shapes land on screen, seen through the showroom's camera as the world pass
// draws it, over a whole turn of the turntable.
pk::ScreenRect carOnScreen(pk::SceneObject& model, const pk::SceneObject& cameraObject, pk::Vec2 screen) {
    const float fov = cameraObject.get<pk::Camera>()->fieldOfView;
    const pk::Vec3 eye = cameraObject.transform().position();
    const pk::Quat look = cameraObject.transform().rotation();
    const glm::mat4 view = glm::lookAt(eye, eye + look * pk::Vec3(0, 0, 1), look * pk::Vec3(0, 1, 0));
    // glm's right-handed lookAt, with the camera looking along +Z and +Y up, puts +X on the left;
    // the scale by -1 in x mirrors it back to the right.
    const glm::mat4 proj = glm::scale(glm::mat4(1.0f), pk::Vec3(-1, 1, 1)) *
                           glm::perspective(glm::radians(fov), screen.x / screen.y, 0.3f, 600.0f);
    // The bounds start inverted, so the first corner projected sets all four.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    // The live scene's model is turned in place, so its own rotation is kept here and put back
    // after the loop; otherwise later checks would see it at 355 degrees.
    const pk::Quat rest = model.transform().localRotation();
    // The result is the union over 72 poses, so a part counts as clear only if it misses the car's
    // box for the whole turn.
    for (int degrees = 0; degrees < 360; degrees += 5) {
        model.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, static_cast<float>(degrees), 0.0f)));
        for (const pk::Visual* v : model.getAllInChildren<pk::Visual>(true)) {
            const pk::Transform& t = v->object().transform();
            for (int c = 0; c < 8; ++c) {
                // The three bits of c pick the sign on each axis: c = 5 (binary 101) gives +x, -y,
                // +z.
                const pk::Vec3 corner = v->offset() + v->size() * 0.5f * pk::Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
                const glm::vec4 clip = proj * view * glm::vec4(t.transformPoint(corner), 1.0f);
                // Dividing by w gives -1 to 1, which is mapped to pixels with y flipped so the top
                // is 0: at 1920x1080, (0.5, 0.5) lands at (1440, 270). This needs the corner in
                // front of the camera, where w is positive.
                const float x = (clip.x / clip.w * 0.5f + 0.5f) * screen.x, y = (0.5f - clip.y / clip.w * 0.5f) * screen.y;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    model.transform().setLocalRotation(rest);
    return pk::ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

class ShowroomLayout : public MainMenuFixture {
protected:
    void SetUp() override {
        MainMenuFixture::SetUp();
        launchMenu();
        menu().onboarding = false;
        // The list test relies on this 2: entries 1 and 2 are owned, 3 is for sale and 4 is
        // locked. It is stored before updateVariables runs.
        store->setInt("UnlC", 2);
        data().updateVariables();
    }
    // Turns the showroom UI off before choosing the car, so that turning it on is a fresh
    // activation even when another car was already on show. Cars count from 0 here.
    void show(int car) {
        at("Canvas/ShowroomUI").setActive(false);
        data().selectedCarInShowroom = car;
        at("Canvas/ShowroomUI").setActive(true);
        at("Canvas/ShowRoom").setActive(true);
        frames(2);
    }
};

TEST_F(ShowroomLayout, NameBadgeStarsAndArrowsStayClearOfEveryCarOnTheTurntable) {
    const std::string ui = "Canvas/ShowroomUI/";
    pk::SceneObject& camera = at("Canvas/ShowRoom/ShowroomCamera");
    for (int car = 0; car < CarTable::game().count(); ++car) {
        show(car);
        for (pk::Vec2 screen : kScreens) {
            SCOPED_TRACE(testing::Message() << CarTable::game().cars()[car].name << " at " << screen.x << "x" << screen.y);
            const ScreenLayout laid(*engine, screen);
            const pk::ScreenRect body = carOnScreen(at("Canvas/ShowRoom/ShowCars/Car" + std::to_string(car)), camera, screen);
            for (const char* part : {"CarName", "Tab", "Stars", "NextButton", "PrevButton", "Ratings", "PlayButton", "BuyButton"}) {
                // Which parts show depends on the car, and rect() fails the test for a hidden one,
                // so hidden parts are skipped.
                if (!laid.shown(ui + part)) continue;
                EXPECT_FALSE(overlap(laid.rect(ui + part), body)) << part << " " << laid.rect(ui + part) << " car " << body;
                for (const char* header : {"Canvas/Header/Coins", "Canvas/Header/Coins/CoinIcon", "Canvas/Header/BackButton",
                                           "Canvas/Header/HomeButton"})
                    if (laid.shown(header))
                        EXPECT_FALSE(overlap(laid.rect(ui + part), laid.rect(header))) << part << " under " << header;
            }
        }
    }
}

// The car list's entries with two cars owned: owned, for sale and locked each keep their parts
// inside the entry, and the buy button, the padlock and the price clear of the car's picture.
TEST_F(ShowroomLayout, TheCarListsEntriesKeepTheirPartsInsideAndOffThePicture) {
    menu().CarSelectionButton(false);
    at("Canvas/CarsList").setActive(true);
    frames(2);
    for (pk::Vec2 screen : kScreens) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const ScreenLayout laid(*engine, screen);
        // Entries are named from Car1, unlike the showroom's models, which start at Car0; hence
        // the inclusive upper bound.
        for (int car = 1; car <= CarTable::game().count(); ++car) {
            const std::string entry = "Canvas/CarsList/Entries/Car" + std::to_string(car);
            const pk::ScreenRect box = laid.rect(entry);
            for (const pk::UiNode* node : laid.under(entry)) EXPECT_TRUE(inside(node->rect, box)) << node->object->path();
            const pk::ScreenRect picture = laid.rect(entry + "/Picture");
            for (const char* part : {"Buy", "Locked", "Mask/Price", "Rank"})
                if (laid.shown(entry + "/" + part))
                    EXPECT_FALSE(overlap(laid.rect(entry + "/" + part), picture)) << entry << "/" << part;
        }
        EXPECT_TRUE(laid.shown("Canvas/CarsList/Entries/Car3/Buy")) << "the next car in order is for sale";
        EXPECT_TRUE(laid.shown("Canvas/CarsList/Entries/Car4/Locked")) << "the one after it is locked";
    }
}

// The brand tab is the brand's own badge, drawn from shapes: a plate and its name, inside the tab.
TEST_F(ShowroomLayout, TheBrandTabShowsTheBadgeOfTheCarsBrand) {
    const struct {
        int car;
        const char* badge;
        // Cars 0 and 1 share a badge, and the last case returns to car 1, so both keeping a badge
        // and going back to an earlier one are covered.
        const char* name;
    } cases[] = {{0, "BadgeTolva", "TOLVA"}, {1, "BadgeTolva", "TOLVA"}, {2, "BadgeVireo", "VIREO"}, {3, "BadgeOxbow", "OXBOW"}, {1, "BadgeTolva", "TOLVA"}};
    pk::SceneObject& tab = at("Canvas/ShowroomUI/Tab");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.car);
        show(c.car);
        EXPECT_EQ(tab.get<pk::Image>()->sprite(), c.badge);
        EXPECT_EQ(tab.get<BrandBadge>()->shown(), c.badge);
        int shownBadges = 0;
        // Counts the tab's direct children that are switched on themselves, so a badge left on
        // from the previous case makes the sum 2.
        for (auto& child : tab.children()) shownBadges += child->activeSelf() ? 1 : 0;
        EXPECT_EQ(shownBadges, 1) << "the badge of the car shown before is gone";
        const ScreenLayout laid(*engine);
        const std::string badge = "Canvas/ShowroomUI/Tab/" + std::string(c.badge);
        ASSERT_TRUE(laid.shown(badge + "/Plate"));
        EXPECT_TRUE(inside(laid.rect(badge + "/Plate"), laid.rect("Canvas/ShowroomUI/Tab")));
        EXPECT_EQ(at(badge + "/Label").get<pk::Text>()->text(), c.name);
        EXPECT_TRUE(inside(laid.rect(badge + "/Label"), laid.rect("Canvas/ShowroomUI/Tab")));
    }
    EXPECT_FALSE(pk::Log::contains("no badge for"));
}

}  // namespace
