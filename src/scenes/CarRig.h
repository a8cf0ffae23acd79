#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "garage/CarTable.h"
#include "platform/engine/Template.h"

namespace pk {
class Scene;
class SceneObject;
}

// The player cars and the chase camera of a level scene.
namespace scenes {

// Vertices of the deformable body mesh of each car, and of a heavier body a test asks for.
constexpr std::size_t kBodyVertices = 600;
constexpr std::size_t kBenchBodyVertices = 5000;

// One car, shaped and tuned as its entry of the car table says (the index is the stored
// selected car); the root is named "Car<index>": a root
// tagged "Player" with a RigidBody, its Vehicle (4 wheels, engine sound on the
// child "EngineSound" through the sound player's vehicle mixer), CarController,
// Deform (body mesh and collision sounds) and Get_Damege_data; children "Body" (the body
// collider and its BodyMesh), "RoofTrigger" (trigger, CarRoofTrigger) and "UnderTrigger"
// (trigger, Carundertrigger), and "ParkingSensor" (its own audio source for the beeps,
// through the vehicle mixer, and the ParkingSensor whose rays start at the body's bumpers).
pk::Template carTemplate(int index, std::size_t bodyVertices = kBodyVertices);
pk::Template carTemplate(const CarSpec& car, const std::string& name, std::size_t bodyVertices = kBodyVertices);

// The spawner's `cars` array: a template per car of the car table, in its order.
std::vector<pk::Template> carTemplates(std::size_t bodyVertices = kBodyVertices);

// The chase camera rig: a root "VehicleCamera" carrying VehicleCamera with its defaults, and
// its child "MainCamera" (tag "MainCamera") carrying the camera it drives. The rig finds
// the car by the tag "Player" when it starts. Works inside a scene build or on its own.
pk::SceneObject& buildCameraRig(pk::Scene& scene);

}  // namespace scenes
