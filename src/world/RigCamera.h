#pragma once
#include "platform/engine/Engine.h"

// A camera of the level: field of view and render depth. Headless, nothing is drawn; the
// values are what a presentation layer would draw with. The main camera is the live one on
// an object tagged "MainCamera" (the first such when several).
class RigCamera : public pk::Component {
    PK_COMPONENT(RigCamera)
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float depth = 0.0f;         // higher renders later

    static RigCamera* main();

    static void reflect(pk::Reflector<RigCamera>& r);
};
