/*
 * Reads and writes on/off choices kept as ints in the settings store. Each read goes through one
 * check that falls back to the caller's default, and reading writes nothing, so a bad value stays
 * stored until Switch replaces it.
 */
#include "controls/ControlSwitch.h"

#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StoredSettings.h"
#include "platform/ui/Toggle.h"

bool ControlSwitch::isOn(const std::string& key, bool byDefault, const pk::StoredSettings& store) {
    if (!store.hasKey(key)) return byDefault;
    const int value = store.getInt(key);
    if (value == 0 || value == 1) return value == 1;
    pk::Log::error("Stored \"" + key + "\" is " + std::to_string(value) + ", neither 0 nor 1; read as " +
                   (byDefault ? "on" : "off"));
    return byDefault;
}

bool ControlSwitch::isOn(const std::string& key, bool byDefault) { return isOn(key, byDefault, pk::settings()); }
bool ControlSwitch::tiltOn() { return isOn(kTiltKey, false); }
bool ControlSwitch::hapticsOn() { return isOn(kHapticsKey, true); }

void ControlSwitch::onEnable() {
    // Set without notifying, so that showing the choice does not run the toggle's listeners and
    // store a default the player never picked.
    if (auto* toggle = object().get<pk::Toggle>()) toggle->setIsOnWithoutNotify(isOn(key, byDefault));
}

void ControlSwitch::Switch(bool on) {
    if (key.empty()) {
        pk::Log::error("ControlSwitch on \"" + object().path() + "\" has no key to store");
        return;
    }
    pk::settings().setInt(key, on ? 1 : 0);
}

void ControlSwitch::reflect(pk::Reflector<ControlSwitch>& r) {
    r.field("key", &ControlSwitch::key).field("byDefault", &ControlSwitch::byDefault).method("Switch", &ControlSwitch::Switch);
}
