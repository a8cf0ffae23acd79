// The ghost file on its own: what it keeps, what it refuses, and what a kill leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "GameFixture.h"
#include "platform/engine/Log.h"
#include "replay/GhostFile.h"

namespace {
namespace fs = std::filesystem;

// Builds synthetic runs and takes them through the ghost format at two levels: encode and decode
// on byte strings in memory, save and load on files in a temporary folder. The poses follow from
// their index and the arguments, so a decoded run can be compared with its source, and the pose
// count alone tells two runs apart. The damage cases edit encoded bytes directly and so depend on
// the field offsets of the format.
GhostFile::Run sampleRun(int poses, float seconds, float x0 = 0.0f) {
    GhostFile::Run run;
    run.level = 17;
    run.car = 2;
    run.seconds = seconds;
    for (int i = 0; i < poses; ++i) {
        CarPose p;
        p.position = pk::Vec3(x0 + 0.1f * static_cast<float>(i), 0.45f, -3.0f + 0.05f * static_cast<float>(i));
        p.rotation = pk::fromEulerDegrees(pk::Vec3(0.0f, static_cast<float>(i % 360), 2.0f));
        // Wheels 0 and 1 are steered, 2 and 3 stay straight. The spin starts beyond two full
        // turns, so pose 0 with 725 degrees has to come back as 5.
        for (int w = 0; w < CarPose::kWheels; ++w)
            p.wheels[static_cast<std::size_t>(w)] = {w < 2 ? -31.5f : 0.0f, 725.0f + static_cast<float>(i), -0.042f};
        run.poses.push_back(p);
    }
    return run;
}

// A file that cannot be opened gives an empty string, which decode refuses as too short.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(GhostFile, ARunComesBackAsWrittenWithinItsPrecision) {
    const GhostFile::Run run = sampleRun(300, 23.46f);
    const std::string bytes = GhostFile::encode(run);
    EXPECT_EQ(bytes.size(), 28u + 300u * 44u + 4u) << "44 bytes a physics step";
    std::string error;
    const auto back = GhostFile::decode(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->level, 17);
    EXPECT_EQ(back->car, 2);
    EXPECT_FLOAT_EQ(back->seconds, 23.46f);
    ASSERT_EQ(back->poses.size(), run.poses.size());
    // A stride of 37 checks nine poses, 0 to 296, spread over the whole run.
    for (std::size_t i = 0; i < run.poses.size(); i += 37) {
        const CarPose& a = run.poses[i];
        const CarPose& b = back->poses[i];
        EXPECT_EQ(a.position, b.position);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // ignored.
        EXPECT_GT(std::abs(glm::dot(a.rotation, b.rotation)), 0.99999f) << i;
        EXPECT_NEAR(b.wheels[0].steerDegrees, -31.5f, 0.01f);
        EXPECT_NEAR(b.wheels[3].steerDegrees, 0.0f, 0.01f);
        // The spin comes back as the same angle of the wheel, within one turn.
        EXPECT_NEAR(std::fmod(a.wheels[1].spinDegrees, 360.0f), b.wheels[1].spinDegrees, 0.01f) << i;
        EXPECT_NEAR(b.wheels[2].travel, -0.042f, 0.001f);
    }
}

// Each damage a file can come to: the reader says what is wrong, never crashes, never
// answers a half-read run.
TEST(GhostFile, ADamagedFileIsRefusedWithItsReason) {
    const std::string good = GhostFile::encode(sampleRun(40, 12.0f));
    // Overwrites in place, so the length stays right but the checksum goes stale. The cases that
    // use it without withCrc and expect another reason show that the reader names that fault
    // rather than the checksum.
    auto patched = [&](std::size_t at, std::string with) {
        std::string s = good;
        s.replace(at, with.size(), with);
        return s;
    };
    // Lowest byte first, as the file stores its numbers: 0x7FC00000 becomes 00 00 C0 7F.
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto withCrc = [&](std::string body) {
        // Right checksum over wrong content: only the reader's own checks can refuse it.
        body.resize(body.size() - 4);
        // The common reflected CRC-32, worked out bit by bit here over everything before the last
        // four bytes, so the test does not lean on the reader's own routine.
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : body) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return body + u32(c ^ 0xFFFFFFFFu);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Forty poses make 28 + 40 * 44 + 4 = 1792 bytes, and the offsets patched below are counted
    // from the start of the file. The two-byte strings carry an explicit length because a literal
    // would end at its zero byte. 0x7FC00000 is a NaN, which fails every ordered comparison, and
    // 0x7F800000 is infinity, put into the first pose.
    const Case cases[] = {
        {"empty", "", "too short"},
        {"cut inside the header", good.substr(0, 20), "too short"},
        {"cut inside the poses", good.substr(0, good.size() - 50), "expected"},
        {"a byte too many", good + "x", "expected"},
        {"another kind of file", patched(0, "SQLi"), "not a ghost file"},
        {"a later version", patched(4, std::string("\x02\x00", 2)), "version 2"},
        {"three wheels a pose", patched(6, std::string("\x03\x00", 2)), "3 wheels"},
        {"a flipped bit in a pose", patched(100, std::string(1, char(good[100] ^ 0x10))), "checksum"},
        {"a huge pose count", patched(24, u32(0xFFFFFFFFu)), "more than"},
        {"no time used", withCrc(patched(16, u32(0))), "a time of"},
        {"a time that is not a number", withCrc(patched(16, u32(0x7FC00000u))), "a time of"},
        {"a negative car", withCrc(patched(12, u32(0xFFFFFFFFu))), "car -1"},
        {"a pose far off any course", withCrc(patched(28, u32(0x7F800000u))), "out of any course"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(GhostFile::decode(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(GhostFile, LoadingLogsADamagedFileAndIsSilentWithoutOne) {
    TempFolder folder;
    pk::Log::clear();
    const fs::path file = GhostFile::pathFor(folder.path(), 5);
    // The count is of lines ever logged (clearing keeps it), so compare with where it stood.
    const std::size_t before = pk::Log::count();
    EXPECT_FALSE(GhostFile::load(file));
    EXPECT_EQ(pk::Log::count(), before) << "no best park yet is not an error";

    ASSERT_TRUE(GhostFile::save(file, sampleRun(10, 9.0f)));
    const std::string bytes = readAll(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_FALSE(GhostFile::load(file));
    EXPECT_TRUE(pk::Log::contains("is damaged")) << "the log says which file and why";
    EXPECT_TRUE(pk::Log::contains(file.string()));
}

// A child writes a long run over a short one (and back) again and again until it is killed;
// whatever moment the kill comes, the file reads back whole as one of the two.
TEST(GhostFile, AKillMidWriteLeavesTheOldRunOrTheNew) {
    TempFolder folder;
    const fs::path file = GhostFile::pathFor(folder.path(), 3);
    const GhostFile::Run small = sampleRun(50, 30.0f);
    const GhostFile::Run large = sampleRun(20000, 20.0f, 5.0f);  // close to a megabyte
    // A whole file must exist before the first child starts, since the kill may come before its
    // first save is done.
    ASSERT_TRUE(GhostFile::save(file, small));
    // The fixed seed repeats the same delays on each run, though where the kill lands still
    // depends on scheduling.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot fall through into the parent's
            // checks. It begins with the large run, the one that differs from the file saved
            // above.
            for (int i = 0;; ++i) GhostFile::save(file, i % 2 ? small : large);
        }
        // Waits between 500 and 20499 microseconds, so the kills fall at different points of the
        // writing.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 20000));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up a write.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child's end makes sure nobody is still writing when the file is read,
        // and leaves no zombie behind.
        waitpid(child, &status, 0);
        std::string error;
        const auto back = GhostFile::decode(readAll(file), error);
        ASSERT_TRUE(back) << "round " << round << ": " << error;
        // Either 50 or 20000 poses will do, because a save may or may not have finished before the
        // kill.
        EXPECT_TRUE(back->poses.size() == small.poses.size() || back->poses.size() == large.poses.size());
    }
}

}  // namespace
