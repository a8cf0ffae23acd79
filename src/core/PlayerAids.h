#pragma once
#include <array>
#include <optional>
#include <string>

#include "replay/ReplaySettings.h"

namespace pk {
class StoredSettings;
}

// The player's switches for the driving aids and the look, each an int (1 on, 0 off) under
// a key of its own. A store from before they existed holds none of them and reads as their
// defaults, so nothing is written until the player changes one and first-run values stay
// as they were.
class PlayerAids {
public:
    enum class Aid { GuideLines, Beeps, Ghost, Replay, HighContrast };
    static constexpr std::array<Aid, 5> kAll{Aid::GuideLines, Aid::Beeps, Aid::Ghost, Aid::Replay, Aid::HighContrast};

    static constexpr const char* kGuideLinesKey = "GuideLines";
    static constexpr const char* kBeepsKey = "Beeps";
    static constexpr const char* kGhostKey = replay::kGhostKey;
    static constexpr const char* kReplayKey = replay::kFailureReplayKey;
    static constexpr const char* kHighContrastKey = "HighContrast";

    static const char* key(Aid aid);
    static std::optional<Aid> fromKey(const std::string& key);
    // Every aid is on until switched off, except high contrast, which is off until asked for.
    static bool byDefault(Aid aid) { return aid != Aid::HighContrast; }

    // An absent key reads as the default; a value other than 0 or 1 (or of another type) is
    // logged and read as the default too.
    static bool isOn(Aid aid, const pk::StoredSettings& store);
    static bool isOn(Aid aid);  // in the game's store
    static void set(Aid aid, bool on, pk::StoredSettings& store);
    static void set(Aid aid, bool on);
};
