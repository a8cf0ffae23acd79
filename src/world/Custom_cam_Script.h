#pragma once
#include "platform/engine/Engine.h"
#include "platform/visual/Camera.h"

// Stacks an extra camera over the main one: its depth is the main camera's plus `depth`.
class Custom_cam_Script : public pk::Component {
    PK_COMPONENT(Custom_cam_Script)
public:
    pk::Ref<pk::Camera> cam;
    int depth = 0;

    void start() override;

    static void reflect(pk::Reflector<Custom_cam_Script>& r);
};
