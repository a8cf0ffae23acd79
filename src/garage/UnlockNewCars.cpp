/*
 * Links the offer button's click to DataManager::NewCarUnlocked when the component starts.
 */
#include "garage/UnlockNewCars.h"

#include "core/DataManager.h"
#include "platform/engine/Log.h"

void UnlockNewCars::start() {
    if (!btn) {
        pk::Log::error("UnlockNewCars: the offer's button is not set; the offer does nothing");
        return;
    }
    // The listener holds a Ref and tests it on each click, so a click after this component is
    // destroyed does nothing.
    pk::Ref<UnlockNewCars> self(this);
    btn->onClick.addListener([self] {
        if (self) self->TaskOnClick();
    });
}

void UnlockNewCars::TaskOnClick() {
    if (!DataManager::Instance) {
        pk::Log::error("UnlockNewCars: no progress store to take the player back for the car purchase");
        return;
    }
    DataManager::Instance->NewCarUnlocked();
}

void UnlockNewCars::reflect(pk::Reflector<UnlockNewCars>& r) { r.field("btn", &UnlockNewCars::btn); }
