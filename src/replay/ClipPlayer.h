#pragma once
#include <vector>

#include "replay/CarPose.h"

// Steps through a recorded clip of car poses, one physics step at a time, holding on the last
// pose a while before starting again. It can be paused and moved to any point, which changes
// only where the clip stands.
class ClipPlayer {
public:
    static constexpr int kHoldSteps = 50;

    void load(std::vector<CarPose> clip);
    bool empty() const { return clip_.empty(); }
    int steps() const { return static_cast<int>(clip_.size()); }
    int frame() const { return frame_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // One physics step on, unless paused. True when the clip came round to its start again.
    bool step();
    // To `fraction` (0 the first pose, 1 the last) of the clip; out-of-range values are held
    // to its ends, and a value that is not a number leaves it where it is.
    void seek(float fraction);
    // Where the clip stands, 0 to 1 (the hold at the end reads 1).
    float position() const;
    // The pose to show now (the last while holding). Only when not empty.
    const CarPose& pose() const;

private:
    std::vector<CarPose> clip_;
    int frame_ = 0;
    bool paused_ = false;
};
