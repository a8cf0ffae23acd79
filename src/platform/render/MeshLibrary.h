#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace pk {

// The low-poly unit shapes the world is drawn from, flat-shaded (each face its own normal),
// centred on the origin in a 1 x 1 x 1 box: the renderer scales them to a visual's size.
struct UnitMesh {
    std::vector<float> vertices;         // x y z, nx ny nz
    std::vector<std::uint16_t> indices;

    void triangle(Vec3 a, Vec3 b, Vec3 c);
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);  // counter-clockwise seen from outside
};

class MeshLibrary {
public:
    static UnitMesh box();
    static UnitMesh ramp();
    static UnitMesh cylinder(int sides);
    static UnitMesh cone(int sides);
    static UnitMesh cabin();  // a box narrowing towards its top
    static UnitMesh wheel(int sides);  // a cylinder about x
    static UnitMesh bayLines();  // a rectangle's outline, flat
    static UnitMesh arrow();     // flat, pointing at +z
};

}  // namespace pk
