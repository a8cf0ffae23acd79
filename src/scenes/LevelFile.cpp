/*
 * Turns a level's JSON text into a LevelDescription, or into one message saying what is wrong and
 * where. loadLevelFile reads the file and passes its text to parseLevel, which runs parse inside a
 * try block. The small readers check a value's type and range and call fail with its path, so the
 * first bad value ends the read. Order matters in parse: props come before the route, whose gates
 * are checked against the number of barriers, and the route comes before the arrows painted along
 * it.
 */
#include "scenes/LevelFile.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace scenes {

namespace {

using Json = nlohmann::json;

// Thrown inside the parser only, with the path of the offending value.
struct BadLevel : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The range for numbers whose reader is given no tighter one, either side of zero.
constexpr float kMaxCoordinate = 100000.0f;
// Checked by listAt before a list is walked; it is also the most waypoints a path may ask for.
constexpr std::size_t kMaxItems = 10000;

// Being noreturn lets kindOf and groundPoint end on a call to it with no value to return.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BadLevel(where + ": " + what); }

// Both bounds are inclusive. The range is checked on the double, before narrowing, so a value such
// as 1e300 is refused instead of being converted to a float that cannot hold it.
float number(const Json& j, const std::string& where, float lo = -kMaxCoordinate, float hi = kMaxCoordinate) {
    if (!j.is_number()) fail(where, "expected a number");
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi)
        fail(where, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<float>(v);
}

// JSON numbers written with a fraction or exponent count as floating point, so 3.0 is refused just
// as 3.5 is. The range is checked before narrowing to int.
int integer(const Json& j, const std::string& where, int lo, int hi) {
    if (!j.is_number_integer()) fail(where, "expected a whole number");
    const long long v = j.get<long long>();
    if (v < lo || v > hi) fail(where, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
}

pk::Vec3 vec3(const Json& j, const std::string& where, float lo = -kMaxCoordinate) {
    if (!j.is_array() || j.size() != 3) fail(where, "expected an array of 3 numbers");
    return {number(j[0], where + "[0]", lo), number(j[1], where + "[1]", lo), number(j[2], where + "[2]", lo)};
}

// Null means the key is absent. A key whose value is a JSON null gives a pointer to that value,
// which the typed readers then refuse. The pointer leads into the parsed document and lasts only
// as long as it does. Callers run objectAt first, because a lookup in something other than an
// object just finds nothing and would be reported as a missing key.
const Json* member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& required(const Json& object, const char* key, const std::string& where) {
    const Json* j = member(object, key);
    if (!j) fail(where, std::string("missing \"") + key + "\"");
    return *j;
}

// Returns its argument so that the check can wrap a lookup in one expression, as listAt does too.
const Json& objectAt(const Json& j, const std::string& where) {
    if (!j.is_object()) fail(where, "expected an object");
    return j;
}

const Json& listAt(const Json& j, const std::string& where) {
    if (!j.is_array()) fail(where, "expected an array");
    if (j.size() > kMaxItems) fail(where, "more than " + std::to_string(kMaxItems) + " entries");
    return j;
}

std::string text(const Json& j, const std::string& where) {
    if (!j.is_string()) fail(where, "expected a string");
    return j.get<std::string>();
}

// The position must be given; without a rotation the Pose keeps its default.
Pose pose(const Json& o, const std::string& where) {
    Pose p;
    p.position = vec3(required(o, "position", where), where + ".position");
    if (const Json* r = member(o, "rotation")) p.rotation = vec3(*r, where + ".rotation");
    return p;
}

// The fallback is used whole or not at all: a size in the file must give all three extents, even
// to change one. Zero is refused along with negative values.
pk::Vec3 size(const Json& o, const std::string& where, pk::Vec3 fallback) {
    const Json* s = member(o, "size");
    if (!s) return fallback;
    const pk::Vec3 v = vec3(*s, where + ".size");
    if (v.x <= 0 || v.y <= 0 || v.z <= 0) fail(where + ".size", "every extent must be above 0");
    return v;
}

// The table is taken by reference to an array, so its length is deduced and the error can list the
// accepted names. The match is exact: "Cone" fails with "known: cone, barrier".
template <class Kind, std::size_t N>
Kind kindOf(const Json& o, const std::string& where, const std::pair<const char*, Kind> (&names)[N]) {
    const std::string k = text(required(o, "kind", where), where + ".kind");
    for (auto& [name, kind] : names)
        if (k == name) return kind;
    std::string known;
    for (auto& [name, kind] : names) known += std::string(known.empty() ? "" : ", ") + name;
    fail(where + ".kind", "unknown kind \"" + k + "\" (known: " + known + ")");
}

// Pieces of a standard size need none in the file.
pk::Vec3 defaultSize(Piece::Kind kind) {
    switch (kind) {
        case Piece::Kind::ParkedCar: return {1.8f, 1.4f, 4.2f};
        case Piece::Kind::Pillar: return {0.6f, 3.0f, 0.6f};
        case Piece::Kind::Bollard: return {0.25f, 0.9f, 0.25f};
        case Piece::Kind::Kerb: return {0.3f, 0.15f, 4.0f};
        case Piece::Kind::Hump: return {4.0f, 0.35f, 0.6f};
        case Piece::Kind::Container: return {2.4f, 2.6f, 6.0f};
        // For a curve, x is the deck's width and y its thickness. The z here has no effect on the
        // slabs, whose length the level assembly works out from the radius and the turn.
        case Piece::Kind::Curve: return {6.0f, 0.5f, 1.0f};
        // Other kinds come out as a unit cube, so a ground or wall normally gives its own size.
        default: return {1.0f, 1.0f, 1.0f};
    }
}

// An absent key reads as false, so this suits only members whose default is false.
bool flag(const Json& o, const char* key, const std::string& where) {
    const Json* j = member(o, key);
    if (!j) return false;
    if (!j->is_boolean()) fail(where + "." + key, "expected true or false");
    return j->get<bool>();
}

// A ground point: [x, z] or [x, y, z].
pk::Vec3 groundPoint(const Json& j, const std::string& where) {
    // The short form lies at height 0: [3, 7] becomes (3, 0, 7).
    if (j.is_array() && j.size() == 2) return {number(j[0], where + "[0]"), 0.0f, number(j[1], where + "[1]")};
    if (j.is_array() && j.size() == 3) return vec3(j, where);
    fail(where, "expected [x, z] or [x, y, z]");
}

// `barriers` is the number of barrier props in the level; with 2 of them a point's gate may be 0
// or 1.
Route route(const Json& j, int barriers) {
    Route r;
    const Json& o = objectAt(j, "route");
    r.loop = flag(o, "loop", "route");
    const Json& points = listAt(required(o, "points", "route"), "route.points");
    if (points.empty()) fail("route.points", "a route needs at least one point");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string where = "route.points[" + std::to_string(i) + "]";
        const Json& p = objectAt(points[i], where);
        RoutePoint point;
        point.at = groundPoint(required(p, "at", where), where + ".at");
        if (const Json* v = member(p, "speed")) point.speed = number(*v, where + ".speed", 1.0f, 120.0f);
        point.reverse = flag(p, "reverse", where);
        point.stop = flag(p, "stop", where);
        if (const Json* h = member(p, "heading")) point.heading = number(*h, where + ".heading", -360.0f, 360.0f);
        if (const Json* g = member(p, "gate")) {
            // With no barriers the upper bound would be -1; raising it to 0 lets gate 0 through to
            // the clearer message on the next line. Gate 1 is already refused here by the range.
            point.gate = integer(*g, where + ".gate", 0, std::max(0, barriers - 1));
            if (barriers == 0) fail(where + ".gate", "the level has no barrier to wait for");
        }
        // A point to keep clear of needs a radius with it; a clearRadius without clearOf is not
        // read.
        if (const Json* c = member(p, "clearOf")) {
            point.clearOf = groundPoint(*c, where + ".clearOf");
            point.clearRadius = number(required(p, "clearRadius", where), where + ".clearRadius", 1.0f, 500.0f);
        }
        r.points.push_back(point);
    }
    return r;
}

// Used for checkpoints and for the parking volume; a missing size keeps Area's default.
Area area(const Json& j, const std::string& where) {
    const Json& o = objectAt(j, where);
    Area a;
    a.pose = pose(o, where);
    a.size = size(o, where, a.size);
    return a;
}

// Three stars, each asking more than the one before, so earning the third means the first two.
std::vector<StarRule> starRules(const Json& j, const std::string& where) {
    listAt(j, where);
    if (j.size() != 3) fail(where, "expected the rules of one, two and three stars");
    std::vector<StarRule> rules;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const Json& o = objectAt(j[i], at);
        StarRule rule;
        rule.cm = number(required(o, "cm", at), at + ".cm", 0.0f, 1000.0f);
        rule.deg = number(required(o, "deg", at), at + ".deg", 0.0f, 180.0f);
        if (const Json* t = member(o, "touches")) rule.touches = integer(*t, at + ".touches", 0, 1000);
        if (!rules.empty()) {
            const StarRule& easier = rules.back();
            // An easier star that allows any touch is matched by whatever this one says. Otherwise
            // this star must set a limit too, and no higher: 2 then 2 passes, 1 then 2 fails.
            const bool touchesHarder = easier.allowsAnyTouch() || (!rule.allowsAnyTouch() && rule.touches <= easier.touches);
            // Equal demands pass, looser ones do not: limits of 30, 20 and 20 cm are accepted,
            // while 30, 20 and 25 fail at the third entry. Comparing with the previous star alone
            // is enough, since each earlier pair has already passed.
            if (rule.cm > easier.cm || rule.deg > easier.deg || !touchesHarder)
                fail(at, "a star must ask at least as much as the one before it");
        }
        rules.push_back(rule);
    }
    return rules;
}

ParkingArea parkingArea(const Json& j) {
    ParkingArea p;
    // Fills only the Area part, through the same reader as a checkpoint; the bay and stars keep
    // their defaults unless read below.
    static_cast<Area&>(p) = area(j, "parking");
    if (const Json* b = member(j, "bay")) {
        const Json& o = objectAt(*b, "parking.bay");
        // The bay itself is optional, but one that is given must have its length, width and open
        // end.
        p.bay.length = number(required(o, "length", "parking.bay"), "parking.bay.length", 0.5f, 100.0f);
        p.bay.width = number(required(o, "width", "parking.bay"), "parking.bay.width", 0.5f, 100.0f);
        const std::string open = text(required(o, "open", "parking.bay"), "parking.bay.open");
        if (open != "-z" && open != "+z") fail("parking.bay.open", "expected \"-z\" or \"+z\"");
        // The check above leaves two possible values, so anything other than "-z" here is "+z",
        // the front.
        p.bay.openAtBack = open == "-z";
    }
    // Left out, the rules stay as ParkingArea has them; the level assembly uses StarRuleBook's
    // defaults when the list is empty.
    if (const Json* s = member(j, "stars")) p.stars = starRules(*s, "parking.stars");
    return p;
}

// Builds the description in a local that is returned only once the whole level has passed, so a
// caller never sees one half filled. Keys it does not look for are passed over without an error.
LevelDescription parse(const Json& root) {
    const Json& o = objectAt(root, "level");
    LevelDescription level;
    level.name = text(required(o, "name", "level"), "name");
    level.time = number(required(o, "time", "level"), "time", 1.0f, 3600.0f);
    level.start = pose(objectAt(required(o, "start", "level"), "start"), "start");
    // Without a setting the description keeps its default one.
    if (const Json* s = member(o, "setting")) {
        const std::string name = text(*s, "setting");
        if (name == "park") level.setting = LevelDescription::Setting::Park;
        else if (name == "harbour") level.setting = LevelDescription::Setting::Harbour;
        else if (name == "city") level.setting = LevelDescription::Setting::City;
        else fail("setting", "unknown setting \"" + name + "\" (known: park, harbour, city)");
    }

    // The names a level file may use. A new Piece::Kind needs a row here to be reachable from a
    // file, and a case in pieceTag and pieceObjectName; it may want a default size as well.
    static const std::pair<const char*, Piece::Kind> pieceKinds[] = {
        {"ground", Piece::Kind::Ground}, {"road", Piece::Kind::Road},           {"ramp", Piece::Kind::Ramp},
        {"wall", Piece::Kind::Wall},     {"container", Piece::Kind::Container}, {"deathFloor", Piece::Kind::DeathFloor},
        {"wedge", Piece::Kind::Wedge},   {"kerb", Piece::Kind::Kerb},           {"marking", Piece::Kind::Marking},
        {"hump", Piece::Kind::Hump},     {"parkedCar", Piece::Kind::ParkedCar}, {"pillar", Piece::Kind::Pillar},
        {"bollard", Piece::Kind::Bollard}, {"water", Piece::Kind::Water},       {"pit", Piece::Kind::Pit},
        {"curve", Piece::Kind::Curve}};
    const Json& pieces = listAt(required(o, "pieces", "level"), "pieces");
    if (pieces.empty()) fail("pieces", "a level needs at least one piece to drive on");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string where = "pieces[" + std::to_string(i) + "]";
        const Json& p = objectAt(pieces[i], where);
        Piece piece;
        piece.kind = kindOf(p, where, pieceKinds);
        // The lookup comes first because indexing a const JSON object by a key it lacks is
        // undefined. The same goes for "look" below.
        piece.name = member(p, "name") ? text(p["name"], where + ".name") : pieceObjectName(piece.kind);
        piece.pose = pose(p, where);
        if (member(p, "look")) piece.look = text(p["look"], where + ".look");
        // Read before the curve's members, whose width check needs the final size, default or not.
        piece.size = size(p, where, defaultSize(piece.kind));
        if (piece.kind == Piece::Kind::Curve) {
            piece.radius = number(required(p, "radius", where), where + ".radius", 1.0f, 1000.0f);
            piece.fromDegrees = number(required(p, "from", where), where + ".from", -720.0f, 720.0f);
            piece.toDegrees = number(required(p, "to", where), where + ".to", -720.0f, 720.0f);
            // Only the difference is limited, so an arc may run across the full circle: from 350
            // to 380 is a turn of 30 degrees.
            if (std::abs(piece.toDegrees - piece.fromDegrees) > 360.0f) fail(where + ".to", "a curve turns at most 360 degrees");
            // Half the width must stay below the radius, or the inner edge would reach the centre.
            // With radius 3, a width of 6 is refused, and a width of 5 leaves the inner edge 0.5
            // from the centre.
            if (piece.size.x >= 2.0f * piece.radius) fail(where + ".size", "a curve must be narrower than twice its radius");
        }
        level.pieces.push_back(piece);
    }

    static const std::pair<const char*, Obstacle::Kind> obstacleKinds[] = {{"cone", Obstacle::Kind::Cone},
                                                                           {"barrier", Obstacle::Kind::Barrier}};
    // Obstacles, checkpoints, props, traffic, path and route may each be left out; a list that is
    // present may also be empty, except the route's points.
    if (const Json* list = member(o, "obstacles")) {
        listAt(*list, "obstacles");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = "obstacles[" + std::to_string(i) + "]";
            const Json& j = objectAt((*list)[i], where);
            Obstacle ob;
            ob.kind = kindOf(j, where, obstacleKinds);
            ob.pose = pose(j, where);
            // Not read through flag, which would turn an absent key into false; here it keeps
            // Obstacle's own default.
            if (const Json* m = member(j, "movable")) {
                if (!m->is_boolean()) fail(where + ".movable", "expected true or false");
                ob.movable = m->get<bool>();
            }
            level.obstacles.push_back(ob);
        }
    }

    if (const Json* list = member(o, "checkpoints")) {
        listAt(*list, "checkpoints");
        // File order is kept, and the level assembly numbers the checkpoint objects by it, from
        // CheckPoint1.
        for (std::size_t i = 0; i < list->size(); ++i)
            level.checkpoints.push_back(area((*list)[i], "checkpoints[" + std::to_string(i) + "]"));
    }
    level.parking = parkingArea(objectAt(required(o, "parking", "level"), "parking"));

    static const std::pair<const char*, Prop::Kind> propKinds[] = {{"barrier", Prop::Kind::Barrier},
                                                                   {"signBoard", Prop::Kind::SignBoard},
                                                                   {"brakeLights", Prop::Kind::BrakeLights},
                                                                   {"tutorial", Prop::Kind::Tutorial}};
    if (const Json* list = member(o, "props")) {
        listAt(*list, "props");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string where = "props[" + std::to_string(i) + "]";
            const Json& j = objectAt((*list)[i], where);
            Prop prop;
            prop.kind = kindOf(j, where, propKinds);
            // A prop can do without a position, since the tutorial and the brake lights are built
            // without a pose. A rotation is read only together with a position.
            if (member(j, "position")) prop.pose = pose(j, where);
            if (const Json* d = member(j, "delay")) prop.delay = number(*d, where + ".delay", 0.0f, 600.0f);
            if (const Json* d = member(j, "rayDistance")) prop.rayDistance = number(*d, where + ".rayDistance", 0.0f, 10000.0f);
            if (const Json* t = member(j, "text")) {
                prop.text = text(*t, where + ".text");
                // An empty key is refused; leaving the text out altogether is allowed.
                if (prop.text.empty()) fail(where + ".text", "expected the key of the board's message");
            }
            level.props.push_back(prop);
        }
    }

    if (const Json* t = member(o, "traffic")) {
        const Json& j = objectAt(*t, "traffic");
        Traffic traffic;
        traffic.poolSize = integer(required(j, "poolSize", "traffic"), "traffic.poolSize", 0, 500);
        // The pool size is read first because it bounds the density: a pool of 20 allows 0 to 20.
        traffic.density = integer(required(j, "density", "traffic"), "traffic.density", 0, traffic.poolSize);
        const Json& loops = listAt(required(j, "loops", "traffic"), "traffic.loops");
        for (std::size_t i = 0; i < loops.size(); ++i) {
            const std::string where = "traffic.loops[" + std::to_string(i) + "]";
            const Json& points = listAt(loops[i], where);
            if (points.size() < 2) fail(where, "a loop needs at least 2 points");
            std::vector<pk::Vec3> loop;
            for (std::size_t k = 0; k < points.size(); ++k) loop.push_back(vec3(points[k], where + "[" + std::to_string(k) + "]"));
            traffic.loops.push_back(std::move(loop));
        }
        // An empty pool may come with no loops; the level assembly then builds no traffic.
        if (traffic.poolSize > 0 && traffic.loops.empty()) fail("traffic.loops", "traffic cars need at least one loop");
        level.traffic = std::move(traffic);
    }

    if (const Json* p = member(o, "path")) {
        const Json& j = objectAt(*p, "path");
        WaypointRoute route;
        const Json& markers = listAt(required(j, "markers", "path"), "path.markers");
        for (std::size_t k = 0; k < markers.size(); ++k)
            route.markers.push_back(vec3(markers[k], "path.markers[" + std::to_string(k) + "]"));
        // The count defaults to one waypoint per marker, so 4 markers alone give 4. A given count
        // may be higher, such as 10, but 3 would be refused by the check below.
        route.waypoints = member(j, "waypoints") ? integer(j["waypoints"], "path.waypoints", 0, static_cast<int>(kMaxItems))
                                                 : static_cast<int>(route.markers.size());
        if (route.waypoints < static_cast<int>(route.markers.size()))
            fail("path.waypoints", "the path must have at least as many waypoints as markers");
        level.path = std::move(route);
    }

    if (const Json* r = member(o, "route")) {
        int barriers = 0;
        // Props of other kinds do not count: one barrier among three props allows gate 0 only.
        for (const Prop& prop : level.props) barriers += prop.kind == Prop::Kind::Barrier ? 1 : 0;
        level.route = route(*r, barriers);
    }
    level.arrows = flag(o, "arrows", "level");
    // A route in the file has at least one point, so an empty list here means that none was given.
    if (level.arrows && level.route.points.empty()) fail("arrows", "arrows are painted along the route, and there is none");
    return level;
}

}  // namespace

// A drivable ramp is floor like the road it joins; "Incline" marks only what would catch the
// car's underside (a hump too high to drive over).
const char* pieceTag(Piece::Kind kind) {
    // There is no default case, so a compiler that checks enum switches can point out a kind left
    // without a tag. The return after the switch covers a value outside the enum.
    switch (kind) {
        case Piece::Kind::Ground:
        case Piece::Kind::Road:
        case Piece::Kind::Ramp:
        case Piece::Kind::Wedge:
        case Piece::Kind::Kerb:
        case Piece::Kind::Marking:
        case Piece::Kind::Curve: return "Floor";
        case Piece::Kind::Hump: return "Incline";
        case Piece::Kind::Wall:
        case Piece::Kind::ParkedCar:
        case Piece::Kind::Pillar:
        case Piece::Kind::Bollard: return "Obstacle";
        case Piece::Kind::Container: return "Container";
        case Piece::Kind::DeathFloor:
        case Piece::Kind::Water:
        case Piece::Kind::Pit: return "DeathFloor";
    }
    return "Untagged";
}

// The name a piece gets when the file gives none. It is separate from the tag: a ground piece is
// named "Floor", as its tag is, but a road is "RoadFloor" with the tag "Floor". The slabs of a
// curve take the road's name too.
const char* pieceObjectName(Piece::Kind kind) {
    switch (kind) {
        case Piece::Kind::Ground: return "Floor";
        case Piece::Kind::Road: return "RoadFloor";
        case Piece::Kind::Ramp: return "Ramp";
        case Piece::Kind::Wall: return "Wall";
        case Piece::Kind::Container: return "Container";
        case Piece::Kind::DeathFloor: return "DeathFloor";
        case Piece::Kind::Wedge: return "RampWedge";
        case Piece::Kind::Kerb: return "Kerb";
        case Piece::Kind::Marking: return "MarkingFloor";
        case Piece::Kind::Hump: return "Hump";
        case Piece::Kind::ParkedCar: return "ParkedCar";
        case Piece::Kind::Pillar: return "Pillar";
        case Piece::Kind::Bollard: return "Bollard";
        case Piece::Kind::Water: return "Water";
        case Piece::Kind::Pit: return "Pit";
        case Piece::Kind::Curve: return "CurvedRoad";
    }
    return "Piece";
}

// `source` only labels the messages. Problems in the text come back in `error`, not as exceptions,
// and `level` then stays empty because it is assigned only after parse has returned.
LevelParse parseLevel(const std::string& text, const std::string& source) {
    LevelParse result;
    try {
        const Json root = Json::parse(text);
        result.level = parse(root);
    } catch (const Json::parse_error& e) {
        // This handler must stand before the general one, which would catch a syntax error first
        // and lose the "not valid JSON" wording.
        result.error = source + ": not valid JSON (" + e.what() + ")";
    } catch (const std::exception& e) {  // BadLevel among them
        result.error = source + ": " + e.what();
    }
    return result;
}

LevelParse loadLevelFile(const std::string& fileName) {
    const std::string path = std::string(PARKLINE_DATA_ROOT) + "/levels/" + fileName;
    // Binary mode hands the bytes to the JSON parser unchanged, line endings included.
    std::ifstream in(path, std::ios::binary);
    // Reported in the same form as a bad value, with the path in front, so the caller has a single
    // failure to handle.
    if (!in) return {std::nullopt, path + ": cannot be read"};
    std::ostringstream content;
    content << in.rdbuf();
    return parseLevel(content.str(), path);
}

}  // namespace scenes
