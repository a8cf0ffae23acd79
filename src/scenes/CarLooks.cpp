/*
 * Turns a car model's dimensions into visible parts. A single box sizes the body, cabin and glass
 * and also positions the tail lamps, while the wheels are placed from track, wheelbase and radius.
 * dressCar hangs the parts on the car and returns references to the body, wheels and lamps for
 * later use; the cabin and glass are created but not returned.
 */
#include "scenes/CarLooks.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "scenes/Looks.h"

namespace scenes {

namespace {
pk::Ref<pk::Visual> part(pk::SceneObject& car, const std::string& name, pk::MeshKind mesh, const pk::Vec3& size,
                         const pk::Material& material, const pk::Vec3& at, const std::string& model = "") {
    auto& o = pk::create(name, &car);
    o.transform().setLocalPosition(at);
    auto& v = o.add<pk::Visual>(mesh, size, material);
    v.setModel(model);
    return pk::Ref<pk::Visual>(&v);
}
}  // namespace

// The floor lies 0.04 below the wheel centres, but never under 0.2. With radius 0.33 and height
// 1.45 the floor is 0.29, so the box is 1.16 tall and centred at 0.87, which puts its top exactly
// at the roof.
CarBodyBox carBodyBox(const CarModel& m) {
    const float bottom = std::max(0.2f, m.wheelRadius - 0.04f);
    return {pk::Vec3(m.width, m.height - bottom, m.length), pk::Vec3(0.0f, (m.height + bottom) * 0.5f, 0.0f)};
}

CarLooks dressCar(pk::SceneObject& car, const CarModel& model, pk::SceneObject* bodyObject) {
    pk::Material paint = look("carPaint");
    paint.color = model.paint;
    const CarBodyBox box = carBodyBox(model);
    CarLooks looks;
    pk::SceneObject& shell = bodyObject ? *bodyObject : pk::create("Body", &car);
    auto& body = shell.add<pk::Visual>(pk::MeshKind::CarBody, box.size, paint, box.centre);
    body.setModel(model.body);
    looks.body = body;

    // The cabin and its windows fill the body's box too: the model shapes each within it.
    part(car, "Cabin", pk::MeshKind::CarCabin, box.size, paint, box.centre, model.body);
    part(car, "Glass", pk::MeshKind::CarGlass, box.size, look("glass"), box.centre, model.body);

    // The vehicle's wheel order: front left, front right, rear left, rear right.
    const float x = model.track * 0.5f, z = model.wheelbase * 0.5f;
    const pk::Vec3 wheelSize(0.24f, model.wheelRadius * 2.0f, model.wheelRadius * 2.0f);
    const pk::Vec3 wheels[] = {{-x, model.wheelRadius, z}, {x, model.wheelRadius, z}, {-x, model.wheelRadius, -z},
                               {x, model.wheelRadius, -z}};
    for (int i = 0; i < 4; ++i)
        looks.wheels.push_back(part(car, "Wheel" + std::to_string(i), pk::MeshKind::Wheel, wheelSize, look("tyre"), wheels[i]));

    // Lamps in the tail, just proud of the body's back face, above the bumper.
    const float tailZ = -box.size.z * 0.5f - 0.01f;
    const float lampY = box.centre.y - box.size.y * 0.2f;
    // Centred 0.01 behind the tail, a lamp 0.04 deep sinks 0.01 into the body and stands 0.03 out
    // of it.
    const pk::Vec3 lamp(0.3f, 0.12f, 0.04f);
    for (float side : {-1.0f, 1.0f}) {
        const char* s = side < 0.0f ? "L" : "R";
        // On a body 1.8 wide the brake lamp is centred 0.65 from the middle and the reverse lamp
        // at 0.40. With half widths of 0.15 and 0.075 they stay 0.025 apart.
        const float lampX = side * (box.size.x * 0.5f - 0.25f);
        auto brake = part(car, std::string("BrakeLight") + s, pk::MeshKind::Box, lamp, look("brakeLight"),
                          pk::Vec3(lampX, lampY, tailZ));
        brake->setLit(false);
        looks.brakeLights.push_back(brake);
        auto reverse = part(car, std::string("ReverseLight") + s, pk::MeshKind::Box, lamp * pk::Vec3(0.5f, 1.0f, 1.0f),
                            look("reverseLight"), pk::Vec3(lampX - side * 0.25f, lampY, tailZ));
        reverse->setLit(false);
        looks.reverseLights.push_back(reverse);
    }
    return looks;
}

}  // namespace scenes
