#pragma once
#include <vector>

#include "platform/camerapath/CameraPath.h"
#include "platform/engine/Math.h"
#include "platform/engine/Template.h"
#include "platform/engine/Engine.h"
#include "platform/visual/Camera.h"
#include "scenes/LevelFile.h"

class FirstLevelDemo;
class SignBoards;

// Builders of the level props, the car spawner, the traffic and its panel, and the waypoint
// path. Each opens a build of its own (the creation steps run once the whole prop exists), so
// it works inside a scene build or on its own. `parent` nullptr: a root of the active scene.
namespace scenes {

// Object names and tags the props use.
inline constexpr const char* kObstacleTag = "Obstacle";
inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kCanvasTag = "Canvas";
inline constexpr const char* kMainCameraTag = pk::Camera::kMainTag;

// On a sign board's camera: passes the camera animation's "pauseScene" event to its board.
class SignPauseCue : public pk::Component {
    PK_COMPONENT(SignPauseCue)
public:
    SignPauseCue();
    pk::Ref<SignBoards> board;
    void pauseScene();
    static void reflect(pk::Reflector<SignPauseCue>& r);
};

// "BoomBarrier" at `position` (turned by `rotationDegrees`) with Barrior (`Delay` = delay) and
// its Animator (controller "Barrior": states "Up" (default) and "Down", triggers "Down" and "Up").
// Children: "Post" (static box, tag "Obstacle") and "Boom" (the arm: static box, tag "Obstacle",
// 4 m along the root's +x), which BoomArm raises and lowers with the cycle.
pk::SceneObject& buildBoomBarrier(pk::Vec3 position, float delay, pk::Vec3 rotationDegrees = pk::Vec3(0.0f),
                                  pk::SceneObject* parent = nullptr);

// "SignBoard" at `pose` with SignBoards (`rayDistance`) on a trigger box (the volume the car
// drives into). Children:
//   "SignTarget"  on layer 20, a trigger box straddling the board's forward axis half the ray
//                 ahead, so a car heading along the board's forward makes the ray hit it (the
//                 ray finds triggers; a car on the road drives through it)
//   "SignCamera"  inactive until the sign is shown (the board's `camera`); its Animator plays
//                 "Show" and, when pauseAfter >= 0, calls pauseScene that many seconds in
//                 (through the SignPauseCue beside it). pauseAfter < 0: nothing pauses.
//                 It holds "SignMessage" (data/screens/SignBoard.json): the board's message,
//                 the text of key `text`, and "Tap to continue", shown with the sign.
pk::SceneObject& buildSignBoard(const Pose& pose, float rayDistance, const std::string& text,
                                float pauseAfter = 1.0f, pk::SceneObject* parent = nullptr);

// Under `car`: "BrakeLights" with Df, holding "Lights" (the brake-light object, inactive).
pk::SceneObject& buildBrakeLights(pk::SceneObject& car);

// Under `canvas`: "TutorialHint" with FirstLevelDemo and its Animator (controller
// "FirstLevelDemo": bool "FwdBtn"; "ShowForward" (default) -> "ShowBrake" once FwdBtn,
// -> "Done" once it is cleared), and a GuidePointer whose hand ("TutorialHand", hidden until
// it points) sits over the forward button in "ShowForward" and over the brake in "ShowBrake",
// and hides once the tutorial is over. When given, the forward and brake buttons (objects
// carrying a Button; one is added when missing) call FwdBtn and BreakBtn on click.
inline constexpr const char* kTutorialHandName = "TutorialHand";
pk::SceneObject& buildTutorial(pk::SceneObject& canvas, pk::SceneObject* forwardButton = nullptr,
                               pk::SceneObject* brakeButton = nullptr);
// Binds one more pair of buttons (the other control side's) to a tutorial.
void bindTutorialButtons(FirstLevelDemo& tutorial, pk::SceneObject* forwardButton, pk::SceneObject* brakeButton);

// "Example" with the demo mover (`speed`, `contactPoint`, `target`). Its creation step makes
// the "Cylinder" and "Plane" and moves the object tagged "MainCamera".
pk::SceneObject& buildExample(pk::Vec3 contactPoint, pk::SceneObject* target, float speed = 1.0f,
                              pk::SceneObject* parent = nullptr);

// "CarSpawner" at `pose` with SpawnCars (`cars`, index = car number). The selected car is made
// when the spawner's creation step runs (DataManager must exist by then).
pk::SceneObject& buildSpawner(const Pose& pose, std::vector<pk::Template> cars, pk::SceneObject* parent = nullptr);

// "Traffic" with the traffic package's controller: `poolSize` cars of `car`, `targetCars` of
// them driving (clamped to the pool), round `loops`.
pk::SceneObject& buildTraffic(const pk::Template& car, int poolSize, int targetCars,
                              std::vector<std::vector<pk::Vec3>> loops, pk::SceneObject* parent = nullptr);
// A plain traffic car (a box body on a kinematic rigid body, tag "Traffic") for buildTraffic.
pk::Template trafficCarTemplate();

// Under `canvas`, from data/screens/TrafficPanel.json: "TrafficPanel" with DensityController, a
// "Tab" that folds and opens it (FoldPanel, folded at first) and the "Body" holding its widgets
// "PoolSizeText", "DensityText", "ActiveText" and "DensitySlider" (minimum 0, not whole numbers;
// its value change calls SetDensity). The traffic controller must exist when the panel starts.
pk::SceneObject& buildTrafficPanel(pk::SceneObject& canvas);

// "WaypointPath" with a CameraPath holding `authored` (grown to the markers' count when
// shorter, since the path must be at least as long), the markers "Waypoint0".."WaypointN-1" as
// its children at `markers`, and WaypointPath wired to both. With `follower` given, that
// object gets a PathFollower on the path.
pk::SceneObject& buildWaypointPath(const std::vector<pk::Vec3>& markers, std::vector<pk::PathWaypoint> authored,
                                   pk::SceneObject* follower = nullptr, pk::SceneObject* parent = nullptr);

}  // namespace scenes
