/*
 * Checks the command line at two levels. In process, argument lists go through parseOptions and
 * scene texts through findScene. After that runGame starts the built executable with scripted
 * input, and the tests judge it by its exit code, its two output streams and the files in its data
 * folder. Each process test has its own scratch folder, so logs and settings from one test cannot
 * satisfy another, while the runs within one test share theirs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GameProcess.h"
#include "app/GameApp.h"
#include "app/Options.h"
#include "platform/engine/Engine.h"

extern char** environ;

using Json = nlohmann::json;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Builds an expected result. Fields it does not take, such as the window size, keep the defaults
// of app::Options.
app::Options opts(bool headless, bool automation, std::string dataDir = "", std::string scene = "", bool help = false) {
    app::Options o;
    o.headless = headless;
    o.automation = automation;
    o.dataDir = std::move(dataDir);
    o.scene = std::move(scene);
    o.help = help;
    return o;
}

}  // namespace

TEST(OptionsTest, ArgumentListsParseToOptionsOrAReason) {
    struct Case {
        std::vector<std::string> args;
        // Empty when the arguments must be refused; reason is compared only then.
        std::optional<app::Options> expected;
        const char* reason;  // part of the error when refused
    };
    // Both spellings of a value are covered, "--scene 12" and "--scene=MainMenu". Parsing ends at
    // --help, so "--headless --help --bogus" is accepted with headless kept and --bogus never
    // reported, whereas --bogus alone is an error.
    const Case cases[] = {
        {{}, opts(false, false), ""},
        {{"--headless"}, opts(true, false), ""},
        {{"--headless", "--automation"}, opts(true, true), ""},
        {{"--automation", "--headless"}, opts(true, true), ""},
        {{"--data-dir", "/tmp/p l"}, opts(false, false, "/tmp/p l"), ""},
        {{"--data-dir=/tmp/x", "--scene=MainMenu"}, opts(false, false, "/tmp/x", "MainMenu"), ""},
        {{"--scene", "12", "--headless"}, opts(true, false, "", "12"), ""},
        {{"--scene", "1", "--scene", "2"}, opts(false, false, "", "2"), ""},  // the last one counts
        {{"--scene", "--headless"}, opts(false, false, "", "--headless"), ""},  // a value is taken as it is
        {{"--help"}, opts(false, false, "", "", true), ""},
        {{"--headless", "--help", "--bogus"}, opts(true, false, "", "", true), ""},
        {{"--bogus"}, std::nullopt, "unknown option --bogus"},
        {{"--headless", "-x"}, std::nullopt, "unknown option -x"},
        {{"stray"}, std::nullopt, "unexpected argument \"stray\""},
        {{"--data-dir"}, std::nullopt, "--data-dir needs a value"},
        {{"--headless", "--scene"}, std::nullopt, "--scene needs a value"},
        {{"--data-dir="}, std::nullopt, "non-empty"},
        {{"--scene", ""}, std::nullopt, "non-empty"},
        {{"--headless=yes"}, std::nullopt, "takes no value"},
        {{"--help=1"}, std::nullopt, "takes no value"},
        {{"--window", "640"}, std::nullopt, "WIDTHxHEIGHT"},
        {{"--window=x480"}, std::nullopt, "WIDTHxHEIGHT"},
        {{"--window", "32x32"}, std::nullopt, "64 to 16384"},
        {{"--window", "99999999999x2"}, std::nullopt, "WIDTHxHEIGHT"},
        {{"--window", "-640x480"}, std::nullopt, "WIDTHxHEIGHT"},
        {{"--window"}, std::nullopt, "--window needs a value"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep empty arguments and spaces visible in a failure: {"--scene", ""} shows as
        // [--scene][].
        for (const auto& a : c.args) shown += "[" + a + "]";
        const app::ParsedOptions parsed = app::parseOptions(c.args);
        // Has to be an ASSERT: on a mismatch the code below would dereference an empty optional,
        // either the parsed one or the expected one.
        ASSERT_EQ(parsed.ok(), c.expected.has_value()) << shown << ": " << parsed.error;
        if (c.expected) {
            EXPECT_EQ(*parsed.options, *c.expected) << shown;
            EXPECT_TRUE(parsed.error.empty()) << shown;
        } else {
            EXPECT_THAT(parsed.error, HasSubstr(c.reason)) << shown;
        }
    }
}

TEST(OptionsTest, WindowSizeIsTakenInPixels) {
    for (const auto& args : {std::vector<std::string>{"--window", "2520x1080"}, {"--window=2520x1080"}}) {
        const app::ParsedOptions parsed = app::parseOptions(args);
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(parsed.options->windowWidth, 2520);
        EXPECT_EQ(parsed.options->windowHeight, 1080);
    }
}

TEST(OptionsTest, StartSceneIsANameOrABuildIndex) {
    // The scenes get null builders because nothing is loaded here; findScene needs only their
    // names and their order, which gives the indexes 0, 1 and 2.
    pk::Engine engine;
    engine.addScene("Splash", nullptr);
    engine.addScene("MainMenu", nullptr);
    engine.addScene("7", nullptr);  // a name that looks like an index: the name wins
    struct Case {
        const char* text;
        // With three scenes, "2" and "7" both give 2, the first as an index and the second as a
        // name, while "3" is the first index past the end. An index is bare digits, so a sign or a
        // leading space is refused, and the twenty-digit number must be refused rather than wrap
        // round to some valid index.
        std::optional<int> index;
    } const cases[] = {
        {"Splash", 0}, {"MainMenu", 1}, {"0", 0}, {"1", 1}, {"2", 2}, {"7", 2},
        {"3", std::nullopt}, {"-1", std::nullopt}, {"+1", std::nullopt}, {" 1", std::nullopt},
        {"mainmenu", std::nullopt}, {"", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(app::GameApp::findScene(engine, c.text), c.index) << c.text;
}

// --- the built executable -------------------------------------------------------------------

using namespace gameprocess;
using TempFolder = gameprocess::ScratchFolder;

TEST(ParklineProcess, AutomationAnswersOneJsonLinePerCommandOnStandardOutput) {
    TempFolder data;
    const Outcome run = runGame({"--headless", "--automation", "--data-dir", data.path()},
                                "{\"op\":\"scene\"}\n{\"op\":\"frames\",\"n\":3}\n{\"op\":\"quit\"}\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = run.lines();
    // Stops the test here if an answer is absent, since answers[0] and answers[1] are read by
    // position below.
    ASSERT_EQ(lines.size(), 3u) << run.out;
    std::vector<Json> answers;
    for (const auto& line : lines) {
        // With exceptions turned off, a line that is not JSON becomes a discarded value. The
        // is_object check then fails and shows the line, instead of an exception ending the test.
        answers.push_back(Json::parse(line, nullptr, false));
        ASSERT_TRUE(answers.back().is_object()) << line;
        EXPECT_EQ(answers.back()["ok"], true) << line;
    }
    EXPECT_EQ(answers[0]["name"], "Splash");
    EXPECT_EQ(answers[0]["index"], 0);
    EXPECT_EQ(answers[1]["frame"], 3);

    // The log went to standard error and the data folder, the settings file was made.
    EXPECT_THAT(run.err, HasSubstr("Parkline starting"));
    EXPECT_THAT(readFile(fs::path(data.path()) / "parkline.log"), HasSubstr("Parkline starting"));
    EXPECT_TRUE(fs::exists(fs::path(data.path()) / "settings.db"));
}

// The driver answers each command before the next one is sent: a bot waits for every answer.
TEST(ParklineProcess, AnswersArriveOneAtATime) {
    TempFolder data;
    std::vector<std::string> answers;
    // The callback talks to the running process through its two pipes, so the input string stays
    // empty.
    const Outcome run = runGame({"--headless", "--automation", "--data-dir", data.path()}, "", {}, [&](pid_t, int in, int out) {
        for (const char* command : {"{\"op\":\"frames\",\"n\":1}\n", "{\"op\":\"frames\",\"n\":2}\n"}) {
            // An ASSERT inside the lambda leaves only the lambda; the checks after runGame still
            // run.
            ASSERT_GT(::write(in, command, std::strlen(command)), 0);
            std::string line;
            char c = 0;
            // Reads a byte at a time so that nothing past the newline is taken. If no answer comes
            // within 20 seconds the loop ends with a short line, and the comparison below fails
            // instead of the test hanging.
            pollfd p{out, POLLIN, 0};
            while (::poll(&p, 1, 20000) == 1 && ::read(out, &c, 1) == 1 && c != '\n') line += c;
            answers.push_back(line);
        }
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The frame number is a running total: 1 after the first command, then 1 + 2 = 3.
    EXPECT_EQ(answers, (std::vector<std::string>{R"({"ok":true,"frame":1})", R"({"ok":true,"frame":3})"}));
    // The callback has already read both answers, so nothing is left for runGame to collect.
    EXPECT_EQ(run.out, "");
}

TEST(ParklineProcess, RunModesAndStartScenes) {
    TempFolder data;
    const std::string dir = data.path();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string input;
        int exitCode;
        std::vector<std::string> out;  // expected answers, exactly
        // An empty string matches whatever was written, so the help case makes no demand on
        // standard error.
        const char* err;               // part of standard error
    } const cases[] = {
        {"end of input without quit", {"--headless", "--automation", "--data-dir", dir},
         {}, "{\"op\":\"frames\",\"n\":2}", 0, {R"({"ok":true,"frame":2})"}, "end of input"},
        // A video driver without GL cannot draw: the game says so and plays headless.
        {"no GL to draw with", {"--automation", "--data-dir", dir},
         {"SDL_VIDEODRIVER=dummy"}, "{\"op\":\"quit\"}\n", 0, {R"({"ok":true})"}, "running headless"},
        {"bad command", {"--headless", "--automation", "--data-dir", dir},
         {}, "{\"op\":\n", 0, {R"({"ok":false,"error":"the command is not valid JSON"})"}, "not valid JSON"},
        {"unknown scene", {"--headless", "--automation", "--data-dir", dir, "--scene", "Moon"},
         {}, "{\"op\":\"scene\"}\n", 2, {}, "Unknown scene \"Moon\""},
        {"scene past the build list", {"--headless", "--automation", "--data-dir", dir, "--scene", "100000"},
         {}, "{\"op\":\"scene\"}\n", 2, {}, "Unknown scene \"100000\""},
        {"help", {"--help"}, {}, "", 0, {}, ""},
        {"unknown option", {"--bogus"}, {}, "", 2, {}, "unknown option --bogus"},
        {"missing value", {"--headless", "--data-dir"}, {}, "", 2, {}, "--data-dir needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runGame(c.args, c.input, c.env);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.err));
        // The usage text is checked by its opening words only, so the options it lists can change
        // without touching this test.
        if (std::string(c.name) == "help")
            EXPECT_THAT(run.out, ::testing::StartsWith("Usage: parkline"));
        else
            EXPECT_EQ(run.lines(), c.out);
    }
}

TEST(ParklineProcess, StartSceneByNameOrByItsBuildIndex) {
    TempFolder data;
    const std::vector<std::string> base{"--headless", "--automation", "--data-dir", data.path()};
    auto startIn = [&](const std::string& scene) {
        auto args = base;
        args.insert(args.end(), {"--scene", scene});
        const Outcome run = runGame(args, "{\"op\":\"scene\"}\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto lines = run.lines();
        // Any other number of lines gives a null value, which fails the checks below without
        // indexing an empty list.
        return lines.size() == 1 ? Json::parse(lines[0], nullptr, false) : Json();
    };
    const Json byName = startIn("MainMenu");
    // byName is const, and looking up a key in a const value that lacks it is undefined, so its
    // shape is asserted first.
    ASSERT_TRUE(byName.is_object());
    EXPECT_EQ(byName["name"], "MainMenu");
    ASSERT_TRUE(byName["index"].is_number_integer());
    // Index 0 is Splash, as the last check shows, so a result above 0 proves that the name led
    // somewhere else.
    EXPECT_GT(byName["index"].get<int>(), 0);
    // Feeds the reported index back as text and expects the whole answer to be equal, name and
    // index alike.
    EXPECT_EQ(startIn(std::to_string(byName["index"].get<int>())), byName);
    EXPECT_EQ(startIn("0")["name"], "Splash");
}

TEST(ParklineProcess, DataFolderComesFromTheEnvironmentWhenNotGiven) {
    TempFolder data;
    const std::string dir = data.path() + "/nested/parkline";  // made with its parents
    // No --data-dir is passed, so the variable is the one place this run is told the folder.
    const Outcome run = runGame({"--headless", "--automation"}, "{\"op\":\"quit\"}\n", {"PARKLINE_DATA_DIR=" + dir});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(readFile(fs::path(dir) / "parkline.log"), HasSubstr("Automation: quit"));
    EXPECT_TRUE(fs::exists(fs::path(dir) / "settings.db"));
}

TEST(ParklineProcess, RealTimeModeRunsUntilTerminated) {
    TempFolder data;
    // The log file is polled because run.err can be read only once runGame has returned.
    const fs::path log = fs::path(data.path()) / "parkline.log";
    std::chrono::steady_clock::time_point runningSince;
    const Outcome run = runGame({"--headless", "--data-dir", data.path()}, "{\"op\":\"quit\"}\n", {}, [&](pid_t pid, int, int) {
        // Once it says it runs, it keeps running (frames in real time) until told to stop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The wait gives up after 20 seconds, so a game that never reports running cannot hang the
        // test.
        while (readFile(log).find("in real time") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        runningSince = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running and does not reap it,
        // which leaves the exit status for runGame to collect after the signal.
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "it ended by itself";
        ::kill(pid, SIGTERM);
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");  // it does not read commands
    // Paced at 60 a second: about 30 frames in the half second, not thousands.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runningSince).count();
    // This span also includes the shutdown, so it is a little longer than the half second slept
    // and the upper bound stays generous.
    const auto at = run.err.find("Stopped by signal 15 after ");
    // Without a match, at + 27 would wrap round to 26 and the number would be read from unrelated
    // text.
    ASSERT_NE(at, std::string::npos) << run.err;
    // 27 is the length of the searched phrase with its trailing space, so stol starts at the frame
    // count and stops at the first character that is not a digit.
    const long frames = std::stol(run.err.substr(at + 27));
    // Half of the expected 30, to allow for a slow machine. Above, a measured 0.5 seconds would
    // allow 60 * 0.5 + 30 = 60 frames; the extra 30 covers frames played before the log line was
    // noticed.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, static_cast<long>(60 * seconds) + 30);
}
