/*
 * Maps each driving aid to its store key and turns the stored value into on or off. Lookups by
 * name go through the same key table, and the overloads without a store pass the game's own
 * settings to those that take one. Of the two setters, only the one without a store also restyles
 * the screen.
 */
#include "core/PlayerAids.h"

#include <string>

#include "platform/engine/Appearance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"

const char* PlayerAids::key(Aid aid) {
    switch (aid) {
        case Aid::GuideLines: return kGuideLinesKey;
        case Aid::Beeps: return kBeepsKey;
        case Aid::Ghost: return kGhostKey;
        case Aid::Replay: return kReplayKey;
        case Aid::HighContrast: return kHighContrastKey;
    }
    return kGuideLinesKey;
}

std::optional<PlayerAids::Aid> PlayerAids::fromKey(const std::string& name) {
    for (Aid aid : kAll)
        if (name == key(aid)) return aid;
    return std::nullopt;
}

bool PlayerAids::isOn(Aid aid, const pk::StoredSettings& store) {
    const char* name = key(aid);
    if (!store.hasKey(name)) return byDefault(aid);
    const int value = store.getInt(name);
    // Another type reads as 0 through getInt; only a true int 0 means off.
    const bool wrongType = value == 0 && (!store.getString(name).empty() || store.getFloat(name) != 0.0f);
    // A float 0.5 gives value 0 with wrongType true, so it passes neither return and falls to the
    // log and the default; an int 2 does the same.
    if (value == 1) return true;
    if (value == 0 && !wrongType) return false;
    pk::Log::error(std::string("Stored setting \"") + name + "\" holds neither 0 nor 1; read as " +
                       (byDefault(aid) ? "on" : "off"));
    return byDefault(aid);
}

bool PlayerAids::isOn(Aid aid) { return isOn(aid, pk::settings()); }

void PlayerAids::set(Aid aid, bool on, pk::StoredSettings& store) { store.setInt(key(aid), on ? 1 : 0); }

void PlayerAids::set(Aid aid, bool on) {
    set(aid, on, pk::settings());
    // The player's switch restyles what is on screen now, not only the next scene.
    if (aid == Aid::HighContrast) pk::Appearance::setHighContrast(on);
}
