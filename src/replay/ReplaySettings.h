#pragma once

// The stored switches of the ghost car and the failure replay. Each is an int: 0 off, any
// other value on; an absent key means on, so a store from before either existed plays with both.
namespace replay {

inline constexpr const char* kGhostKey = "GhostCar";
inline constexpr const char* kFailureReplayKey = "FailReplay";

// The switch under `key` as stored now (on when absent).
bool switchedOn(const char* key);

}  // namespace replay
