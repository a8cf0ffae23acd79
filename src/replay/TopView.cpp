#include "replay/TopView.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Transform.h"
#include "world/VehicleCamera.h"

namespace replay {

void lookDownOn(pk::Transform& camera, const pk::Vec3& point, const pk::Vec3& up, float height, float aside) {
    pk::Vec3 top(up.x, 0.0f, up.z);
    top = glm::length(top) > 1e-4f ? glm::normalize(top) : pk::Vec3(0.0f, 0.0f, 1.0f);
    const pk::Vec3 forward(0.0f, -1.0f, 0.0f);
    // The world draws with +x to the right of a camera facing +z: right is up x forward.
    const pk::Vec3 right = glm::cross(top, forward);
    camera.setPosition(point + pk::Vec3(0.0f, height, 0.0f) + right * aside);
    camera.setRotation(glm::quat_cast(glm::mat3(right, top, forward)));
}

void setChaseRig(bool on) {
    VehicleCamera* rig = VehicleCamera::Instance.get();
    if (!rig) return;
    rig->setEnabled(on);
    pk::Camera* camera = rig->camera();
    if (!camera || !on) return;
    camera->transform().setLocalPosition(pk::Vec3(0.0f));
    camera->transform().setLocalRotation(pk::identityRotation());
}

}  // namespace replay
