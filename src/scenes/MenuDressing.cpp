#include "scenes/MenuDressing.h"

#include "platform/engine/Engine.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"

namespace scenes {

pk::SceneObject& buildMenuBackdrop() {
    pk::BuildScope scope;
    auto& root = pk::create("MenuBackdrop");
    root.isStatic = true;
    auto& ground = pk::create("Ground", &root);
    ground.transform().setLocalPosition(pk::Vec3(0.0f, -0.05f, 10.0f));
    addVisual(ground, pk::MeshKind::Box, pk::Vec3(60.0f, 0.1f, 40.0f), "asphalt");
    auto& bay = pk::create("Bay", &root);
    bay.transform().setLocalPosition(pk::Vec3(0.0f, 0.01f, 8.0f));
    addVisual(bay, pk::MeshKind::BayLines, pk::Vec3(3.0f, 0.02f, 5.0f), "bayLines").setCastsShadow(false);
    auto& wall = pk::create("Wall", &root);
    wall.transform().setLocalPosition(pk::Vec3(0.0f, 4.0f, 18.0f));
    addVisual(wall, pk::MeshKind::Box, pk::Vec3(60.0f, 8.0f, 0.5f), "backdrop");
    auto& car = pk::create("ParkedCar", &root);
    car.transform().setLocalPosition(pk::Vec3(0.0f, 0.0f, 8.0f));
    car.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, 150.0f, 0.0f)));
    // The car everyone owns, as the first-time player will drive it.
    if (const CarSpec* first = CarTable::game().car(0)) dressCar(car, first->model);
    return root;
}

}  // namespace scenes
