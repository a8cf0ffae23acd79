/*
 * Sets an extra camera's depth relative to the main one at start; if either camera is absent it
 * logs an error and changes nothing.
 */
#include "world/Custom_cam_Script.h"

#include "platform/engine/Log.h"

void Custom_cam_Script::start() {
    pk::Camera* main = pk::Camera::main();
    if (!main) {
        pk::Log::error("\"" + object().path() + "\" has no main camera to stack its camera on");
        return;
    }
    if (!cam) {
        pk::Log::error("\"" + object().path() + "\" has no camera to stack");
        return;
    }
    // Read once, so later changes to either depth are not followed.
    cam->depth = main->depth + static_cast<float>(depth);
}

void Custom_cam_Script::reflect(pk::Reflector<Custom_cam_Script>& r) {
    r.field("cam", &Custom_cam_Script::cam).field("depth", &Custom_cam_Script::depth);
}
