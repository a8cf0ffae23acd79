#include "platform/render/DynamicScale.h"

#include <algorithm>
#include <cmath>

namespace pk {

namespace {
constexpr float kLeastShare = 0.5f;
// Over this the frames are late (a vsync'd frame that missed is twice the time); under the
// lower mark they are in time.
constexpr double kLate = 1.25 * DynamicScale::kFrameSeconds;
constexpr double kInTime = 1.05 * DynamicScale::kFrameSeconds;
// The frames a decision looks at: at least this long and this many.
constexpr double kSettle = 0.5;
constexpr std::size_t kLeastFrames = 8;
constexpr float kStepDown = 0.85f;
constexpr float kStepUp = 1.05f;
// Back over a share that was late only after this long in time, so a vsync'd device does not
// swing between a late frame and an early one every second.
constexpr double kRetryLate = 4.0;
}  // namespace

float DynamicScale::scale(Vec2 screen, const QualityChoice& choice) const {
    const float most = RenderQuality::clampScale(choice.renderScale);
    if (!choice.dynamic) return most;
    const float pixels = std::max(screen.x * screen.y, 1.0f);
    const float held = std::sqrt(RenderQuality::pixelBudget(choice.preset) * share_ / pixels);
    return std::clamp(held, std::min(kLeastScale, most), most);
}

void DynamicScale::frameTook(double seconds) {
    if (!(seconds > 0.0) || seconds > 0.25) return;
    recent_.push_back(seconds);
    windowSeconds_ += seconds;
    sinceChange_ += seconds;
    if (windowSeconds_ < kSettle || recent_.size() < kLeastFrames) return;
    // The window's median: a frame or two that stalled (a shader compiled at its first draw,
    // a scene's first frame) moves nothing.
    std::nth_element(recent_.begin(), recent_.begin() + static_cast<std::ptrdiff_t>(recent_.size() / 2), recent_.end());
    const double typical = recent_[recent_.size() / 2];
    recent_.clear();
    windowSeconds_ = 0.0;
    // Lowered from the second late window in a row on: half a second of another program's
    // load (a build, a backup) is not the device being too slow, and a share lowered on it
    // would hold for seconds.
    lateWindows_ = typical > kLate ? lateWindows_ + 1 : 0;
    if (lateWindows_ >= 2 && share_ > kLeastShare) {
        lateAt_ = share_;
        share_ = std::max(kLeastShare, share_ * kStepDown);
        sinceChange_ = 0.0;
    } else if (typical < kInTime && share_ < 1.0f && (share_ * kStepUp < lateAt_ || sinceChange_ > kRetryLate)) {
        share_ = std::min(1.0f, share_ * kStepUp);
        if (share_ >= lateAt_) lateAt_ = 2.0f;
        sinceChange_ = 0.0;
    }
}

void DynamicScale::reset() {
    share_ = 1.0f;
    lateAt_ = 2.0f;
    recent_.clear();
    windowSeconds_ = 0.0;
    sinceChange_ = 0.0;
    lateWindows_ = 0;
}

}  // namespace pk
