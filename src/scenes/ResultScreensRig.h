#pragma once
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"

namespace pk {
class SceneObject;
}
class UiManager;
class TimerScript;

// The level's result rig: win and lose screens, the level flow object, the countdown and the
// loading panel. The level-assembly builder calls these inside a scene build, under the
// level's object named "Canvas".
namespace scenes {

// What the level assembly passes in. The steering wheel and turn buttons belong to the
// control canvases; either may be left empty (the level flow then has nothing to switch).
struct ResultScreensInfo {
    std::string turnControls = "Str";
    pk::Ref<pk::SceneObject> steering;
    pk::Ref<pk::SceneObject> turnButtons;
};

struct ResultScreens {
    pk::Ref<pk::SceneObject> winScreen;     // "WinScreen", inactive, under the canvas
    pk::Ref<pk::SceneObject> loseScreen;    // "LoseScreen", inactive, under the canvas
    pk::Ref<pk::SceneObject> loadingPanel;  // "LevelLoading", the scene-set panel, inactive
    pk::Ref<UiManager> uiManager;           // on the root object "UiManager"
};

// Builds from data/screens/ResultScreens.json the win screen, the lose screen (children 0 header, 1 "TimeUp" notice,
// 2 "ResultOptions" with "Replay"/"Menu"/"Next", 3 "ReviveOffer" with "Watch"/"Skip"),
// an inactive loading panel, and the "UiManager" object with every field wired.
ResultScreens buildResultScreens(pk::SceneObject& canvas, const ResultScreensInfo& info);

// The countdown (data/screens/Timer.json): a "TimerPanel" under the canvas holding the "Timer" text, and the
// "TimerScript" root object with `levelSeconds` to play. Returns the TimerScript's object.
pk::SceneObject& buildTimer(pk::SceneObject& canvas, float levelSeconds);

// The loading panel ("LevelLoading", data/screens/LevelLoading.json): a LoadingScreen with every target text and its text
// widget. Used by the win screen's next-level button and by the main menu.
pk::Template loadingPanelTemplate();

// The loading panel's target texts: entry n for main level n (1-30), entry 31 for the scene
// after the last main level, entry 49 for the city; 50 entries.
const std::vector<std::string>& loadingTargets();

}  // namespace scenes
