// Level data files: every authored level reads, and malformed ones are refused with a
// message that names the file and the place, never a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "TextMutation.h"
#include "platform/engine/Log.h"
#include "platform/localization/StringTable.h"
#include "scenes/LevelFile.h"
#include "scenes/Looks.h"

namespace {

// Gives the mutation test its raw text, since damage has to be done before parsing; the other
// tests go through scenes::loadLevelFile with a bare file name. A file that cannot be opened comes
// back as an empty string, with no failure raised here.
std::string readLevel(const std::string& name) {
    std::ifstream in(std::string(PARKLINE_DATA_ROOT) + "/levels/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Walks the directory instead of keeping a list of names, so a level added to the folder is
// checked without a change here. The fixed expectations after the loop tie a few fields to what
// level3.json and level30.json hold, and must change along with those files.
TEST(LevelFile, EveryAuthoredLevelReads) {
    int count = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/levels")) {
        if (entry.path().extension() != ".json") continue;
        // Counted before parsing, so a file that fails to read still counts towards the minimum
        // and is reported only once, by the expectation on its parse.
        ++count;
        auto parsed = scenes::loadLevelFile(entry.path().filename().string());
        EXPECT_TRUE(parsed.level) << parsed.error;
        // Every material a piece names is one the game's file holds.
        pk::Log::clear();
        // The look is fetched only for what the lookup logs, and its result is dropped. The log
        // was cleared after the load, so lines logged by the parse are not blamed on a look. A
        // piece with an empty look names no material and is passed over.
        if (parsed.level)
            for (const auto& piece : parsed.level->pieces)
                if (!piece.look.empty()) (void)scenes::look(piece.look);
        // A line of any level fails the test, not just an error, and carries the path of the level
        // whose look caused it.
        for (const auto& line : pk::Log::all()) ADD_FAILURE() << entry.path() << ": " << line.text;
    }
    // Without a minimum, a wrong data root holding an empty folder would let the loop pass having
    // checked nothing.
    EXPECT_GE(count, 5);
    auto level3 = scenes::loadLevelFile("level3.json");
    ASSERT_TRUE(level3.level);
    EXPECT_EQ(level3.level->traffic->poolSize, 6);
    EXPECT_EQ(level3.level->path->waypoints, 5);
    // Pieces are reached by index here, so this also holds the parser to the file's order: Floor
    // first, WallInner second.
    EXPECT_EQ(level3.level->pieces[1].name, "WallInner");
    EXPECT_EQ(level3.level->pieces[0].name, "Floor");
    EXPECT_EQ(level3.level->setting, scenes::LevelDescription::Setting::Park);
    EXPECT_EQ(scenes::loadLevelFile("level30.json").level->setting, scenes::LevelDescription::Setting::Harbour);
}

// Each row's text goes straight to parseLevel and must be refused with a message holding the row's
// fragment. Some rows have an empty pieces list besides the fault they are about, as the one
// without a name does; the name, time or start fault must still appear in the message.
TEST(LevelFile, MalformedFilesNameWhatIsWrong) {
    // The expected text is searched for inside the error, so a row may give just the place, as
    // "pieces[0].look" does, and leave the wording free. Places count from 0, so the second star
    // rule is stars[1].
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "not valid JSON"},
        {R"({"name":"x","time":5,"setting":"moon","start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]}})", "setting: unknown setting \"moon\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0],"look":3}],"parking":{"position":[0,0,0]}})", "pieces[0].look"},
        {"[]", "level: expected an object"},
        {R"({"time":5,"start":{"position":[0,0,0]},"pieces":[],"parking":{"position":[0,0,0]}})", "missing \"name\""},
        {R"({"name":"x","time":0,"start":{"position":[0,0,0]},"pieces":[],"parking":{"position":[0,0,0]}})", "time: expected a number from 1"},
        {R"({"name":"x","time":5,"start":{"position":[0,0]},"pieces":[],"parking":{"position":[0,0,0]}})", "start.position: expected an array of 3 numbers"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[],"parking":{"position":[0,0,0]}})", "pieces: a level needs at least one piece"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"lava","position":[0,0,0]}],"parking":{"position":[0,0,0]}})", "pieces[0].kind: unknown kind \"lava\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0],"size":[1,-1,1]}],"parking":{"position":[0,0,0]}})", "pieces[0].size: every extent must be above 0"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,1e300]}],"parking":{"position":[0,0,0]}})", "pieces[0].position[2]"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}]})", "missing \"parking\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"traffic":{"poolSize":3,"density":4,"loops":[]}})", "traffic.density: expected a whole number from 0 to 3"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"path":{"markers":[[0,0,0],[1,1,1]],"waypoints":1}})", "path.waypoints"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"obstacles":[{"kind":"cone","position":[0,0,0],"movable":"yes"}]})", "obstacles[0].movable: expected true or false"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"curve","position":[0,0,0],"from":0,"to":90}],"parking":{"position":[0,0,0]}})", "pieces[0]: missing \"radius\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"curve","position":[0,0,0],"radius":2,"from":0,"to":90,"size":[5,1,1]}],"parking":{"position":[0,0,0]}})", "pieces[0].size: a curve must be narrower than twice its radius"},
        // The bot's route.
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"route":{"points":[]}})", "route.points: a route needs at least one point"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"route":{"points":[{"at":[1]}]}})", "route.points[0].at: expected [x, z] or [x, y, z]"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"route":{"points":[{"at":[1,2],"speed":0}]}})", "route.points[0].speed: expected a number from 1"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"route":{"points":[{"at":[1,2],"gate":0}]}})", "route.points[0].gate: the level has no barrier to wait for"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"route":{"points":[{"at":[1,2]},{"at":[3,4],"clearOf":[0,0]}]}})", "route.points[1]: missing \"clearRadius\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"route":{"loop":1,"points":[{"at":[1,2]}]}})", "route.loop: expected true or false"},
        // The bay and its stars.
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0],"bay":{"length":5,"width":3,"open":"left"}}})", "parking.bay.open: expected \"-z\" or \"+z\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0],"bay":{"width":3,"open":"-z"}}})", "parking.bay: missing \"length\""},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0],"stars":[{"cm":50,"deg":5}]}})", "parking.stars: expected the rules of one, two and three stars"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0],"stars":[{"cm":50,"deg":5},{"cm":60,"deg":4},{"cm":20,"deg":3}]}})", "parking.stars[1]: a star must ask at least as much as the one before it"},
        {R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0],"stars":[{"cm":50,"deg":5,"touches":0},{"cm":40,"deg":4},{"cm":20,"deg":3}]}})", "parking.stars[1]: a star must ask at least as much"},
    };
    for (const auto& c : cases) {
        // The second argument is only a label here, as nothing is read from disk; it is the name
        // the message must show.
        auto parsed = scenes::parseLevel(c.text, "levels/bad.json");
        // The JSON itself is printed on failure, as it is what tells one row from another.
        EXPECT_FALSE(parsed.level) << c.text;
        EXPECT_NE(parsed.error.find("levels/bad.json: "), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find(c.expected), std::string::npos) << parsed.error;
    }
    // A file that is not there comes back as an error in the result like malformed text does, so
    // callers have one way to check for both.
    EXPECT_NE(scenes::loadLevelFile("missing.json").error.find("cannot be read"), std::string::npos);
}

// Every sign board says something a player reads in either language: its file's key, or the
// default one where the file names none.
TEST(LevelFile, EverySignBoardNamesAMessageInBothLanguages) {
    // Both tables are read once, ahead of the loop, and searched for every board. A key that a
    // table lacks is found as a null pointer.
    const auto en = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/en.json");
    const auto pt = pk::loc::StringTable::fromFile(std::string(PARKLINE_DATA_ROOT) + "/texts/pt.json");
    int boards = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/levels")) {
        if (entry.path().extension() != ".json") continue;
        const auto parsed = scenes::loadLevelFile(entry.path().filename().string());
        // Fatal, because the loop below reads the level's props; the first unreadable file ends
        // the test.
        ASSERT_TRUE(parsed.level) << parsed.error;
        for (const scenes::Prop& prop : parsed.level->props) {
            if (prop.kind != scenes::Prop::Kind::SignBoard) continue;
            ++boards;
            // Both languages are checked for each board with the file and key in the message, so
            // one run lists all the missing texts.
            EXPECT_NE(en.find(prop.text), nullptr) << entry.path().filename() << ": " << prop.text;
            EXPECT_NE(pt.find(prop.text), nullptr) << entry.path().filename() << ": " << prop.text;
        }
    }
    // Guards against a loop that met no boards, which would otherwise pass.
    EXPECT_GE(boards, 3);
    // Checked apart from the boards, so the default key stays translated even when no authored
    // board relies on it.
    EXPECT_NE(en.find(scenes::Prop::kDefaultSignText), nullptr);
    EXPECT_NE(pt.find(scenes::Prop::kDefaultSignText), nullptr);

    // The JSON stops inside the open props array. Whatever is appended must finish its prop and
    // then close the array and the level with "]}".
    const std::string base = R"({"name":"x","time":5,"start":{"position":[0,0,0]},"pieces":[{"kind":"ground","position":[0,0,0]}],"parking":{"position":[0,0,0]},"props":[)";
    const auto plain = scenes::parseLevel(base + R"({"kind":"signBoard","position":[0,0,8]}]})", "a.json");
    ASSERT_TRUE(plain.level) << plain.error;
    // Leaving out "text" is allowed and fills in the default key during parsing, so later code
    // finds a key in the prop either way.
    EXPECT_EQ(plain.level->props[0].text, "sign.default");
    // The values are pasted in as raw JSON, which is why the first brings its own quotes and the
    // second arrives as a number. A "text" that is present but unusable is refused; it does not
    // fall back to the default.
    for (const char* bad : {R"("")", "3"}) {
        const auto refused = scenes::parseLevel(base + R"({"kind":"signBoard","position":[0,0,8],"text":)" + bad + "}]}", "a.json");
        EXPECT_NE(refused.error.find("props[0].text"), std::string::npos) << refused.error;
    }
}

// The park is scored against the bay a player sees: each level's bay is its painted lines,
// two along its length either side and one across its closed end.
TEST(LevelFile, EveryBayIsItsPaintedLines) {
    int bays = 0;
    for (auto& entry : std::filesystem::directory_iterator(std::string(PARKLINE_DATA_ROOT) + "/levels")) {
        if (entry.path().extension() != ".json") continue;
        const auto parsed = scenes::loadLevelFile(entry.path().filename().string());
        ASSERT_TRUE(parsed.level) << parsed.error;
        const scenes::ParkingArea& p = parsed.level->parking;
        const std::string file = entry.path().filename().string();
        // Not fatal: the lines of the bay are still measured when the star rules are missing.
        EXPECT_EQ(p.stars.size(), 3u) << file << " names no stars";
        // The file's rotation is in degrees. At yaw 0 forward is +z and right is +x; at yaw 90
        // forward turns to +x and right to -z.
        const float yaw = glm::radians(p.pose.rotation.y);
        const pk::Vec3 forward(std::sin(yaw), 0, std::cos(yaw)), right(std::cos(yaw), 0, -std::sin(yaw));
        int sides = 0, ends = 0, lines = 0;
        for (const scenes::Piece& m : parsed.level->pieces) {
            if (m.kind != scenes::Piece::Kind::Marking) continue;
            // The offset from the bay's centre is split along the bay's own axes, so a turned bay
            // is measured just like a straight one.
            const pk::Vec3 d = m.pose.position - p.pose.position;
            const float across = glm::dot(d, right), along = glm::dot(d, forward);
            if (std::abs(across) > p.bay.width || std::abs(along) > p.bay.length) continue;  // another bay's
            // Other markings that lie within reach may add to this count without harm, as it is
            // only compared with zero; the exact counts are those of sides and ends.
            ++lines;
            // The remainder by 180 treats a line turned end for end as parallel: 270 against 90
            // gives 0, and 359.5 against 0 gives -0.5, both within the one degree allowed.
            const bool lengthwise = m.size.z > m.size.x && std::abs(std::remainder(m.pose.rotation.y - p.pose.rotation.y, 180.0f)) < 1.0f;
            // A side line lies half the width from the centre, midway along, and is as long as the
            // bay. With a width of 3 its centre is 1.5 out, and the absolute value accepts it on
            // either side.
            if (lengthwise && std::abs(std::abs(across) - p.bay.width / 2) < 0.05f && std::abs(along) < 0.05f &&
                std::abs(m.size.z - p.bay.length) < 0.05f)
                ++sides;
            // The closed end is the one opposite the opening: for a length of 5, a bay open at the
            // back is closed 2.5 ahead of its centre, and otherwise 2.5 behind it.
            const float closed = p.bay.openAtBack ? p.bay.length / 2 : -p.bay.length / 2;
            // The end line has its long side on x, is centred on the bay's axis at the closed end,
            // and is as long as the bay is wide.
            if (m.size.x > m.size.z && std::abs(along - closed) < 0.05f && std::abs(across) < 0.05f &&
                std::abs(m.size.x - p.bay.width) < 0.05f)
                ++ends;
        }
        if (lines == 0) continue;  // the spare scenes' placeholder paints no bay
        ++bays;
        EXPECT_EQ(sides, 2) << file << ": the bay's length and width are not its side lines";
        EXPECT_EQ(ends, 1) << file << ": the bay's closed end is not its end line";
    }
    // Levels with no lines near the bay are skipped above, so this minimum is what notices paint
    // that has gone missing from many levels at once.
    EXPECT_GE(bays, 44);
}

// Random damage to real level files, for a bounded time: the loader answers every input.
TEST(LevelFile, SurvivesMutatedInput) {
    // Two undamaged starting texts, used in turn by the parity of the run number.
    const std::string seeds[] = {readLevel("level1.json"), readLevel("level3.json")};
    // A fixed seed gives the same sequence of damaged texts on each run of the test; only the time
    // limit changes how far along it gets.
    std::mt19937 rng(20261223);
    // The steady clock does not jump when the system time is set. The loop ends at 4000 runs or
    // after three seconds, whichever comes first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int runs = 0, accepted = 0;
    while (runs < 4000 && std::chrono::steady_clock::now() < deadline) {
        const std::string text = mutateText(seeds[runs % 2], rng, 8);
        auto parsed = scenes::parseLevel(text, "mutant.json");
        // The two sides must differ, which means exactly one of level and error is present: a
        // refusal without a message fails, and so does a level that comes with one.
        EXPECT_NE(parsed.level.has_value(), !parsed.error.empty());
        // Damage can leave a text valid, so an accepted mutant is counted and is no failure.
        accepted += parsed.level.has_value();
        ++runs;
    }
    // With the time limit in place, a loader that became very slow would otherwise pass after a
    // handful of runs.
    EXPECT_GT(runs, 500);
    // Both counts go into the test report, where a change in the share of accepted texts can be
    // seen.
    RecordProperty("runs", runs);
    RecordProperty("accepted", accepted);
}

}  // namespace
