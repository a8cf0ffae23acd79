#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/Template.h"

namespace pk {
class Scene;
class SceneObject;
}

// The player cars and the chase camera of a level scene.
namespace scenes {

// What makes one car differ from the others.
struct CarModel {
    std::string name;        // root object name
    std::string appearance;  // the body art's name (the "Body" child's mesh)
    float mass = 1200.0f;    // kilograms
    float torque = 300.0f;   // peak engine torque, newton-metres
};

// The four cars, in the spawner's order (index = the stored selected car).
const std::vector<CarModel>& carModels();

// Vertices of the deformable body mesh of each car; the benchmark asks for a heavier one.
constexpr std::size_t kBodyVertices = 600;
constexpr std::size_t kBenchBodyVertices = 5000;

// One car: a root tagged "Player" with a RigidBody, its Vehicle (4 wheels, engine sound on the
// child "EngineSound" through the sound player's vehicle mixer), CarController,
// Deform (body mesh and collision sounds) and Get_Damege_data; children "Body" (the body
// collider and its BodyMesh), "RoofTrigger" (trigger, CarRoofTrigger) and "UnderTrigger"
// (trigger, Carundertrigger).
pk::Template carTemplate(const CarModel& model, std::size_t bodyVertices = kBodyVertices);

// The spawner's `cars` array: the four car templates in carModels() order.
std::vector<pk::Template> carTemplates(std::size_t bodyVertices = kBodyVertices);

// The chase camera rig: a root "VehicleCamera" carrying VehicleCamera with its defaults, and
// its child "MainCamera" (tag "MainCamera") carrying the RigCamera it drives. The rig finds
// the car by the tag "Player" when it starts. Works inside a scene build or on its own.
pk::SceneObject& buildCameraRig(pk::Scene& scene);

}  // namespace scenes
