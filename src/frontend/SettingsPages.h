#pragma once
#include "platform/engine/Engine.h"

// The settings dialog's pages: the front page (sound, language, layouts, aids) and the
// "Controls and view" page over it. The dialog always opens on the front page.
class SettingsPages : public pk::Component {
    PK_COMPONENT(SettingsPages)
public:
    pk::Ref<pk::SceneObject> controlsView;  // the second page, drawn over the front page
    pk::Ref<pk::SceneObject> layoutEditor;  // the control layout editor, over the second page

    void onEnable() override;
    void ShowControlsView();
    void ShowFront();
    void ShowLayoutEditor();

    static void reflect(pk::Reflector<SettingsPages>& r);
};
