// What one player action leaves in the store: whole or not at all, whatever moment the process
// is killed at, and coin balances that never wrap.
#include <climits>
#include <filesystem>
#include <functional>

#include "LevelRigFixture.h"
#include "garage/ShopScript.h"

namespace {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs a player action while a commit hook copies the store's files, then opens each copy as a
// restarted game would. The tests compare those states with the ones before and after the action,
// so a half-written action shows up as a mixture of the two. The second test uses the plain
// fixture to check that coin rewards stop at the largest int.
class ProgressCommitTest : public LevelRigFixture {
protected:
    // Copies the store's files as they are just before each commit, which is what a kill at
    // that moment leaves, and reads each copy back afterwards.
    std::vector<Json> killedStatesDuring(const std::function<void()>& action) {
        const fs::path db = folder.path() / "settings.db";
        // The counter runs on across calls, so each call writes to new folders and reads back only
        // its own.
        const int first = taken_;
        store->setCommitHook([&] {
            const fs::path to = folder.path() / ("killed-" + std::to_string(taken_++));
            fs::create_directories(to);
            // SQLite may hold committed data in the "-wal" file before it reaches the main one, so
            // the two are copied together.
            for (const char* suffix : {"", "-wal"})
                if (fs::exists(db.string() + suffix))
                    fs::copy_file(db.string() + suffix, to / (std::string("settings.db") + suffix));
        });
        action();
        // The hook refers to this function's locals and must be gone before they are.
        store->setCommitHook(nullptr);
        std::vector<Json> states;
        for (int i = first; i < taken_; ++i) {
            pk::StoredSettings copy((folder.path() / ("killed-" + std::to_string(i)) / "settings.db").string());
            states.push_back(copy.entries());
        }
        states.push_back(store->entries());  // and after the last commit
        return states;
    }

    // An absent key becomes null, so absence can be compared like a value, and keys outside the
    // list cannot disturb the comparison.
    static Json pick(const Json& entries, std::initializer_list<const char*> keys) {
        Json out = Json::object();
        for (const char* k : keys) out[k] = entries.contains(k) ? entries.at(k) : Json();
        return out;
    }

    int taken_ = 0;
};

TEST_F(ProgressCommitTest, AKillLeavesEachPlayerActionWholeOrAbsent) {
    const auto firstRunKeys = {"sysString", "sysStringHourly", "BSC", "HC", "HanTog", "PL", "HL",
                               "TL", "Coins", "SC", "Mode", "UnlC", "Sound", "Music"};
    {
        SCOPED_TRACE("first run");
        // Done outside the watched action, so the commit that empties the store is not among the
        // states.
        store->deleteAll();
        for (const Json& state : killedStatesDuring([&] { launch(); })) {
            const Json keys = pick(state, firstRunKeys);
            int present = 0;
            for (auto& [k, v] : keys.items()) present += !v.is_null();
            // Either none of the 14 keys or all of them: a state with some would be a first run
            // cut in half.
            EXPECT_TRUE(present == 0 || present == static_cast<int>(keys.size())) << keys.dump();
        }
        EXPECT_EQ(store->getInt("Coins"), DataManager::kFirstRunCoins);
    }
    {
        SCOPED_TRACE("purchase");
        store->setInt("Coins", 1000);
        store->setInt("UnlC", 1);
        store->setInt("SC", 0);
        // Launched before the hook is set, so the states hold the purchase alone.
        launch();
        auto& shop = pk::create("Shop").add<ShopScript>();
        DataManager::Instance->selectedCarInShowroom = 1;
        const Json before = pick(store->entries(), {"Coins", "UnlC", "SC"});
        const auto states = killedStatesDuring([&] { shop.GetCar(); });
        const Json after = pick(states.back(), {"Coins", "UnlC", "SC"});
        // The purchase costs 250 and changes all three keys. Asserted first, because if nothing
        // changed, each state would equal "before" and the loop would pass for no reason.
        ASSERT_EQ(after, (Json{{"Coins", 750}, {"UnlC", 2}, {"SC", 1}}));
        for (const Json& state : states) {
            const Json seen = pick(state, {"Coins", "UnlC", "SC"});
            EXPECT_TRUE(seen == before || seen == after) << seen.dump();
        }
    }
    {
        SCOPED_TRACE("level win");
        store->setInt("HL", 5);
        store->setInt("Coins", 1000);
        launchLevel(5);
        const Json before = pick(store->entries(), {"HL", "Coins"});
        const auto states = killedStatesDuring([&] { flow().GameOver(true); });
        const Json after = pick(states.back(), {"HL", "Coins"});
        // Winning level 5 raises HL from 5 to 6 and adds 10 coins; a state with just one of the
        // two changes fails below.
        ASSERT_EQ(after, (Json{{"HL", 6}, {"Coins", 1010}}));
        for (const Json& state : states) {
            const Json seen = pick(state, {"HL", "Coins"});
            EXPECT_TRUE(seen == before || seen == after) << seen.dump();
        }
    }
}

TEST_F(ProgressCommitTest, CoinAdditionsStopAtTheLargestInt) {
    // Both rewards add 10 coins. INT_MAX - 3 would go past the limit and must stop at it, INT_MAX
    // - 10 lands on it exactly, and -50 becomes -40 without being reset to zero first.
    const struct {
        const char* what;
        int stored, expected;
    } cases[] = {
        {"just below the limit", INT_MAX - 3, INT_MAX},
        {"at the limit", INT_MAX, INT_MAX},
        {"exactly reaching it", INT_MAX - 10, INT_MAX},
        {"a stored negative balance is used as it is", -50, -40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->setInt("Coins", c.stored);
        launchLevel(5);
        flow().GameOver(true);
        EXPECT_EQ(store->getInt("Coins"), c.expected) << "level win";

        // The win has changed the balance, so the claim gets the starting value again.
        store->setInt("Coins", c.stored);
        launch();
        UIController::Instance->DailyRewardClaim();
        EXPECT_EQ(store->getInt("Coins"), c.expected) << "daily claim";
    }
}

}  // namespace
