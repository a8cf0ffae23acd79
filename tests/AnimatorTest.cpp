// Animators: trigger latching, transitions, animation events and controllers from data.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorControllerBuilder.h"
#include "platform/anim/AnimatorSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using pk::AnimatorControllerBuilder;

// Receives animation events and notes the frame each arrived in.
class EventSink : public pk::Component {
    PK_COMPONENT(EventSink)
public:
    std::vector<std::pair<std::int64_t, std::string>> heard;
    // The frame number already counts the frame in progress, so an event fired during a test's
    // first frame is stored as 1, not 0.
    void Mark(std::string what) { heard.emplace_back(pk::Engine::current().framesRun(), what); }
    // Event handlers are looked up by the string given here, which has to match the handler name
    // in the controllers below. A handler name that no component registers ends in a logged error
    // instead of a call.
    static void reflect(pk::Reflector<EventSink>& r) { r.method("Mark", &EventSink::Mark); }
};

// Counts only Error lines whose text contains the fragment. Take the cursor from Log::count() just
// before the action under test, or messages from earlier steps would be counted as well.
int errorsSince(std::size_t& cursor, const std::string& containing) {
    int n = 0;
    for (const auto& line : pk::Log::since(cursor))
        if (line.level == pk::Log::Level::Error && line.text.find(containing) != std::string::npos) ++n;
    return n;
}

class AnimatorTest : public ::testing::Test {
protected:
    // The default state is entered as soon as the controller is set, before a frame has run. The
    // returned reference belongs to the new object and is good only while that object lives.
    pk::Animator& animatorOn(const char* name, std::shared_ptr<const pk::AnimatorController> controller) {
        auto& a = pk::create(name).add<pk::Animator>();
        a.setController(std::move(controller));
        return a;
    }
    // The default step of 0.25 has an exact binary form, so sums of it carry no rounding error and
    // state times can land exactly on 0.5 or 1.0. Tests that pass 0.1 do not have that and need a
    // tolerance.
    void frames(int n, double dt = 0.25) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    // The test framework builds a new fixture for each test, so each one starts with its own
    // engine and frame numbers count from the start of that test.
    pk::Engine engine;
};

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionTakesIt) {
    // The menu may only leave Idle once its 1 s clip has played out.
    auto& a = animatorOn("Menu", AnimatorControllerBuilder("Menu")
                                     .trigger("Level")
                                     .trigger("Unused")
                                     .state("Idle", 1.0, true)
                                     .state("Level", 1.0)
                                     .transition("Idle", "Level").whenTrigger("Level").exitTime()
                                     .build());
    // The first frame brings Idle to 0.25 s. Both triggers are then set well before the clip's
    // end, so the exit time is what holds the transition back.
    frames(1);
    a.setTrigger("Level");
    a.setTrigger("Unused");
    frames(2);  // elapsed 0.75 s
    EXPECT_TRUE(a.isInState("Idle"));
    EXPECT_TRUE(a.isTriggerSet("Level")) << "still waiting for its transition";
    // The fourth frame brings the elapsed time to 4 x 0.25 = 1.0 s, the length of Idle. Exit time
    // and trigger are now both satisfied, and the switch happens in this same frame.
    frames(1);
    EXPECT_TRUE(a.isInState("Level"));
    EXPECT_FALSE(a.isTriggerSet("Level"));
    EXPECT_TRUE(a.isTriggerSet("Unused")) << "only the triggers the transition tests are taken";
    a.resetTrigger("Unused");
    EXPECT_FALSE(a.isTriggerSet("Unused"));
    // The history holds state entries and setTrigger calls in the order they happened. Neither the
    // taking of a trigger by a transition nor resetTrigger adds an entry, so the list ends with
    // the new state.
    EXPECT_EQ(a.history(), (std::vector<std::string>{"state:Idle", "trigger:Level", "trigger:Unused", "state:Level"}));
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateButItsOwnTarget) {
    auto& a = animatorOn("Car", AnimatorControllerBuilder("Car")
                                    .trigger("Go")
                                    .trigger("Crash")
                                    .state("Idle", 1.0, true)
                                    .state("Drive", 1.0, true)
                                    .state("Crashed", 2.0)
                                    .transition("Idle", "Drive").whenTrigger("Go")
                                    .transition("Any", "Crashed").whenTrigger("Crash")
                                    .build());
    frames(1);
    a.setTrigger("Crash");
    frames(1);
    EXPECT_TRUE(a.isInState("Crashed")) << "from Idle";

    // The two animators share one controller, but state and triggers are kept per animator: this
    // one starts in Idle although the first already stands in Crashed.
    auto& b = animatorOn("Car2", a.controller());
    b.setTrigger("Go");
    frames(1);
    ASSERT_TRUE(b.isInState("Drive"));
    b.setTrigger("Crash");
    frames(1);
    EXPECT_TRUE(b.isInState("Crashed")) << "from Drive";
    // Entering a state leaves its time at 0, so a restart would show as 0 again. Crashed lasts 2 s
    // and does not loop, so one more frame of 0.25 s can only raise the value, with no wrap to
    // confuse the comparison.
    const double before = b.stateTime();

    // Already there: the trigger waits rather than restarting the state.
    b.setTrigger("Crash");
    frames(1);
    EXPECT_TRUE(b.isTriggerSet("Crash"));
    EXPECT_GT(b.stateTime(), before);
}

TEST_F(AnimatorTest, ExitTimeTransitionFiresWhenTheStateEnds) {
    // Ten frames of 0.1 s add up to just under 1.0; the switch must still happen on frame 10.
    auto& a = animatorOn("Splash", AnimatorControllerBuilder("Splash")
                                       .state("Intro", 1.0)
                                       .state("Menu", 1.0, true)
                                       .transition("Intro", "Menu").exitTime()
                                       .build());
    // Nine steps of 0.1 s in a state of length 1.0 give a normalized time of 0.9, give or take
    // rounding, hence the tolerance in the check.
    frames(9, 0.1);
    EXPECT_TRUE(a.isInState("Intro"));
    EXPECT_NEAR(a.normalizedTime(), 0.9, 1e-9);
    // Ten additions of 0.1 in double precision give 0.9999999999999999. A bare comparison with the
    // length would miss this frame and switch on frame 11, so the animator has to allow for
    // rounding at the end of a state.
    frames(1, 0.1);
    EXPECT_TRUE(a.isInState("Menu"));
    EXPECT_DOUBLE_EQ(a.normalizedTime(), 0.0) << "a new state starts at time 0";
}

TEST_F(AnimatorTest, BoolConditionsFollowTheParameter) {
    auto& a = animatorOn("Door", AnimatorControllerBuilder("Door")
                                     .boolParam("Open", false)
                                     .state("Shut", 0.5, true)
                                     .state("Opened", 0.5, true)
                                     .transition("Shut", "Opened").whenBool("Open", true)
                                     .transition("Opened", "Shut").whenBool("Open", false)
                                     .build());
    // Two frames play the 0.5 s loop through once. Reaching the end of a loop does not cause a
    // transition by itself; the condition still has to hold.
    frames(2);
    EXPECT_TRUE(a.isInState("Shut"));
    a.setBool("Open", true);
    EXPECT_TRUE(a.getBool("Open"));
    frames(1);
    EXPECT_TRUE(a.isInState("Opened"));
    // Three more frames would reveal a bool that was cleared on use, because the transition back
    // to Shut waits for exactly the value false.
    frames(3);
    EXPECT_TRUE(a.isInState("Opened")) << "a bool is not used up like a trigger";
    a.setBool("Open", false);
    frames(1);
    EXPECT_TRUE(a.isInState("Shut"));

    std::size_t cursor = pk::Log::count();
    a.setBool("Ajar", true);
    a.setTrigger("Ajar");
    EXPECT_FALSE(a.getBool("Ajar"));
    // Each of the three calls on the undeclared name logs one error, the read included. The
    // setters do not create the parameter, which is why getBool still answers false.
    EXPECT_EQ(errorsSince(cursor, "\"Ajar\""), 3);
}

TEST_F(AnimatorTest, EventsFireOncePerPassOnTheRightFrame) {
    auto& o = pk::create("Wheel");
    auto& sink = o.add<EventSink>();
    auto& a = o.add<pk::Animator>();
    // An event belongs to the state added just before it. The two are given out of time order on
    // purpose of the check below: firing follows their times, not the order of the calls.
    a.setController(AnimatorControllerBuilder("Wheel")
                        .state("Spin", 1.0, true)
                        .event(0.5, "Mark", "half")
                        .event(0.0, "Mark", "start")
                        .build());
    frames(8);  // 0.25 s each: the loop wraps at the end of frames 4 and 8
    using Heard = std::vector<std::pair<std::int64_t, std::string>>;
    // Frame 2 ends at 0.5 and frame 4 at 1.0, so an event lying exactly on the end of a step fires
    // in that step. The wrap on frame 4 fires "start" for the next pass at once, and frame 5 must
    // not fire it again.
    EXPECT_EQ(sink.heard, (Heard{{1, "start"}, {2, "half"}, {4, "start"}, {6, "half"}, {8, "start"}}));

    // A step longer than the loop still fires each pass's events, once each.
    sink.heard.clear();
    a.step(2.5);  // from 0: (0,1] [0,1] [0,0.5]
    int starts = 0, halves = 0;
    for (auto& [frame, what] : sink.heard) (what == "start" ? starts : halves)++;
    // Frame 8 has already fired "start" for the pass that begins here, so the long step adds it
    // only at the wraps after 1 s and 2 s. The halves fall at 0.5, 1.5 and 2.5 s, the last one
    // exactly on the end of the step.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(halves, 3);
    EXPECT_NEAR(a.stateTime(), 0.5, 1e-9);
}

TEST_F(AnimatorTest, EnteringAStateFiresItsTimeZeroEventsOnce) {
    auto& o = pk::create("Garage");
    auto& sink = o.add<EventSink>();
    auto& a = o.add<pk::Animator>();
    a.setController(AnimatorControllerBuilder("Garage")
                        .trigger("Open")
                        .state("Closed", 1.0, true)
                        .state("Opening", 1.0)
                        .event(0.0, "Mark", "opening")
                        .event(1.0, "Mark", "opened")
                        .transition("Closed", "Opening").whenTrigger("Open")
                        .build());
    frames(2);
    a.setTrigger("Open");
    // Frame 3 takes the trigger and enters Opening at time 0, which fires "opening". Frames 4 to 7
    // add 4 x 0.25 = 1.0 s and reach "opened", and frame 8 shows that holding at the end does not
    // fire it again.
    frames(6);
    using Heard = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(sink.heard, (Heard{{3, "opening"}, {7, "opened"}})) << "a state that does not loop plays its events once";
}

TEST_F(AnimatorTest, DisabledAnimatorStandsStillAndKeepsItsTriggers) {
    auto& a = animatorOn("Gate", AnimatorControllerBuilder("Gate")
                                     .trigger("Lift")
                                     .state("Down", 1.0, true)
                                     .state("Up", 1.0, true)
                                     .transition("Down", "Up").whenTrigger("Lift")
                                     .build());
    frames(1);
    a.setEnabled(false);
    a.setTrigger("Lift");
    frames(3);
    a.step(0.25);  // a direct step obeys the flag too
    EXPECT_TRUE(a.isInState("Down"));
    // This is the time from the single frame before disabling. Neither the three frames nor the
    // direct step has added to it.
    EXPECT_DOUBLE_EQ(a.stateTime(), 0.25);
    EXPECT_TRUE(a.isTriggerSet("Lift"));
    // A disabled animator drops out of the system's count although its component still exists.
    EXPECT_EQ(engine.system<pk::AnimatorSystem>().count(), 0u);

    // The trigger set while disabled was kept, so the first frame after enabling takes the
    // transition without another setTrigger.
    a.setEnabled(true);
    frames(1);
    EXPECT_TRUE(a.isInState("Up"));
    EXPECT_FALSE(a.isTriggerSet("Lift"));
}

TEST_F(AnimatorTest, ControllerFromJsonPlays) {
    // Intro is the default although Menu is listed first, so the start state comes from its name
    // and not from the list order. Ready is true by default, which lets Intro move on without a
    // setBool call.
    auto controller = pk::AnimatorController::fromJsonText(R"({
        "name": "Splash",
        "parameters": [ {"name": "Level", "type": "trigger"}, {"name": "Ready", "type": "bool", "default": true} ],
        "layers": [ { "defaultState": "Intro",
            "states": [ {"name": "Menu", "length": 1, "loop": true},
                        {"name": "Intro", "length": 0.5, "events": [ {"time": 0.25, "handler": "Mark", "arg": "logo"} ]},
                        {"name": "Level", "length": 1} ],
            "transitions": [ {"from": "Intro", "to": "Menu", "hasExitTime": true, "conditions": [ {"bool": "Ready"} ]},
                             {"from": "Any", "to": "Level", "conditions": [ {"trigger": "Level"} ]} ] } ] })");
    ASSERT_EQ(controller->layers.size(), 1u);
    auto& o = pk::create("Splash");
    auto& sink = o.add<EventSink>();
    auto& a = o.add<pk::Animator>();
    a.setController(controller);
    // Checked before a frame runs: setting the controller is enough to enter the default state.
    EXPECT_EQ(a.currentStateName(), "Intro");
    // Intro lasts 0.5 s. The first frame reaches 0.25 s and fires the "logo" event, and the second
    // reaches the end and moves to Menu.
    frames(2);
    EXPECT_TRUE(a.isInState("Menu"));
    ASSERT_EQ(sink.heard.size(), 1u);
    EXPECT_EQ(sink.heard[0].second, "logo");
    a.setTrigger("Level");
    frames(1);
    EXPECT_TRUE(a.isInState("Level"));
}

TEST_F(AnimatorTest, MalformedControllersAreLoggedAndComeBackEmpty) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // Each text is paired with a fragment of the error it must cause, so a case cannot pass on an
    // unrelated complaint. The faults range from broken syntax to names that refer to nothing,
    // such as a transition to a state that is not in the layer.
    const Case cases[] = {
        {R"({"name": "A", "layers": [ {)", "not valid JSON"},
        {R"([1, 2])", "not an object"},
        {R"({"name": "B"})", "no layers"},
        {R"({"name": "C", "layers": [ {"states": [ {"name": "S"} ]} ]})", "no \"length\""},
        {R"({"name": "D", "layers": [ {"states": [ {"name": "S", "length": "long"} ]} ]})", "not a number"},
        {R"({"name": "E", "parameters": [ {"name": "P", "type": "float"} ], "layers": []})", "unknown type \"float\""},
        {R"({"name": "F", "layers": [ {"states": [ {"name": "S", "length": 1} ],
             "transitions": [ {"from": "S", "to": "Nowhere"} ]} ]})", "unknown state"},
        {R"({"name": "G", "layers": [ {"states": [ {"name": "S", "length": 1} ],
             "transitions": [ {"from": "Any", "to": "S", "conditions": [ {"trigger": "Go"} ]} ]} ]})", "undeclared trigger \"Go\""},
        {R"({"name": "H", "layers": [ {"states": [ {"name": "S", "length": 1,
             "events": [ {"time": 3, "handler": "Late"} ]} ]} ]})", "outside state \"S\""},
        {R"({"name": "I", "layers": [ {"defaultState": "Missing", "states": [ {"name": "S", "length": 1} ]} ]})",
         "default state \"Missing\""},
        {R"({"name": "J", "layers": [ {"states": [ {"name": "S", "length": 1} ],
             "transitions": [ {"from": "S", "to": "S", "conditions": [ {"speed": 3} ]} ]} ]})", "neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new cursor per case keeps one case's error from satisfying the next.
        std::size_t cursor = pk::Log::count();
        auto controller = pk::AnimatorController::fromJsonText(c.text, "case");
        // Even a failed parse gives a controller object rather than null, so callers can hand it
        // straight to an animator. The check comes first because the next line dereferences it.
        ASSERT_TRUE(controller);
        EXPECT_TRUE(controller->layers.empty());
        // At least one, since a text may draw more than one complaint: case E has both an unknown
        // parameter type and an empty layer list.
        EXPECT_GE(errorsSince(cursor, c.logged), 1);
    }
    // An animator given an empty controller just stands still.
    auto& a = animatorOn("Broken", pk::AnimatorController::fromJsonText("{}", "empty"));
    frames(2);
    EXPECT_EQ(a.currentStateName(), "");
    // With no layers there is no current state. Its name reads as an empty string, yet asking for
    // the empty name must not count as a match.
    EXPECT_FALSE(a.isInState(""));
}

TEST_F(AnimatorTest, BuilderMisuseIsLoggedAndComesBackEmpty) {
    std::size_t cursor = pk::Log::count();
    // Two misuses in one chain: a condition with no transition before it, and a state of negative
    // length. The chain carries on after the first, so both are reported and build() still returns
    // a controller.
    auto controller = AnimatorControllerBuilder("Oops").whenTrigger("Go").state("S", -1).build();
    EXPECT_TRUE(controller->layers.empty());
    EXPECT_EQ(errorsSince(cursor, "Animator controller \"Oops\""), 2);
}

TEST_F(AnimatorTest, EventGoesToTheFirstComponentThatHasItOrIsLogged) {
    auto& splash = pk::create("Splash");
    auto& intro = pk::create("Intro", &splash);
    // Two receivers with the same handler sit on one object. Only the one added first may hear the
    // event; it is not passed on to the second.
    auto& first = intro.add<EventSink>();
    auto& second = intro.add<EventSink>();
    auto& a = intro.add<pk::Animator>();
    a.setController(AnimatorControllerBuilder("Intro")
                        .state("Play", 1.0)
                        .event(0.0, "Mark", "hello")
                        .event(0.5, "playsound", "whoosh")
                        .build());
    std::size_t cursor = pk::Log::count();
    // The first frame covers time 0 and fires "hello", the second reaches 0.5 s and fires
    // "playsound", for which neither component has a handler.
    frames(2);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_TRUE(second.heard.empty());
    EXPECT_EQ(errorsSince(cursor, "Animation event \"playsound\" on \"Splash/Intro\" has no receiver"), 1);
    // An event enters the history when it fires, whether or not a receiver was found.
    EXPECT_EQ(a.history(), (std::vector<std::string>{"state:Play", "event:Mark", "event:playsound"}));
}

}  // namespace
