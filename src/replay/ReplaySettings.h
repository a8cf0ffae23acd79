#pragma once

// The stored switches of the ghost car, the failure replay and the park's replay. Each is an int: 0 off, any
// other value on; an absent key means on, so a store from before either existed plays with both.
namespace replay {

inline constexpr const char* kGhostKey = "GhostCar";
inline constexpr const char* kFailureReplayKey = "FailReplay";
inline constexpr const char* kParkReplayKey = "ParkReplay";

// The switch under `key` as stored now (on when absent).
bool switchedOn(const char* key);

}  // namespace replay
