#include "scenes/BayRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "scenes/BayNumber.h"
#include "scenes/Looks.h"
#include "scenes/RouteArrows.h"

namespace scenes {

namespace {

// Side by side, a bay is a car's width and some: pitches outside this are no row of bays.
constexpr float kLeastPitch = 2.3f, kMostPitch = 4.6f;
// A gap of at most this many bays in a row is empty bays; a wider one ends the row.
constexpr int kMostEmptyInARow = 3;
constexpr float kOtherBayLength = 5.6f;

pk::Vec3 forwardOf(float yawDegrees) {
    const float r = glm::radians(yawDegrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}
pk::Vec3 rightOf(float yawDegrees) {
    const float r = glm::radians(yawDegrees);
    return {std::cos(r), 0.0f, -std::sin(r)};
}
float flat(const pk::Vec3& a, const pk::Vec3& b) { return a.x * b.x + a.z * b.z; }

struct Slot {
    pk::Vec3 at{0.0f};
    float yaw = 0.0f;
    float floor = 0.0f;  // the height the floor is looked for near
    bool target = false;
};

// Slots on one line across their length: turned alike (either way round) and level with
// each other along it.
bool sameLine(const Slot& a, const Slot& b) {
    if (std::abs(std::remainder(a.yaw - b.yaw, 180.0f)) > 3.0f) return false;
    return std::abs(flat(b.at - a.at, forwardOf(a.yaw))) < 0.6f;
}

float distanceToSegment(const pk::Vec3& p, const pk::Vec3& a, const pk::Vec3& b) {
    const pk::Vec3 ab(b.x - a.x, 0.0f, b.z - a.z);
    const float l2 = flat(ab, ab);
    const float t = l2 > 0.0f ? std::clamp(flat(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + ab.x * t), p.z - (a.z + ab.z * t));
}

// Something standing in a gap of the row (a pillar, a wall, a container) means no bay there.
bool blocked(const LevelDescription& level, const pk::Vec3& at, float yaw, float width, float length) {
    for (const Piece& p : level.pieces) {
        const std::string tag = pieceTag(p.kind);
        if (tag != "Obstacle" && tag != "Container" && tag != "Incline") continue;
        const pk::Vec3 d = p.pose.position - at;
        if (std::abs(flat(d, rightOf(yaw))) < width * 0.5f && std::abs(flat(d, forwardOf(yaw))) < length * 0.5f) return true;
    }
    return false;
}

struct Row {
    std::vector<RowBay> bays;  // left to right for a driver going in
    pk::Vec3 centre{0.0f};
    bool hasTarget = false;
};

// The rows one line of slots makes, in order across it, with the empty bays in its gaps.
std::vector<std::vector<Slot>> rowsOnLine(const LevelDescription& level, std::vector<Slot> line, float& pitch) {
    const pk::Vec3 across = rightOf(line.front().yaw);
    std::sort(line.begin(), line.end(), [&](const Slot& a, const Slot& b) { return flat(a.at, across) < flat(b.at, across); });
    // The pitch: the nearest two cars (the target's bay may be a little narrower), else the
    // nearest two of any (cars either side of the target, or of an empty bay).
    float cars = std::numeric_limits<float>::max(), any = cars;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const float gap = flat(line[i].at - line[i - 1].at, across);
        any = std::min(any, gap);
        if (!line[i].target && !line[i - 1].target) cars = std::min(cars, gap);
    }
    pitch = cars >= kLeastPitch && cars <= kMostPitch ? cars : any;
    std::vector<std::vector<Slot>> rows;
    if (pitch < kLeastPitch || pitch > kMostPitch) return rows;
    std::vector<Slot> row{line.front()};
    for (std::size_t i = 1; i < line.size(); ++i) {
        const float gap = flat(line[i].at - line[i - 1].at, across);
        const int whole = static_cast<int>(std::lround(gap / pitch));
        bool joined = whole >= 1 && whole <= kMostEmptyInARow + 1 && std::abs(gap - whole * pitch) <= 0.25f * pitch;
        std::vector<Slot> empties;
        for (int k = 1; joined && k < whole; ++k) {
            Slot e = line[i - 1];
            e.target = false;
            e.at = line[i - 1].at + across * (gap * static_cast<float>(k) / static_cast<float>(whole));
            if (blocked(level, e.at, e.yaw, pitch * 0.8f, kOtherBayLength * 0.8f)) joined = false;
            empties.push_back(e);
        }
        if (!joined) {
            rows.push_back(std::move(row));
            row.clear();
        } else {
            row.insert(row.end(), empties.begin(), empties.end());
        }
        row.push_back(line[i]);
    }
    rows.push_back(std::move(row));
    std::erase_if(rows, [](const std::vector<Slot>& r) { return r.size() < 2; });
    return rows;
}

}  // namespace

float entryHeading(const LevelDescription& level) {
    const ParkingArea& parking = level.parking;
    const float yaw = parking.pose.rotation.y;
    const float open = parking.bay.openAtBack ? yaw : yaw + 180.0f;
    // The route's last legs, the way the car comes in.
    std::vector<pk::Vec3> way{level.start.position};
    for (const RoutePoint& r : level.route.points) way.push_back(r.at);
    if (level.route.loop || way.size() < 2) return open;
    const std::size_t from = way.size() > 4 ? way.size() - 4 : 0;
    auto nearWay = [&](const pk::Vec3& p) {
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = from; i + 1 < way.size(); ++i) best = std::min(best, distanceToSegment(p, way[i], way[i + 1]));
        return best;
    };
    const pk::Vec3 half = forwardOf(open) * (parking.bay.length * 0.5f);
    const float openEnd = nearWay(parking.pose.position - half), otherEnd = nearWay(parking.pose.position + half);
    return otherEnd + 0.5f < openEnd ? open + 180.0f : open;
}

std::vector<RowBay> rowBays(const LevelDescription& level, std::optional<int> targetNumber) {
    const ParkingArea& parking = level.parking;
    const float targetYaw = parking.pose.rotation.y;
    const float targetHeading = entryHeading(level);
    const pk::Vec3 targetEntry =
        parking.pose.position - forwardOf(targetHeading) * (parking.bay.length * 0.5f);

    std::vector<Slot> slots;
    slots.push_back({parking.pose.position, targetYaw, parking.pose.position.y - parking.size.y * 0.5f, true});
    for (const Piece& p : level.pieces)
        if (p.kind == Piece::Kind::ParkedCar)
            slots.push_back({p.pose.position, p.pose.rotation.y, p.pose.position.y - p.size.y * 0.5f, false});

    // The way in of a row: the target's own; for another row, the end nearer the way the
    // car drives (the route and the target's way in), which is the aisle's side.
    std::vector<pk::Vec3> way{level.start.position};
    for (const RoutePoint& r : level.route.points) way.push_back(r.at);
    auto nearWay = [&](const pk::Vec3& p) {
        float best = std::hypot(p.x - targetEntry.x, p.z - targetEntry.z);
        for (std::size_t i = 0; i < way.size(); ++i)
            best = std::min(best, distanceToSegment(p, way[i], way[std::min(i + 1, way.size() - 1)]));
        return best;
    };

    std::vector<Row> rows;
    std::vector<bool> taken(slots.size(), false);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (taken[i]) continue;
        std::vector<Slot> line;
        for (std::size_t j = i; j < slots.size(); ++j)
            if (!taken[j] && sameLine(slots[i], slots[j])) {
                taken[j] = true;
                line.push_back(slots[j]);
            }
        float pitch = 0.0f;
        for (std::vector<Slot>& slotsOfRow : rowsOnLine(level, line, pitch)) {
            Row row;
            for (const Slot& s : slotsOfRow) row.centre += s.at / static_cast<float>(slotsOfRow.size());
            row.hasTarget = std::any_of(slotsOfRow.begin(), slotsOfRow.end(), [](const Slot& s) { return s.target; });
            const float length = row.hasTarget && parking.bay.length <= 7.0f ? parking.bay.length : kOtherBayLength;
            float heading = targetHeading;
            if (!row.hasTarget) {
                const pk::Vec3 f = forwardOf(slotsOfRow.front().yaw);
                // Going in from the end nearer the way, a driver faces away from it.
                heading = nearWay(row.centre + f * (length * 0.5f)) < nearWay(row.centre - f * (length * 0.5f))
                              ? slotsOfRow.front().yaw + 180.0f
                              : slotsOfRow.front().yaw;
            }
            const pk::Vec3 right = rightOf(heading);
            std::sort(slotsOfRow.begin(), slotsOfRow.end(), [&](const Slot& a, const Slot& b) { return flat(a.at, right) < flat(b.at, right); });
            for (const Slot& s : slotsOfRow) {
                RowBay bay;
                const std::optional<float> top = floorTopAt(level, s.at.x, s.at.z, s.floor);
                bay.centre = pk::Vec3(s.at.x, top.value_or(s.floor), s.at.z);
                bay.heading = std::remainder(heading, 360.0f);
                bay.length = s.target ? parking.bay.length : length;
                bay.width = s.target ? parking.bay.width : pitch;
                bay.target = s.target;
                row.bays.push_back(bay);
            }
            rows.push_back(std::move(row));
        }
    }

    // Numbered from the target's row out.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.hasTarget > b.hasTarget; });
    const pk::Vec3 first = rows.empty() ? parking.pose.position : rows.front().centre;
    std::stable_sort(rows.begin() + (rows.empty() || !rows.front().hasTarget ? 0 : 1), rows.end(), [&](const Row& a, const Row& b) {
        return std::hypot(a.centre.x - first.x, a.centre.z - first.z) < std::hypot(b.centre.x - first.x, b.centre.z - first.z);
    });
    int highest = targetNumber.value_or(0);
    std::vector<RowBay> out;
    for (Row& row : rows) {
        std::vector<RowBay>& bays = row.bays;
        const int n = static_cast<int>(bays.size());
        const auto at = std::find_if(bays.begin(), bays.end(), [](const RowBay& b) { return b.target; });
        const int t = static_cast<int>(at - bays.begin());
        if (row.hasTarget && targetNumber) {
            const int number = *targetNumber;
            if (number - t >= 1) {
                for (int i = 0; i < n; ++i) bays[i].number = number - t + i;
            } else if (number - (n - 1 - t) >= 1) {
                for (int i = 0; i < n; ++i) bays[i].number = number + t - i;
            } else {
                // Too low a number to count up to it from either end: up from it to the
                // right, then on along the left from the target outwards.
                int next = number;
                for (int i = t; i < n; ++i) bays[i].number = next++;
                for (int i = t - 1; i >= 0; --i) bays[i].number = next++;
            }
            for (const RowBay& b : bays) highest = std::max(highest, b.number);
        } else {
            for (RowBay& b : bays)
                if (!b.target) b.number = ++highest;
        }
        out.insert(out.end(), bays.begin(), bays.end());
    }
    return out;
}

pk::SceneObject& paintRowBays(const std::vector<RowBay>& bays, pk::SceneObject* parent) {
    // Level with the level's own bay lines and numbers, clear of the floor under them.
    constexpr float kLineLift = 0.012f, kNumberLift = 0.03f, kPaint = 0.012f;
    constexpr float kLineWidth = 0.12f;
    // Across the bay's mouth, most of it in front of it: a parked car's bumper stands 0.7 m
    // inside, and digits small enough to fit there would be too small to read.
    constexpr float kDigits = 0.9f, kOutside = 0.1f;
    pk::BuildScope scope;
    auto& root = pk::create("BayRows", parent);
    root.isStatic = true;
    auto line = [&](pk::SceneObject& bay, float x, float length) {
        addVisual(bay, pk::MeshKind::Box, pk::Vec3(kLineWidth, kPaint, length), "bayLines", pk::Vec3(x, kLineLift, 0.0f))
            .setCastsShadow(false);
    };
    for (std::size_t i = 0; i < bays.size(); ++i) {
        const RowBay& b = bays[i];
        if (b.target) continue;
        auto& bay = pk::create("Bay" + std::to_string(b.number), &root);
        bay.isStatic = true;
        bay.transform().setPosition(b.centre);
        bay.transform().setRotation(pk::fromEulerDegrees(pk::Vec3(0.0f, b.heading, 0.0f)));
        paintNumber(bay, b.number, pk::Vec3(0.0f, kNumberLift, -b.length * 0.5f - kOutside), kDigits,
                    "plainBayNumber");
        // Each bay paints the line on its left; the right one too where no neighbour in the
        // row paints it (the row's end) or the target's own lines stand there.
        const bool rightIsNeighbour = i + 1 < bays.size() && bays[i + 1].heading == b.heading &&
                                      std::abs(glm::distance(bays[i + 1].centre, b.centre) - b.width) < 0.3f * b.width;
        const bool leftIsNeighbour = i > 0 && bays[i - 1].heading == b.heading &&
                                     std::abs(glm::distance(bays[i - 1].centre, b.centre) - b.width) < 0.3f * b.width;
        if (!(leftIsNeighbour && bays[i - 1].target)) line(bay, -b.width * 0.5f, b.length);
        if (!rightIsNeighbour) line(bay, b.width * 0.5f, b.length);
    }
    return root;
}

}  // namespace scenes
