// The sound device path, end to end: the game run as a player runs it, with SDL's disk
// driver standing in for the speakers (it plays at wall-clock pace into a file).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "GameProcess.h"

namespace {

// The sound drivers SDL loads are unloaded at exit, so their leaks cannot be matched by name;
// leak checking is off for these runs (the address checks stay on).
const char* const kNoDriverLeakCheck = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

using gameprocess::runGame;
using gameprocess::ScratchFolder;

std::vector<float> samplesIn(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    return samples;
}

TEST(SpeakersTest, TheWindowedGameSoundsAndTheHeadlessOneOpensNoDevice) {
    ScratchFolder data;
    const std::string heard = data.path() + "/speakers.raw";
    const std::vector<std::string> disk = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + heard, kNoDriverLeakCheck};
    auto stopAfter = [](double seconds) {
        return [seconds](pid_t pid, int, int) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            ::kill(pid, SIGTERM);
        };
    };

    // Stops the game once the file holds 1.5 s of sound (the disk driver writes at wall-clock
    // pace), or after 20 s: a loaded machine can take long to start the game, not to play it.
    auto stopWhenHeard = [&heard](pid_t pid, int, int) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::uintmax_t enough = 48000u * 2u * sizeof(float) * 3u / 2u;
        std::error_code error;
        while (std::chrono::steady_clock::now() < giveUp &&
               !(std::filesystem::exists(heard, error) && std::filesystem::file_size(heard, error) >= enough))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, SIGTERM);
    };

    // The menu's tune, from the first run's stored volumes.
    auto run = runGame({"--data-dir", data.path(), "--scene", "MainMenu"}, "", disk, stopWhenHeard);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<float> samples = samplesIn(heard);
    EXPECT_GT(samples.size(), 48000u);  // at least half a second of stereo
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);

    // No device: said once, and the game plays on silent.
    run = runGame({"--data-dir", data.path(), "--scene", "MainMenu"}, "", {"SDL_AUDIODRIVER=nosuchdriver", kNoDriverLeakCheck}, stopAfter(0.5));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto said = run.err.find("No sound device");
    EXPECT_NE(said, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("No sound device", said + 1), std::string::npos) << "once: " << run.err;

    std::filesystem::remove(heard);
    run = runGame({"--headless", "--automation", "--data-dir", data.path(), "--scene", "MainMenu"}, "", disk);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(heard));
}

}  // namespace
