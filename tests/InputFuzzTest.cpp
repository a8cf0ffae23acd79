// Mutations of the real back-action description: the reader must answer every one of them
// with an asset or a message, and a damaged-but-readable asset must still run.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/input/InputActions.h"

namespace {

using pk::input::InputActionAsset;
using pk::input::ParseResult;

std::string readBackActions() {
    std::ifstream in(std::string(PARKLINE_DATA_ROOT) + "/input/back_actions.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One to four edits: flip a bit, cut the tail, insert a character JSON cares about, delete
// a run, or repeat a run.
std::string mutate(const std::string& original, std::mt19937& rng) {
    static const std::string kInteresting = "{}[]\":,\\ 0123456789-+.eEtrufalsn<>/\x01\xff";
    std::string s = original;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 5) {
            case 0: s[at] = static_cast<char>(s[at] ^ (1u << (rng() % 8))); break;
            case 1: s.resize(at); break;
            case 2: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), kInteresting[rng() % kInteresting.size()]); break;
            case 3: s.erase(at, 1 + rng() % 16); break;
            case 4: s.insert(at, s.substr(at, 1 + rng() % 32)); break;
        }
    }
    return s;
}

TEST(InputFuzz, MutatedDescriptionsNeverCrashOrThrow) {
    pk::Engine engine;  // latches the keys the damaged assets are fed
    const std::string original = readBackActions();
    ASSERT_FALSE(original.empty());
    ASSERT_TRUE(InputActionAsset::fromJson(original).ok());

    std::mt19937 rng(20240611u);  // fixed: the same mutations on every run
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
    constexpr int kRuns = 4000;
    int runs = 0, accepted = 0, refused = 0;
    for (; runs < kRuns && std::chrono::steady_clock::now() < deadline; ++runs) {
        const std::string text = mutate(original, rng);
        ParseResult r = ParseResult::failure("");
        ASSERT_NO_THROW(r = InputActionAsset::fromJson(text)) << "run " << runs;
        if (!r.ok()) {
            ++refused;
            EXPECT_FALSE(r.error().empty()) << "run " << runs;
            continue;
        }
        ++accepted;
        // Whatever survived must also run: enable, feed a press and a release, look things up.
        InputActionAsset& asset = *r;
        ASSERT_NO_THROW({
            asset.enable();
            pk::Input::setKey("escape", true);
            engine.frame(1.0 / 60.0);
            for (auto* action : asset.actions()) (void)asset.findAction(action->name());
            for (auto* map : asset.maps()) (void)asset.findMap(map->name());
            (void)asset.findControlSchemeIndex("KeysControls");
            pk::Input::setKey("escape", false);
            engine.frame(1.0 / 60.0);
            asset.disable();
        }) << "run " << runs;
    }
    pk::Input::releaseAll();
    EXPECT_GE(runs, 1000) << "too slow to cover enough mutations in the time allowed";
    // Both sides must be reached, or the mutations are not testing anything.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
    std::cout << "[ fuzz     ] " << runs << " mutations: " << accepted << " read, " << refused << " refused\n";
}

}  // namespace
