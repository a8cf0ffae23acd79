// The aid switches read right from a store of any age: absent means the default.
#include <gtest/gtest.h>

#include "core/PlayerAids.h"
#include "platform/engine/Log.h"
#include "platform/engine/StoredSettings.h"

namespace {

using Aid = PlayerAids::Aid;

// Checks how stored values become aid switches, with a fresh store in each test. An absent key
// gives the default, which is on for each aid but HighContrast, and a stored 0 or 1 is taken as it
// is. Another number or type falls back to the default and leaves a line in the log.
TEST(PlayerAids, AbsentKeysReadAsTheDefaultsAndStoredOnesAsStored) {
    pk::StoredSettings store("");
    for (Aid aid : PlayerAids::kAll) EXPECT_EQ(PlayerAids::isOn(aid, store), aid != Aid::HighContrast) << PlayerAids::key(aid);
    EXPECT_TRUE(store.entries().empty()) << "reading writes nothing";

    // Stores the opposite of each default, since a stored default could not be told from an absent
    // key.
    for (Aid aid : PlayerAids::kAll) {
        PlayerAids::set(aid, !PlayerAids::byDefault(aid), store);
        EXPECT_EQ(PlayerAids::isOn(aid, store), !PlayerAids::byDefault(aid)) << PlayerAids::key(aid);
        EXPECT_EQ(store.getInt(PlayerAids::key(aid)), PlayerAids::byDefault(aid) ? 0 : 1);
    }
}

TEST(PlayerAids, AValueThatIsNeitherOnNorOffIsLoggedAndReadAsTheDefault) {
    pk::StoredSettings store("");
    pk::Log::clear();
    store.setInt("GuideLines", 7);
    store.setString("Beeps", "yes");
    // HighContrast is the aid that is off by default, so a float 1 taken as "on" would show.
    store.setFloat("HighContrast", 1.0f);
    store.setInt("GhostCar", -1);
    EXPECT_TRUE(PlayerAids::isOn(Aid::GuideLines, store));
    EXPECT_TRUE(PlayerAids::isOn(Aid::Beeps, store));
    EXPECT_FALSE(PlayerAids::isOn(Aid::HighContrast, store));
    EXPECT_TRUE(PlayerAids::isOn(Aid::Ghost, store));
    EXPECT_TRUE(pk::Log::contains("Stored setting \"GuideLines\" holds neither 0 nor 1; read as on"));
    EXPECT_TRUE(pk::Log::contains("Stored setting \"HighContrast\" holds neither 0 nor 1; read as off"));
}

}  // namespace
