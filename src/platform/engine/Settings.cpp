/*
 * Looks up the current store afresh on each call, with one shared fallback.
 */
#include "platform/engine/Settings.h"

#include "platform/engine/Log.h"

namespace pk {

StoredSettings& settings() {
    if (StoredSettings* s = StoredSettings::current()) return *s;
    // Values kept here are not copied into a store set later.
    static StoredSettings memoryOnly("");
    static bool told = false;
    if (!told) {
        told = true;
        Log::error("No stored settings were set up; keeping settings in memory only");
    }
    return memoryOnly;
}

}  // namespace pk
