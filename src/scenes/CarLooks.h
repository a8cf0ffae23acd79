#pragma once
#include <vector>

#include "garage/CarTable.h"
#include "platform/engine/Ref.h"
#include "platform/visual/Visual.h"

namespace pk {
class SceneObject;
}

// The look of a car, shared by the player cars, the traffic and the showroom's models.
namespace scenes {

struct CarLooks {
    pk::Ref<pk::Visual> body;
    std::vector<pk::Ref<pk::Visual>> wheels;  // front left, front right, rear left, rear right (the vehicle's order)
    std::vector<pk::Ref<pk::Visual>> brakeLights;
    std::vector<pk::Ref<pk::Visual>> reverseLights;
};

// The box the body fills, from just above the wheels' centres to the roof (origin on the
// ground under the middle of the car): the body's collider and dent shell span it too.
struct CarBodyBox {
    pk::Vec3 size;
    pk::Vec3 centre;
};
CarBodyBox carBodyBox(const CarModel& model);

// Gives `car` the looks of `model`: the body on `bodyObject` (a new child "Body" when null),
// and the children "Cabin", "Glass", "Wheel0".."Wheel3" at the wheels' rest positions, and
// "BrakeLightL/R" and "ReverseLightL/R" (unlit). Car meshes name the model's body kind.
CarLooks dressCar(pk::SceneObject& car, const CarModel& model, pk::SceneObject* bodyObject = nullptr);

}  // namespace scenes
