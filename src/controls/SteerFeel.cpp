/*
 * Converts the steering feel between its stored JSON and one response per scheme. An object starts
 * at the defaults and load lays the valid stored values over them, so one bad number costs only
 * itself. Loading rejects a number out of range, while set clamps it. Storing writes every scheme,
 * so the first change also fixes the others' current values in the store.
 */
#include "controls/SteerFeel.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StoredSettings.h"

namespace {
// In the order of Scheme, whose values index this list. These are also the JSON keys, so renaming
// one makes its stored values read as defaults.
constexpr const char* kNames[] = {"wheel", "arrows", "keys", "tilt"};

// The value under `name`, when it is a number in [lo, hi]; else the fallback, logged.
float readValue(const nlohmann::json& scheme, const char* schemeName, const char* name, float lo, float hi, float fallback) {
    if (!scheme.contains(name)) return fallback;
    const auto& v = scheme[name];
    // The type is tested first because get<float> throws on a non-number. Both limits are
    // accepted, but a tilt sensitivity of 2.6 reads as the default 1, not as 2.5.
    if (v.is_number() && std::isfinite(v.get<float>()) && v.get<float>() >= lo && v.get<float>() <= hi) return v.get<float>();
    pk::Log::error(std::string("Stored steering feel: ") + schemeName + "." + name + " is " + v.dump() + ", not from " +
                   std::to_string(lo) + " to " + std::to_string(hi) + "; using the default");
    return fallback;
}
}  // namespace

SteerFeel::SteerFeel() {
    for (int i = 0; i < kSchemes; ++i) responses_[static_cast<std::size_t>(i)] = byDefault(static_cast<Scheme>(i));
}

const char* SteerFeel::nameOf(Scheme scheme) { return kNames[static_cast<int>(scheme)]; }

pk::SteerResponse SteerFeel::byDefault(Scheme scheme) {
    return scheme == Scheme::Tilt ? pk::SteerResponse{1.0f, kTiltDeadZone} : pk::SteerResponse{};
}

SteerFeel SteerFeel::load(const pk::StoredSettings& store) {
    SteerFeel feel;
    if (!store.hasKey(kKey)) return feel;
    // With exceptions turned off, a parse failure yields a discarded value, which the object check
    // below catches.
    const nlohmann::json all = nlohmann::json::parse(store.getString(kKey), nullptr, false);
    if (!all.is_object()) {
        pk::Log::error("Stored steering feel is not a JSON object; steering as by default");
        return feel;
    }
    for (int i = 0; i < kSchemes; ++i) {
        const char* name = kNames[i];
        if (!all.contains(name)) continue;
        if (!all[name].is_object()) {
            pk::Log::error(std::string("Stored steering feel: ") + name + " is not an object; using its default");
            continue;
        }
        pk::SteerResponse& r = feel.responses_[static_cast<std::size_t>(i)];
        // r still holds the scheme's default here, which makes it the fallback.
        r.sensitivity = readValue(all[name], name, "sensitivity", kMinSensitivity, kMaxSensitivity, r.sensitivity);
        r.deadZone = readValue(all[name], name, "deadZone", 0.0f, kMaxDeadZone, r.deadZone);
    }
    return feel;
}

SteerFeel SteerFeel::load() { return load(pk::settings()); }

void SteerFeel::store(pk::StoredSettings& store) const {
    nlohmann::json all = nlohmann::json::object();
    for (int i = 0; i < kSchemes; ++i) {
        const pk::SteerResponse& r = responses_[static_cast<std::size_t>(i)];
        all[kNames[i]] = {{"sensitivity", r.sensitivity}, {"deadZone", r.deadZone}};
    }
    store.setString(kKey, all.dump());
}

void SteerFeel::store() const { store(pk::settings()); }

void SteerFeel::set(Scheme scheme, const pk::SteerResponse& response) {
    pk::SteerResponse& r = responses_[static_cast<std::size_t>(static_cast<int>(scheme))];
    // Clamping would let NaN through, so a value that is not finite leaves the old one in place; 3
    // becomes 2.5.
    if (std::isfinite(response.sensitivity)) r.sensitivity = std::clamp(response.sensitivity, kMinSensitivity, kMaxSensitivity);
    if (std::isfinite(response.deadZone)) r.deadZone = std::clamp(response.deadZone, 0.0f, kMaxDeadZone);
}
