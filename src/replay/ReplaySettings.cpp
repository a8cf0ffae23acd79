/*
 * Tests for the key before its value, so getInt runs only on a stored key.
 */
#include "replay/ReplaySettings.h"

#include "platform/engine/Settings.h"

namespace replay {

bool switchedOn(const char* key) {
    const pk::StoredSettings& store = pk::settings();
    return !store.hasKey(key) || store.getInt(key) != 0;
}

}  // namespace replay
