#pragma once
#include <optional>
#include <vector>

#include "platform/engine/Engine.h"
#include "scenes/LevelFile.h"

// The numbered bays of a car park. Level files name only the target bay; the rest are
// read from the parked cars standing side by side in rows (with the target where it lines up
// with them): a car is a bay, a gap of whole bays in a row is that many empty ones. A lone car
// or cars parked nose to tail along a kerb make no row, so they get no number: where bays are
// is guessed only where the cars say it plainly.
namespace scenes {

struct RowBay {
    pk::Vec3 centre{0.0f};  // on the floor
    float heading = 0.0f;   // degrees about y: the way a driver faces driving in
    float length = 5.6f, width = 3.0f;
    int number = 0;
    bool target = false;  // the level's own bay, painted and numbered by the parking area
};

// The way a driver faces going into the target bay (degrees about y): from the end the
// route's last legs come to (a bay reversed into has its open end where the file says the
// car faces), else from the open end the file names.
float entryHeading(const LevelDescription& level);

// Every bay of every row, numbered in sequence like a car park's: along the target's row
// left to right for a driver going in, the target keeping `targetNumber` (the order turned
// round where counting up to it would start below 1); the other rows after them, nearest
// first. Without a target number (the city) the rows count from 1.
std::vector<RowBay> rowBays(const LevelDescription& level, std::optional<int> targetNumber);

// "BayRows": per bay but the target, a "Bay<number>" object in the bay's frame (+z the way
// in) holding its number at the entry end and the lines between it and its neighbours; drawn
// only, nothing to touch.
pk::SceneObject& paintRowBays(const std::vector<RowBay>& bays, pk::SceneObject* parent = nullptr);

}  // namespace scenes
