/*
 * Moves a frame counter through a loaded clip; the counter runs past the last pose during the
 * hold, so position and pose clamp it.
 */
#include "replay/ClipPlayer.h"

#include <algorithm>
#include <cmath>

void ClipPlayer::load(std::vector<CarPose> clip) {
    clip_ = std::move(clip);
    frame_ = 0;
    paused_ = false;
}

bool ClipPlayer::step() {
    if (paused_ || clip_.empty()) return false;
    ++frame_;
    // With 100 poses, frames 100 to 149 hold the last pose and the step to 150 returns to 0.
    if (frame_ < steps() + kHoldSteps) return false;
    frame_ = 0;
    return true;
}

void ClipPlayer::seek(float fraction) {
    if (clip_.empty() || !std::isfinite(fraction)) return;
    frame_ = static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(steps() - 1)));
}

float ClipPlayer::position() const {
    if (steps() < 2) return 1.0f;
    return std::min(1.0f, static_cast<float>(frame_) / static_cast<float>(steps() - 1));
}

const CarPose& ClipPlayer::pose() const { return clip_[static_cast<std::size_t>(std::min(frame_, steps() - 1))]; }
