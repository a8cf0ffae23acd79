// Traffic: the pool follows the target density, and active cars drive their loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/traffic/TrafficController.h"

namespace {

using pk::SceneObject;
using pk::TrafficController;
using pk::Vec3;

// Counts how often a pooled car wakes, to show cars are built asleep.
class TrafficCarProbe : public pk::Component {
    PK_COMPONENT(TrafficCarProbe)
public:
    // Runs when the car is activated, so a car built asleep keeps 0, and parking then waking one
    // adds exactly 1.
    void onEnable() override { ++enables; }
    int enables = 0;
};

// A 10 m square on the ground: 40 m round.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

// Each test gets a fresh engine. makeController() builds a controller whose cars carry the probe,
// frames() lets it work, and awakeCars() checks its own count against the real state of the car
// objects.
class TrafficTest : public ::testing::Test {
protected:
    // The log is reached through static calls rather than the engine, so a line from an earlier
    // test could otherwise satisfy a contains() check here.
    void SetUp() override { pk::Log::clear(); }

    // Fields are set before the controller wakes, as a scene build does.
    TrafficController& makeController(int pool, float density, std::vector<std::vector<Vec3>> loops = {kSquare}) {
        engine.beginBuild();
        SceneObject& o = pk::create("Traffic");
        auto& t = o.add<TrafficController>();
        t.carTemplate = pk::Template{"TrafficCar", [](SceneObject& root) { root.add<TrafficCarProbe>(); }};
        t.poolSize = pool;
        t.targetDensity = density;
        t.loops = std::move(loops);
        t.speed = 10.0f;
        // The pool exists once the build ends: tests read poolCount() straight after this, with no
        // frame run.
        engine.endBuild();
        return t;
    }
    // dt is in seconds. The default, with the speed of 10 set above, moves a car 1 m per frame.
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // Asks the cars themselves instead of trusting activeCount(), so a count that drifts from the
    // real objects shows up.
    static int awakeCars(const TrafficController& t) {
        int n = 0;
        for (SceneObject* car : t.pool()) n += car->activeInHierarchy() ? 1 : 0;
        return n;
    }

    pk::Engine engine;
};

TEST_F(TrafficTest, PoolIsBuiltAsleepAndActiveCountMovesStepwiseToTheTarget) {
    struct Case {
        float density;
        int expected;
    };
    // A quarter of 10 cars is 2.5 and must give 3, so a half rounds up. Densities of 1.7 and -1
    // are held to the range 0 to 1, and a NaN counts as no traffic.
    const Case cases[] = {{0.0f, 0}, {0.25f, 3}, {0.5f, 5}, {1.0f, 10}, {1.7f, 10}, {-1.0f, 0},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        TrafficController& t = makeController(10, c.density);
        // Set after the build, which is early enough: cars are first woken in a frame, not while
        // the pool is made.
        t.changesPerFrame = 2;
        ASSERT_EQ(t.poolCount(), 10);
        EXPECT_EQ(t.activeCount(), 0);
        for (SceneObject* car : t.pool()) EXPECT_EQ(car->get<TrafficCarProbe>()->enables, 0);
        EXPECT_EQ(t.targetCount(), c.expected);

        int previous = 0;
        // Reaching 10 cars at 2 per frame takes 5 frames; the other 3 show that the count stays at
        // its target.
        for (int f = 0; f < 8; ++f) {
            frames(1);
            const int now = t.activeCount();
            // The absolute difference limits steps down as well as up, so overshooting and
            // correcting in one large jump would fail too.
            EXPECT_LE(std::abs(now - previous), 2) << "frame " << f;
            EXPECT_LE(now, t.poolCount());
            EXPECT_EQ(awakeCars(t), now);
            previous = now;
        }
        EXPECT_EQ(t.activeCount(), c.expected);
        // The cases share one engine, so this controller has to go before the next is built; the
        // frame after it lets the removal take place.
        pk::destroy(t.object());
        frames(1);
    }
}

TEST_F(TrafficTest, LoweringTheDensityParksTheLastCarsWoken) {
    TrafficController& t = makeController(6, 1.0f);
    // More changes than there are cars, so one frame is enough to wake or park whatever is needed.
    t.changesPerFrame = 10;
    frames(1);
    ASSERT_EQ(t.activeCount(), 6);
    // A copy, so that index i means the same car in both checks below, whatever order the
    // controller keeps later.
    const std::vector<SceneObject*> pool = t.pool();

    // The controller was built with density 1.0, and writing that same value back below must wake
    // the parked cars. This holds because the count set here replaces the density instead of
    // sitting beside it.
    t.setTargetCount(2);
    frames(1);
    EXPECT_EQ(t.activeCount(), 2);
    for (std::size_t i = 0; i < pool.size(); ++i) EXPECT_EQ(pool[i]->activeSelf(), i < 2) << i;

    // Woken again, each car wakes once more; none has been woken while parked.
    t.targetDensity = 1.0f;
    frames(1);
    // Cars 0 and 1 stayed awake throughout and have woken once. The other four were parked and
    // woken again, which makes two.
    for (std::size_t i = 0; i < pool.size(); ++i) EXPECT_EQ(pool[i]->get<TrafficCarProbe>()->enables, i < 2 ? 1 : 2);
}

TEST_F(TrafficTest, TargetCountRoundTripsForEveryCount) {
    TrafficController& t = makeController(40, 0.0f);
    // The target is kept as a float fraction of the pool: 29 of 40 is 0.725, and turning that back
    // into a count must give 29, not 28. Rounding could slip at a single count, hence the full
    // range.
    for (int n = 0; n <= 40; ++n) {
        t.setTargetCount(n);
        EXPECT_EQ(t.targetCount(), n);
    }
    // Counts beyond the pool are held to its ends: 55 becomes 40, and -3 becomes 0.
    t.setTargetCount(55);
    EXPECT_EQ(t.targetCount(), 40);
    t.setTargetCount(-3);
    EXPECT_EQ(t.targetCount(), 0);
}

TEST_F(TrafficTest, ActiveCarsDriveRoundTheLoopFacingTheWayTheyGo) {
    TrafficController& t = makeController(1, 1.0f);
    frames(1);  // wakes and drives 1 m
    SceneObject& car = *t.pool()[0];
    ASSERT_TRUE(car.activeSelf());
    EXPECT_FLOAT_EQ(t.loopLength(0), 40.0f);

    struct Stop {
        int frames;
        Vec3 position;
        Vec3 forward;
    };
    // 10 m/s in 0.1 s frames: 1 m per frame. Times run from the end of the first frame.
    const Stop stops[] = {
        {4, {5, 0, 0}, {1, 0, 0}},     // first leg, along +X
        {10, {10, 0, 5}, {0, 0, 1}},   // second leg, along +Z
        {10, {5, 0, 10}, {-1, 0, 0}},  // third, back along -X
        {10, {0, 0, 5}, {0, 0, -1}},   // last leg, closing the loop
        {10, {5, 0, 0}, {1, 0, 0}},    // round again
    };
    // The stops add up. The car is 1 m along after the first frame, then at 5, 15, 25, 35 and 45
    // m. At 15 m it has finished the 10 m first leg and is 5 m up the second, at (10, 0, 5); 45 m
    // is past the 40 m loop and wraps to 5.
    for (const Stop& s : stops) {
        frames(s.frames);
        const Vec3 p = car.transform().position();
        const Vec3 f = car.transform().forward();
        // The position comes from many added float steps, so it is compared within a millimetre
        // and not exactly.
        EXPECT_NEAR(glm::distance(p, s.position), 0.0f, 1e-3f) << p.x << "," << p.y << "," << p.z;
        EXPECT_NEAR(glm::distance(f, s.forward), 0.0f, 1e-3f) << f.x << "," << f.y << "," << f.z;
    }

    // A frozen clock stops the traffic.
    pk::Time::setTimeScale(0.0);
    const Vec3 before = car.transform().position();
    frames(5);
    // Exact equality is right here: with no time passing, the car must not shift even by a
    // rounding error.
    EXPECT_EQ(car.transform().position(), before);
    // The time scale is set through a static call, so it is put back and not left for whatever
    // runs next.
    pk::Time::setTimeScale(1.0);
}

TEST_F(TrafficTest, CarsSpreadOverLoopsAndAlongThem) {
    const std::vector<Vec3> far = {{100, 0, 0}, {120, 0, 0}};  // there and back: 40 m round
    TrafficController& t = makeController(8, 1.0f, {kSquare, far});
    t.changesPerFrame = 8;
    // The frame that wakes the cars also drives them, so a speed of 0 keeps them at their starting
    // distances.
    t.speed = 0.0f;
    frames(1);
    std::vector<float> onLoop[2];
    for (SceneObject* car : t.pool()) {
        const int loop = t.loopOf(*car);
        ASSERT_TRUE(loop == 0 || loop == 1);
        onLoop[loop].push_back(t.distanceOf(*car));
    }
    for (auto& d : onLoop) {
        ASSERT_EQ(d.size(), 4u);
        // Pool order need not follow distance along the loop, so the distances are sorted before
        // comparing.
        std::sort(d.begin(), d.end());
        // Eight cars over two loops make four on each, and 40 m shared by four is a gap of 10 m.
        EXPECT_EQ(d, (std::vector<float>{0.0f, 10.0f, 20.0f, 30.0f})) << "evenly spaced";
    }
}

TEST_F(TrafficTest, SameSetUpGivesTheSameTraffic) {
    // Builds its own engine and controller on each call, so the two runs start from the same point
    // and share no cars.
    auto run = [] {
        pk::Engine e;
        e.beginBuild();
        SceneObject& o = pk::create("Traffic");
        auto& t = o.add<TrafficController>();
        t.carTemplate = pk::Template{"Car", [](SceneObject&) {}};
        t.poolSize = 12;
        t.targetDensity = 0.75f;
        t.loops = {kSquare, {{0, 0, 0}, {0, 5, 30}, {20, 0, 30}}};
        t.speed = 7.5f;
        e.endBuild();
        std::vector<Vec3> trace;
        for (int f = 0; f < 90; ++f) {
            e.frame(1.0 / 30.0);
            // Changed after frame 30 has run, so it takes effect from frame 31. The target drops
            // from 9 cars to 3, which brings parking into the comparison as well as waking and
            // driving.
            if (f == 30) t.targetDensity = 0.25f;
            // Parked cars are recorded too, so a difference in which cars are awake shows even if
            // the number awake agrees.
            for (SceneObject* car : t.pool()) trace.push_back(car->transform().position());
        }
        return trace;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(TrafficTest, BadSetUpsAreLoggedAndStayParked) {
    // No template: an empty pool.
    engine.beginBuild();
    // Built by hand because makeController() gives its controller a template.
    auto& bare = pk::create("Bare").add<TrafficController>();
    engine.endBuild();
    frames(2);
    EXPECT_EQ(bare.poolCount(), 0);
    EXPECT_EQ(bare.activeCount(), 0);
    EXPECT_TRUE(pk::Log::contains("TrafficController on \"Bare\": no traffic car template"));

    // No loop that can be driven: one error, however many frames.
    TrafficController& stuck = makeController(3, 1.0f, {{}, {{1, 0, 1}, {1, 0, 1}}});
    // Neither loop can be driven: one has no points, the other has the same point twice. Five
    // frames give the error four chances to repeat.
    frames(5);
    EXPECT_EQ(stuck.activeCount(), 0);
    std::size_t cursor = 0;
    int errors = 0;
    // The comparison adds 1 for a matching line and 0 otherwise.
    for (auto& line : pk::Log::since(cursor)) errors += line.text.find("no loop with two distinct") != std::string::npos;
    EXPECT_EQ(errors, 1);
    // A loop added later is used.
    stuck.loops.push_back(kSquare);
    frames(2);
    // The pool was built despite the bad loops, so a usable loop is enough to wake all three cars.
    EXPECT_EQ(stuck.activeCount(), 3);

    // A pool size out of range is clamped.
    TrafficController& negative = makeController(-4, 1.0f);
    EXPECT_EQ(negative.poolCount(), 0);
    EXPECT_TRUE(pk::Log::contains("pool size -4 is outside 0..1000; using 0"));
}

TEST_F(TrafficTest, CarsDestroyedFromOutsideLeaveThePool) {
    TrafficController& t = makeController(4, 1.0f);
    t.changesPerFrame = 4;
    frames(1);
    ASSERT_EQ(t.activeCount(), 4);
    // Destroyed behind the controller's back, from the middle of the pool, so its list has to
    // close the gap.
    pk::destroy(*t.pool()[1]);
    frames(2);
    EXPECT_EQ(t.poolCount(), 3);
    EXPECT_EQ(t.activeCount(), 3);
    // The target is worked out from the present pool: density 1.0 of three cars is 3, no longer 4.
    EXPECT_EQ(t.targetCount(), 3);
}

}  // namespace
