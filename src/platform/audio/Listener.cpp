/*
 * Keeps the enabled listeners in one shared roster and picks from it the one that hears.
 */
#include "platform/audio/Listener.h"

#include "platform/engine/Roster.h"

namespace pk {

namespace {
Roster<Listener>& liveListeners() {
    static Roster<Listener> listeners;
    return listeners;
}
}  // namespace

Listener* Listener::current() {
    const auto& all = liveListeners().members();
    // Walked backwards so the latest to join wins, passing over those not live().
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->live()) return it->get();
    return nullptr;
}

void Listener::onEnable() { liveListeners().join(*this); }
void Listener::onDisable() { liveListeners().leave(*this); }

}  // namespace pk
