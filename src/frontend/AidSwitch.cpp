/*
 * Ties a toggle to one player aid: enabling the object copies the stored state onto the toggle,
 * and Switch writes a new state back.
 */
#include "frontend/AidSwitch.h"

#include "platform/engine/Log.h"
#include "platform/ui/Toggle.h"

std::optional<PlayerAids::Aid> AidSwitch::named() const {
    const std::optional<PlayerAids::Aid> found = PlayerAids::fromKey(aid);
    if (!found) pk::Log::error("AidSwitch on \"" + object().path() + "\": no aid is stored as \"" + aid + "\"");
    return found;
}

void AidSwitch::onEnable() {
    const std::optional<PlayerAids::Aid> which = named();
    pk::Toggle* toggle = object().get<pk::Toggle>();
    // Set without notifying, so showing the value does not come back as a change and store a key
    // the player never touched.
    if (which && toggle) toggle->setIsOnWithoutNotify(PlayerAids::isOn(*which));
}

void AidSwitch::Switch(bool on) {
    if (const std::optional<PlayerAids::Aid> which = named()) PlayerAids::set(*which, on);
}

void AidSwitch::reflect(pk::Reflector<AidSwitch>& r) { r.field("aid", &AidSwitch::aid).method("Switch", &AidSwitch::Switch); }
