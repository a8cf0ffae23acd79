/*
 * Checks the automation driver by sending it one-line JSON commands and comparing both the answers
 * and the engine state they leave behind. A test starts with a new engine, the small Yard scene
 * loaded and a driver on top; ask() checks the form of an answer, while ok() and refusal() also
 * check its verdict. The second fixture installs the QA commands on the same driver before its
 * tests run. Log, clock, settings, analytics, time scale and appearance are process-wide, so
 * set-up and teardown reset them to keep one test from leaking into the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "app/QaDriverOps.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "services/AppOpenAdManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Appearance.h"
#include "platform/engine/Application.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Vibration.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/Time.h"

using Json = nlohmann::json;
using ::testing::HasSubstr;

namespace {

// Test components with names no game component will take.
class Gauge : public pk::Component {
    // Commands address this type by the name given here, DriverTestGauge, and not by its C++ class
    // name.
    PK_COMPONENT(DriverTestGauge)
public:
    // Several tests count on this start value: bump by 2 must answer 5, and after the refused
    // commands the level must still be 3.
    int level = 3;
    std::string label = "north";
    // Reads through the driver as "Gauges" on Main and as null on Spare. The set command refuses
    // it, since a reference is not a bool, number or string.
    pk::Ref<pk::SceneObject> partner;

    // The returned level becomes "value" in the answer to a call. reset() returns nothing, so its
    // answer has no "value" at all.
    int bump(int by) { return level += by; }
    void reset() { level = 0; }
    // Quits from inside the game, so that a run can end without the driver having been sent its
    // own quit command.
    void quitGame() { pk::Application::quit(); }
    int partnerLayer() { return partner->layer; }  // throws MissingReference when unset

    // The driver finds methods and fields by the names registered here; a name that is not in the
    // list, such as "fly" or "depth", is refused.
    static void reflect(pk::Reflector<Gauge>& r) {
        r.method("bump", &Gauge::bump)
            .method("reset", &Gauge::reset)
            .method("quitGame", &Gauge::quitGame)
            .method("partnerLayer", &Gauge::partnerLayer)
            .field("level", &Gauge::level)
            .field("label", &Gauge::label)
            .field("partner", &Gauge::partner);
    }
};

// Yard holds exactly one of these, which lets a command leave out the path. The fractional reading
// checks that a double reaches the answer uncut.
class Meter : public pk::Component {
    PK_COMPONENT(DriverTestMeter)
public:
    double reading = 42.5;
    double read() const { return reading; }
    static void reflect(pk::Reflector<Meter>& r) { r.method("read", &Meter::read).field("reading", &Meter::reading); }
};

// Yard: Gauges/Main (a gauge), Gauges/Spare (a second gauge, inactive), Panel (inactive)
// holding Panel/Dial (the only meter), and Bare with no components. Garage is empty.
void buildYard(pk::Scene&) {
    auto& gauges = pk::create("Gauges");
    auto& main = pk::create("Main", &gauges);
    // Only Main gets a partner. Spare's stays unset, which supplies both the null field read and
    // the MissingReference thrown by partnerLayer().
    main.add<Gauge>().partner = pk::Ref<pk::SceneObject>(gauges);
    auto& spare = pk::create("Spare", &gauges);
    // Differs from the default 3, so an answer of 7 can only have come from Spare.
    spare.add<Gauge>().level = 7;
    spare.setActive(false);
    auto& panel = pk::create("Panel");
    pk::create("Dial", &panel).add<Meter>();
    // Switches off Panel alone. Dial keeps its own flag on and is inactive only through its
    // parent, the one case in Yard where the two answers of "active" differ.
    panel.setActive(false);
    pk::create("Bare");
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Log and analytics outlive a test, so both are emptied before the scene loads; the
        // analytics test compares the complete list of events and would trip over leftovers.
        pk::Log::clear();
        pk::analytics::Service::instance().reset();
        // The order of these two calls gives the build indices: Yard is 0 and Garage is 1.
        engine.addScene("Yard", buildYard);
        engine.addScene("Garage", nullptr);
        // Loads at once without running a frame, so frame counts in the tests start from 0.
        ASSERT_TRUE(engine.loadSceneNow(0));
    }
    void TearDown() override {
        pk::Clock::useSystem();
        // The current store is a local variable of the test that set it, so the pointer must not
        // be carried over into the next test.
        pk::StoredSettings::setCurrent(nullptr);
        pk::analytics::Service::instance().reset();
    }

    // Sends one command; the answer must be a single line holding a JSON object with "ok".
    Json ask(const std::string& line) {
        const std::string answer = driver.handle(line);
        EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
        // With exceptions turned off, malformed text gives a discarded value instead of throwing.
        // The expectation below then fails with the raw answer shown, and the caller gets an empty
        // object to go on with.
        Json parsed = Json::parse(answer, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << answer;
        if (!parsed.is_object()) return Json::object();
        EXPECT_TRUE(parsed.contains("ok") && parsed["ok"].is_boolean()) << answer;
        return parsed;
    }
    Json ok(const std::string& line) {
        Json a = ask(line);
        // The default is false, so an answer without "ok" counts as a failure here; refusal() uses
        // true for the same reason.
        EXPECT_EQ(a.value("ok", false), true) << line << " -> " << a.dump();
        return a;
    }

    // The driver is built on the engine, so the engine must be declared first: members are
    // constructed in this order and destroyed in reverse.
    pk::Engine engine;
    app::Driver driver{engine};
};

}  // namespace

TEST_F(DriverTest, FramesAndSecondsAdvanceTheEngine) {
    EXPECT_EQ(ok(R"({"op":"frames","n":3})")["frame"], 3);
    // Zero is a valid count: nothing runs and the answer repeats the current frame number.
    EXPECT_EQ(ok(R"({"op":"frames","n":0})")["frame"], 3);

    const double before = pk::Time::unscaledTime();
    // Two frames of 0.25 s move the unscaled time on by 0.5 s and the frame count from 3 to 5.
    EXPECT_EQ(ok(R"({"op":"frames","n":2,"dt":0.25})")["frame"], 5);
    EXPECT_NEAR(pk::Time::unscaledTime() - before, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(pk::Time::unscaledDeltaTime(), 0.25);

    // One second is 60 frames of 1/60 s, so 5 becomes 65. The delta check that follows shows that
    // the 0.25 given to the earlier command does not carry over.
    EXPECT_EQ(ok(R"({"op":"seconds","s":1})")["frame"], 65);
    EXPECT_NEAR(pk::Time::unscaledDeltaTime(), 1.0 / 60.0, 1e-12);
    EXPECT_EQ(ok(R"({"op":"seconds","s":0.01})")["frame"], 66);  // 0.6 frames rounds to one
    EXPECT_EQ(ok(R"({"op":"seconds","s":0})")["frame"], 66);
    EXPECT_EQ(engine.framesRun(), 66);
}

TEST_F(DriverTest, PointerAndKeysHoldUntilReleased) {
    ok(R"({"op":"pointer","held":true})");
    ok(R"({"op":"key","key":"escape","held":true})");
    ok(R"({"op":"frames","n":1})");
    EXPECT_TRUE(pk::Input::pointerHeld());
    EXPECT_TRUE(pk::Input::key("escape"));
    // No key command comes before this second frame; the key must still be down because a hold
    // lasts until it is released.
    ok(R"({"op":"frames","n":1})");
    EXPECT_TRUE(pk::Input::key("escape"));

    ok(R"({"op":"pointer","held":false})");
    ok(R"({"op":"key","key":"escape","held":false})");
    ok(R"({"op":"frames","n":1})");
    EXPECT_FALSE(pk::Input::pointerHeld());
    EXPECT_FALSE(pk::Input::key("escape"));
}

// Both commands arrive before any frame runs. If the release simply overwrote the press, the game
// would never see the tap, so the first frame must show the key going down and the second one must
// show it coming up.
TEST_F(DriverTest, AKeyTappedBetweenTwoFramesIsHeldForOneFrame) {
    ok(R"({"op":"key","key":"escape","held":true})");
    ok(R"({"op":"key","key":"escape","held":false})");
    ok(R"({"op":"frames","n":1})");
    EXPECT_TRUE(pk::Input::key("escape"));
    EXPECT_TRUE(pk::Input::keyDown("escape"));
    ok(R"({"op":"frames","n":1})");
    EXPECT_FALSE(pk::Input::key("escape"));
    EXPECT_TRUE(pk::Input::keyUp("escape"));
}

TEST_F(DriverTest, CallAndGetReachRegisteredOperationsAndFields) {
    struct Case {
        const char* command;
        Json value;  // null: the answer has no "value"
    };
    // The rows run in order on the same gauge and depend on each other: bump takes 3 to 5, the
    // read confirms 5, reset answers without a value, and the next read gives 0.
    const Case cases[] = {
        {R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge","method":"bump","arg":2})", 5},
        {R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"level"})", 5},
        // The inactive spare is reached by path.
        {R"({"op":"get","path":"Gauges/Spare","component":"DriverTestGauge","field":"level"})", 7},
        {R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge","method":"reset"})", nullptr},
        {R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"level"})", 0},
        {R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"label"})", "north"},
        {R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"partner"})", "Gauges"},
        // Without a path: the one instance, even on an inactive object.
        {R"({"op":"call","component":"DriverTestMeter","method":"read"})", 42.5},
        {R"({"op":"get","component":"DriverTestMeter","field":"reading"})", 42.5},
    };
    for (const auto& c : cases) {
        const Json a = ok(c.command);
        // A null in the table means that the "value" key must be absent. An unset reference
        // answers with the key present and null, so it cannot be a row here and is checked
        // separately after the loop.
        if (c.value.is_null())
            EXPECT_FALSE(a.contains("value")) << c.command << " -> " << a.dump();
        else
            EXPECT_EQ(a.value("value", Json()), c.value) << c.command << " -> " << a.dump();
    }
    // A reference field that is not set reads as null, and is still answered.
    const Json unset = ok(R"({"op":"get","path":"Gauges/Spare","component":"DriverTestGauge","field":"partner"})");
    ASSERT_TRUE(unset.contains("value"));
    EXPECT_TRUE(unset["value"].is_null());
}

TEST_F(DriverTest, ActiveAnswersHierarchyAndSelf) {
    struct Case {
        const char* path;
        bool inHierarchy, self;
    } const cases[] = {{"Gauges/Main", true, true}, {"Gauges/Spare", false, false}, {"Panel", false, false},
                       {"Panel/Dial", false, true}};
    for (const auto& c : cases) {
        const Json a = ok(Json{{"op", "active"}, {"path", c.path}}.dump());
        // "value" takes the parents into account, while "self" is the object's own flag.
        EXPECT_EQ(a.value("value", Json()), c.inHierarchy) << c.path;
        EXPECT_EQ(a.value("self", Json()), c.self) << c.path;
    }
}

TEST_F(DriverTest, SceneAnswersNameAndBuildIndex) {
    Json a = ok(R"({"op":"scene"})");
    EXPECT_EQ(a["name"], "Yard");
    EXPECT_EQ(a["index"], 0);
    // SetUp switches scenes with loadSceneNow; this request is followed by a frame before the test
    // looks at the new scene.
    ASSERT_TRUE(engine.loadScene("Garage"));
    ok(R"({"op":"frames","n":1})");
    a = ok(R"({"op":"scene"})");
    EXPECT_EQ(a["name"], "Garage");
    EXPECT_EQ(a["index"], 1);
}

TEST_F(DriverTest, SettingsListEveryStoredKey) {
    EXPECT_EQ(ok(R"({"op":"settings"})")["values"], Json::object());  // no store at all

    pk::StoredSettings store("");
    pk::StoredSettings::setCurrent(&store);
    EXPECT_EQ(ok(R"({"op":"settings"})")["values"], Json::object());
    store.setInt("coins", 250);
    store.setString("car", "blue");
    // 0.5 has an exact float form, so it equals the double in the expected JSON. A value such as
    // 0.1 would not survive the widening unchanged.
    store.setFloat("volume", 0.5f);
    EXPECT_EQ(ok(R"({"op":"settings"})")["values"], (Json{{"car", "blue"}, {"coins", 250}, {"volume", 0.5}}));
}

TEST_F(DriverTest, LogReadsOnlyLinesSinceTheLastRead) {
    // Logged before the driver existed: the first read still shows it.
    pk::Log::info("start-up line");
    // A second driver on the same engine has its own reading position, which starts at the
    // beginning of the log and not at the moment the driver was made.
    app::Driver fresh(engine);
    Json a = Json::parse(fresh.handle(R"({"op":"log"})"));
    // Looks for the one line instead of comparing the whole list, because a first read also takes
    // in whatever else was logged since SetUp cleared the log.
    EXPECT_THAT(a["lines"].get<std::vector<std::string>>(), ::testing::Contains("start-up line"));

    a = Json::parse(fresh.handle(R"({"op":"log"})"));
    EXPECT_EQ(a["lines"], Json::array());
    pk::Log::info("one");
    pk::Log::error("two");
    a = Json::parse(fresh.handle(R"({"op":"log"})"));
    // Info and error lines come back in one list, in the order they were logged. Two plain strings
    // in braces make a JSON array here; only a list of key and value pairs would become an object.
    EXPECT_EQ(a["lines"], (Json{"one", "two"}));
}

TEST_F(DriverTest, AnalyticsReadsEventsSinceTheLastRead) {
    using namespace pk::analytics;
    auto& service = Service::instance();
    service.logEvent(kEventAppOpen, {});
    // The explicit types matter: a level is reported only from a 64-bit integer and a content only
    // from a string. In the next event 2.5 and 9 have the wrong types, so both read as null.
    service.logEvent(kEventLevelStart, {{kParameterLevel, std::int64_t{4}}, {kParameterContent, std::string("Car2")}});
    // Parameters of an unexpected type read as null rather than being made up.
    service.logEvent(kEventLevelEnd, {{kParameterLevel, 2.5}, {kParameterContent, std::int64_t{9}}});

    const Json first = ok(R"({"op":"analytics"})")["events"];
    // "content" and "level" are present even for app_open, which was logged with no parameters.
    const Json expected = Json::parse(R"([
        {"name":"app_open","content":null,"level":null},
        {"name":"level_start","content":"Car2","level":4},
        {"name":"level_end","content":null,"level":null}])");
    EXPECT_EQ(first, expected);

    EXPECT_EQ(ok(R"({"op":"analytics"})")["events"], Json::array());
    service.logEvent(kEventLevelUp, {{kParameterLevel, std::int64_t{5}}});
    EXPECT_EQ(ok(R"({"op":"analytics"})")["events"], Json::parse(R"([{"name":"level_up","content":null,"level":5}])"));
}

TEST_F(DriverTest, ClockIsFrozenAndMovedOn) {
    EXPECT_EQ(ok(R"({"op":"clock","set":"2024-03-10T08:30:00"})")["now"], "2024-03-10T08:30:00");
    EXPECT_TRUE(pk::Clock::isFixed());
    EXPECT_EQ(pk::Clock::now().iso(), "2024-03-10T08:30:00");
    // The frozen clock moves only by what it is told: 90 s takes 08:30:00 to 08:31:30, and 86400
    // s, a whole day, then changes the date and leaves the time of day alone.
    EXPECT_EQ(ok(R"({"op":"clock","advance_s":90})")["now"], "2024-03-10T08:31:30");
    EXPECT_EQ(ok(R"({"op":"clock","advance_s":86400})")["now"], "2024-03-11T08:31:30");
    EXPECT_EQ(pk::Clock::now().iso(), "2024-03-11T08:31:30");
}

TEST_F(DriverTest, BadCommandsAreRefusedWithAReason) {
    // Freezing the clock first makes a side effect visible: if any refused clock command still
    // took hold, the comparison after the loop would no longer find 08:30:00.
    ok(R"({"op":"clock","set":"2024-03-10T08:30:00"})");
    // Many rows sit just past a limit. 18446744073709551615 is 2^64 - 1, which would turn into -1
    // if squeezed into a signed 64-bit number, so it must be refused as too large. A call without
    // a path finds two gauges because the inactive Spare counts as well, and clock wants exactly
    // one of "set" and "advance_s".
    struct Case {
        const char* command;
        const char* reason;  // part of the error
    } const cases[] = {
        {"not json", "not valid JSON"},
        {R"({"op":"frames","n":3)", "not valid JSON"},
        {"[1,2]", "JSON object"},
        {"{}", "no \"op\""},
        {R"({"op":7})", "\"op\" must be a string"},
        {R"({"op":"fly"})", "unknown op \"fly\""},
        {R"({"op":"frames"})", "needs \"n\""},
        {R"({"op":"frames","n":-1})", ">= 0"},
        {R"({"op":"frames","n":1.5})", "whole number"},
        {R"({"op":"frames","n":"3"})", "whole number"},
        {R"({"op":"frames","n":18446744073709551615})", "at most"},
        {R"({"op":"frames","n":1,"dt":0})", "more than 0"},
        {R"({"op":"frames","n":1,"dt":-0.1})", "more than 0"},
        {R"({"op":"frames","n":1,"dt":1.5})", "at most 1"},
        {R"({"op":"frames","n":1,"dt":"fast"})", "a number"},
        {R"({"op":"seconds","s":-1})", ">= 0"},
        {R"({"op":"seconds","s":1e300})", "at most"},
        {R"({"op":"pointer"})", "needs \"held\""},
        {R"({"op":"pointer","held":1})", "true or false"},
        {R"({"op":"key","held":true})", "needs \"key\""},
        {R"({"op":"key","key":"","held":true})", "non-empty"},
        {R"({"op":"call","component":"DriverTestGauge","method":"bump","arg":1})", "2 DriverTestGauge components"},
        {R"({"op":"call","component":"NoSuchThing","method":"x"})", "no NoSuchThing exists"},
        {R"({"op":"call","path":"Bare","component":"DriverTestGauge","method":"bump"})", "no DriverTestGauge on \"Bare\""},
        {R"({"op":"call","path":"Nowhere","component":"DriverTestGauge","method":"bump"})", "no object at \"Nowhere\""},
        {R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge","method":"fly"})", "no operation \"fly\""},
        {R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge"})", "needs \"method\""},
        {R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge","method":"bump","arg":"x"})", "does not fit"},
        {R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge","method":"bump","arg":[1]})", "\"arg\" must be"},
        {R"({"op":"call","path":"Gauges/Spare","component":"DriverTestGauge","method":"partnerLayer"})", "destroyed or was never set"},
        {R"({"op":"get","component":"DriverTestMeter","field":"nope"})", "no field \"nope\""},
        {R"({"op":"get","path":7,"component":"DriverTestMeter","field":"reading"})", "\"path\" must be"},
        {R"({"op":"active"})", "needs \"path\""},
        {R"({"op":"active","path":"Gauges/Nope"})", "no object at"},
        {R"({"op":"text","path":"Bare"})", "no Text on \"Bare\""},
        {R"({"op":"press","path":"Nowhere"})", "no object at \"Nowhere\""},
        {R"({"op":"press","path":"Bare"})", "no Button on \"Bare\""},
        {R"({"op":"clock","set":"2024-13-01T00:00:00"})", "YYYY-MM-DDTHH:MM:SS"},
        {R"({"op":"clock","set":"tomorrow"})", "YYYY-MM-DDTHH:MM:SS"},
        {R"({"op":"clock","set":20240310})", "YYYY-MM-DDTHH:MM:SS"},
        {R"({"op":"clock"})", "either"},
        {R"({"op":"clock","set":"2024-03-10T08:30:00","advance_s":1})", "either"},
        {R"({"op":"clock","advance_s":"soon"})", "a number"},
        {R"({"op":"ads","format":"rewarded","next":"fill"})", "adverts are not available in this build"},
        {R"({"op":"drive","throttle":1})", "driving is not available in this build"},
    };
    // The last two rows use op names the driver knows although this fixture installs nothing for
    // them; they get a reason of their own and not "unknown op".
    for (const auto& c : cases) {
        const Json a = ask(c.command);
        // An answer with no "ok" falls back to true and so fails, since a refusal has to say false
        // outright.
        EXPECT_EQ(a.value("ok", true), false) << c.command;
        EXPECT_THAT(a.value("error", std::string()), HasSubstr(c.reason)) << c.command;
    }
    // Nothing refused had an effect.
    EXPECT_EQ(engine.framesRun(), 0);
    EXPECT_EQ(pk::Clock::now().iso(), "2024-03-10T08:30:00");
    // Several rows aimed bump at a gauge with a bad argument or an unclear target; the untouched 3
    // shows that arguments and targets are checked before the method runs.
    EXPECT_EQ(ok(R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"level"})")["value"], 3);
    EXPECT_FALSE(driver.quitRequested());
    // Each refusal left a line in the log.
    EXPECT_TRUE(pk::Log::contains("unknown op \"fly\""));
}

TEST_F(DriverTest, HandlersCanBeReplacedAndAdded) {
    std::vector<Json> seen;
    driver.setHandler("ads", [&](const Json& c) -> Json {
        seen.push_back(c);
        // The handler's own "ok" is overruled, as the exact answer below shows. A handler reports
        // failure by throwing, and the exception's text becomes the "error".
        return {{"shown", true}, {"ok", false}};  // "ok" is the driver's to give
    });
    driver.setHandler("ping", [](const Json&) -> Json { throw std::runtime_error("no pong today"); });
    // A null result is allowed and gives a bare {"ok":true}.
    driver.setHandler("quiet", [](const Json&) -> Json { return nullptr; });

    EXPECT_EQ(driver.handle(R"({"op":"ads","action":"earn"})"), R"({"ok":true,"shown":true})");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["action"], "earn");
    // Comparing the raw text pins the order of the keys too: "ok" leads, although sorting by name
    // would put "error" before it.
    EXPECT_EQ(driver.handle(R"({"op":"ping"})"), R"({"ok":false,"error":"no pong today"})");
    EXPECT_EQ(driver.handle(R"({"op":"quiet"})"), R"({"ok":true})");
}

TEST_F(DriverTest, RunAnswersEachLineAndStopsAtQuit) {
    std::istringstream in(
        "{\"op\":\"scene\"}\n"
        "\n"
        "   \r\n"
        "garbage\n"
        "{\"op\":\"frames\",\"n\":2}\n"
        "{\"op\":\"quit\"}\n"
        "{\"op\":\"frames\",\"n\":5}\n");
    std::ostringstream out;
    // The result is 0 even though one line was refused: a bad command is answered and the loop
    // goes on to the next line.
    EXPECT_EQ(driver.run(in, out), 0);
    EXPECT_TRUE(driver.quitRequested());
    EXPECT_TRUE(pk::Application::quitRequested());
    // Only the two frames asked for before quit have run; the five requested after it were never
    // carried out.
    EXPECT_EQ(engine.framesRun(), 2);

    std::vector<std::string> lines;
    std::istringstream answers(out.str());
    for (std::string line; std::getline(answers, line);) lines.push_back(line);
    // Seven lines go in and four answers come out: scene, the refusal of garbage, frames and quit.
    // The empty line and the one with only blanks and a carriage return are skipped without an
    // answer, and nothing after quit is handled.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_EQ(Json::parse(lines[0])["name"], "Yard");
    EXPECT_EQ(Json::parse(lines[1])["ok"], false);
    EXPECT_EQ(Json::parse(lines[2])["frame"], 2);
    EXPECT_EQ(lines[3], R"({"ok":true})");
}

TEST_F(DriverTest, RunStopsWhenTheGameQuitsAndAtEndOfInput) {
    {
        std::istringstream in(
            R"({"op":"call","path":"Gauges/Main","component":"DriverTestGauge","method":"quitGame"})"
            "\n{\"op\":\"scene\"}\n");
        std::ostringstream out;
        EXPECT_EQ(driver.run(in, out), 0);
        // The call that made the game quit is still answered, but the scene command waiting behind
        // it is not.
        EXPECT_EQ(out.str(), "{\"ok\":true}\n");
        EXPECT_FALSE(driver.quitRequested());  // the game quit, not the driver
    }
    {
        // The game on the fixture's engine has quit by now, so the end-of-input case gets an
        // engine and a driver of its own. No scene is added to it, and a frame still runs.
        pk::Engine other;
        app::Driver fresh(other);
        // The last command must be carried out even when the input ends straight after it.
        std::istringstream in("{\"op\":\"frames\",\"n\":1}");  // no final line break
        std::ostringstream out;
        EXPECT_EQ(fresh.run(in, out), 0);
        EXPECT_EQ(out.str(), "{\"ok\":true,\"frame\":1}\n");
        EXPECT_FALSE(fresh.quitRequested());
    }
}

// --- the QA commands ---------------------------------------------------------------------

namespace {

class DriverQaTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        // Installed on the driver the base fixture already built, once Yard is loaded. The plain
        // DriverTest cases run without these commands.
        app::installQaOps(driver);
    }
    void TearDown() override {
        // These three are static state that QA commands or tests change. They are put back before
        // the base teardown, which handles the clock, the store and analytics.
        pk::Time::setTimeScale(1.0);
        pk::Appearance::setHighContrast(false);
        AppOpenAdManager::instance.reset();
        DriverTest::TearDown();
    }
    // The counterpart of ok(): expects the command to fail and hands back the error text, so that
    // a test can check the reason.
    std::string refusal(const std::string& line) {
        Json a = ask(line);
        EXPECT_EQ(a.value("ok", true), false) << line;
        return a.value("error", "");
    }
};

TEST_F(DriverQaTest, PoseReadsAndSetsTheWorldPoseUnderARotatedParent) {
    auto& base = pk::create("Base");
    base.transform().setPosition(pk::Vec3(10, 0, 0));
    base.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0, 90, 0)));
    // A quarter turn about y takes the parent's +z to world +x, so the local offset of 2 along z
    // ends up at x = 10 + 2 = 12 and z = 0.
    pk::create("Arm", &base).transform().setLocalPosition(pk::Vec3(0, 0, 2));

    Json pose = ok(R"({"op":"pose","path":"Base/Arm"})");
    EXPECT_NEAR(pose["position"][0].get<double>(), 12.0, 1e-5) << "the parent's turn carries the arm along x";
    EXPECT_NEAR(pose["position"][2].get<double>(), 0.0, 1e-5);

    // The pose given is in world space: the arm must end at (1,2,3) although its parent stands at
    // x = 10 and is turned. The rotation lists w last, so [0,0,0,1] means no rotation.
    pose = ok(R"({"op":"pose","path":"Base/Arm","position":[1,2,3],"rotation":[0,0,0,1]})");
    EXPECT_NEAR(pose["position"][1].get<double>(), 2.0, 1e-5);
    pk::SceneObject& arm = *engine.findPath("Base/Arm");
    EXPECT_NEAR(glm::length(arm.transform().position() - pk::Vec3(1, 2, 3)), 0.0f, 1e-5f);
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(arm.transform().rotation(), pk::identityRotation())), 1.0f, 1e-5f);

    EXPECT_THAT(refusal(R"({"op":"pose","path":"Base","position":[1,2]})"), HasSubstr("3 numbers"));
    // A quaternion of length zero cannot be normalised into a rotation, so it is refused.
    EXPECT_THAT(refusal(R"({"op":"pose","path":"Base","rotation":[0,0,0,0]})"), HasSubstr("all zeros"));
}

// A metre along +z in each physics step.
class DriverTestGlider : public pk::Component {
    PK_COMPONENT(DriverTestGlider)
public:
    void fixedUpdate() override { transform().setPosition(transform().position() + pk::Vec3(0, 0, 1)); }
};

TEST_F(DriverQaTest, PoseAnswersThePhysicsPoseAndTheDrawnOneAndAMoveRestartsTheBlend) {
    pk::create("Glider").add<DriverTestGlider>();
    ok(R"({"op":"frames","n":1,"dt":0.02})");
    // The first frame, 0.02 s, is one full physics step and moves the glider from 0 to 1. These
    // 0.005 s are too short for another step, so the physics pose stays at 1 while the drawn one
    // lies 0.005 / 0.02 = 0.25 of the way between the last two.
    ok(R"({"op":"frames","n":1,"dt":0.005})");
    Json pose = ok(R"({"op":"pose","path":"Glider"})");
    EXPECT_NEAR(pose["position"][2].get<double>(), 1.0, 1e-5) << "the rules' pose: after the step";
    EXPECT_NEAR(pose["drawn_position"][2].get<double>(), 0.25, 1e-5) << "drawn a quarter into the step";
    ASSERT_EQ(pose["drawn_rotation"].size(), 4u);

    pose = ok(R"({"op":"pose","path":"Glider","position":[0,0,50]})");
    EXPECT_NEAR(pose["drawn_position"][2].get<double>(), 50.0, 1e-5) << "drawn where it was put, not slid there";
    // The quarter step left over is still there. One more step takes the glider from 50 to 51, and
    // the drawn pose is 50 + 0.25 = 50.25. Had the move kept the old start of the blend, the
    // glider would have been drawn somewhere between its former place and 50.
    ok(R"({"op":"frames","n":1,"dt":0.02})");
    pose = ok(R"({"op":"pose","path":"Glider"})");
    EXPECT_NEAR(pose["drawn_position"][2].get<double>(), 50.25, 1e-4) << "and on from there";
}

TEST_F(DriverQaTest, SetWritesPlainFieldsAndRefusesTheRest) {
    EXPECT_EQ(ok(R"({"op":"set","path":"Gauges/Main","component":"DriverTestGauge","field":"level","value":9})")["value"], 9);
    EXPECT_EQ(ok(R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"level"})")["value"], 9);
    EXPECT_EQ(ok(R"({"op":"set","component":"DriverTestMeter","field":"reading","value":1.5})")["value"], 1.5);
    // A number with a fraction is refused for an int field and not cut down to 2, and a reference
    // cannot be set even by naming an object that exists.
    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {R"({"op":"set","path":"Gauges/Main","component":"DriverTestGauge","field":"partner","value":"Bare"})",
         "not a bool, number or string"},
        {R"({"op":"set","path":"Gauges/Main","component":"DriverTestGauge","field":"level","value":"high"})", "does not fit"},
        {R"({"op":"set","path":"Gauges/Main","component":"DriverTestGauge","field":"level","value":2.5})", "does not fit"},
        {R"({"op":"set","path":"Gauges/Main","component":"DriverTestGauge","field":"depth","value":1})", "no field"},
        {R"({"op":"set","path":"Gauges/Main","component":"DriverTestGauge","field":"level"})", "\"value\""},
    };
    for (const auto& r : refused) EXPECT_THAT(refusal(r.line), HasSubstr(r.error)) << r.line;
    // The 9 written at the start survives, so none of the refused writes got through in part.
    EXPECT_EQ(ok(R"({"op":"get","path":"Gauges/Main","component":"DriverTestGauge","field":"level"})")["value"], 9);
}

TEST_F(DriverQaTest, APathNamingTwoObjectsNamesBothOrTakesAMatch) {
    auto& first = pk::create("Loading");
    first.layer = 1;
    auto& second = pk::create("Loading");
    second.layer = 2;
    second.setActive(false);
    // An ambiguous path is refused even though only one of the two objects is active; the driver
    // does not pick one by itself.
    const std::string error = refusal(R"({"op":"active","path":"Loading"})");
    EXPECT_THAT(error, HasSubstr("2 objects at \"Loading\""));
    // The number in the error is the sibling index, asked from the object because Yard's own roots
    // are counted as well.
    EXPECT_THAT(error, HasSubstr("\"Loading\"[" + std::to_string(first.siblingIndex()) + "], active"));
    EXPECT_THAT(error, HasSubstr("\"Loading\"[" + std::to_string(second.siblingIndex()) + "], inactive"));
    // "match" counts only the objects that share the path, from 0 in the order listed, so it is
    // not the sibling index shown in the error. Match 1 is the second, inactive one.
    EXPECT_EQ(ok(R"({"op":"active","path":"Loading","match":1})")["value"], false);
    EXPECT_EQ(ok(R"({"op":"active","path":"Loading","match":0})")["value"], true);
    EXPECT_THAT(refusal(R"({"op":"active","path":"Loading","match":2})"), HasSubstr("2 object(s)"));

    // Several components of one type on one object: "index" picks, the first by default.
    auto& twin = pk::create("Twin");
    twin.add<Gauge>().level = 1;
    twin.add<Gauge>().level = 2;
    EXPECT_EQ(ok(R"({"op":"get","path":"Twin","component":"DriverTestGauge","field":"level"})")["value"], 1);
    EXPECT_EQ(ok(R"({"op":"get","path":"Twin","component":"DriverTestGauge","field":"level","index":1})")["value"], 2);
    // Indices start at 0, so two gauges allow 0 and 1, and 2 is one too far.
    EXPECT_THAT(refusal(R"({"op":"get","path":"Twin","component":"DriverTestGauge","field":"level","index":2})"),
                HasSubstr("has 2 DriverTestGauge"));
}

TEST_F(DriverQaTest, TimeScaleAndTheBackgroundNotices) {
    EXPECT_EQ(ok(R"({"op":"timescale","set":0.5})")["value"], 0.5);
    EXPECT_EQ(pk::Time::timeScale(), 0.5);
    EXPECT_EQ(ok(R"({"op":"timescale"})")["value"], 0.5);
    EXPECT_THAT(refusal(R"({"op":"timescale","set":-1})"), HasSubstr("at least 0"));

    std::vector<bool> heard;
    const int id = pk::Application::addPauseListener([&](bool paused) { heard.push_back(paused); });
    ok(R"({"op":"app","state":"background"})");
    ok(R"({"op":"frames","n":1})");
    ok(R"({"op":"app","state":"foreground"})");
    ok(R"({"op":"frames","n":1})");
    EXPECT_EQ(ok(R"({"op":"app","state":"covered"})")["covered"], true);
    ok(R"({"op":"frames","n":1})");
    EXPECT_EQ(ok(R"({"op":"app","state":"uncovered"})")["covered"], false);
    ok(R"({"op":"frames","n":1})");
    // The listener list is static and the lambda refers to the local vector, so the listener has
    // to be removed before the test returns.
    pk::Application::removePauseListener(id);
    // Four state changes were sent, but only background (true) and foreground (false) reach the
    // listener; covered and uncovered add nothing.
    EXPECT_EQ(heard, (std::vector<bool>{true, false})) << "the platform's prompt is no background";
    EXPECT_THAT(refusal(R"({"op":"app","state":"asleep"})"), HasSubstr("\"background\", \"foreground\", \"covered\" or \"uncovered\""));
}

TEST_F(DriverQaTest, TheAppOpenManagerIsReachedOutsideEveryScene) {
    // Makes sure no manager is left from elsewhere. The first command must then be refused, which
    // also shows that asking for the manager does not create it; the Instance() call below does.
    AppOpenAdManager::instance.reset();
    EXPECT_THAT(refusal(R"({"op":"get","service":"AppOpenAdManager","field":"isShowingAd"})"), HasSubstr("no app-open manager"));
    AppOpenAdManager::Instance();
    EXPECT_EQ(ok(R"({"op":"get","service":"AppOpenAdManager","field":"isShowingAd"})")["value"], false);
    EXPECT_EQ(ok(R"({"op":"call","service":"AppOpenAdManager","method":"IsAdAvailable"})")["value"], false);
    // The refusal of an unknown service names the one that can be used.
    EXPECT_THAT(refusal(R"({"op":"get","service":"Nobody","field":"x"})"), HasSubstr("\"AppOpenAdManager\""));
}

TEST_F(DriverQaTest, EverySourceOfAnObjectItsMixerAndTheClipsStarted) {
    ok(R"({"op":"sounds"})");  // everything before this test
    auto mixer = std::make_shared<pk::AudioMixer>("Vehicle");
    mixer->expose("Engine", -6.0f);
    auto& player = pk::create("Player");
    const char* clips[] = {"music", "effect", "click"};
    for (const char* name : clips) player.add<pk::AudioSource>().clip = pk::makeClip(name, 2.0);
    // The sources come in the order they were added: 0 is music, 1 is effect and 2 is click. The
    // "source" numbers in the commands below follow the same order.
    auto sources = player.getAll<pk::AudioSource>();
    sources[1]->output = mixer;
    sources[2]->play();
    // The horn is not this source's own clip, which is effect. The list of started sounds must
    // therefore name the clip that was played and not the one set on the source.
    sources[1]->playOneShot(pk::makeClip("horn", 0.5));

    const Json all = ok(R"({"op":"audio","path":"Player"})")["sources"];
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2]["clip"], "click");
    EXPECT_EQ(all[2]["clip_playing"], true);
    EXPECT_EQ(all[0]["playing"], false);
    EXPECT_EQ(ok(R"({"op":"audio","path":"Player","source":1})")["source"]["mixer"], "Vehicle");
    // "source" takes either an index or the name of a clip; click belongs to the third source,
    // index 2.
    EXPECT_EQ(ok(R"({"op":"audio","path":"Player","source":"click"})")["source"]["index"], 2);
    EXPECT_THAT(refusal(R"({"op":"audio","path":"Player","source":3})"), HasSubstr("has 3 audio sources"));

    EXPECT_EQ(ok(R"({"op":"mixer"})")["mixers"]["Vehicle"]["Engine"], -6.0);

    const Json started = ok(R"({"op":"sounds"})")["started"];
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0]["clip"], "click");
    // The whole entry is compared, so an extra key in a one-shot's record would fail here as well.
    // Entries stand in the order they started, with click first.
    EXPECT_EQ(started[1], (Json{{"source", "Player"}, {"action", "oneshot"}, {"clip", "horn"}}));
    EXPECT_TRUE(ok(R"({"op":"sounds"})")["started"].empty()) << "only what started since the last read";
}

TEST_F(DriverQaTest, VibrationsAskedForSinceTheLastRead) {
    // Reads and drops whatever was asked for before this test, since the record of pulses is not
    // tied to the fixture's engine.
    ok(R"({"op":"vibrations"})");
    pk::Vibration::pulse(30, 0.5f);
    const Json pulses = ok(R"({"op":"vibrations"})")["pulses"];
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_EQ(pulses[0]["ms"], 30);
    EXPECT_EQ(pulses[0]["strength"], 0.5);
    EXPECT_TRUE(ok(R"({"op":"vibrations"})")["pulses"].empty());
}

// The settings dialog's switch through the driver: stored as the toggle stores it, and high
// contrast in force at once (the world and the UI restyle from it by the next frame).
TEST_F(DriverQaTest, AidSwitchesTheStoredKeyAndHighContrastAtOnce) {
    pk::StoredSettings store("");
    // The aid command works on the current store, so this one must be in place before the first
    // command is sent.
    pk::StoredSettings::setCurrent(&store);
    EXPECT_EQ(ok(R"({"op":"aid","aid":"HighContrast"})")["value"], false);
    EXPECT_FALSE(store.hasKey("HighContrast")) << "a read writes nothing";
    EXPECT_EQ(ok(R"({"op":"aid","aid":"HighContrast","on":true})")["value"], true);
    EXPECT_EQ(store.getInt("HighContrast"), 1);
    EXPECT_TRUE(pk::Appearance::highContrast());
    EXPECT_EQ(ok(R"({"op":"aid","aid":"Beeps","on":false})")["value"], false);
    EXPECT_EQ(store.getInt("Beeps"), 0);
    EXPECT_TRUE(pk::Appearance::highContrast()) << "another aid leaves the look alone";

    EXPECT_THAT(refusal(R"({"op":"aid","aid":"Contrast","on":false})"), HasSubstr("an aid's stored key"));
    // The number 0 is not accepted as false. High contrast is on at this point, so if the value
    // were converted the switch would go off and the next check would catch it.
    EXPECT_THAT(refusal(R"({"op":"aid","aid":"HighContrast","on":0})"), HasSubstr("true or false"));
    EXPECT_TRUE(pk::Appearance::highContrast()) << "a refused switch changes nothing";
    EXPECT_EQ(ok(R"({"op":"aid","aid":"HighContrast","on":false})")["value"], false);
    EXPECT_FALSE(pk::Appearance::highContrast());
}

// A POSIX rule needs no zone database: Western European time, summer time from the last
// Sunday of March at 01:00 to the last Sunday of October at 02:00 local.
TEST_F(DriverQaTest, ClockSetUsesTheOffsetInForceAtTheTimeGiven) {
    const char* old = getenv("TZ");
    // Copied at once because setenv may invalidate the text getenv pointed to. After that the old
    // pointer serves only to tell whether TZ was set at all.
    const std::string saved = old ? old : "";
    setenv("TZ", "WET0WEST,M3.5.0/1,M10.5.0", 1);
    tzset();
    const struct {
        const char* set;
        const char* now;
        int offset;
    } cases[] = {
        {"2026-01-15T12:00:00", "2026-01-15T12:00:00", 0},
        {"2026-07-01T12:00:00", "2026-07-01T12:00:00", 3600},  // set while the frozen clock says winter
        {"2026-12-01T08:00:00", "2026-12-01T08:00:00", 0},
        {"2026-03-29T01:30:00", "2026-03-29T02:30:00", 3600},  // skipped: read on into summer time
    };
    // Each row starts from the clock the row before it left frozen. In the last one 01:30 does not
    // exist, as clocks jump from 01:00 to 02:00; read with the winter offset 0 it is 01:30 UTC,
    // which is 02:30 in summer time, hence the offset 3600.
    for (const auto& c : cases) {
        const Json a = ok(std::string(R"({"op":"clock","set":")") + c.set + "\"}");
        EXPECT_EQ(a["now"], c.now) << c.set;
        EXPECT_EQ(a["utc_offset_s"], c.offset) << c.set;
    }
    const Json repeated = ok(R"({"op":"clock","set":"2026-10-25T01:30:00"})");  // happens twice
    EXPECT_EQ(repeated["now"], "2026-10-25T01:30:00");
    // Clocks go back from 02:00 to 01:00 that night, so 01:30 is valid with both offsets. Either
    // is accepted, because the choice is left to the time library.
    EXPECT_TRUE(repeated["utc_offset_s"] == 0 || repeated["utc_offset_s"] == 3600);
    // A TZ that was set but empty is restored as empty; only one that was absent is unset. The
    // tzset() after it makes the restored zone take effect for later tests.
    saved.empty() && !old ? unsetenv("TZ") : setenv("TZ", saved.c_str(), 1);
    tzset();
}

}  // namespace
