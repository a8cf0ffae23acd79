// The ghost through the executable: the bot's park kept by one run of the game, raced and
// shown by the next, and a cut file logged and left out.
#include <nlohmann/json.hpp>

#include <fstream>

#include "GameProcess.h"
#include "replay/GhostFile.h"
#include "replay/RunRecorder.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Two launches of the game share one scratch data folder: a bot run wins level 5 and leaves a
// ghost file, then scripted runs read back what the game made of it. The helper sends one JSON
// command a line on standard input and parses one answer a line, so answer i belongs to command i.
std::vector<Json> drive(const std::string& data, const std::vector<Json>& script) {
    std::string input;
    for (const Json& command : script) input += command.dump() + "\n";
    auto outcome = gameprocess::runGame({"--headless", "--automation", "--data-dir", data, "--scene", "5"}, input);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<Json> answers;
    for (const std::string& line : outcome.lines()) answers.push_back(Json::parse(line));
    EXPECT_EQ(answers.size(), script.size()) << outcome.err;
    // After an early exit there are fewer answers; padding with nulls keeps an index such as a[6]
    // inside the vector.
    answers.resize(script.size());
    return answers;
}

TEST(GhostDriver, TheBotsParkIsRacedNextTimeAndACutFileIsLoggedAndLeftOut) {
    gameprocess::ScratchFolder data;
    const auto bot = gameprocess::runGame({"--headless", "--data-dir", data.path(), "--scene", "5", "--bot"}, "");
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const fs::path file = GhostFile::pathFor(data.path(), 5);
    const auto stored = GhostFile::load(file);
    ASSERT_TRUE(stored) << "the win is kept in the data folder";

    const std::vector<Json> race = {
        {{"op", "text"}, {"path", "Canvas/CanvasHeader/BestTime/Value"}},
        {{"op", "call"}, {"component", "GhostCar"}, {"method", "poseCount"}},
        {{"op", "pointer"}, {"held", true}},
        {{"op", "frames"}, {"n", 2}},
        {{"op", "pointer"}, {"held", false}},
        {{"op", "seconds"}, {"s", 3}},
        {{"op", "call"}, {"component", "GhostCar"}, {"method", "step"}},
        {{"op", "quit"}},
    };
    std::vector<Json> a = drive(data.path(), race);
    EXPECT_EQ(a[0].value("value", ""), RunRecorder::format(stored->seconds));
    EXPECT_EQ(a[1].value("value", 0), static_cast<int>(stored->poses.size()));
    EXPECT_GE(a[6].value("value", 0), 140) << "three seconds of physics steps since the touch";

    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Seven bytes take the four-byte checksum and three bytes of the last pose, so the header
    // stays whole but its pose count no longer fits the length. The temporary stream closes at the
    // end of this statement, before the game starts again.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 7);
    const std::vector<Json> cut = {
        {{"op", "log"}},
        {{"op", "active"}, {"path", "GhostCar"}},
        {{"op", "active"}, {"path", "Canvas/CanvasHeader/BestTime"}},
        {{"op", "frames"}, {"n", 60}},
        {{"op", "scene"}},
        {{"op", "quit"}},
    };
    a = drive(data.path(), cut);
    EXPECT_NE(a[0].dump().find("is damaged"), std::string::npos) << a[0].dump();
    // The fallbacks here are the failing values: an answer without "ok" or "value" counts as true
    // and cannot pass for a refusal.
    EXPECT_FALSE(a[1].value("ok", true)) << "no ghost from a cut file";
    EXPECT_EQ(a[2].value("value", true), false) << "and no best time";
    EXPECT_EQ(a[4].value("index", 0), 5) << "the level plays on";
}

}  // namespace
