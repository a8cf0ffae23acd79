#pragma once
// Level 3 with 40 traffic cars on two loops beside it: the busy level the benchmarks share.
#include <string>

#include "platform/engine/Engine.h"
#include "scenes/BuildList.h"
#include "scenes/LevelAssembly.h"
#include "scenes/LevelFile.h"

namespace bench {

inline scenes::LevelDescription busyLevel() {
    auto parsed = scenes::loadLevelFile("level3.json");
    scenes::LevelDescription level = *parsed.level;
    level.traffic->poolSize = 40;
    level.traffic->density = 40;
    level.traffic->loops = {{{30, 0.5f, 0}, {30, 0.5f, 150}, {45, 0.5f, 150}, {45, 0.5f, 0}},
                            {{-30, 0.5f, 0}, {-30, 0.5f, 150}, {-45, 0.5f, 150}, {-45, 0.5f, 0}}};
    return level;
}

// The level loaded in the engine as the game plays it: the game's scenes registered, the
// long-lived services made as the menu makes them, then the level built as a scene of its own.
inline void playLevel(pk::Engine& engine, const scenes::LevelDescription& level, const std::string& scene = "Bench") {
    scenes::registerBuildList(engine);
    engine.addScene(scene, [level](pk::Scene&) { scenes::buildLevel(level); });
    scenes::makeLongLivedServices();
    engine.loadSceneNow(engine.buildIndexOf(scene));
}

}  // namespace bench
