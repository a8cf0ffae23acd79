#pragma once
#include "platform/engine/Engine.h"

// The header's view button: a tap shows the camera's next view (chase, high, top, bumper),
// and its caption names the view shown.
class ViewSwitch : public pk::Component {
    PK_COMPONENT(ViewSwitch)
public:
    pk::Ref<pk::SceneObject> caption;  // carries the LocalizedText that names the view

    void Next();
    void update() override;

    static void reflect(pk::Reflector<ViewSwitch>& r);
};
