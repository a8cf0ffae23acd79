#include "platform/render/ShadowCascades.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace pk {

namespace {
// The split's nearest distance: the chase camera sees no ground closer.
constexpr float kSplitFrom = 2.0f;
// The practical split's share of the growing part against the even one.
constexpr float kSplitGrowing = 0.5f;
// A cover's radius is rounded up to one of this many sizes per doubling.
constexpr float kRadiusSteps = 16.0f;
// The sun's eye is this far back from a cover's centre, and sees this deep.
constexpr float kSunBack = 150.0f, kSunDepth = 320.0f;
}  // namespace

std::array<float, ShadowCascades::kMost> ShadowCascades::splits(float distance, int count) {
    count = std::clamp(count, 1, kMost);
    const float near = std::min(kSplitFrom, distance * 0.5f), far = std::max(distance, 1.0f);
    std::array<float, kMost> out{};
    for (int i = 1; i <= count; ++i) {
        const float share = static_cast<float>(i) / static_cast<float>(count);
        const float growing = near * std::pow(far / near, share);
        const float even = near + (far - near) * share;
        out[static_cast<std::size_t>(i - 1)] = kSplitGrowing * growing + (1.0f - kSplitGrowing) * even;
    }
    out[static_cast<std::size_t>(count - 1)] = far;  // exactly, whatever the rounding
    for (int i = count; i < kMost; ++i) out[static_cast<std::size_t>(i)] = far;
    return out;
}

ShadowCover ShadowCascades::fit(Vec3 eye, Vec3 forward, float fieldOfView, float aspect, float from, float to, int size, Vec3 sun) {
    // The stretch of the view wrapped in a circle as wide as half the view at its far end:
    // most texels land where the camera looks, and the shadow fades out before the circle ends.
    const float spread = std::tan(glm::radians(fieldOfView) * 0.5f) * std::max(aspect, 1.0f);
    const float along = (to - from) * 0.5f, across = to * spread * 0.5f;
    const float exact = std::max(std::sqrt(along * along + across * across), 2.0f);
    ShadowCover cover;
    cover.radius = std::exp2(std::ceil(std::log2(exact) * kRadiusSteps - 1e-3f) / kRadiusSteps);
    Vec3 centre = eye + forward * ((from + to) * 0.5f);
    const Vec3 up = std::abs(sun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const glm::mat4 sunTurn = glm::lookAt(Vec3(0.0f), sun, up);
    const float texel = 2.0f * cover.radius / static_cast<float>(std::max(size, 1));
    glm::vec4 inSun = sunTurn * glm::vec4(centre, 1.0f);
    inSun.x = std::floor(inSun.x / texel) * texel;
    inSun.y = std::floor(inSun.y / texel) * texel;
    centre = Vec3(glm::inverse(sunTurn) * inSun);
    cover.centre = centre;
    const glm::mat4 sunView = glm::lookAt(centre - sun * kSunBack, centre, up);
    // The world is left-handed: x flipped back as in the camera's projection.
    const glm::mat4 sunProj = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1)) *
                              glm::ortho(-cover.radius, cover.radius, -cover.radius, cover.radius, 1.0f, kSunDepth);
    cover.viewProj = sunProj * sunView;
    return cover;
}

ShadowCascades::Covers ShadowCascades::fitAll(Vec3 eye, Vec3 forward, float fieldOfView, float aspect, float distance, int count,
                                              int size, Vec3 sun) {
    count = std::clamp(count, 1, kMost);
    const auto ends = splits(distance, count);
    Covers out{};
    float from = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float to = ends[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(i)] = fit(eye, forward, fieldOfView, aspect, from, to, size, sun);
        from = to;
    }
    return out;
}

void ShadowCascades::reset(int count, int size) {
    count_ = std::clamp(count, 1, kMost);
    size_ = size;
    forget();
}

void ShadowCascades::forget() {
    for (Tile& t : tiles_) t.valid = false;
    waiting_ = false;
}

glm::ivec3 ShadowCascades::tile(int cascade) const {
    return {(cascade % columns()) * size_, (cascade / columns()) * size_, size_};
}

unsigned ShadowCascades::plan(const Covers& wanted, std::uint64_t world, std::int64_t frame) {
    auto stale = [&](int i) {
        const Tile& t = tiles_[static_cast<std::size_t>(i)];
        return !t.valid || t.world != world || !(t.cover == wanted[static_cast<std::size_t>(i)]);
    };
    unsigned draw = stale(0) ? 1u : 0u;
    int farDrawn = 0, early = -1;
    for (int i = 1; i < count_; ++i) {
        if (!stale(i)) continue;
        const Tile& t = tiles_[static_cast<std::size_t>(i)];
        if (!t.valid || frame - t.frame >= 2) {
            draw |= 1u << i;
            ++farDrawn;
        } else if (early < 0 || t.frame < tiles_[static_cast<std::size_t>(early)].frame) {
            early = i;
        }
    }
    // With two far maps, one is drawn every frame, taking turns, so each frame costs the same.
    if (early >= 0 && farDrawn < (count_ - 1) / 2) draw |= 1u << early;
    waiting_ = false;
    for (int i = 0; i < count_; ++i) {
        if (draw & (1u << i)) tiles_[static_cast<std::size_t>(i)] = Tile{wanted[static_cast<std::size_t>(i)], world, frame, true};
        else if (stale(i)) waiting_ = true;
    }
    return draw;
}

ShadowCascades::Lookup ShadowCascades::lookup() const {
    // The cascades share the sun's turn, so from the nearest one's coordinates to another's is
    // a scale and an offset on each axis.
    Lookup out;
    const glm::mat4 fromNearest = glm::inverse(tiles_[0].cover.viewProj);
    for (int i = 0; i < count_; ++i) {
        const ShadowCover& c = tiles_[static_cast<std::size_t>(i)].cover;
        const glm::mat4 m = c.viewProj * fromNearest;
        const Vec3 scale(m[0][0], m[1][1], m[2][2]);
        const Vec3 offset = (Vec3(m[3]) - scale + 1.0f) * 0.5f;
        const auto k = static_cast<std::size_t>(i);
        out.scale[k] = glm::vec4(scale, c.radius > 0.0f ? 0.5f / c.radius : 0.0f);
        out.offset[k] = glm::vec4(offset, i == count_ - 1 ? 1.0f : 0.0f);
    }
    // The next map takes over from 80% of the way to a square's edge (on a dither up to 97%).
    out.band = Vec2(count_ > 1 ? 0.4f : 9.0f, count_ > 2 ? 0.4f : 9.0f);
    out.tile = Vec2(static_cast<float>(size_) / static_cast<float>(width()), static_cast<float>(size_) / static_cast<float>(height()));
    return out;
}

}  // namespace pk
