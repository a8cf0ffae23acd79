#pragma once
// Level 3 with 40 traffic cars on two loops beside it: the busy level the benchmarks share.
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

}  // namespace bench
