/*
 * Copies the space key's state onto the breaklights object each frame.
 */
#include "world/Df.h"

#include "platform/engine/Input.h"

void Df::update() {
    if (!breaklights) return;
    breaklights->setActive(pk::Input::key("space"));
}

void Df::reflect(pk::Reflector<Df>& r) { r.field("breaklights", &Df::breaklights); }
