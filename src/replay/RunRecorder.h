#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "replay/CarPose.h"
#include "replay/GhostFile.h"
#include "replay/LossReason.h"

class FailureReplay;
class ParkReplay;

// Records the player car's pose at every physics step of a running level: the whole run, to
// keep as the level's ghost when it is the quickest park yet, and the last five seconds, for
// the failure replay when the level is lost. Shows the best time in the header.
class RunRecorder : public pk::Component {
    PK_COMPONENT(RunRecorder)
public:
    static inline pk::Ref<RunRecorder> Instance;

    float levelSeconds = 0.0f;        // the countdown's time at the start
    std::filesystem::path ghostFile;  // where this level's best park is kept ("": nowhere)
    std::optional<GhostFile::Run> best;
    // Where the best time shows (the header's "BestTime", the win screen's): each panel shown
    // once there is a best, its text the time.
    struct BestTimeLabel {
        pk::Ref<pk::SceneObject> panel;
        pk::Ref<pk::Text> value;
    };
    std::vector<BestTimeLabel> bestTimeLabels;
    pk::Ref<FailureReplay> failureReplay;
    pk::Ref<ParkReplay> parkReplay;          // null while the park's replay is switched off

    static constexpr int kReplaySteps = 250;      // five seconds of physics steps before a loss
    static constexpr int kParkReplaySteps = 500;  // ten before a win

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // The level runs: started by the first touch (where there is a countdown) and not decided.
    // The ghost moves on exactly the steps the run is recorded on.
    static bool running();

    // The car's rules say why before they end the level; the first reason of a level stands.
    static void noteLoss(LossReason reason);
    // The level flow's hooks: the level was won, or lost (by the car or by the clock).
    void won();
    void lost();

    float bestSeconds() const { return best ? best->seconds : 0.0f; }
    int recordedSteps() const { return steps_; }
    std::string lastLoss() const { return lossReasonName(lastLoss_); }
    // "1:05.40": minutes, seconds and hundredths.
    static std::string format(float seconds);

    static void reflect(pk::Reflector<RunRecorder>& r);

private:
    void showBest();
    // The last `steps` recorded poses, oldest first.
    std::vector<CarPose> lastSteps(int steps) const;

    std::vector<CarPose> run_;
    std::vector<CarPose> ring_;
    std::size_t ringNext_ = 0;
    int steps_ = 0;
    LossReason pending_ = LossReason::Unknown;
    LossReason lastLoss_ = LossReason::Unknown;
    bool decided_ = false;
};
