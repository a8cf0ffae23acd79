#include "platform/render/MeshLibrary.h"

#include <cmath>

namespace pk {

namespace {
constexpr float kPi = 3.14159265f;
}

void UnitMesh::triangle(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    const auto base = static_cast<std::uint16_t>(vertices.size() / 6);
    for (const Vec3& p : {a, b, c}) vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    indices.insert(indices.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
}

void UnitMesh::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

// Faces are wound so their normal points out; the renderer does not cull, so the winding
// only decides the normal.
UnitMesh MeshLibrary::box() {
    UnitMesh m;
    const float h = 0.5f;
    const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
    m.quad(p[0], p[3], p[2], p[1]);  // -z
    m.quad(p[4], p[5], p[6], p[7]);  // +z
    m.quad(p[0], p[4], p[7], p[3]);  // -x
    m.quad(p[1], p[2], p[6], p[5]);  // +x
    m.quad(p[3], p[7], p[6], p[2]);  // +y
    m.quad(p[0], p[1], p[5], p[4]);  // -y
    return m;
}

UnitMesh MeshLibrary::ramp() {
    UnitMesh m;
    const float h = 0.5f;
    const Vec3 a{-h, -h, -h}, b{h, -h, -h}, c{h, -h, h}, d{-h, -h, h}, e{h, h, h}, f{-h, h, h};
    m.quad(a, b, c, d);  // floor (normal down after the cross product below is flipped by order)
    m.quad(d, c, e, f);  // the high end
    m.quad(a, f, e, b);  // the slope
    m.triangle(a, d, f);  // -x side
    m.triangle(b, e, c);  // +x side
    return m;
}

UnitMesh MeshLibrary::cylinder(int sides) {
    UnitMesh m;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const Vec3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)}, p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        const Vec3 up{0, 0.5f, 0};
        m.quad(p0 - up, p0 + up, p1 + up, p1 - up);
        m.triangle(up, p1 + up, p0 + up);
        m.triangle(-up, p0 - up, p1 - up);
    }
    return m;
}

UnitMesh MeshLibrary::cone(int sides) {
    UnitMesh m;
    const Vec3 tip{0, 0.5f, 0}, floor{0, -0.5f, 0};
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const Vec3 p0{0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)}, p1{0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)};
        m.triangle(p0, tip, p1);
        m.triangle(floor, p0, p1);
    }
    return m;
}

UnitMesh MeshLibrary::cabin() {
    UnitMesh m;
    const float h = 0.5f, tx = 0.42f, tzb = 0.3f, tzf = 0.25f;
    const Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {tx, h, -tzb}, {-tx, h, -tzb},
                       {-h, -h, h},  {h, -h, h},  {tx, h, tzf},  {-tx, h, tzf}};
    m.quad(p[0], p[3], p[2], p[1]);
    m.quad(p[4], p[5], p[6], p[7]);
    m.quad(p[0], p[4], p[7], p[3]);
    m.quad(p[1], p[2], p[6], p[5]);
    m.quad(p[3], p[7], p[6], p[2]);
    m.quad(p[0], p[1], p[5], p[4]);
    return m;
}

UnitMesh MeshLibrary::wheel(int sides) {
    UnitMesh c = cylinder(sides);
    // Lay the cylinder's axis along x: (x, y, z) -> (y, -x, z).
    for (std::size_t i = 0; i < c.vertices.size(); i += 3) {
        const float x = c.vertices[i], y = c.vertices[i + 1];
        c.vertices[i] = y;
        c.vertices[i + 1] = -x;
    }
    return c;
}

UnitMesh MeshLibrary::bayLines() {
    UnitMesh m;
    UnitMesh b = box();
    // Four strips of 8% of the box's span each, as one mesh.
    struct Strip {
        Vec3 centre, scale;
    } const strips[] = {{{-0.46f, 0, 0}, {0.08f, 1, 1}}, {{0.46f, 0, 0}, {0.08f, 1, 1}},
                        {{0, 0, -0.46f}, {1, 1, 0.08f}}, {{0, 0, 0.46f}, {1, 1, 0.08f}}};
    for (const Strip& s : strips) {
        const auto base = static_cast<std::uint16_t>(m.vertices.size() / 6);
        for (std::size_t i = 0; i < b.vertices.size(); i += 6) {
            m.vertices.insert(m.vertices.end(), {b.vertices[i] * s.scale.x + s.centre.x, b.vertices[i + 1] * s.scale.y + s.centre.y,
                                                 b.vertices[i + 2] * s.scale.z + s.centre.z, b.vertices[i + 3], b.vertices[i + 4],
                                                 b.vertices[i + 5]});
        }
        for (std::uint16_t k : b.indices) m.indices.push_back(static_cast<std::uint16_t>(base + k));
    }
    return m;
}

UnitMesh MeshLibrary::arrow() {
    UnitMesh m;
    const float y = 0.5f;
    // The head from z = 0.1 to 0.5, the shaft behind it a third of the width.
    const Vec3 t{0, y, 0.5f}, l{-0.5f, y, 0.1f}, r{0.5f, y, 0.1f};
    m.triangle(l, t, r);
    m.quad(Vec3{-0.17f, y, -0.5f}, Vec3{-0.17f, y, 0.1f}, Vec3{0.17f, y, 0.1f}, Vec3{0.17f, y, -0.5f});
    return m;
}

}  // namespace pk
