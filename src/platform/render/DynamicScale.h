#pragma once
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/RenderQuality.h"

namespace pk {

// The share of the screen's resolution the world is drawn at. Fixed, it is the choice's
// render scale. Dynamic, it holds the world near its preset's pixel budget, so a large screen
// costs about what a middling one does, and lowers that budget (to half at most) while frames
// run over their time, giving it back once they are in time again.
class DynamicScale {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    // Held to its pixels, a large screen's world may go under the player's least scale (half):
    // at most to this share, where it still reads.
    static constexpr float kLeastScale = 0.35f;

    // The scale for a frame of `screen` pixels under `choice`: its render scale fixed, else
    // from kLeastScale up to it.
    float scale(Vec2 screen, const QualityChoice& choice) const;
    // The time a frame took, from one shown to the next; a stall of more than a quarter second
    // (a load, the background) is not the frame rate and is left out. Every half second the
    // median frame decides a step: down from the second late one in a row
    // on, up after one in time.
    void frameTook(double seconds);
    // The share of the preset's budget the frame times leave, 0.5 to 1.
    float budgetShare() const { return share_; }
    void reset();

private:
    float share_ = 1.0f;
    float lateAt_ = 2.0f;  // the share frames were last late at (none yet: over any)
    std::vector<double> recent_;  // the frames' times since the last decision
    double windowSeconds_ = 0.0;
    double sinceChange_ = 0.0;
    int lateWindows_ = 0;  // late decisions in a row
};

}  // namespace pk
