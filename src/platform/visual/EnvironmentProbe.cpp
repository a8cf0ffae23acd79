/*
 * Probes join a shared roster while enabled, and the current one is looked up there at each call.
 */
#include "platform/visual/EnvironmentProbe.h"

#include "platform/engine/Roster.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {
Roster<EnvironmentProbe>& liveProbes() {
    static Roster<EnvironmentProbe> probes;
    return probes;
}
}  // namespace

EnvironmentProbe* EnvironmentProbe::current() {
    const auto& members = liveProbes().members();
    // Walks from the newest member back, so when the latest probe goes, the one enabled before it
    // takes over again.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (EnvironmentProbe* p = it->get(); p && p->live()) return p;
    return nullptr;
}

Vec3 EnvironmentProbe::centre() const { return transform().position(); }

void EnvironmentProbe::onEnable() { liveProbes().join(*this); }
void EnvironmentProbe::onDisable() { liveProbes().leave(*this); }

void EnvironmentProbe::reflect(Reflector<EnvironmentProbe>& r) { r.field("reach", &EnvironmentProbe::reach); }

}  // namespace pk
