#pragma once
#include <functional>
#include <string>

#include "scenes/LevelFile.h"

namespace pk {
class Scene;
}

// Turns a level description into a level scene: its course (pieces, obstacles, checkpoints,
// parking area, props, traffic, path) and the standard level rig around it (level flow,
// countdown, header and control canvases, result screens, camera, car spawner).
namespace scenes {

// Builds the level into the scene being built. The long-lived services must exist (the
// spawner reads the selected car when it is created).
void buildLevel(const LevelDescription& level);

// A scene builder that reads data/levels/<fileName> when the scene loads. A file that
// cannot be used is logged with what is wrong, and the game goes back to the main menu.
std::function<void(pk::Scene&)> levelScene(const std::string& fileName);

}  // namespace scenes
