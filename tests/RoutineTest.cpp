// Timed routines: scaled waits, frame waits, stopping by name and with their object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace {

// Each routine writes what it did into a list, often with the frame number, so a test can check
// both the order and the exact frame.
class Runner : public pk::Component {
    PK_COMPONENT(Runner)
public:
    std::vector<std::string> seen;

    // The text is taken by value because the routine outlives the call: a reference to a temporary
    // string would dangle once the wait begins.
    pk::Routine waitThenNote(double s, std::string what) {
        co_await pk::seconds(s);
        seen.push_back(what + "@" + std::to_string(pk::Time::frameCount()));
    }
    // This never finishes by itself; it has to be stopped by name or together with its object. It
    // notes before it waits, so the first tick falls within the start call.
    pk::Routine everyFrame() {
        for (;;) {
            seen.push_back("tick");
            co_await pk::nextFrame();
        }
    }
    pk::Routine endOfFrames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await pk::endOfFrame();
            seen.push_back("end@" + std::to_string(pk::Time::frameCount()));
        }
    }
    // The name must match the one it is started under, or the call would stop nothing.
    pk::Routine stopsItself() {
        seen.push_back("before");
        stopRoutine("self");
        co_await pk::seconds(0.1);
        seen.push_back("after");
    }
    pk::Routine throws() {
        // The wait moves the exception out of the start call and into a later frame, where the
        // engine has to deal with it.
        co_await pk::nextFrame();
        throw std::runtime_error("flat tyre");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // Members are built in order of declaration, so the engine exists before the object and its
    // component are made, and is destroyed after these references have gone.
    pk::Engine engine;
    pk::SceneObject& obj = pk::create("Runner");
    Runner& r = obj.add<Runner>();
};

// At 1/60 s per frame, a wait of one second ends on frame 60 and not on 59.
TEST_F(RoutineTest, SecondsWaitInScaledTimeAndTimeScaleZeroFreezes) {
    r.startRoutine("wait", r.waitThenNote(1.0, "one"));
    frames(59);
    EXPECT_TRUE(r.seen.empty());
    frames(1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"one@60"}));

    r.startRoutine("wait", r.waitThenNote(0.5, "half"));
    pk::Time::setTimeScale(0.0);
    // Frames are still counted while time stands still, so this ends at frame 180. At double
    // speed, half a second then takes 15 frames, which gives 195.
    frames(120);
    EXPECT_EQ(r.seen.size(), 1u);
    pk::Time::setTimeScale(2.0);
    frames(15);
    EXPECT_EQ(r.seen.back(), "half@195");
}

// Even a wait of zero gives up control once: started after frame 1, the routine goes on in frame
// 2.
TEST_F(RoutineTest, AZeroWaitEndsNextFrameNotThisOne) {
    frames(1);
    r.startRoutine(r.waitThenNote(0.0, "zero"));
    EXPECT_TRUE(r.seen.empty());
    frames(1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"zero@2"}));
}

TEST_F(RoutineTest, FrameAndEndOfFrameWaits) {
    r.startRoutine("tick", r.everyFrame());
    EXPECT_EQ(r.seen.size(), 1u) << "runs at once up to its first wait";
    frames(3);
    EXPECT_EQ(r.seen.size(), 4u);
    r.stopRoutine("tick");
    r.seen.clear();
    r.startRoutine(r.endOfFrames(2));
    // Three frames have passed already, so the two waits end with frames 4 and 5. The third frame
    // adds nothing, as the routine is finished.
    frames(3);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"end@4", "end@5"}));
}

// Several routines may share a name, and stopping it ends them all. Another name on the same
// component and the same name on another component run on; 0.1 s is six frames, hence @6.
TEST_F(RoutineTest, StopByNameStopsOnlyThatNameOfThatComponent) {
    auto& other = pk::create("Other").add<Runner>();
    r.startRoutine("wait", r.waitThenNote(0.1, "a"));
    r.startRoutine("wait", r.waitThenNote(0.1, "b"));
    r.startRoutine("keep", r.waitThenNote(0.1, "c"));
    other.startRoutine("wait", other.waitThenNote(0.1, "d"));
    EXPECT_EQ(r.runningRoutines("wait"), 2);
    r.stopRoutine("wait");
    EXPECT_EQ(r.runningRoutines("wait"), 0);
    frames(10);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"c@6"}));
    EXPECT_EQ(other.seen, (std::vector<std::string>{"d@6"}));
}

// The stop does not cut the routine off in mid-step: it runs to its next wait and is never resumed
// from there.
TEST_F(RoutineTest, ARoutineStoppingItselfEndsAtItsNextWait) {
    r.startRoutine("self", r.stopsItself());
    frames(20);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"before"}));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectStopsItsRoutines) {
    r.startRoutine("wait", r.waitThenNote(0.1, "x"));
    obj.setActive(false);
    // Activating the object again does not bring back the stopped routine, so nothing is noted in
    // 20 frames.
    obj.setActive(true);
    frames(20);
    EXPECT_TRUE(r.seen.empty());

    // Disabling the component alone does not stop them.
    r.startRoutine("wait", r.waitThenNote(0.1, "y"));
    r.setEnabled(false);
    frames(20);
    EXPECT_EQ(r.seen.size(), 1u);

    r.startRoutine("tick", r.everyFrame());
    // From here on obj and r refer to destroyed objects, so the check goes through the engine's
    // scene instead.
    pk::destroy(obj);
    frames(5);
    EXPECT_EQ(engine.activeScene().roots().size(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedAndLogged) {
    obj.setActive(false);
    pk::Log::clear();
    r.startRoutine("wait", r.waitThenNote(0.1, "x"));
    EXPECT_TRUE(pk::Log::contains("was not started: its object is inactive"));
    // The refused start is not kept for later: activating the object afterwards runs nothing.
    obj.setActive(true);
    frames(20);
    EXPECT_TRUE(r.seen.empty());
}

TEST_F(RoutineTest, AThrowingRoutineIsLogged) {
    pk::Log::clear();
    r.startRoutine("bad", r.throws());
    // The exception must not escape from the frame call. It ends in the log, and the routine no
    // longer counts as running.
    frames(2);
    EXPECT_TRUE(pk::Log::contains("flat tyre"));
    EXPECT_EQ(r.runningRoutines(), 0);
}

}  // namespace
