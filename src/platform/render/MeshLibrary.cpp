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
    const auto base = static_cast<std::uint16_t>(vertexCount());
    for (const Vec3& p : {a, b, c})
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, tint.r, tint.g, tint.b, tint.a});
    indices.insert(indices.end(), {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
}

void UnitMesh::block(Vec3 lo, Vec3 hi) {
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(p[0], p[3], p[2], p[1]);  // -z
    quad(p[4], p[5], p[6], p[7]);  // +z
    quad(p[0], p[4], p[7], p[3]);  // -x
    quad(p[1], p[2], p[6], p[5]);  // +x
    quad(p[3], p[7], p[6], p[2]);  // +y
    quad(p[0], p[1], p[5], p[4]);  // -y
}

void UnitMesh::flatNormals() {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) {
            const float* v = &vertices[indices[t + k] * kStride];
            p[k] = Vec3(v[0], v[1], v[2]);
        }
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        const float len = glm::length(n);
        // A face crushed flat keeps the normal it had.
        if (len < 1e-9f) continue;
        n /= len;
        for (int k = 0; k < 3; ++k) {
            float* v = &vertices[indices[t + k] * kStride];
            v[3] = n.x, v[4] = n.y, v[5] = n.z;
        }
    }
}

void UnitMesh::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    triangle(a, b, c);
    triangle(a, c, d);
}

// Faces are wound so their normal points out; the renderer does not cull, so the winding
// only decides the normal.
UnitMesh MeshLibrary::box() {
    UnitMesh m;
    m.block(Vec3(-0.5f), Vec3(0.5f));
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

UnitMesh MeshLibrary::wheel(int sides) {
    UnitMesh m;
    // Built about y as a cylinder, then laid on its side: (x, y, z) -> (y, -x, z).
    const float hub = 0.3f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const Vec3 p0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)}, p1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
        const Vec3 up{0, 0.5f, 0};
        m.tint = Color{0, 0, 0, 0};
        m.quad(p0 - up, p0 + up, p1 + up, p1 - up);
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 face{0, 0.5f * side, 0};
            const Vec3 r0 = Vec3(p0.x * hub * 2, 0, p0.z * hub * 2), r1 = Vec3(p1.x * hub * 2, 0, p1.z * hub * 2);
            m.tint = Color{0, 0, 0, 0};
            m.quad(p0 + face, p1 + face, r1 + face, r0 + face);  // the tyre's wall
            // The rim just inside the wall, spokes light and dark so the roll shows.
            m.tint = (i % 2 == 0) ? Color{0.78f, 0.79f, 0.8f, 1.0f} : Color{0.35f, 0.36f, 0.38f, 1.0f};
            const Vec3 inset{0, -0.03f * side, 0};
            m.triangle(face + inset, r0 + face + inset, r1 + face + inset);
        }
    }
    for (std::size_t i = 0; i < m.vertices.size(); i += UnitMesh::kStride)
        for (std::size_t at : {i, i + 3}) {
            const float x = m.vertices[at], y = m.vertices[at + 1];
            m.vertices[at] = y;
            m.vertices[at + 1] = -x;
        }
    return m;
}

UnitMesh MeshLibrary::bayLines() {
    UnitMesh m;
    // Four strips of 8% of the box's span each, as one mesh.
    struct Strip {
        Vec3 centre, scale;
    } const strips[] = {{{-0.46f, 0, 0}, {0.08f, 1, 1}}, {{0.46f, 0, 0}, {0.08f, 1, 1}},
                        {{0, 0, -0.46f}, {1, 1, 0.08f}}, {{0, 0, 0.46f}, {1, 1, 0.08f}}};
    for (const Strip& s : strips) m.block(s.centre - s.scale * 0.5f, s.centre + s.scale * 0.5f);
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
