/*
 * Turns the JSON text of the car file into CarSpec records, checking the type and range of the
 * values it reads, and serves them by index. The small readers hand a path such as
 * cars[2].ratings.brake down with them, so the first bad value throws with its exact place. parse
 * catches that and returns either the complete list or an error text. from builds a usable table
 * out of both outcomes, and game keeps one such table for the life of the program.
 */
#include "garage/CarTable.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"

namespace {

using Json = nlohmann::json;

// Thrown inside the parser only, with the path of the offending value.
struct BadCar : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Upper limit on the cars array; parse refuses a longer one as a whole instead of cutting it
// short.
constexpr std::size_t kMaxCars = 64;

// Being noreturn, it lets the readers go on as if the check had passed, with no value to return on
// the failing path.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BadCar(where + ": " + what); }

// The error names the parent's path and quotes the key, as in: cars[2]: missing "price". The
// result refers into the parsed document, so it may be used only while that document lives.
const Json& at(const Json& o, const char* key, const std::string& where) {
    if (!o.is_object()) fail(where, "expected an object");
    auto it = o.find(key);
    if (it == o.end()) fail(where, std::string("missing \"") + key + "\"");
    return *it;
}

std::string join(const std::string& where, const char* key) { return where + "." + key; }

float numberAt(const Json& j, const std::string& where, float lo, float hi) {
    if (!j.is_number()) fail(where, "expected a number");
    const double v = j.get<double>();
    // The finite test is needed beside the bounds because NaN makes both comparisons false. The
    // check is done in double, before narrowing to float can round the value.
    if (!std::isfinite(v) || v < lo || v > hi)
        fail(where, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<float>(v);
}

float number(const Json& o, const char* key, const std::string& where, float lo, float hi) {
    return numberAt(at(o, key, where), join(where, key), lo, hi);
}

int whole(const Json& o, const char* key, const std::string& where, int lo, int hi) {
    const Json& j = at(o, key, where);
    // A number written as 3.0 is parsed as floating point and refused here, even though its value
    // is whole.
    if (!j.is_number_integer()) fail(join(where, key), "expected a whole number");
    // Read as 64 bits first, so 3000000000 is compared with the limits as it stands and refused,
    // not wrapped into an int that might pass.
    const long long v = j.get<long long>();
    if (v < lo || v > hi) fail(join(where, key), "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v);
}

std::string text(const Json& o, const char* key, const std::string& where) {
    const Json& j = at(o, key, where);
    if (!j.is_string()) fail(join(where, key), "expected a string");
    return j.get<std::string>();
}

// Checks the array itself but not its entries, and returns the same reference so that callers can
// chain it.
const Json& listAt(const Json& j, const std::string& where, std::size_t least, std::size_t most) {
    if (!j.is_array() || j.size() < least || j.size() > most)
        fail(where, "expected an array of " + std::to_string(least) + " to " + std::to_string(most) + " entries");
    return j;
}

const Json& list(const Json& o, const char* key, const std::string& where, std::size_t least, std::size_t most) {
    return listAt(at(o, key, where), join(where, key), least, most);
}

std::vector<float> numbersAt(const Json& j, const std::string& where, std::size_t least, std::size_t most, float lo, float hi) {
    listAt(j, where, least, most);
    std::vector<float> out;
    // The position is added to the path, so a bad second paint value is reported at paint[1].
    for (std::size_t i = 0; i < j.size(); ++i) out.push_back(numberAt(j[i], where + "[" + std::to_string(i) + "]", lo, hi));
    return out;
}

std::vector<float> numbers(const Json& o, const char* key, const std::string& where, std::size_t least, std::size_t most,
                           float lo, float hi) {
    return numbersAt(at(o, key, where), join(where, key), least, most, lo, hi);
}

CarRating rating(const Json& ratings, const char* key, const std::string& where) {
    const std::string here = join(where, key);
    const Json& r = at(ratings, key, where);
    CarRating out;
    out.value = number(r, "value", here, 0.0f, 1.0f);
    const std::string band = text(r, "band", here);
    // Band names are matched exactly, capitals included; an unknown one rejects the file instead
    // of falling back to a colour.
    if (band == "red") {
        out.band = CarRating::kRed;
    } else if (band == "yellow") {
        out.band = CarRating::kYellow;
    } else if (band == "green") {
        out.band = CarRating::kGreen;
    } else {
        fail(here + ".band", "unknown band \"" + band + "\" (known: red, yellow, green)");
    }
    return out;
}

CarModel model(const Json& m, const std::string& where) {
    CarModel out;
    out.body = text(m, "body", where);
    // Demanding exactly three entries makes the indexing below valid. Alpha is not read from the
    // file; it is set to 1.
    const std::vector<float> paint = numbers(m, "paint", where, 3, 3, 0.0f, 1.0f);
    out.paint = pk::Color{paint[0], paint[1], paint[2], 1.0f};
    out.length = number(m, "length", where, 2.0f, 12.0f);
    out.width = number(m, "width", where, 1.0f, 3.0f);
    out.height = number(m, "height", where, 0.8f, 3.5f);
    // Wheelbase and track take their upper limits from the length and width just read, so those
    // must come first. A car 4.4 long may have a wheelbase from 1.5 to 4.4. The ranges cannot be
    // empty, as the smallest length is 2 and the smallest width is 1.
    out.wheelbase = number(m, "wheelbase", where, 1.5f, out.length);
    out.track = number(m, "track", where, 0.8f, out.width);
    out.wheelRadius = number(m, "wheelRadius", where, 0.2f, 0.6f);
    return out;
}

pk::EngineDef engine(const Json& e, const std::string& where) {
    pk::EngineDef out;
    out.idleRpm = number(e, "idleRpm", where, 300.0f, 2000.0f);
    // Each limit builds on a value read before it, so the order of these reads matters. An idle of
    // 800 needs a maximum of at least 1300, and since idle stops at 2000 there is room left below
    // 12000.
    out.maxRpm = number(e, "maxRpm", where, out.idleRpm + 500.0f, 12000.0f);
    const Json& curve = list(e, "torqueCurve", where, 1, 32);
    // Drops whatever points a new EngineDef starts with, so the curve holds the file's points
    // alone and the rising check starts from nothing.
    out.torqueCurve.clear();
    for (std::size_t i = 0; i < curve.size(); ++i) {
        const std::string here = where + ".torqueCurve[" + std::to_string(i) + "]";
        const std::vector<float> point = numbersAt(curve[i], here, 2, 2, 0.0f, 20000.0f);
        // Speeds must rise strictly: after a point at 1000 rpm, another at 1000 is refused as well
        // as one at 900. The first point has nothing to be compared with.
        if (!out.torqueCurve.empty() && point[0] <= out.torqueCurve.back().first) fail(here, "rpm must rise along the curve");
        out.torqueCurve.emplace_back(point[0], point[1]);
    }
    out.gearRatios = numbers(e, "gears", where, 1, 10, 0.3f, 8.0f);
    out.reverseRatio = number(e, "reverse", where, 0.3f, 8.0f);
    out.finalDrive = number(e, "finalDrive", where, 1.0f, 8.0f);
    out.shiftUpRpm = number(e, "shiftUpRpm", where, out.idleRpm, out.maxRpm);
    // Bounded by shiftUpRpm, so the speed for shifting down cannot lie above the one for shifting
    // up.
    out.shiftDownRpm = number(e, "shiftDownRpm", where, out.idleRpm, out.shiftUpRpm);
    out.shiftTime = number(e, "shiftTime", where, 0.0f, 2.0f);
    out.engineBraking = number(e, "engineBraking", where, 0.0f, 1.0f);
    return out;
}

CarTuning tuning(const Json& t, const std::string& where) {
    CarTuning out;
    out.mass = number(t, "mass", where, 300.0f, 10000.0f);
    out.centreOfMassHeight = number(t, "centreOfMassHeight", where, 0.1f, 2.0f);
    out.engine = engine(at(t, "engine", where), where + ".engine");
    out.drag = number(t, "drag", where, 0.0f, 10.0f);
    out.rollingResistance = number(t, "rollingResistance", where, 0.0f, 0.2f);
    out.brakePerMass = number(t, "brakePerMass", where, 0.5f, 20.0f);
    out.reverseCapKmh = number(t, "reverseCapKmh", where, 1.0f, 100.0f);
    out.grip = number(t, "grip", where, 0.1f, 5.0f);
    out.rollInfluence = number(t, "rollInfluence", where, 0.0f, 1.0f);
    const std::string s = where + ".suspension";
    // The nested object is fetched once and its own path passed on, so a missing suspension is
    // reported at the tuning, and a bad value inside it at suspension. Steering works likewise.
    const Json& sj = at(t, "suspension", where);
    out.suspension.stiffness = number(sj, "stiffness", s, 1.0f, 200.0f);
    out.suspension.dampingCompression = number(sj, "dampingCompression", s, 0.0f, 50.0f);
    out.suspension.dampingRelaxation = number(sj, "dampingRelaxation", s, 0.0f, 50.0f);
    out.suspension.travel = number(sj, "travel", s, 0.01f, 1.0f);
    out.suspension.restLength = number(sj, "restLength", s, 0.05f, 1.0f);
    const std::string st = where + ".steering";
    const Json& stj = at(t, "steering", where);
    out.steering.maxAngle = number(stj, "maxAngle", st, 1.0f, 60.0f);
    out.steering.highSpeedFactor = number(stj, "highSpeedFactor", st, 0.0f, 1.0f);
    out.steering.speed = number(stj, "speed", st, 0.1f, 50.0f);
    return out;
}

CarSpec readCar(const Json& c, const std::string& where) {
    CarSpec out;
    out.name = text(c, "name", where);
    out.tab = text(c, "tab", where);
    // ShopScript::SetPowers chooses a sprite by these same strings and treats any other as
    // porcheTab, so a new tab name has to be added in both places.
    if (out.tab != "porcheTab" && out.tab != "FerrariTab" && out.tab != "asatonTab")
        fail(where + ".tab", "unknown tab \"" + out.tab + "\" (known: porcheTab, FerrariTab, asatonTab)");
    const Json& r = at(c, "ratings", where);
    const std::string rw = where + ".ratings";
    out.acceleration = rating(r, "acceleration", rw);
    out.brake = rating(r, "brake", rw);
    out.handling = rating(r, "handling", rw);
    out.suspension = rating(r, "suspension", rw);
    // Zero is allowed and marks a free car, which priceLabel turns into OPEN.
    out.price = whole(c, "price", where, 0, 1000000000);
    out.stars = whole(c, "stars", where, 0, 3);
    out.picture = text(c, "picture", where);
    out.priceSprite = text(c, "priceSprite", where);
    out.model = model(at(c, "model", where), where + ".model");
    out.tuning = tuning(at(c, "tuning", where), where + ".tuning");
    return out;
}

}  // namespace

std::string CarSpec::priceLabel() const { return price == 0 ? "OPEN" : std::to_string(price); }

CarTableParse CarTable::parse(const std::string& source_text, const std::string& source) {
    CarTableParse result;
    try {
        const Json root = Json::parse(source_text);
        const Json& cars = list(root, "cars", "table", 1, kMaxCars);
        std::vector<CarSpec> out;
        // Cars are gathered in a local list and moved into the result only once the last one has
        // passed, so one bad car means no cars at all, never a partial list.
        for (std::size_t i = 0; i < cars.size(); ++i) out.push_back(readCar(cars[i], "cars[" + std::to_string(i) + "]"));
        result.cars = std::move(out);
    } catch (const Json::parse_error& e) {
        // This handler must stand before the general one, which would also match a parse_error and
        // lose the wording about invalid JSON.
        result.error = source + ": not valid JSON (" + e.what() + ")";
    } catch (const std::exception& e) {  // BadCar among them
        result.error = source + ": " + e.what();
    }
    return result;
}

CarTableParse CarTable::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path + ": cannot be read"};
    std::ostringstream content;
    // An empty file gives empty text, which parse then reports as invalid JSON.
    content << in.rdbuf();
    return parse(content.str(), path);
}

std::string CarTable::gamePath() { return std::string(PARKLINE_DATA_ROOT) + "/cars/cars.json"; }

// parsed is left untouched, as its cars are copied. The error text is read only when there are no
// cars, the case in which parse and load fill it.
CarTable CarTable::from(const CarTableParse& parsed) {
    CarTable table;
    if (parsed.cars) {
        table.cars_ = *parsed.cars;
        return table;
    }
    // One plain, free car keeps every screen and level working; nothing is stored because of it.
    pk::Log::error("Car table " + parsed.error + "; using one plain car");
    // Fields not set here keep the defaults of CarSpec and its parts, among them a price of 0, so
    // this car is captioned OPEN.
    CarSpec plain;
    plain.name = "Car";
    plain.tab = "porcheTab";
    plain.picture = "CarPlain";
    plain.priceSprite = "Price0";
    table.cars_.push_back(plain);
    return table;
}

const CarTable& CarTable::game() {
    // A local static is built once, on the first call, even if several threads arrive together.
    // Later changes to the file are not seen until the program restarts.
    static const CarTable table = from(load(gamePath()));
    return table;
}

// The pointer refers into the table's own vector, so it is good only as long as that table; for
// game() that is until the program ends.
const CarSpec* CarTable::car(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &cars_[static_cast<std::size_t>(index)];
}
