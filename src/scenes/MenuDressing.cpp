/*
 * Puts together a still parking scene and the cameras that view such scenes. One function creates
 * the root, hangs ground, bays, wall and cars under it with local positions, and then hands a
 * floor piece to the scenery builder and adds the camera through the other function. Those last
 * two steps take world positions, so they add the backdrop's offset themselves; moving the scene
 * means changing that one constant.
 */
#include "scenes/MenuDressing.h"

#include "platform/audio/Listener.h"
#include "platform/engine/Engine.h"
#include "platform/visual/Camera.h"
#include "scenes/CarLooks.h"
#include "scenes/Looks.h"
#include "scenes/Scenery.h"
#include "scenes/WorldRig.h"

namespace scenes {

namespace {
// Away from the showroom's stage, so neither shows in the other's camera.
const pk::Vec3 kBackdropAt(-80.0f, 0.0f, 0.0f);
}  // namespace

pk::SceneObject& buildStageCamera(pk::SceneObject& parent, const char* name, const pk::Vec3& eye, const pk::Vec3& target,
                                  float fieldOfView, float depth) {
    auto& view = pk::create(name, &parent);
    view.tag = kMainCameraTag;
    view.transform().setPosition(eye);
    // The target must differ from the eye, as normalising a zero vector gives NaN, and must not
    // lie straight above or below it, where the fixed up vector leaves no sideways axis.
    view.transform().setRotation(glm::quatLookAtLH(glm::normalize(target - eye), pk::Vec3(0.0f, 1.0f, 0.0f)));
    auto& camera = view.add<pk::Camera>();
    camera.fieldOfView = fieldOfView;
    camera.depth = depth;
    view.add<pk::Listener>();
    return view;
}

pk::SceneObject& buildMenuBackdrop() {
    pk::BuildScope scope;
    auto& root = pk::create("MenuBackdrop");
    root.isStatic = true;
    root.transform().setLocalPosition(kBackdropAt);
    auto& ground = pk::create("Ground", &root);
    ground.transform().setLocalPosition(pk::Vec3(0.0f, -0.05f, 10.0f));
    addVisual(ground, pk::MeshKind::Box, pk::Vec3(60.0f, 0.1f, 40.0f), "asphalt");
    for (int i = -2; i <= 2; ++i) {
        // The middle bay is plain "Bay"; the others are numbered i + 2, giving Bay0, Bay1, Bay3
        // and Bay4.
        auto& bay = pk::create(i == 0 ? std::string("Bay") : "Bay" + std::to_string(i + 2), &root);
        bay.transform().setLocalPosition(pk::Vec3(static_cast<float>(i) * 3.2f, 0.01f, 8.0f));
        addVisual(bay, pk::MeshKind::BayLines, pk::Vec3(3.0f, 0.02f, 5.6f), "bayLines").setCastsShadow(false);
    }
    auto& wall = pk::create("Wall", &root);
    wall.transform().setLocalPosition(pk::Vec3(0.0f, 4.0f, 18.0f));
    addVisual(wall, pk::MeshKind::Box, pk::Vec3(60.0f, 8.0f, 0.5f), "backdrop");
    // The car everyone owns in front, as the first-time player will drive it; the others
    // parked in the bays behind, nose in.
    auto& car = pk::create("ParkedCar", &root);
    car.transform().setLocalPosition(pk::Vec3(0.5f, 0.0f, 3.0f));
    car.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, 140.0f, 0.0f)));
    if (const CarSpec* first = CarTable::game().car(0)) dressCar(car, first->model);
    for (int i = 1; i < CarTable::game().count(); ++i) {
        auto& other = pk::create("ParkedCar" + std::to_string(i), &root);
        // Same 3.2 spacing as the bays: car 1 stands at x = -3.2, car 2 at 0, car 3 at 3.2. The
        // outermost bay is at 6.4, so car 4 is the last with lines under it.
        other.transform().setLocalPosition(pk::Vec3(static_cast<float>(i - 2) * 3.2f, 0.0f, 8.3f));
        other.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, i % 2 ? 3.0f : -4.0f, 0.0f)));
        dressCar(other, CarTable::game().car(i)->model);
    }
    // The same world as the levels' round the lot: fields to the horizon and hills.
    LevelDescription lot;
    lot.name = "MenuBackdrop";
    Piece floor;
    // Matches the footprint of "Ground": 60 by 40 round z = 10, with the top at -0.5 + 0.5 = 0,
    // level with the ground box's top at -0.05 + 0.05. Change both together.
    floor.pose.position = kBackdropAt + pk::Vec3(0.0f, -0.5f, 10.0f);
    floor.size = pk::Vec3(60.0f, 1.0f, 40.0f);
    lot.pieces.push_back(floor);
    buildScenery(lot, false);
    buildStageCamera(root, "MenuCamera", kBackdropAt + pk::Vec3(5.5f, 3.4f, -4.5f), kBackdropAt + pk::Vec3(0.0f, 0.6f, 6.0f), 50.0f,
                     0.0f);
    return root;
}

}  // namespace scenes
