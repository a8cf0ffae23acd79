/*
 * Searches the engine's RigCamera components for the main camera's tag and registers both view
 * values for reflection.
 */
#include "world/RigCamera.h"

RigCamera* RigCamera::main() {
    for (RigCamera* c : pk::Engine::current().all<RigCamera>())
        if (c->object().tag == "MainCamera") return c;
    return nullptr;
}

void RigCamera::reflect(pk::Reflector<RigCamera>& r) {
    r.field("fieldOfView", &RigCamera::fieldOfView).field("depth", &RigCamera::depth);
}
