/*
 * Samples the car once per physics step into two stores: a growing list for the whole run and a
 * ring of recent poses. A loss hands the ring's tail to the failure replay and empties the ring,
 * while the whole-run list carries on. A win stops recording for good, hands over a longer tail,
 * and turns the list into the new best if it beat the old time. The reason for a loss must be
 * noted before the game is marked over, because later ones are dropped.
 */
#include "replay/RunRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/DataManager.h"
#include "level/CarController.h"
#include "level/TimerScript.h"
#include "level/UiManager.h"
#include "platform/engine/Log.h"
#include "replay/FailureReplay.h"
#include "replay/ParkReplay.h"

// The header shows the best time from the level's first frame.
void RunRecorder::awake() {
    Instance = this;
    showBest();
}

void RunRecorder::start() { Instance = this; }

bool RunRecorder::running() {
    if (!UiManager::Instance || UiManager::Instance->gameOver) return false;
    // A level without a countdown counts as running from the start.
    return !TimerScript::Instance || TimerScript::Instance->hasStarted();
}

void RunRecorder::fixedUpdate() {
    if (decided_ || !running() || !CarController::Instance) return;
    const CarPose pose = CarPose::of(CarController::Instance->object());
    ++steps_;
    // A run longer than any ghost can hold is no best park; it is still a failure to replay.
    if (run_.size() < GhostFile::kMaxPoses) run_.push_back(pose);
    if (ring_.size() < static_cast<std::size_t>(std::max(kReplaySteps, kParkReplaySteps))) {
        ring_.push_back(pose);
    } else {
        ring_[ringNext_] = pose;
        ringNext_ = (ringNext_ + 1) % ring_.size();
    }
}

std::vector<CarPose> RunRecorder::lastSteps(int steps) const {
    const std::size_t n = std::min(ring_.size(), static_cast<std::size_t>(std::max(0, steps)));
    std::vector<CarPose> clip;
    clip.reserve(n);
    // ringNext_ stays 0 until the ring is full, then marks the oldest pose. With 500 poses,
    // ringNext_ at 3 and 250 steps asked for, this reads from index 253 round to 2, the newest.
    for (std::size_t i = ring_.size() - n; i < ring_.size(); ++i) clip.push_back(ring_[(ringNext_ + i) % ring_.size()]);
    return clip;
}

void RunRecorder::noteLoss(LossReason reason) {
    RunRecorder* self = Instance.get();
    if (!self || (UiManager::Instance && UiManager::Instance->gameOver)) return;
    self->pending_ = reason;
}

void RunRecorder::lost() {
    lastLoss_ = pending_;
    // Reset so that a later loss with no noted reason reports Unknown, not this one.
    pending_ = LossReason::Unknown;
    if (FailureReplay* replay = failureReplay.get()) replay->play(lastSteps(kReplaySteps), lastLoss_);
    // A revive sends the run on from its checkpoint: the recording goes on with it.
    ring_.clear();
    ringNext_ = 0;
}

void RunRecorder::won() {
    decided_ = true;
    if (ParkReplay* replay = parkReplay.get()) replay->play(lastSteps(kParkReplaySteps));
    if (run_.empty()) return;
    const TimerScript* timer = TimerScript::Instance.get();
    const float used = timer ? levelSeconds - timer->timeRemaining
                             : static_cast<float>(run_.size()) * GhostFile::kStepSeconds;
    if (!std::isfinite(used) || used <= 0.0f) return;
    // An equal time keeps the earlier best.
    if (best && best->seconds <= used) return;
    const int level = pk::Engine::current().activeSceneIndex();
    GhostFile::Run run;
    run.level = level;
    run.car = DataManager::Instance ? DataManager::Instance->selectedcar : 0;
    run.seconds = used;
    run.poses = std::move(run_);
    run_.clear();
    if (!ghostFile.empty() && GhostFile::save(ghostFile, run))
        pk::Log::info("New best park on level " + std::to_string(level) + ": " + format(used));
    // Taken even when nothing was saved, so the labels still show the new time.
    best = std::move(run);
    showBest();
}

void RunRecorder::showBest() {
    for (BestTimeLabel& label : bestTimeLabels) {
        if (pk::SceneObject* panel = label.panel.get()) panel->setActive(best.has_value());
        if (best && label.value) label.value->setText(format(best->seconds));
    }
}

std::string RunRecorder::format(float seconds) {
    // Rounding to whole hundredths before splitting carries properly: 59.999 becomes 6000 and
    // prints "1:00.00", never "0:60.00".
    const long hundredths = std::lround(std::fmax(0.0f, seconds) * 100.0f);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld.%02ld", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    return buffer;
}

void RunRecorder::reflect(pk::Reflector<RunRecorder>& r) {
    r.field("levelSeconds", &RunRecorder::levelSeconds)
        .method("bestSeconds", &RunRecorder::bestSeconds)
        .method("recordedSteps", &RunRecorder::recordedSteps)
        .method("lastLoss", &RunRecorder::lastLoss);
}
