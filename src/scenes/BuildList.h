#pragma once
#include <string>

namespace pk {
class Engine;
}

namespace scenes {

// The game's level counts: main levels at build indices 1..kMainLevels, the scene after
// them, then the practice levels.
inline constexpr int kMainLevels = 30;
inline constexpr int kPracticeLevels = 12;
inline constexpr int kCityIndex = 48;  // "Mycity"

// The level file (in data/levels) a level scene is built from.
std::string levelFileOf(int buildIndex);

// Puts every scene of the game into the engine's build list, in build-index order
// (0 the splash, then the levels, "MainMenu" and the city).
void registerBuildList(pk::Engine& engine);

// Makes whichever of the long-lived services is missing, in the main menu's order
// (ads manager, progress store, sound player). Used when the game starts in a scene other
// than the splash.
void makeLongLivedServices();

}  // namespace scenes
