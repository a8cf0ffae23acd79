/*
 * Surrounds a level's course with static scenery, working only from the level's pieces, name and
 * setting. buildScenery folds the pieces into one ground rectangle, stops if there are none, and
 * then hands that rectangle to the builders its setting calls for, which stand things around it
 * under a single "Scenery" root. One Dice, seeded from the level's name, is passed by reference
 * through hills, skyline and trees, so each draw moves the ones after it: reordering those calls,
 * or adding a draw to one, rearranges what follows. The lamps, fences and columns use no chance
 * and follow from sizes alone.
 */
#include "scenes/Scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/engine/Engine.h"
#include "scenes/Looks.h"

namespace scenes {

namespace {

constexpr float kGround = kSceneryGround;

// A small deterministic sequence seeded from the level's name: the same level always gets
// the same trees in the same places.
class Dice {
public:
    explicit Dice(const std::string& seed) {
        // The cast to an unsigned byte keeps a non-ASCII character from being sign-extended where
        // char is signed, which would give the same name another sequence there.
        for (const char c : seed) state_ = (state_ ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    }
    float next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The shift keeps the top 24 bits, since the low bits of such a multiply-and-add generator
        // repeat soonest. A float holds 24 bits exactly, so the result can be 0 but never reaches
        // 1.
        return static_cast<float>((state_ >> 40) & 0xffffff) / 16777216.0f;
    }
    float between(float a, float b) { return a + (b - a) * next(); }

private:
    std::uint64_t state_ = 1469598103934665603ull;
};

// Starts inside out, so the first add sets all four sides. Because add widens both axes together,
// empty needs to look at x alone.
struct Box2 {
    float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    bool empty() const { return minX > maxX; }
    void add(float x, float z, float hx, float hz) {
        minX = std::min(minX, x - hx), maxX = std::max(maxX, x + hx);
        minZ = std::min(minZ, z - hz), maxZ = std::max(maxZ, z + hz);
    }
    Box2 grown(float by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
    bool holds(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
    float centreX() const { return (minX + maxX) * 0.5f; }
    float centreZ() const { return (minZ + maxZ) * 0.5f; }
    // Half the diagonal: a circle of this radius about the centre encloses the whole box. A 60 by
    // 80 box gives 50.
    float radius() const { return 0.5f * std::hypot(maxX - minX, maxZ - minZ); }
};

// A piece's extent on the ground, turned by its heading.
void addPiece(Box2& box, const Piece& p) {
    if (p.kind == Piece::Kind::Curve) {
        // A curve counts as its full circle whatever headings it spans, with the whole deck width
        // added to the radius, so the box errs on the large side.
        const float r = p.radius + p.size.x;
        box.add(p.pose.position.x, p.pose.position.z, r, r);
        return;
    }
    const float yaw = glm::radians(p.pose.rotation.y);
    // Absolute values give the upright box round a turned rectangle. A 10 by 20 piece at 90
    // degrees has half sizes 5 and 10, which become 10 along x and 5 along z.
    const float c = std::abs(std::cos(yaw)), s = std::abs(std::sin(yaw));
    const float hx = p.size.x * 0.5f, hz = p.size.z * 0.5f;
    box.add(p.pose.position.x, p.pose.position.z, c * hx + s * hz, s * hx + c * hz);
}

// Rounds to the nearest whole count but never below one: 56 at density 0.5 gives 28, and a density
// of 0 still gives 1.
int share(int count, float density) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(count) * density))); }

pk::SceneObject& thing(const char* name, pk::SceneObject& parent, pk::Vec3 at, float yawDegrees = 0.0f) {
    auto& o = pk::create(name, &parent);
    o.isStatic = true;
    o.transform().setLocalPosition(at);
    if (yawDegrees != 0.0f) o.transform().setLocalRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, yawDegrees, 0.0f)));
    return o;
}

// A slab whose top lies at `top`: ground, water or a quay.
void slab(const char* name, pk::SceneObject& parent, float x, float z, float top, float w, float d, const char* material) {
    auto& o = thing(name, parent, pk::Vec3(x, top - 0.5f, z));
    addVisual(o, pk::MeshKind::Box, pk::Vec3(w, 1.0f, d), material).setCastsShadow(false);
}

// Columns under each large deck, kept in from its edges so a car going over one falls clear.
void columns(pk::SceneObject& parent, const LevelDescription& level) {
    for (const Piece& p : level.pieces) {
        if (p.kind != Piece::Kind::Ground || p.size.x < 12.0f || p.size.z < 12.0f) continue;
        const float bottom = p.pose.position.y - p.size.y * 0.5f;
        // A deck less than 1 above the ground gets no columns, which also keeps the column height
        // below from being zero or negative.
        if (bottom - kGround < 1.0f) continue;
        // These count the gaps between columns, and the loops include both ends. A 40 by 26 deck
        // has 2 gaps by 1, so 3 by 2 columns, at x -17, 0 and 17 and z -10 and 10. The minimum of
        // 1 prevents a division by zero in the spacing.
        const int nx = std::max(1, static_cast<int>((p.size.x - 6.0f) / 14.0f)), nz = std::max(1, static_cast<int>((p.size.z - 6.0f) / 14.0f));
        const pk::Quat turn = pk::fromEulerDegrees(pk::Vec3(0.0f, p.pose.rotation.y, 0.0f));
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= nz; ++j) {
                const float lx = -p.size.x * 0.5f + 3.0f + (p.size.x - 6.0f) * static_cast<float>(i) / static_cast<float>(nx);
                const float lz = -p.size.z * 0.5f + 3.0f + (p.size.z - 6.0f) * static_cast<float>(j) / static_cast<float>(nz);
                const pk::Vec3 at = p.pose.position + turn * pk::Vec3(lx, 0.0f, lz);
                auto& c = thing("Column", parent, pk::Vec3(at.x, (bottom + kGround) * 0.5f, at.z), p.pose.rotation.y);
                addVisual(c, pk::MeshKind::Box, pk::Vec3(1.2f, bottom - kGround, 1.2f), "concrete");
            }
    }
}

// A far ring of hills (or of haze-blue ridges across the water).
void hills(pk::SceneObject& parent, const Box2& fp, Dice& dice, bool nearToo) {
    // Even a hill 200 wide, set 20 inside the near ring, leaves 80 free beyond the footprint's
    // radius.
    const float base = std::max(fp.radius() + 200.0f, 260.0f);
    for (int ring = nearToo ? 0 : 1; ring < 2; ++ring) {
        const int count = ring == 0 ? 22 : 16;
        for (int i = 0; i < count; ++i) {
            // Each hill shifts by at most 0.6 of its own slice, so the ring looks uneven yet
            // neighbours keep their order and stay at least 0.4 of a slice apart.
            const float a = (static_cast<float>(i) + dice.next() * 0.6f) / static_cast<float>(count) * 6.2831853f;
            const float r = base + (ring == 0 ? 0.0f : 110.0f) + dice.between(-20.0f, 30.0f);
            const float w = dice.between(110.0f, 200.0f), h = dice.between(ring == 0 ? 18.0f : 40.0f, ring == 0 ? 40.0f : 80.0f);
            // The base sinks 1 below the ground level, which also puts it under the harbour's sea,
            // whose surface is only 0.6 below.
            auto& o = thing("Hill", parent, pk::Vec3(fp.centreX() + std::sin(a) * r, kGround + h * 0.5f - 1.0f, fp.centreZ() + std::cos(a) * r));
            addVisual(o, pk::MeshKind::Cone, pk::Vec3(w, h, w * dice.between(0.7f, 1.0f)), ring == 0 ? "hill" : "farHill").setCastsShadow(false);
        }
    }
}

// Blocks of buildings round a city, tallest further out.
void skyline(pk::SceneObject& parent, const Box2& fp, Dice& dice, int count) {
    static const char* const looks[] = {"building1", "building2", "building3", "building4"};
    const Box2 clear = fp.grown(20.0f);
    int made = 0;
    // The cap on tries ends the loop when many spots are refused, so fewer than count may stand.
    // The product comes before the integer division: 70 buildings allow 400 tries.
    for (int tries = 0; tries < count * 40 / 7 && made < count; ++tries) {
        const float a = dice.next() * 6.2831853f;
        const float r = fp.radius() + dice.between(30.0f, 180.0f);
        const float x = fp.centreX() + std::sin(a) * r, z = fp.centreZ() + std::cos(a) * r;
        const float w = dice.between(14.0f, 30.0f), d = dice.between(14.0f, 30.0f);
        // Growing by half the longer side keeps the walls, not just the centre, out of the
        // clearance, whichever way the quarter turn below falls.
        if (clear.grown(std::max(w, d) * 0.5f).holds(x, z)) continue;
        const float h = dice.between(10.0f, 24.0f) + (r - fp.radius()) * dice.between(0.05f, 0.25f);
        auto& o = thing("Building", parent, pk::Vec3(x, kGround + h * 0.5f, z), std::round(dice.between(-1.0f, 1.0f)) * 90.0f);
        addVisual(o, pk::MeshKind::Box, pk::Vec3(w, h, d), looks[made % 4]).setCastsShadow(false);
        ++made;
    }
}

void trees(pk::SceneObject& parent, const Box2& fp, Dice& dice, int count) {
    // Trees fall in the band between 16 and 80 outside the footprint. The inner limit matches the
    // park's fence, which edge sets 14 + 2 out, so no trunk stands on the course's side of it.
    const Box2 clear = fp.grown(16.0f), reach = fp.grown(80.0f);
    int made = 0;
    for (int tries = 0; tries < count * 8 && made < count; ++tries) {
        const float x = dice.between(reach.minX, reach.maxX), z = dice.between(reach.minZ, reach.maxZ);
        if (clear.holds(x, z)) continue;
        const float s = dice.between(0.8f, 1.5f);
        auto& t = thing("Tree", parent, pk::Vec3(x, kGround, z));
        addVisual(t, pk::MeshKind::Cylinder, pk::Vec3(0.5f, 4.0f, 0.5f) * s, "treeTrunk", pk::Vec3(0.0f, 2.0f * s, 0.0f));
        const char* leaves = made % 3 == 0 ? "treeLeaves2" : "treeLeaves";
        // The crown spans 2.5 to 8.5 times the scale and the trunk reaches 4, so the two overlap
        // and no gap shows.
        addVisual(t, pk::MeshKind::Cone, pk::Vec3(4.6f, 6.0f, 4.6f) * s, leaves, pk::Vec3(0.0f, 5.5f * s, 0.0f));
        ++made;
    }
}

// Lamp posts standing on the ground round the course, their heads level with its deck, and
// a fence along the field's edge below them.
void edge(pk::SceneObject& parent, const Box2& fp, bool fence, float density) {
    const Box2 line = fp.grown(14.0f);
    // The corners run round in order, so on each side either dx or dz is exactly zero. The fence's
    // offset below relies on that and on the signs.
    const float sides[4][4] = {{line.minX, line.minZ, line.maxX, line.minZ},
                               {line.maxX, line.minZ, line.maxX, line.maxZ},
                               {line.maxX, line.maxZ, line.minX, line.maxZ},
                               {line.minX, line.maxZ, line.minX, line.minZ}};
    for (const auto& s : sides) {
        const float dx = s[2] - s[0], dz = s[3] - s[1], length = std::hypot(dx, dz);
        const float yaw = glm::degrees(std::atan2(dx, dz));
        const int lamps = std::max(1, static_cast<int>(length / 24.0f * density));
        for (int i = 0; i < lamps; ++i) {
            // Lamps stand mid-slot, so none lands on a corner where two sides would double it. A
            // side of 100 at density 1 has 4, at 12.5, 37.5, 62.5 and 87.5.
            const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(lamps);
            auto& lamp = thing("LampPost", parent, pk::Vec3(s[0] + dx * t, kGround, s[1] + dz * t), yaw);
            addVisual(lamp, pk::MeshKind::Cylinder, pk::Vec3(0.28f, 12.0f, 0.28f), "lampPost", pk::Vec3(0.0f, 6.0f, 0.0f));
            addVisual(lamp, pk::MeshKind::Box, pk::Vec3(0.5f, 0.25f, 1.4f), "lampHead", pk::Vec3(0.0f, 12.0f, 0.0f)).setCastsShadow(false);
        }
        if (!fence) continue;
        auto& rails = thing("Fence", parent, pk::Vec3((s[0] + s[2]) * 0.5f, kGround, (s[1] + s[3]) * 0.5f), yaw);
        // Replaces the position just given, moving the fence 2 outward from the lamps' line. The
        // first side runs towards +x along the minimum z, so it moves to -z.
        rails.transform().setLocalPosition(pk::Vec3((s[0] + s[2]) * 0.5f + (dz > 0 ? 2.0f : dz < 0 ? -2.0f : 0.0f),
                                                    kGround, (s[1] + s[3]) * 0.5f + (dx > 0 ? -2.0f : dx < 0 ? 2.0f : 0.0f)));
        for (const float h : {0.55f, 1.15f})
            addVisual(rails, pk::MeshKind::Box, pk::Vec3(0.06f, 0.08f, length), "fence", pk::Vec3(0.0f, h, 0.0f));
        const int posts = std::max(2, static_cast<int>(length / 5.0f));
        for (int i = 0; i <= posts; ++i) {
            // Posts run along local z, which the yaw has turned along the side, and include both
            // ends: a length of 52 makes 10 gaps of 5.2 and 11 posts.
            const float along = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(posts);
            addVisual(rails, pk::MeshKind::Box, pk::Vec3(0.1f, 1.3f, 0.1f), "fence", pk::Vec3(0.0f, 0.65f, along));
        }
    }
}

}  // namespace

void buildScenery(const LevelDescription& level, bool nearThings, float density) {
    Box2 fp;
    for (const Piece& p : level.pieces) addPiece(fp, p);
    if (fp.empty()) return;
    auto& root = pk::create("Scenery");
    root.isStatic = true;
    Dice dice(level.name);
    const float cx = fp.centreX(), cz = fp.centreZ();
    constexpr float kFar = 1800.0f;  // past the far plane in every direction
    switch (level.setting) {
        case LevelDescription::Setting::Park:
            slab("Land", root, cx, cz, kGround, kFar, kFar, "grass");
            hills(root, fp, dice, true);
            // Leaves only the switch, so the columns after it are still built.
            if (!nearThings) break;
            trees(root, fp, dice, share(56, density));
            edge(root, fp, true, density);
            break;
        case LevelDescription::Setting::Harbour: {
            // The quay the yard stands on, open water round it, hills across the bay.
            const Box2 quay = fp.grown(40.0f);
            // The water lies 0.6 below the quay's top and the quay slab is 1 thick, so its sides
            // reach beneath the surface.
            slab("Sea", root, cx, cz, kGround - 0.6f, kFar, kFar, "sea");
            slab("Quay", root, quay.centreX(), quay.centreZ(), kGround, quay.maxX - quay.minX, quay.maxZ - quay.minZ, "quay");
            hills(root, fp, dice, false);
            edge(root, fp, false, density);
            break;
        }
        case LevelDescription::Setting::City:
            slab("Streets", root, cx, cz, kGround, kFar, kFar, "road");
            skyline(root, fp, dice, share(70, density));
            hills(root, fp, dice, false);
            trees(root, fp, dice, share(24, density));
            edge(root, fp, false, density);
            break;
    }
    columns(root, level);
}

}  // namespace scenes
