#pragma once

namespace pk {
class SceneObject;
}

namespace scenes {

// The front page's 3D backdrop: a root "MenuBackdrop" holding "Ground", "Wall" and a parked
// car "ParkedCar" in the menu's light, behind the canvas.
pk::SceneObject& buildMenuBackdrop();

}  // namespace scenes
