#include "bot/LevelTime.h"

#include <cmath>

namespace bot {

namespace {
constexpr float kCarefulShare = 0.6f;     // of the route's speed a careful player keeps
constexpr float kManoeuvreSeconds = 5.0f; // a stop, a change of gear, setting off again
constexpr float kTrafficSeconds = 10.0f;  // waiting for a gap
constexpr float kSettleSeconds = 6.0f;    // lining up in the bay and standing still in it
constexpr float kBarrierUpSeconds = 2.0f;

float flatDistance(pk::Vec3 a, pk::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

float routeSeconds(const scenes::LevelDescription& level) {
    const auto& points = level.route.points;
    float seconds = points.empty() ? 0.0f : kSettleSeconds;
    pk::Vec3 from = level.start.position;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const scenes::RoutePoint& p = points[i];
        seconds += flatDistance(from, p.at) / (p.speed / 3.6f * kCarefulShare);
        const bool turnsBack = i + 1 < points.size() && points[i + 1].reverse != p.reverse;
        if (p.stop || turnsBack) seconds += kManoeuvreSeconds;
        if (p.gate >= 0) {
            int seen = 0;
            for (const scenes::Prop& prop : level.props)
                if (prop.kind == scenes::Prop::Kind::Barrier && seen++ == p.gate)
                    seconds += kManoeuvreSeconds + kBarrierUpSeconds + prop.delay;
        }
        if (p.clearOf) seconds += kTrafficSeconds;
        from = p.at;
    }
    return seconds;
}

float levelTimeFor(const scenes::LevelDescription& level) { return std::ceil(routeSeconds(level) / 5.0f) * 5.0f; }

}  // namespace bot
