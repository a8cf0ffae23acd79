/*
 * Switches the two overlay pages; the front page is never touched and shows once both are off,
 * which onEnable ensures even if the dialog was closed with one open.
 */
#include "frontend/SettingsPages.h"

void SettingsPages::onEnable() { ShowFront(); }

void SettingsPages::ShowControlsView() { pk::setActive(controlsView, true); }

void SettingsPages::ShowFront() {
    pk::setActive(layoutEditor, false);
    pk::setActive(controlsView, false);
}

// Leaves controlsView as it is beneath the editor.
void SettingsPages::ShowLayoutEditor() { pk::setActive(layoutEditor, true); }

void SettingsPages::reflect(pk::Reflector<SettingsPages>& r) {
    r.field("controlsView", &SettingsPages::controlsView)
        .method("ShowControlsView", &SettingsPages::ShowControlsView)
        .field("layoutEditor", &SettingsPages::layoutEditor)
        .method("ShowFront", &SettingsPages::ShowFront)
        .method("ShowLayoutEditor", &SettingsPages::ShowLayoutEditor);
}
