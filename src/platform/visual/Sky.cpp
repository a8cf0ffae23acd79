/*
 * Keeps one pair of skies for the whole process; install overwrites them in place, so a reference
 * from active() shows the new values.
 */
#include "platform/visual/Sky.h"

#include "platform/engine/Appearance.h"

namespace pk {

namespace {
struct Installed {
    SkyLook plain, highContrast;
};
Installed& installed() {
    static Installed skies;
    return skies;
}
}  // namespace

void Sky::install(SkyLook plain, SkyLook highContrast) { installed() = Installed{plain, highContrast}; }

const SkyLook& Sky::active() { return Appearance::highContrast() ? installed().highContrast : installed().plain; }

}  // namespace pk
