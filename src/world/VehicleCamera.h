#pragma once
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/visual/Camera.h"

namespace pk {
class RigidBody;
}

// The chase camera rig: swings behind the car's heading, follows its height with a lag, looks
// just above it, rolls into turns, widens the view with speed and turns round while reversing.
// The highway mode keeps the rig on the road's centre line (x = 0) and only follows along it.
class VehicleCamera : public pk::Component {
    PK_COMPONENT(VehicleCamera)
public:
    static inline pk::Ref<VehicleCamera> Instance;

private:
    pk::Ref<pk::Camera> cam;
    pk::Ref<pk::SceneObject> playerCar_;  // the object whose transform is followed
    pk::Ref<pk::RigidBody> playerRigid;

public:
    float distance = 10.0f;
    float height = 5.0f;
    float heightOffset = 0.75f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;
    float minimumFOV = 50.0f;
    float maximumFOV = 70.0f;
    float maximumTilt = 15.0f;
    float tiltAngle = 0.0f;
    bool reverseCam = true;
    bool highwayCam = false;
    // Metres the rig stands and aims to the car's right: 0 keeps the car in the middle of the
    // view; a replay behind the lose screen moves its car out beside the screen's panels.
    float lookAside = 0.0f;

    // The followed car's transform (null while none, or once it is destroyed); setting it snaps
    // the rig onto the car (null: follow nothing).
    pk::Transform* playerCar() const;
    void setPlayerCar(pk::Transform* car);
    // Scene data: the car to follow, set before the rig starts, without a snap.
    void presetPlayerCar(pk::SceneObject& car) { playerCar_ = car; }
    // Follows `player` and snaps the rig onto it.
    void SetPlayerCar(pk::SceneObject& player);

    pk::Camera* camera() const { return cam.get(); }
    // The point the rig looked at when it last moved (the car's position before the first move).
    pk::Vec3 aimPoint() const { return aim_; }
    pk::RigidBody* playerBody() const { return playerRigid.get(); }

    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;

    static constexpr float kSnapPitch = 10.0f;
    static constexpr float kMaxRoll = 10.0f;

    static void reflect(pk::Reflector<VehicleCamera>& r);

private:
    void snap();

    pk::Vec3 aim_{0.0f};
};
