#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/Color.h"

namespace pk {

// The low-poly unit shapes the world is drawn from, flat-shaded (each face its own normal),
// centred on the origin in a 1 x 1 x 1 box: the renderer scales them to a visual's size.
struct UnitMesh {
    static constexpr int kStride = 10;  // x y z, nx ny nz, tint r g b, tint weight
    std::vector<float> vertices;
    std::vector<std::uint16_t> indices;
    // What the faces added next are painted: the rgb replaces the instance's colour by the
    // weight in a (0: the instance's colour, so one mesh serves every paint).
    Color tint{0.0f, 0.0f, 0.0f, 0.0f};

    std::size_t vertexCount() const { return vertices.size() / kStride; }
    void triangle(Vec3 a, Vec3 b, Vec3 c);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);  // counter-clockwise seen from outside
    void block(Vec3 low, Vec3 high);            // an axis-aligned box between two corners
    // Works every face's normal out again from its corners (after they were moved).
    void flatNormals();
};

class MeshLibrary {
public:
    static UnitMesh box();
    static UnitMesh ramp();
    static UnitMesh cylinder(int sides);
    static UnitMesh cone(int sides);
    static UnitMesh wheel(int sides);  // a tyre about x with a spoked rim on both sides
    static UnitMesh bayLines();  // a rectangle's outline, flat
    static UnitMesh arrow();     // flat, pointing at +z
};

}  // namespace pk
