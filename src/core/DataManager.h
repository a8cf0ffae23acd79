#pragma once
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/StoredSettings.h"

// The player's progress and settings: first-run values, a cached copy of the most used
// stored keys, the in-memory mode flags carried between the menu and a level, and the one
// analytics call of the game.
class DataManager : public pk::Component {
    PK_COMPONENT(DataManager)
public:
    static inline pk::Ref<DataManager> Instance;

    std::string handelingControls;
    std::string BSControls;
    int HanTog = 0;
    int hieghestUnlockedLevel = 0;
    int coinsCount = 0;
    int mode = 0;
    int unlockedcars = 0;
    int practiceLevels = 0;
    int Maximumlevels = 30;
    int selectedcar = 0;
    int timedLevel = 0;
    int sound = 0;
    int music = 0;
    bool unloackAllLevels = false;
    bool PlayNewGame = false;
    bool unlockAllCars = false;
    int selectedCarInShowroom = 0;
    int totalCars = 4;
    bool BackForCarBuy = false;
    bool practice = false;
    bool city = false;
    int TotalpracticeLevels = 12;
    int levelnumber = 0;

    void awake() override;

    void setInitialData();
    void updateVariables();
    void NewCarUnlocked();
    void SendAnalyticsReport(const std::string& text_1, int Num, const std::string& eventName);

    // How many practice levels there are: `TotalpracticeLevels` is the build index of the last.
    int practiceLevelCount() const { return TotalpracticeLevels - Maximumlevels - 1; }
    // The number a practice level shows for its build index.
    int practiceLevelNumber(int buildIndex) const { return buildIndex - Maximumlevels - 1; }

    static void reflect(pk::Reflector<DataManager>& r);

    static constexpr std::int32_t kFirstRunCoins = 99'614'720;

private:
    void create(pk::StoredSettings& store);
};
