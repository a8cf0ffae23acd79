// Every level played by the autoplay bot through the real physics and the on-screen controls:
// each must be won with at least a quarter of its time to spare, while holding the
// accelerator down and steering straight ahead wins none after the first few. Each level's
// time follows from its route, not from how fast the bot happens to be.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "bot/LevelRun.h"
#include "bot/LevelTime.h"
#include "level/CarController.h"
#include "level/UiManager.h"
#include "level/ParkScore.h"
#include "platform/engine/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"
#include "platform/visual/Camera.h"
#include "world/CameraClearance.h"
#include "world/CameraView.h"
#include "world/VehicleCamera.h"

namespace {

constexpr int kLastPractice = scenes::kMainLevels + 1 + scenes::kPracticeLevels;
constexpr int kNaiveMayWin = 3;  // the first levels are a straight drive into a bay

// Whether the camera shows the car while the bot plays: at the start no wall, container or
// parked car stands between the car and the camera on the ground plan, and after the first
// second the line from the camera to the car's roof meets nothing that hides it.
class CameraSight {
public:
    void operator()(double seconds) {
        const VehicleCamera* rig = VehicleCamera::Instance.get();
        const CarController* car = CarController::Instance.get();
        if (!rig || !car || rig->object().childCount() == 0) return;
        const pk::Vec3 camera = rig->object().child(0).transform().position();
        const pk::Vec3 origin = car->transform().position();
        if (seconds == 0.0) {
            for (const pk::BoxCollider* box : blockers())
                if (crossesOnPlan(*box, origin, camera)) startBlockers += (startBlockers.empty() ? "" : ", ") + box->object().name;
            return;
        }
        if (seconds < 1.0) return;
        const pk::Vec3 roof = roofOf(*car);
        const pk::Vec3 line = roof - camera;
        if (pk::PhysicsWorld::current().raycast(camera, line, glm::length(line), CameraClearance::kBlocksViewMask)) {
            if (hiddenFrames++ == 0) firstHidden = seconds;
        }
    }
    std::string startBlockers;
    int hiddenFrames = 0;
    double firstHidden = 0.0;

private:
    static std::vector<const pk::BoxCollider*> blockers() {
        std::vector<const pk::BoxCollider*> found;
        for (const auto& root : pk::Engine::current().activeScene().roots())
            for (const pk::BoxCollider* box : root->getAllInChildren<pk::BoxCollider>(false))
                if (box->object().layer == CameraClearance::kBlocksViewLayer && !box->isTrigger) found.push_back(box);
        return found;
    }
    // The segment from `a` to `b`, seen from above, against the box's footprint.
    static bool crossesOnPlan(const pk::BoxCollider& box, const pk::Vec3& a, const pk::Vec3& b) {
        const pk::Transform& t = box.object().transform();
        const pk::Quat inv = glm::inverse(t.rotation());
        const pk::Vec3 la = inv * (a - t.position()) - box.center, lb = inv * (b - t.position()) - box.center;
        const float half[2] = {box.size.x * 0.5f, box.size.z * 0.5f};
        const float from[2] = {la.x, la.z}, d[2] = {lb.x - la.x, lb.z - la.z};
        float enter = 0.0f, leave = 1.0f;
        for (int i = 0; i < 2; ++i) {
            if (std::abs(d[i]) < 1e-9f) {
                if (std::abs(from[i]) > half[i]) return false;
                continue;
            }
            float t0 = (-half[i] - from[i]) / d[i], t1 = (half[i] - from[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        return true;
    }
    // The top of the car's body, over its middle.
    static pk::Vec3 roofOf(const CarController& car) {
        for (const pk::BoxCollider* box : car.object().getAllInChildren<pk::BoxCollider>(false))
            if (!box->isTrigger) {
                const pk::Transform& t = box->object().transform();
                return t.position() + t.rotation() * (box->center + pk::Vec3(0.0f, box->size.y * 0.5f, 0.0f));
            }
        return car.transform().position();
    }
};

// Whether, in the last 10 m of the bot's route, the car's and the bay's corners as drawn at
// 1280x720 stay outside every on-screen control of either side's layout.
class ControlsClear {
public:
    static constexpr pk::Vec2 kScreen{1280.0f, 720.0f};

    void operator()(double seconds) {
        pk::Engine& engine = pk::Engine::current();
        if (seconds == 0.0) {
            rects = controlRects(engine);
            route = engine.findPath("Autopilot") ? engine.findPath("Autopilot")->get<RouteDriver>() : nullptr;
            return;
        }
        const RouteDriver* bot = route.get();
        const CarController* car = CarController::Instance.get();
        const VehicleCamera* rig = VehicleCamera::Instance.get();
        // Once the level is decided its result screens and replays have the picture.
        const bool decided = UiManager::Instance && UiManager::Instance->gameOver;
        if (!bot || !car || !rig || decided || remaining(*bot, car->transform().position()) > 10.0f) return;
        ++checked;
        const pk::SceneObject& camera = rig->object().child(0);
        const pk::Camera* lens = camera.get<pk::Camera>();
        for (const auto& [what, points] : {std::pair{"car", carCorners(*car)}, std::pair{"bay", bayCorners(engine)}})
            for (const pk::Vec3& p : points) {
                const std::optional<pk::Vec2> at = project(camera.transform(), lens ? lens->drawnFieldOfView() : 60.0f, p);
                if (!at) continue;
                for (const auto& [name, r] : rects)
                    if (r.contains(*at)) {
                        if (clashes++ == 0) firstClash = std::string(what) + " under " + name + " at " + std::to_string(seconds) + " s";
                        break;
                    }
            }
    }
    int checked = 0, clashes = 0;
    std::string firstClash;

private:
    // Metres of the route still ahead: to the point the bot drives to, then point to point.
    static float remaining(const RouteDriver& bot, const pk::Vec3& car) {
        const auto& pts = bot.route.points;
        if (bot.pointIndex() >= pts.size()) return 0.0f;
        auto flat = [](pk::Vec3 v) { return pk::Vec2(v.x, v.z); };
        float left = glm::distance(flat(car), flat(pts[bot.pointIndex()].at));
        for (std::size_t i = bot.pointIndex(); i + 1 < pts.size(); ++i) left += glm::distance(flat(pts[i].at), flat(pts[i + 1].at));
        return left;
    }
    static bool under(const pk::SceneObject& o, const pk::SceneObject& holder) {
        for (const pk::SceneObject* p = &o; p; p = p->parent())
            if (p == &holder) return true;
        return false;
    }
    // Every control (what a finger can press or drag) of both layouts and the header, each
    // side's canvas shown in turn.
    static std::vector<std::pair<std::string, pk::ScreenRect>> controlRects(pk::Engine& engine) {
        std::vector<std::pair<std::string, pk::ScreenRect>> out;
        pk::SceneObject* left = engine.findPath("Canvas/KestrelCanvas");
        pk::SceneObject* right = engine.findPath("Canvas/KestrelCanvasRHS");
        pk::SceneObject* header = engine.findPath("Canvas/CanvasHeader");
        if (!left || !right || !header) return out;
        const bool leftWas = left->activeSelf(), rightWas = right->activeSelf();
        for (pk::SceneObject* side : {left, right}) {
            left->setActive(side == left);
            right->setActive(side == right);
            pk::UiLayout layout;
            layout.compute(engine, kScreen, pk::SafeInsets{});
            for (const pk::UiNode& node : layout.nodes()) {
                const pk::SceneObject& o = *node.object;
                const bool control = o.get<pk::Button>() || o.get<pk::HoldButton>() || o.get<pk::Slider>() ||
                                     o.get<pk::Scrollbar>() || o.get<pk::Toggle>();
                if (control && !node.rect.empty() && (under(o, *side) || under(o, *header)))
                    out.emplace_back(side->name + ": " + o.path(), node.rect);
            }
        }
        left->setActive(leftWas);
        right->setActive(rightWas);
        return out;
    }
    static std::vector<pk::Vec3> boxCorners(const pk::Transform& t, const pk::Vec3& centre, const pk::Vec3& half) {
        std::vector<pk::Vec3> out;
        for (float x : {-1.0f, 1.0f})
            for (float y : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f}) out.push_back(t.position() + t.rotation() * (centre + half * pk::Vec3(x, y, z)));
        return out;
    }
    static std::vector<pk::Vec3> carCorners(const CarController& car) {
        for (const pk::BoxCollider* box : car.object().getAllInChildren<pk::BoxCollider>(false))
            if (!box->isTrigger) return boxCorners(box->object().transform(), box->center, box->size * 0.5f);
        return {car.transform().position()};
    }
    // The painted bay (2.8 by 5.8 m) on the floor of the parking volume.
    static std::vector<pk::Vec3> bayCorners(pk::Engine& engine) {
        const pk::SceneObject* parking = engine.findPath("ParkingArea");
        const pk::BoxCollider* area = parking ? parking->get<pk::BoxCollider>() : nullptr;
        if (!area) return {};
        return boxCorners(parking->transform(), pk::Vec3(0.0f, -area->size.y * 0.5f, 0.0f), pk::Vec3(1.4f, 0.0f, 2.9f));
    }
    // Where `p` is drawn, in pixels from the top left; nothing when it is behind the camera.
    static std::optional<pk::Vec2> project(const pk::Transform& camera, float fovDegrees, const pk::Vec3& p) {
        const pk::Vec3 local = glm::inverse(camera.rotation()) * (p - camera.position());
        if (local.z <= 0.3f) return std::nullopt;
        const float f = std::tan(glm::radians(fovDegrees) * 0.5f);
        const float x = local.x / (local.z * f * kScreen.x / kScreen.y), y = local.y / (local.z * f);
        return pk::Vec2((1.0f + x) * 0.5f * kScreen.x, (1.0f - y) * 0.5f * kScreen.y);
    }
    std::vector<std::pair<std::string, pk::ScreenRect>> rects;
    pk::Ref<RouteDriver> route;
};

class BotLevelsTest : public GameFixture {
protected:
    bot::RunResult play(int index, RouteDriver::Mode mode, double seconds, const bot::FrameWatch& watch = {}) {
        launch(index);
        bot::RunResult r = bot::playLevel(*engine, index, mode, seconds, watch);
        pk::Input::releaseAll();
        return r;
    }
};

TEST_F(BotLevelsTest, TheBotWinsEveryLevelWithTimeToSpareAndFullThrottleDoesNot) {
    std::printf("%-12s %8s %8s %8s  %s\n", "level", "bot s", "time s", "left s", "full throttle");
    for (int index = 1; index <= kLastPractice; ++index) {
        CameraSight sight;
        const bot::RunResult r = play(index, RouteDriver::Mode::Route, 600.0, std::ref(sight));
        ASSERT_TRUE(r.error.empty()) << index << ": " << r.error;
        const std::string name = engine->activeSceneName();
        EXPECT_EQ(sight.startBlockers, "") << name << ": the camera starts behind these on the ground plan";
        EXPECT_EQ(sight.hiddenFrames, 0) << name << ": the car's roof is hidden from the camera, first at "
                                         << sight.firstHidden << " s";
        EXPECT_TRUE(r.won) << name << ": " << bot::describe(r);
        EXPECT_GE(r.timeLeft, 0.25f * r.levelTime) << name << ": " << bot::describe(r);
        // The bot parks as a careful player does: every level's loosest star is within reach.
        const ParkScore* park = ParkScore::Instance.get();
        ASSERT_NE(park, nullptr) << name;
        EXPECT_TRUE(park->measured) << name;
        EXPECT_GE(park->stars, 1) << name << ": " << park->describe();
        std::printf("%-12s park: %+6.0f cm across %+6.0f cm deep %+5.1f deg %4.1f km/h %d touches: score %d, %d stars\n",
                    name.c_str(), park->lateralCm, park->longitudinalCm, park->headingDeg, park->speedKmh,
                    park->contacts, park->score, park->stars);

        const bot::RunResult naive = play(index, RouteDriver::Mode::FullThrottle, r.levelTime + 2.0);
        if (index > kNaiveMayWin) EXPECT_FALSE(naive.won) << name << " is won with the accelerator held down";
        std::printf("%-12s %8.1f %8.0f %8.1f  %s\n", name.c_str(), r.seconds, r.levelTime, r.timeLeft,
                    bot::describe(naive).c_str());
    }
}

// In the high and top views the car and the bay keep clear of the controls while parking.
TEST_F(BotLevelsTest, InTheHighAndTopViewsTheCarAndTheBayStayClearOfTheControlsNearTheEnd) {
    for (const char* view : {"high", "top"}) {
        store->setString(CameraView::kKey, view);
        for (int index = 1; index <= kLastPractice; ++index) {
            ControlsClear clear;
            const bot::RunResult r = play(index, RouteDriver::Mode::Route, 600.0, std::ref(clear));
            ASSERT_TRUE(r.error.empty()) << index << ": " << r.error;
            const std::string name = engine->activeSceneName();
            EXPECT_TRUE(r.won) << view << " " << name << ": the view must not change the drive";
            EXPECT_GT(clear.checked, 0) << view << " " << name;
            EXPECT_EQ(clear.clashes, 0) << view << " " << name << ": " << clear.firstClash;
        }
    }
}

TEST_F(BotLevelsTest, InTheCityTheBotDrivesItsLoopForMinutesWithoutLosing) {
    const bot::RunResult r = play(scenes::kCityIndex, RouteDriver::Mode::Route, 240.0);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.lost) << bot::describe(r);
    EXPECT_FALSE(r.won) << "the loop keeps clear of the car park";
    EXPECT_GE(r.laps, 1);
    std::printf("Mycity: %s, %d laps\n", bot::describe(r).c_str(), r.laps);
}

TEST(LevelTimes, EachLevelsTimeComesFromItsRoute) {
    for (int index = 1; index <= kLastPractice; ++index) {
        const std::string file = scenes::levelFileOf(index);
        const scenes::LevelParse parsed = scenes::loadLevelFile(file);
        ASSERT_TRUE(parsed.level) << parsed.error;
        EXPECT_FALSE(parsed.level->route.points.empty()) << file << " has no route";
        EXPECT_FLOAT_EQ(parsed.level->time, bot::levelTimeFor(*parsed.level)) << file;
    }
}

}  // namespace
