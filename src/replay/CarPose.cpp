/*
 * Copies a car's pose out of the scene and puts it back onto a look-alike. RunRecorder takes one
 * with of at each recorded step, and GhostCar and FailureReplay later apply it to their copies.
 */
#include "replay/CarPose.h"

#include "platform/engine/SceneObject.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/visual/Visual.h"

CarPose CarPose::of(const pk::SceneObject& car) {
    CarPose pose;
    pose.position = car.transform().position();
    pose.rotation = car.transform().rotation();
    if (const pk::Vehicle* vehicle = car.get<pk::Vehicle>()) {
        // Takes the smaller of four and the vehicle's count, so a fifth wheel is dropped and a
        // missing one keeps its zeros.
        const int count = std::min<int>(kWheels, static_cast<int>(vehicle->wheels.size()));
        for (int i = 0; i < count; ++i) {
            const pk::WheelState w = vehicle->wheelState(i);
            pose.wheels[static_cast<std::size_t>(i)] = {w.steerDegrees, w.spinDegrees, w.suspensionTravel};
        }
    }
    return pose;
}

void CarPose::applyTo(pk::SceneObject& copy, const std::vector<pk::Ref<pk::Visual>>& copyWheels) const {
    copy.transform().setPosition(position);
    copy.transform().setRotation(rotation);
    for (std::size_t i = 0; i < copyWheels.size() && i < wheels.size(); ++i)
        if (pk::Visual* v = copyWheels[i].get()) v->setWheel({wheels[i].steerDegrees, wheels[i].spinDegrees, wheels[i].travel});
}
