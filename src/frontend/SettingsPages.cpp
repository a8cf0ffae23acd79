#include "frontend/SettingsPages.h"

void SettingsPages::onEnable() { ShowFront(); }

void SettingsPages::ShowControlsView() { pk::setActive(controlsView, true); }

void SettingsPages::ShowFront() { pk::setActive(controlsView, false); }

void SettingsPages::reflect(pk::Reflector<SettingsPages>& r) {
    r.field("controlsView", &SettingsPages::controlsView)
        .method("ShowControlsView", &SettingsPages::ShowControlsView)
        .method("ShowFront", &SettingsPages::ShowFront);
}
