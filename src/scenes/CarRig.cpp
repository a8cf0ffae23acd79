/*
 * Turns entries of the car table into templates for the player cars, and assembles the chase
 * camera. A template holds its own copy of the car's entry, and the object tree is made when the
 * template runs buildCar on a new root. One carBodyBox sizes the collider, the dentable shell, the
 * underside trigger and the parking sensor, so these agree about where the body is. The vehicle is
 * tuned before the looks, sounds and keyboard input are tied to it. Shells, crash clips and the
 * engine clip are kept in function statics and shared by the cars.
 */
#include "scenes/CarRig.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "level/CarController.h"
#include "level/CarRoofTrigger.h"
#include "level/Carundertrigger.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "world/BodyMesh.h"
#include "world/Deform.h"
#include "world/Get_Damege_data.h"
#include "world/GuideLines.h"
#include "world/ParkingSensor.h"
#include "world/TyreMarks.h"
#include "platform/audio/Listener.h"
#include "platform/visual/Camera.h"
#include "controls/HapticCues.h"
#include "world/CameraClearance.h"
#include "world/CameraView.h"
#include "world/VehicleCamera.h"

#include "core/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/VehicleLook.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"
#include "sounds/GameSounds.h"

namespace scenes {

namespace {
using BodyBox = CarBodyBox;

std::shared_ptr<const BodyMesh::Vertices> bodyShell(std::size_t vertices, const BodyBox& box) {
    // One shared shell per vertex count and shape; each car writes its own instance once dented.
    static std::map<std::tuple<std::size_t, float, float, float, float>, std::shared_ptr<const BodyMesh::Vertices>> shells;
    // A new key puts an empty pointer in the map, which sends the first request into the branch
    // below. The reference stays valid because std::map does not move its entries.
    auto& shell = shells[{vertices, box.size.x, box.size.y, box.size.z, box.centre.y}];
    if (!shell) {
        // In the car's own space (the "Body" child sits at the car's origin), which is the
        // space Deform takes contacts into.
        auto moved = std::make_shared<BodyMesh::Vertices>(*BodyMesh::shell(vertices, box.size));
        // The shift is made on a copy, so the vertices BodyMesh::shell returned keep their own
        // positions.
        for (pk::Vec3& v : *moved) v += box.centre;
        shell = moved;
    }
    return shell;
}

const std::vector<pk::ClipRef>& crashSounds() {
    static const std::vector<pk::ClipRef> clips{sounds::gameClip("CarCrash1"), sounds::gameClip("CarCrash2"),
                                                sounds::gameClip("CarCrash3")};
    return clips;
}

pk::ClipRef engineClip() {
    static const pk::ClipRef clip = sounds::gameClip("Engine");
    return clip;
}

// Position and size are in the car's space, since the box hangs on a child of the car. Nothing is
// returned: buildCar finds the child again by name to add its script, so both places must use the
// same name.
void addTrigger(pk::SceneObject& car, const std::string& name, const pk::Vec3& at, const pk::Vec3& size) {
    auto& o = pk::create(name, &car);
    o.transform().setLocalPosition(at);
    auto& box = o.add<pk::BoxCollider>();
    box.size = size;
    box.isTrigger = true;
}

// The vehicle package's tuning from the car table's entry.
void tune(pk::Vehicle& vehicle, const CarSpec& entry) {
    const CarModel& m = entry.model;
    const CarTuning& t = entry.tuning;
    // Wheels are placed from the car's middle, hence the halves: a track of 1.6 and a wheelbase of
    // 2.6 put them 0.8 to each side and 1.3 ahead and behind. With radius 0.33 and rest length 0.3
    // the mounts sit at 0.63, so a spring at rest length holds the wheel's centre one radius above
    // the road.
    const float halfTrack = m.track * 0.5f, halfBase = m.wheelbase * 0.5f;
    // Mounts high enough that the wheels stand the car's origin on the road.
    vehicle.wheels = pk::Vehicle::fourWheels(halfTrack, halfBase, -halfBase, m.wheelRadius + t.suspension.restLength, m.wheelRadius);
    // Runs after fourWheels has filled the list, as the grip depends on each wheel's steered flag:
    // a grip of 2.0 becomes 1.84 on steered wheels and 2.16 on the others.
    for (pk::WheelDef& w : vehicle.wheels) {
        w.suspensionRestLength = t.suspension.restLength;
        w.suspensionStiffness = t.suspension.stiffness;
        w.dampingCompression = t.suspension.dampingCompression;
        w.dampingRelaxation = t.suspension.dampingRelaxation;
        w.maxTravel = t.suspension.travel;
        // A little less grip at the front: at the limit the car runs wide instead of spinning.
        w.frictionSlip = t.grip * (w.steered ? 0.92f : 1.08f);
        w.rollInfluence = t.rollInfluence;
    }
    vehicle.engine = t.engine;
    vehicle.brakePerMass = t.brakePerMass;
    vehicle.reverseCapKmh = t.reverseCapKmh;
    vehicle.dragCoefficient = t.drag;
    vehicle.rollingResistance = t.rollingResistance;
    vehicle.maxSteerAngle = t.steering.maxAngle;
    vehicle.highSpeedSteerFactor = t.steering.highSpeedFactor;
    vehicle.steerSpeed = t.steering.speed;
    // Hits within about a metre of either end land on the bumpers.
    vehicle.damage.frontZoneStart = m.length * 0.5f - 1.1f;
    // For a car 4.4 long the zones start at 1.1 and -1.1, leaving the middle 2.2 outside both.
    vehicle.damage.rearZoneStart = -(m.length * 0.5f - 1.1f);
}

void buildCar(pk::SceneObject& car, const CarSpec& entry, std::size_t bodyVertices) {
    car.tag = "Player";
    const CarModel& m = entry.model;
    const BodyBox box = carBodyBox(m);

    auto& body = car.add<pk::RigidBody>();
    body.setMass(entry.tuning.mass);
    body.setCenterOfMass(pk::Vec3(0.0f, entry.tuning.centreOfMassHeight, 0.0f));  // low, so the car does not roll on every turn
    body.setAngularDrag(0.05f);

    // The child stays at the car's origin; the box's offset goes into the collider's centre and
    // the shell's vertices instead. Moving the child would shift both a second time.
    auto& shell = pk::create("Body", &car);
    auto& collider = shell.add<pk::BoxCollider>();
    collider.size = box.size;
    collider.center = box.centre;
    auto& mesh = shell.add<BodyMesh>();
    mesh.appearance = m.body;
    mesh.setSharedMesh(bodyShell(bodyVertices, box));

    // With the box's centre at 0.9 and a height of 1.0 the underside is at 0.4, so the lower
    // trigger spans 0.25 to 0.35. A car 1.4 high gets a roof trigger from 1.45 to 1.65, starting 5
    // cm above the roof.
    const float bottom = box.centre.y - box.size.y * 0.5f;
    // Roof: just above the roof, so only a car on its back touches the ground with it.
    addTrigger(car, "RoofTrigger", pk::Vec3(0.0f, m.height + 0.15f, 0.0f), pk::Vec3(m.width - 0.4f, 0.2f, m.length * 0.6f));
    car.find("RoofTrigger")->add<CarRoofTrigger>();
    // Underside: between the wheels, clear of a flat road.
    addTrigger(car, "UnderTrigger", pk::Vec3(0.0f, bottom - 0.1f, 0.0f), pk::Vec3(m.width - 0.6f, 0.1f, m.length * 0.6f));
    car.find("UnderTrigger")->add<Carundertrigger>();

    auto& vehicle = car.add<pk::Vehicle>();
    tune(vehicle, entry);
    // Passing the existing "Body" child keeps dressCar from making a second one. The wheels come
    // back in the vehicle's order, so they can go to VehicleLook as they are.
    CarLooks looks = dressCar(car, m, &shell);
    auto& carLook = car.add<pk::VehicleLook>();
    carLook.vehicle = vehicle;
    carLook.wheels = std::move(looks.wheels);
    carLook.brakeLights = std::move(looks.brakeLights);
    carLook.reverseLights = std::move(looks.reverseLights);

    auto& engineSound = pk::create("EngineSound", &car);
    auto& source = engineSound.add<pk::AudioSource>();
    source.clip = engineClip();
    source.loop = true;
    source.playOnAwake = true;
    // Without a sound player the source keeps its default output.
    if (AudioManager::Instance) source.output = AudioManager::Instance->Kestrel_Audio;
    vehicle.engineSound = source;
    auto& tyres = pk::create("TyreSound", &car).add<pk::AudioSource>();
    tyres.clip = sounds::gameClip("TyreSqueal");
    tyres.loop = true;
    tyres.placed = true;
    source.placed = true;
    if (AudioManager::Instance) tyres.output = AudioManager::Instance->Kestrel_Audio;
    vehicle.tyreSound = tyres;
    // Arrow keys or WASD drive the same inputs as the on-screen controls; space brakes hard.
    car.add<pk::KeyboardDriver>().target = vehicle;
    car.add<HapticCues>();

    auto& sensorObject = pk::create("ParkingSensor", &car);
    auto& beeps = sensorObject.add<pk::AudioSource>();
    beeps.placed = true;
    if (AudioManager::Instance) beeps.output = AudioManager::Instance->Kestrel_Audio;
    auto& sensor = sensorObject.add<ParkingSensor>();
    // The bumpers are the collider's end faces, not half the model's length, so distances count
    // from what really touches.
    sensor.frontBumper = box.centre.z + box.size.z * 0.5f;
    sensor.rearBumper = box.centre.z - box.size.z * 0.5f;
    sensor.halfWidth = box.size.x * 0.5f - 0.1f;
    sensor.sideFace = box.size.x * 0.5f;
    // A quarter of the way up the body, but at least 15 cm above its underside. The minimum takes
    // over when the box is lower than 0.6: a height of 0.4 would give only 0.1.
    sensor.rayHeight = std::max(bottom + 0.15f, box.centre.y - box.size.y * 0.25f);
    sensor.beep = sounds::gameClip("ProximityBeep");
    sensor.tone = sounds::gameClip("ProximityTone");

    car.add<TyreMarks>().look = look("tyreMark");
    car.add<CarController>();
    auto& deform = car.add<Deform>();
    deform.collisionSounds = crashSounds();
    deform.filter.emplace_back(mesh);
    car.add<Get_Damege_data>();
    auto& guide = car.add<GuideLines>();
    guide.halfWidth = m.width * 0.5f;
    guide.frontZ = m.length * 0.5f;
    guide.rearZ = -m.length * 0.5f;
    guide.material = look("guideLine");
    guide.edgeMaterial = look("guideLineEdge");
}
}  // namespace

// The entry is captured by value, so the template does not depend on the caller's CarSpec staying
// alive.
pk::Template carTemplate(const CarSpec& car, const std::string& name, std::size_t bodyVertices) {
    return pk::Template{name, [car, bodyVertices](pk::SceneObject& root) { buildCar(root, car, bodyVertices); }};
}

// An index outside the table is logged and gets car 0's shape and tuning, but the root's name
// keeps the index asked for.
pk::Template carTemplate(int index, std::size_t bodyVertices) {
    const CarTable& table = CarTable::game();
    const CarSpec* car = table.car(index);
    if (!car) {
        pk::Log::error("Car rig: no car " + std::to_string(index) + " in the car table (" + std::to_string(table.count()) +
                       " cars); building car 0");
        car = table.car(0);
    }
    return carTemplate(*car, "Car" + std::to_string(index), bodyVertices);
}

std::vector<pk::Template> carTemplates(std::size_t bodyVertices) {
    std::vector<pk::Template> out;
    for (int i = 0; i < CarTable::game().count(); ++i) out.push_back(carTemplate(i, bodyVertices));
    return out;
}

pk::SceneObject& buildCameraRig(pk::Scene&) {
    // Holds back the components' first steps until the whole rig exists, so VehicleCamera does not
    // start before its camera child is there.
    pk::BuildScope scope;
    auto& rig = pk::create("VehicleCamera");
    auto& follow = rig.add<VehicleCamera>();
    auto& view = pk::create("MainCamera", &rig);
    view.tag = pk::Camera::kMainTag;
    auto& camera = view.add<pk::Camera>();
    // Starts at the lower end of the follow script's range, which is why VehicleCamera is added
    // first.
    camera.fieldOfView = follow.minimumFOV;
    view.add<pk::Listener>();
    view.add<CameraClearance>();
    view.add<CameraView>();
    return rig;
}

}  // namespace scenes
