#pragma once
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/Math.h"
#include "platform/visual/Visual.h"

namespace pk {

// The occlusion of the world's still shapes (walls, kerbs, containers, barriers, floors) over
// its floors, baked once on the CPU when those shapes change (a level's load) into a grid
// seen from above: per cell the height of the top surface there and the share of the sky
// that surface sees past the shapes round it (OccluderBox, faded out over a few metres).
// The lit shader reads both: floors their share, walls and kerbs the floor's height in front
// of them. No GL here.
class StaticOcclusion {
public:
    struct Shape {
        glm::mat4 model{1.0f};  // the unit mesh scaled and turned
        MeshKind mesh = MeshKind::Box;
    };
    static constexpr float kLeastCell = 0.25f;  // metres
    static constexpr int kMostCells = 512;      // along either side, so a large level bakes in bounded time
    static constexpr float kNoFloor = -1.0e4f;  // the height where no shape stands
    static constexpr float kReach = 4.0f;       // metres past which a shape hides nothing

    // Boxes, ramps and cylinders count (a cylinder's occlusion as its box's); other meshes
    // are left out.
    static StaticOcclusion bake(const std::vector<Shape>& shapes);

    bool empty() const { return width_ == 0; }
    int width() const { return width_; }
    int depth() const { return depth_; }
    Vec2 corner() const { return corner_; }  // the first cell's centre, x and z
    float cell() const { return cell_; }
    // Per cell, rows along z, kChannels floats: the sky its top sees (0..1), the top's
    // height, and the sky the floor at its foot sees (footOpenAt).
    static constexpr int kChannels = 3;
    const std::vector<float>& cells() const { return cells_; }
    // The nearest cell's, kNoFloor outside the grid or where nothing stands.
    float heightAt(float x, float z) const;
    float openAt(float x, float z) const;
    // Where the cell stands over a lower neighbour (a wall's top over the floor), that floor's
    // share; else its own.
    float footOpenAt(float x, float z) const;

private:
    int index(float x, float z) const;  // -1 outside
    int width_ = 0, depth_ = 0;
    Vec2 corner_{0.0f};
    float cell_ = kLeastCell;
    std::vector<float> cells_;
};

}  // namespace pk
