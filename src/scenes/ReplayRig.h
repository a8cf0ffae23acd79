#pragma once

namespace pk {
class SceneObject;
}

// The ghost of the level's best park and the failure replay, added to a level scene.
namespace scenes {

struct ReplayRigInfo {
    float levelSeconds = 0.0f;
    pk::SceneObject* header = nullptr;      // "CanvasHeader", holding "BestTime"
    pk::SceneObject* loseScreen = nullptr;  // "LoseScreen", holding "ReplayReason"
    pk::SceneObject* winScreen = nullptr;   // "WinScreen", holding "Panel/BestTime"
};

// A root "RunRecorder" recording the run (the best time shown in the header's "BestTime/Value"
// and the win screen's "Panel/BestTime/Value");
// where this level has a best park on file and the ghost is switched on, "GhostCar" in the
// ghost's look; where the failure replay is switched on, "FailureReplay" with its inactive copy
// of the selected car, "ReplayCar". Ghost files live beside the stored settings; with a store in
// memory only nothing is kept.
void buildReplayRig(const ReplayRigInfo& info);

}  // namespace scenes
