#pragma once
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "world/ParkingFrame.h"

class VehicleCamera;
class CameraClearance;

// The player's choice of view, on the camera (the rig's child), placed after the rig has
// moved each frame:
//   chase   the rig's own view (VehicleCamera), kept clear of walls by CameraClearance;
//   high    higher and steeper behind the car, never swinging round while reversing;
//   top     straight down over the car with its heading up the screen, higher with speed;
//           both frame the car, and its bay once near, in the middle of the picture that the
//           on-screen controls leave free (ParkingFrame);
//   bumper  the driver's eye over the bonnet, looking back while in reverse.
// A change of view blends from where the camera was over `blendSeconds`. The choice is
// stored under "CamView" when the player changes it; absent or unknown means chase. A car
// other than the player's (the failure replay's copy) is always followed in chase; while the
// rig is switched off the camera is left to whoever switched it off.
class CameraView : public pk::Component {
    PK_COMPONENT(CameraView)
public:
    enum class View { Chase, High, Top, Bumper };
    static constexpr const char* kKey = "CamView";
    static constexpr int kViewCount = 4;

    static inline pk::Ref<CameraView> Instance;

    float blendSeconds = 0.3f;
    float highDistance = 13.0f;     // at least, back along the view from what it frames, metres
    float highPitch = 55.0f;        // degrees below the horizon
    float highDamping = 3.0f;       // per second, of the heading follow
    float topHeight = 16.0f;        // above the car standing still, metres
    float topHeightPerKmh = 0.2f;   // more for each km/h of speed
    float topMaxHeight = 32.0f;
    float topDamping = 2.0f;        // per second, of the height follow
    float frameBayWithin = 25.0f;   // the bay is framed with the car from this near, metres
    float bayWidth = 2.8f;          // the painted bay, metres
    float bayLength = 5.8f;

    static const char* nameOf(View view);
    // The view stored under `text` (chase for anything else).
    static View fromName(const std::string& text);

    View view() const { return view_; }
    // The next view in the order chase, high, top, bumper (after bumper, chase), stored.
    void NextView();
    // Shows `view` (blending to it) and stores it, as the player's choice.
    void choose(View view);

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;
    void lateUpdate() override;

    static void reflect(pk::Reflector<CameraView>& r);

private:
    struct Pose {
        pk::Vec3 position{0.0f};
        pk::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Pose chase(const pk::Transform& car, float dt);
    Pose high(const pk::Transform& car, float dt);
    Pose top(const pk::Transform& car, float dt);
    Pose bumper(const pk::Transform& car) const;
    float speedKmh(const pk::Transform& car) const;
    // The corners of the car's body and, once near, of its bay.
    std::vector<pk::Vec3> framed(const pk::Transform& car) const;
    float fieldOfView() const;
    bool reversing(const pk::Transform& car) const;

    pk::Ref<VehicleCamera> rig;
    pk::Ref<CameraClearance> clearance;
    View view_ = View::Chase;
    View shown_ = View::Chase;   // the view placed last frame
    bool placed_ = false;        // a pose has been placed since the car was found
    Pose blendFrom_;
    float blendTime_ = 0.0f;     // seconds since the blend began; blendSeconds or more: done
    float highHeading_ = 0.0f;
    float topHeight_ = 0.0f;
    ParkingFrame frame_;
    pk::Ref<pk::SceneObject> bay_;
};
