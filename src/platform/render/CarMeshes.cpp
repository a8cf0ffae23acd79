#include "platform/render/CarMeshes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pk {

namespace {

// One body kind's outline in the unit box (z from the tail at -0.5 to the nose at +0.5, y
// from the sills at -0.5 to the roof at +0.5). The arches sit where the car table puts the
// wheels of the car of that kind.
struct Shape {
    float noseTop, beltFront, beltRear, tailTop;              // heights of the lower body
    float windscreenZ, roofFrontZ, roofRearZ, rearWindowZ;  // where the cabin's faces meet the body and roof
    float roofHalf;                                          // half the roof's width
    float wheelZ, archTop, archHalf;                         // wheel arches: centre, top, half length
    int sideWindows;
    bool bed;      // an open load bed behind the cabin
    bool stripes;  // two stripes over bonnet, roof and boot
};

// saloon (the traffic), pickup, limousine, coupe, muscle
constexpr Shape kSaloon{-0.12f, 0.05f, 0.07f, 0.05f, 0.2f, 0.02f, -0.22f, -0.34f, 0.38f, 0.307f, -0.14f, 0.089f, 2, false, false};
constexpr Shape kPickup{-0.04f, 0.08f, 0.08f, 0.08f, 0.2f, 0.09f, -0.12f, -0.14f, 0.42f, 0.311f, -0.18f, 0.085f, 1, true, false};
constexpr Shape kLimousine{-0.1f, 0.05f, 0.06f, 0.05f, 0.19f, 0.06f, -0.28f, -0.36f, 0.39f, 0.305f, -0.12f, 0.07f, 3, false, false};
constexpr Shape kCoupe{-0.17f, 0.02f, 0.07f, 0.06f, 0.16f, -0.03f, -0.17f, -0.4f, 0.35f, 0.305f, -0.126f, 0.084f, 1, false, false};
constexpr Shape kMuscle{-0.08f, 0.06f, 0.05f, 0.06f, 0.07f, -0.1f, -0.25f, -0.38f, 0.37f, 0.303f, -0.11f, 0.083f, 1, false, true};

const Shape& shapeOf(const std::string& kind) {
    if (kind == "pickup") return kPickup;
    if (kind == "limousine") return kLimousine;
    if (kind == "coupe") return kCoupe;
    if (kind == "muscle") return kMuscle;
    return kSaloon;
}

constexpr float kSideBevel = 0.06f;  // the shoulder's chamfer across, of the width
constexpr Color kPlastic{0.07f, 0.07f, 0.08f, 1.0f};
constexpr Color kHeadlamp{1.0f, 0.97f, 0.84f, 1.0f};
constexpr Color kPlate{0.92f, 0.92f, 0.88f, 1.0f};
constexpr Color kStripe{0.96f, 0.96f, 0.94f, 1.0f};
constexpr Color kBedFloor{0.16f, 0.16f, 0.17f, 1.0f};
constexpr Color kPaint{0.0f, 0.0f, 0.0f, 0.0f};

struct Knot {
    float z, y;
};

float along(const std::vector<Knot>& knots, float z) {
    if (z <= knots.front().z) return knots.front().y;
    for (std::size_t i = 1; i < knots.size(); ++i)
        if (z <= knots[i].z) {
            const float t = (z - knots[i - 1].z) / std::max(knots[i].z - knots[i - 1].z, 1e-6f);
            return knots[i - 1].y + (knots[i].y - knots[i - 1].y) * t;
        }
    return knots.back().y;
}

std::vector<Knot> topLine(const Shape& s) {
    return {{-0.5f, s.tailTop - 0.07f}, {-0.46f, s.tailTop}, {s.rearWindowZ, s.beltRear}, {s.windscreenZ, s.beltFront},
            {0.45f, s.noseTop}, {0.5f, s.noseTop - 0.07f}};
}

// The sills, lifted at the bumpers and round each wheel.
float bottomAt(const Shape& s, float z) {
    float y = along({{-0.5f, -0.42f}, {-0.44f, -0.5f}, {0.44f, -0.5f}, {0.5f, -0.42f}}, z);
    for (float wz : {-s.wheelZ, s.wheelZ}) {
        const float h = s.archHalf, lift = s.archTop + 0.5f;
        y = std::max(y, along({{wz - h, -0.5f}, {wz - h * 0.75f, -0.5f + lift * 0.7f}, {wz - h * 0.3f, s.archTop},
                               {wz + h * 0.3f, s.archTop}, {wz + h * 0.75f, -0.5f + lift * 0.7f}, {wz + h, -0.5f}},
                              z));
    }
    return y;
}

std::vector<float> stations(const Shape& s) {
    std::vector<float> z;
    for (const Knot& k : topLine(s)) z.push_back(k.z);
    for (float v : {-0.44f, 0.44f}) z.push_back(v);
    for (float wz : {-s.wheelZ, s.wheelZ})
        for (float f : {-1.0f, -0.75f, -0.3f, 0.3f, 0.75f, 1.0f}) z.push_back(wz + f * s.archHalf);
    std::sort(z.begin(), z.end());
    z.erase(std::unique(z.begin(), z.end(), [](float a, float b) { return std::abs(a - b) < 1e-4f; }), z.end());
    return z;
}

// The body's section at one station, from the left sill round over the top to the right sill.
std::vector<Vec3> section(float z, float top, float bottom) {
    const float drop = std::min(0.06f, (top - bottom) * 0.4f);
    return {{-0.5f, bottom, z}, {-0.5f, top - drop, z}, {-0.5f + kSideBevel, top, z},
            {0.5f - kSideBevel, top, z}, {0.5f, top - drop, z}, {0.5f, bottom, z}};
}

// A quad inside the four corners of a face (a, b along u; d, c the far side), inset by
// fractions of it and lifted off it along its normal, away from `inside`.
void panel(UnitMesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0, float u1, float v0, float v1, Vec3 inside, float lift) {
    auto at = [&](float u, float v) { return glm::mix(glm::mix(a, b, u), glm::mix(d, c, u), v); };
    Vec3 n = glm::normalize(glm::cross(b - a, d - a));
    if (glm::dot(n, at(0.5f, 0.5f) - inside) < 0.0f) n = -n;
    const Vec3 off = n * lift;
    m.quad(at(u0, v0) + off, at(u1, v0) + off, at(u1, v1) + off, at(u0, v1) + off);
}

// The cabin's eight corners: the belt-line quad it stands on and the roof.
struct Cabin {
    Vec3 rearLeft, frontLeft, roofFrontLeft, roofRearLeft;  // the left side; the right mirrors x
};
Cabin cabinOf(const Shape& s) {
    const std::vector<Knot> top = topLine(s);
    const float bx = 0.5f - kSideBevel - 0.01f;
    return {{-bx, along(top, s.rearWindowZ) - 0.02f, s.rearWindowZ}, {-bx, along(top, s.windscreenZ) - 0.02f, s.windscreenZ},
            {-s.roofHalf, 0.5f, s.roofFrontZ}, {-s.roofHalf, 0.5f, s.roofRearZ}};
}
Vec3 mirror(Vec3 p) { return {-p.x, p.y, p.z}; }

}  // namespace

UnitMesh CarMeshes::body(const std::string& kind) {
    const Shape& s = shapeOf(kind);
    const std::vector<Knot> top = topLine(s);
    UnitMesh m;
    std::vector<std::vector<Vec3>> rings;
    for (float z : stations(s)) rings.push_back(section(z, along(top, z), bottomAt(s, z)));
    for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
        const auto &a = rings[i], &b = rings[i + 1];
        for (std::size_t k = 0; k < a.size(); ++k) {
            const std::size_t n = (k + 1) % a.size();
            m.quad(a[k], a[n], b[n], b[k]);
        }
    }
    for (const auto* end : {&rings.front(), &rings.back()})
        for (std::size_t k = 1; k + 1 < end->size(); ++k) m.triangle((*end)[0], (*end)[k], (*end)[k + 1]);

    // Bumpers, black plastic a little proud of both ends.
    m.tint = kPlastic;
    m.block({-0.505f, -0.44f, 0.465f}, {0.505f, -0.33f, 0.512f});
    m.block({-0.505f, -0.44f, -0.512f}, {0.505f, -0.33f, -0.465f});
    // The nose: headlamps either side of a grille; the tail: the number plate.
    const float noseFace = s.noseTop - 0.07f, lift = 0.004f;
    const Vec3 inside(0.0f);
    for (float side : {-1.0f, 1.0f}) {
        m.tint = kHeadlamp;
        const float x0 = side * 0.27f, x1 = side * 0.43f;
        panel(m, {std::min(x0, x1), noseFace - 0.12f, 0.5f}, {std::max(x0, x1), noseFace - 0.12f, 0.5f},
              {std::max(x0, x1), noseFace - 0.03f, 0.5f}, {std::min(x0, x1), noseFace - 0.03f, 0.5f}, 0, 1, 0, 1, inside, lift);
    }
    m.tint = kPlastic;
    panel(m, {-0.22f, noseFace - 0.15f, 0.5f}, {0.22f, noseFace - 0.15f, 0.5f}, {0.22f, noseFace - 0.04f, 0.5f},
          {-0.22f, noseFace - 0.04f, 0.5f}, 0, 1, 0, 1, inside, lift);
    m.tint = kPlate;
    panel(m, {-0.11f, -0.29f, -0.5f}, {0.11f, -0.29f, -0.5f}, {0.11f, -0.2f, -0.5f}, {-0.11f, -0.2f, -0.5f}, 0, 1, 0, 1,
          inside, lift);
    if (s.bed) {
        // The load bed: its floor showing between the side walls behind the cabin.
        m.tint = kBedFloor;
        const float x = 0.5f - kSideBevel - 0.03f, y = along(top, -0.3f) + lift;
        m.quad({-x, y, -0.45f}, {x, y, -0.45f}, {x, y, s.rearWindowZ - 0.03f}, {-x, y, s.rearWindowZ - 0.03f});
    }
    if (s.stripes) {
        m.tint = kStripe;
        for (float x : {-0.09f, 0.05f}) {
            for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
                const float z0 = rings[i][0].z, z1 = rings[i + 1][0].z;
                const float y0 = along(top, z0) + lift, y1 = along(top, z1) + lift;
                m.quad({x, y0, z0}, {x + 0.04f, y0, z0}, {x + 0.04f, y1, z1}, {x, y1, z1});
            }
        }
    }
    return m;
}

UnitMesh CarMeshes::cabin(const std::string& kind) {
    const Shape& s = shapeOf(kind);
    const Cabin c = cabinOf(s);
    UnitMesh m;
    const Vec3 l[4] = {c.rearLeft, c.frontLeft, c.roofFrontLeft, c.roofRearLeft};
    const Vec3 r[4] = {mirror(l[0]), mirror(l[1]), mirror(l[2]), mirror(l[3])};
    m.quad(l[0], l[1], l[2], l[3]);  // left side
    m.quad(r[0], r[3], r[2], r[1]);  // right side
    m.quad(l[1], r[1], r[2], l[2]);  // windscreen
    m.quad(l[2], r[2], r[3], l[3]);  // roof
    m.quad(l[3], r[3], r[0], l[0]);  // rear window
    m.quad(l[0], r[0], r[1], l[1]);  // floor
    if (s.stripes) {
        m.tint = kStripe;
        for (float x : {-0.09f, 0.05f})
            m.quad({x, 0.504f, s.roofRearZ}, {x + 0.04f, 0.504f, s.roofRearZ}, {x + 0.04f, 0.504f, s.roofFrontZ},
                   {x, 0.504f, s.roofFrontZ});
    }
    return m;
}

UnitMesh CarMeshes::glass(const std::string& kind) {
    const Shape& s = shapeOf(kind);
    const Cabin c = cabinOf(s);
    UnitMesh m;
    const Vec3 inside(0.0f, 0.0f, (s.roofFrontZ + s.roofRearZ) * 0.5f);
    const float lift = 0.006f;
    const Vec3 l[4] = {c.rearLeft, c.frontLeft, c.roofFrontLeft, c.roofRearLeft};
    const Vec3 r[4] = {mirror(l[0]), mirror(l[1]), mirror(l[2]), mirror(l[3])};
    panel(m, l[1], r[1], r[2], l[2], 0.06f, 0.94f, 0.1f, 0.9f, inside, lift);  // windscreen
    panel(m, l[0], r[0], r[3], l[3], 0.1f, 0.9f, 0.14f, 0.86f, inside, lift);  // rear window
    // Side windows between the pillars, the same on both sides.
    const int n = std::max(1, s.sideWindows);
    const float from = 0.08f, to = 0.9f, gap = 0.05f, each = (to - from - gap * (n - 1)) / n;
    for (int w = 0; w < n; ++w) {
        const float u0 = from + w * (each + gap), u1 = u0 + each;
        panel(m, l[0], l[1], l[2], l[3], u0, u1, 0.14f, 0.86f, inside, lift);
        panel(m, r[0], r[1], r[2], r[3], u0, u1, 0.14f, 0.86f, inside, lift);
    }
    return m;
}

}  // namespace pk
