/*
 * Bakes still shapes into a grid of floor heights and sky shares. The usable shapes are kept with
 * their inverses and bounds, a vertical line through each cell's centre finds the highest top
 * there, and the boxes near that top each multiply down the sky it sees. A last pass picks the
 * share at each cell's foot, and needs all heights and shares finished before it. The lookups then
 * read the nearest cell through one shared index.
 */
#include "platform/render/StaticOcclusion.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/OccluderBox.h"

namespace pk {

namespace {

constexpr float kBucket = 4.0f;     // metres a side of the buckets the occluders are sorted into
// Buckets a side at the most: a course spread far (one stray shape kilometres out) gets
// wider buckets, not an array of them beyond any memory.
constexpr float kMostBuckets = 512.0f;
constexpr float kAboveTop = 0.02f;  // the floor's point is looked from just above it
constexpr float kStep = 0.3f;       // a top this much over its neighbour's is a wall's over its foot

// A shape that passed bake's checks, with its inverse worked out once because topAt needs it for
// every cell under the bounds.
struct Placed {
    StaticOcclusion::Shape shape;
    glm::mat4 inverse;
    Vec3 low, high;  // its bounds in the world
};

bool counts(MeshKind mesh) { return mesh == MeshKind::Box || mesh == MeshKind::Ramp || mesh == MeshKind::Cylinder; }

// Where a line straight down at (x, z) first meets the shape, in the unit mesh's space.
std::optional<float> topAt(const Placed& p, float x, float z) {
    // Starts a metre above the bounds, so the line enters from outside. The direction is one metre
    // long in the world and is not normalised after the inverse, so enter and leave stay in world
    // metres. A box 2 m high standing on y = 0 has from = 3, enter = 1 and leave = 3, which gives
    // a top of 3 - 1 = 2.
    const float from = p.high.y + 1.0f;
    const Vec3 o(p.inverse * glm::vec4(x, from, z, 1.0f));
    const Vec3 d(p.inverse * glm::vec4(0.0f, -1.0f, 0.0f, 0.0f));
    float enter = 0.0f, leave = 1.0e9f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the line is either between them all the way, and they
        // set no limit, or it misses the shape.
        if (std::abs(d[i]) < 1e-9f) {
            if (std::abs(o[i]) > 0.5f) return std::nullopt;
            continue;
        }
        float a = (-0.5f - o[i]) / d[i], b = (0.5f - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a), leave = std::min(leave, b);
    }
    // Inside means y - z <= 0, which along the line is g0 + g1 * t <= 0. A falling value (g1 < 0)
    // moves the entry later, a rising one brings the exit nearer.
    if (p.shape.mesh == MeshKind::Ramp) {
        // The wedge keeps the part under the slope y = z.
        const float g0 = o.y - o.z, g1 = d.y - d.z;
        if (std::abs(g1) < 1e-9f) {
            if (g0 > 0.0f) return std::nullopt;
        } else if (g1 < 0.0f) {
            enter = std::max(enter, -g0 / g1);
        } else {
            leave = std::min(leave, -g0 / g1);
        }
    } else if (p.shape.mesh == MeshKind::Cylinder) {
        // The quadratic for a circle of radius 0.5 round the unit mesh's y axis, hence 0.25. The
        // caps are already handled by the y faces above.
        const float a = d.x * d.x + d.z * d.z, b = 2.0f * (o.x * d.x + o.z * d.z), c = o.x * o.x + o.z * o.z - 0.25f;
        // The line runs along the axis, so there is no crossing to solve for: it is inside the
        // circle throughout or never.
        if (a < 1e-12f) {
            if (c > 0.0f) return std::nullopt;
        } else {
            const float disc = b * b - 4.0f * a * c;
            if (disc < 0.0f) return std::nullopt;
            const float root = std::sqrt(disc);
            enter = std::max(enter, (-b - root) / (2.0f * a)), leave = std::min(leave, (-b + root) / (2.0f * a));
        }
    }
    // The stretches inside the separate limits do not overlap, so the line passes the shape by.
    if (enter > leave) return std::nullopt;
    return from - enter;
}

}  // namespace

StaticOcclusion StaticOcclusion::bake(const std::vector<Shape>& shapes) {
    StaticOcclusion out;
    std::vector<Placed> placed;
    Vec3 low(1.0e9f), high(-1.0e9f);
    for (const Shape& s : shapes) {
        if (!counts(s.mesh)) continue;
        const float det = glm::determinant(glm::mat3(s.model));
        // A shape flattened to nothing has no usable inverse, and a model with NaN or infinity in
        // its turn or scale would spread it through the grid.
        if (!std::isfinite(det) || std::abs(det) < 1e-9f) continue;
        Placed p{s, glm::inverse(s.model), Vec3(1.0e9f), Vec3(-1.0e9f)};
        for (int c = 0; c < 8; ++c) {
            // The three bits of c pick the corner's signs: c = 5 gives (0.5, -0.5, 0.5).
            const Vec3 at(s.model * glm::vec4(c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f, 1.0f));
            p.low = glm::min(p.low, at), p.high = glm::max(p.high, at);
        }
        // One sum tests all four values, since a NaN or infinity in any of them leaves the sum not
        // finite.
        if (!std::isfinite(p.low.x + p.low.z + p.high.x + p.high.z)) continue;
        low = glm::min(low, p.low), high = glm::max(high, p.high);
        placed.push_back(p);
    }
    // The untouched result has width 0, which empty() reports and the lookups check.
    if (placed.empty()) return out;

    const float spanX = high.x - low.x, spanZ = high.z - low.z;
    if (!std::isfinite(spanX) || !std::isfinite(spanZ)) return out;
    // The longer side sets the cell for both axes. 200 m gives 200 / 511, about 0.39 m; 50 m would
    // give 0.1 m and is held at 0.25 m, for 201 cells. The extra one is there because cells are
    // points, with one at each end.
    out.cell_ = std::max(kLeastCell, std::max(spanX, spanZ) / static_cast<float>(kMostCells - 1));
    out.width_ = std::min(kMostCells, static_cast<int>(std::ceil(spanX / out.cell_)) + 1);
    out.depth_ = std::min(kMostCells, static_cast<int>(std::ceil(spanZ / out.cell_)) + 1);
    out.corner_ = Vec2(low.x, low.z);
    std::vector<float> height(static_cast<std::size_t>(out.width_ * out.depth_), kNoFloor);
    // Visits only the cells whose centres lie within the bounds; where rounding up passes rounding
    // down there are none, and the loops do not run.
    const auto cellsOver = [&](Vec3 from, Vec3 to, auto&& each) {
        const int x0 = std::max(0, static_cast<int>(std::ceil((from.x - out.corner_.x) / out.cell_)));
        const int z0 = std::max(0, static_cast<int>(std::ceil((from.z - out.corner_.y) / out.cell_)));
        const int x1 = std::min(out.width_ - 1, static_cast<int>(std::floor((to.x - out.corner_.x) / out.cell_)));
        const int z1 = std::min(out.depth_ - 1, static_cast<int>(std::floor((to.z - out.corner_.y) / out.cell_)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) each(x, z);
    };
    for (const Placed& p : placed)
        cellsOver(p.low, p.high, [&](int x, int z) {
            const auto top = topAt(p, out.corner_.x + static_cast<float>(x) * out.cell_, out.corner_.y + static_cast<float>(z) * out.cell_);
            float& h = height[static_cast<std::size_t>(z * out.width_ + x)];
            // Shapes may overlap, and seen from above the highest top wins whatever their order.
            if (top) h = std::max(h, *top);
        });

    // The occluders sorted into buckets each sees from within its reach.
    struct Occluder {
        OccluderBox box;
        float top;
    };
    std::vector<Occluder> occluders;
    // A span of 4095 m gives 4096 / 512 = 8 m buckets. The added metre keeps one bucket even for a
    // span of zero.
    const float bucket = std::max(kBucket, (std::max(spanX, spanZ) + 1.0f) / kMostBuckets);
    const int bucketsX = static_cast<int>(std::ceil((spanX + 1.0f) / bucket)), bucketsZ = static_cast<int>(std::ceil((spanZ + 1.0f) / bucket));
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(bucketsX * bucketsZ));
    for (const Placed& p : placed) {
        if (p.shape.mesh == MeshKind::Ramp) continue;  // a slope to drive on, not a wall
        const int id = static_cast<int>(occluders.size());
        occluders.push_back({OccluderBox::of(p.shape.model), p.high.y});
        // Entered in every bucket within kReach of its bounds, so a cell has to search only its
        // own bucket. With 4 m buckets, a shape from 10 to 11 m along an axis goes into 6 / 4 = 1
        // up to 15 / 4 = 3.
        const int bx0 = std::max(0, static_cast<int>((p.low.x - kReach - low.x) / bucket));
        const int bz0 = std::max(0, static_cast<int>((p.low.z - kReach - low.z) / bucket));
        const int bx1 = std::min(bucketsX - 1, static_cast<int>((p.high.x + kReach - low.x) / bucket));
        const int bz1 = std::min(bucketsZ - 1, static_cast<int>((p.high.z + kReach - low.z) / bucket));
        for (int z = bz0; z <= bz1; ++z)
            for (int x = bx0; x <= bx1; ++x) buckets[static_cast<std::size_t>(z * bucketsX + x)].push_back(id);
    }

    // Cells without a floor are skipped below and keep this fully open share.
    out.cells_.assign(height.size() * kChannels, 1.0f);
    for (int z = 0; z < out.depth_; ++z) {
        for (int x = 0; x < out.width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(z * out.width_ + x);
            const float h = height[i];
            // Stored before the skip, so that heightAt finds kNoFloor in an empty cell.
            out.cells_[i * kChannels + 1] = h;
            if (h == kNoFloor) continue;
            const Vec3 at(out.corner_.x + static_cast<float>(x) * out.cell_, h + kAboveTop, out.corner_.y + static_cast<float>(z) * out.cell_);
            const int bx = std::min(bucketsX - 1, static_cast<int>((at.x - low.x) / bucket));
            const int bz = std::min(bucketsZ - 1, static_cast<int>((at.z - low.z) / bucket));
            float open = 1.0f;
            for (int id : buckets[static_cast<std::size_t>(bz * bucketsX + bx)]) {
                const Occluder& o = occluders[static_cast<std::size_t>(id)];
                // An upright box is also left out over its own top: that lies kAboveTop under the
                // point, so a floor does not darken itself.
                if (o.top <= at.y) continue;  // wholly below this floor's horizon
                const float distance = o.box.distance(at);
                if (distance >= kReach) continue;
                // Full strength up to 2 m, then a smooth fade to nothing at 4 m, so no edge shows
                // where the reach ends. At 3 m t is 0.5 and half remains: an occlusion of 0.4
                // leaves 0.8 of the sky, and two such shapes leave 0.64.
                const float t = std::clamp((distance - kReach * 0.5f) / (kReach * 0.5f), 0.0f, 1.0f);
                open *= 1.0f - o.box.occlusion(at, Vec3(0, 1, 0)) * (1.0f - t * t * (3.0f - 2.0f * t));
            }
            out.cells_[i * kChannels] = open;
        }
    }
    // Each cell's foot: its own share, or where it stands above a neighbour (a wall's top over
    // the floor at its foot) the lowest such neighbour's, so the floor read between the two
    // cells takes the foot's share and not the wall top's.
    for (int z = 0; z < out.depth_; ++z) {
        for (int x = 0; x < out.width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(z * out.width_ + x);
            // A neighbour must be more than kStep lower to count, and then lower than the last one
            // taken. For a top at 2.0 the bar is 1.7: a floor at 0.1 is taken, then one at 0.0
            // replaces it. Gentle slopes and small steps keep their own share.
            float low = height[i] - kStep, foot = out.cells_[i * kChannels];
            for (const auto& [dx, dz] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = x + dx, nz = z + dz;
                if (nx < 0 || nz < 0 || nx >= out.width_ || nz >= out.depth_) continue;
                const std::size_t n = static_cast<std::size_t>(nz * out.width_ + nx);
                if (height[n] != kNoFloor && height[n] < low) low = height[n], foot = out.cells_[n * kChannels];
            }
            out.cells_[i * kChannels + 2] = foot;
        }
    }
    return out;
}

int StaticOcclusion::index(float x, float z) const {
    if (empty() || !std::isfinite(x) || !std::isfinite(z)) return -1;
    // Cells are centred on corner_ plus whole steps, so rounding gives the nearest, and a point
    // less than half a cell outside still reads the edge.
    const int cx = static_cast<int>(std::lround((x - corner_.x) / cell_)), cz = static_cast<int>(std::lround((z - corner_.y) / cell_));
    if (cx < 0 || cz < 0 || cx >= width_ || cz >= depth_) return -1;
    return cz * width_ + cx;
}

float StaticOcclusion::heightAt(float x, float z) const {
    const int i = index(x, z);
    return i < 0 ? kNoFloor : cells_[static_cast<std::size_t>(i) * kChannels + 1];
}

float StaticOcclusion::openAt(float x, float z) const {
    const int i = index(x, z);
    // Outside the grid nothing is known to stand near, so the sky counts as fully open.
    return i < 0 ? 1.0f : cells_[static_cast<std::size_t>(i) * kChannels];
}

float StaticOcclusion::footOpenAt(float x, float z) const {
    const int i = index(x, z);
    return i < 0 ? 1.0f : cells_[static_cast<std::size_t>(i) * kChannels + 2];
}

}  // namespace pk
