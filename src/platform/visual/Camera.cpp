/*
 * Enabled cameras enter one shared roster and leave it when disabled. The main camera is searched
 * for in that roster at each call and never stored, so a new depth or tag counts from the next
 * call.
 */
#include "platform/visual/Camera.h"

#include <algorithm>
#include <cmath>
#include "platform/engine/Roster.h"
#include "platform/engine/SceneObject.h"

namespace pk {

namespace {
Roster<Camera>& liveCameras() {
    static Roster<Camera> cameras;
    return cameras;
}
}  // namespace

Camera* Camera::main() {
    Camera* best = nullptr;
    for (const Ref<Camera>& ref : liveCameras().members()) {
        Camera* c = ref.get();
        if (!c->live() || c->object().tag != kMainTag) continue;
        // Strictly greater, so the earlier camera keeps a tie: depths 0, 2, 2 give the second.
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void Camera::onEnable() { liveCameras().join(*this); }
void Camera::onDisable() { liveCameras().leave(*this); }

Vec3 Camera::eye() const { return transform().drawnPosition(); }
Quat Camera::look() const { return transform().drawnRotation(); }

float Camera::drawnFieldOfView() const {
    // NaN is caught first, since std::clamp would hand it back unchanged.
    return std::isnan(fieldOfView) ? 60.0f : std::clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView);
}

void Camera::reflect(Reflector<Camera>& r) {
    r.field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
}

}  // namespace pk
