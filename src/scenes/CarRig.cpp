#include "scenes/CarRig.h"

#include <algorithm>
#include <map>
#include <memory>

#include "level/CarController.h"
#include "level/CarRoofTrigger.h"
#include "level/Carundertrigger.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "world/BodyMesh.h"
#include "world/Deform.h"
#include "world/Get_Damege_data.h"
#include "world/RigCamera.h"
#include "world/VehicleCamera.h"

#include "core/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/Vehicle.h"

namespace scenes {

namespace {
// The body shell every car shares until it is dented (origin on the ground under the car).
const pk::Vec3 kBodySize(1.8f, 0.9f, 4.2f);
const pk::Vec3 kBodyCentre(0.0f, 0.75f, 0.0f);

std::shared_ptr<const BodyMesh::Vertices> bodyShell(std::size_t vertices) {
    // One shared shell per vertex count; each car writes its own instance once dented.
    static std::map<std::size_t, std::shared_ptr<const BodyMesh::Vertices>> shells;
    auto& shell = shells[vertices];
    if (!shell) {
        // In the car's own space (the "Body" child sits at the car's origin), which is the
        // space Deform takes contacts into.
        auto moved = std::make_shared<BodyMesh::Vertices>(*BodyMesh::shell(vertices, kBodySize));
        for (pk::Vec3& v : *moved) v += kBodyCentre;
        shell = moved;
    }
    return shell;
}

const std::vector<pk::ClipRef>& crashSounds() {
    static const std::vector<pk::ClipRef> clips{pk::makeClip("CarCrash1", 0.8), pk::makeClip("CarCrash2", 0.7),
                                                pk::makeClip("CarCrash3", 0.9)};
    return clips;
}

pk::ClipRef engineClip() {
    static const pk::ClipRef clip = pk::makeClip("Engine", 4.0);
    return clip;
}

void addTrigger(pk::SceneObject& car, const std::string& name, const pk::Vec3& at, const pk::Vec3& size) {
    auto& o = pk::create(name, &car);
    o.transform().setLocalPosition(at);
    auto& box = o.add<pk::BoxCollider>();
    box.size = size;
    box.isTrigger = true;
}

void buildCar(pk::SceneObject& car, const CarModel& model, std::size_t bodyVertices) {
    car.tag = "Player";

    auto& body = car.add<pk::RigidBody>();
    body.setMass(model.mass);
    body.setCenterOfMass(pk::Vec3(0.0f, 0.5f, 0.0f));  // low, so the car does not roll on every turn
    body.setAngularDrag(0.05f);

    auto& shell = pk::create("Body", &car);
    auto& collider = shell.add<pk::BoxCollider>();
    collider.size = kBodySize;
    collider.center = kBodyCentre;
    auto& mesh = shell.add<BodyMesh>();
    mesh.appearance = model.appearance;
    mesh.setSharedMesh(bodyShell(bodyVertices));

    // Roof: just above the roof, so only a car on its back touches the ground with it.
    addTrigger(car, "RoofTrigger", pk::Vec3(0.0f, 1.35f, 0.0f), pk::Vec3(1.4f, 0.2f, 2.6f));
    car.find("RoofTrigger")->add<CarRoofTrigger>();
    // Underside: between the wheels, clear of a flat road.
    addTrigger(car, "UnderTrigger", pk::Vec3(0.0f, 0.2f, 0.0f), pk::Vec3(1.2f, 0.1f, 2.6f));
    car.find("UnderTrigger")->add<Carundertrigger>();

    auto& vehicle = car.add<pk::Vehicle>();
    // Mounts high enough that the wheels stand the car's origin on the road.
    vehicle.wheels = pk::Vehicle::fourWheels(0.8f, 1.35f, -1.3f, 0.65f, 0.34f);
    float peak = 0.0f;
    for (const auto& point : vehicle.engine.torqueCurve) peak = std::max(peak, point.second);
    if (peak > 0.0f)
        for (auto& point : vehicle.engine.torqueCurve) point.second *= model.torque / peak;

    auto& engineSound = pk::create("EngineSound", &car);
    auto& source = engineSound.add<pk::AudioSource>();
    source.clip = engineClip();
    source.loop = true;
    source.playOnAwake = true;
    if (AudioManager::Instance) source.output = AudioManager::Instance->Kestrel_Audio;
    vehicle.engineSound = source;
    // Arrow keys or WASD drive the same inputs as the on-screen controls; space brakes hard.
    car.add<pk::KeyboardDriver>().target = vehicle;

    car.add<CarController>();
    auto& deform = car.add<Deform>();
    deform.collisionSounds = crashSounds();
    deform.filter.emplace_back(mesh);
    car.add<Get_Damege_data>();
}
}  // namespace

const std::vector<CarModel>& carModels() {
    static const std::vector<CarModel> models{
        {"Car0", "Hatchback", 1100.0f, 380.0f},
        {"Car1", "Sedan", 1350.0f, 450.0f},
        {"Car2", "Sports", 1250.0f, 620.0f},
        {"Car3", "Pickup", 1700.0f, 560.0f},
    };
    return models;
}

pk::Template carTemplate(const CarModel& model, std::size_t bodyVertices) {
    return pk::Template{model.name, [model, bodyVertices](pk::SceneObject& root) { buildCar(root, model, bodyVertices); }};
}

std::vector<pk::Template> carTemplates(std::size_t bodyVertices) {
    std::vector<pk::Template> out;
    for (const CarModel& model : carModels()) out.push_back(carTemplate(model, bodyVertices));
    return out;
}

pk::SceneObject& buildCameraRig(pk::Scene&) {
    pk::BuildScope scope;
    auto& rig = pk::create("VehicleCamera");
    auto& follow = rig.add<VehicleCamera>();
    auto& view = pk::create("MainCamera", &rig);
    view.tag = "MainCamera";
    auto& camera = view.add<RigCamera>();
    camera.fieldOfView = follow.minimumFOV;
    return rig;
}

}  // namespace scenes
