#pragma once
#include <array>
#include <cstdint>

#include "platform/engine/Math.h"

namespace pk {

// What one of the sun's shadow maps covers: a square in the sun's view round a circle on the
// ground, its centre moved in whole texels.
struct ShadowCover {
    glm::mat4 viewProj{1.0f};
    Vec3 centre{0.0f};
    float radius = 0.0f;
    friend bool operator==(const ShadowCover&, const ShadowCover&) = default;
};

// The sun's shadow in cascades: the view's first metres split into up to three stretches,
// nearest first, each covered by its own map of `size` texels square, the maps side by side
// in one texture (two to a row). The near map is drawn again whenever what it covers moved;
// the farther ones at most every other frame, so a moving view pays for about one and a half.
class ShadowCascades {
public:
    static constexpr int kMost = 3;
    using Covers = std::array<ShadowCover, kMost>;

    // Where the stretches end, metres along the view from the eye: the practical split (half
    // even, half growing by a constant ratio), so the near maps are small and sharp.
    static std::array<float, kMost> splits(float distance, int count);
    // The cover of the stretch from `from` to `to` metres ahead of `eye` along `forward`: a
    // circle as wide as half the view there, its radius rounded up to a few sizes (a field of
    // view that widens with speed does not change it every frame) and its centre moved in
    // whole texels of the sun's view, so edges do not crawl as the camera moves.
    static ShadowCover fit(Vec3 eye, Vec3 forward, float fieldOfView, float aspect, float from, float to, int size, Vec3 sun);
    // Every cascade's cover for a view.
    static Covers fitAll(Vec3 eye, Vec3 forward, float fieldOfView, float aspect, float distance, int count, int size, Vec3 sun);

    // A new texture layout: nothing drawn yet.
    void reset(int count, int size);
    int count() const { return count_; }
    int size() const { return size_; }
    // The texture's texels across and down.
    int width() const { return size_ * columns(); }
    int height() const { return size_ * ((count_ + 1) / 2); }
    // A cascade's square in the texture, in texels: x, y, and its side.
    glm::ivec3 tile(int cascade) const;

    // Which maps to draw this frame (a bit each, nearest lowest), for the covers wanted and the
    // world's version (changed whenever a shape moved); the ones returned are taken as drawn.
    // A far map whose cover or world changed waits a frame when it was drawn in the previous
    // one; waiting longer, or never drawn, it is drawn now.
    unsigned plan(const Covers& wanted, std::uint64_t world, std::int64_t frame);
    // A map left waiting by the last plan: the next frame must be drawn.
    bool waiting() const { return waiting_; }
    // What each map holds, to look it up with.
    const ShadowCover& drawn(int cascade) const { return tiles_[static_cast<std::size_t>(cascade)].cover; }
    // The maps' contents lost (drawn over, or the texture made again).
    void forget();

    // For the lit shader: per cascade, from the nearest map's 0..1 coordinates to its own
    // (xyz: scale, then offset; the scale's w: its 0..1 per metre; the offset's w: 1 for the
    // farthest), where in the first and the second map's square the next one takes over
    // (half widths from the middle; past the square when there is no next), and a map's
    // share of the texture across and down.
    struct Lookup {
        std::array<glm::vec4, kMost> scale{}, offset{};
        Vec2 band{0.0f}, tile{1.0f};
    };
    Lookup lookup() const;

private:
    int columns() const { return count_ > 1 ? 2 : 1; }
    struct Tile {
        ShadowCover cover;
        std::uint64_t world = 0;
        std::int64_t frame = 0;
        bool valid = false;
    };
    std::array<Tile, kMost> tiles_{};
    int count_ = 1, size_ = 1024;
    bool waiting_ = false;
};

}  // namespace pk
