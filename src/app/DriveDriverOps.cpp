/*
 * Registers the "drive" handler, which sets controls on the active vehicle and reports its speed,
 * gear and ground contact. Each control left out of the command keeps its present value, so a
 * command may change just one. The handler runs in two stages, reading and checking everything
 * into locals and then assigning, and it refuses by throwing.
 */
#include "app/DriveDriverOps.h"

#include <stdexcept>
#include <optional>
#include <string>

#include "app/Driver.h"
#include "platform/vehicle/Vehicle.h"

namespace app {

namespace {
using Json = nlohmann::json;

// Returns current when the key is absent. With lo -1 and hi 1, a steer of 1.2 throws instead of
// being clamped.
float inRange(const Json& c, const char* key, float lo, float hi, float current) {
    auto it = c.find(key);
    if (it == c.end()) return current;
    if (!it->is_number()) throw std::invalid_argument(std::string("\"") + key + "\" must be a number");
    const double v = it->get<double>();
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
    if (!(v >= lo && v <= hi))
        throw std::invalid_argument(std::string("\"") + key + "\" must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<float>(v);
}
}  // namespace

void installDriveOps(Driver& driver) {
    driver.setHandler("drive", [](const Json& c) -> Json {
        pk::Vehicle* car = pk::Vehicle::active().get();
        if (!car) throw std::runtime_error("there is no player car in this scene");
        // Check everything before touching the car, so a bad command changes nothing.
        const float throttle = inRange(c, "throttle", 0.0f, 1.0f, car->throttle);
        const float brake = inRange(c, "brake", 0.0f, 1.0f, car->brake);
        const float steer = inRange(c, "steer", -1.0f, 1.0f, car->steering);
        bool handbrake = car->handbrake;
        if (auto it = c.find("handbrake"); it != c.end()) {
            if (!it->is_boolean()) throw std::invalid_argument("\"handbrake\" must be true or false");
            handbrake = it->get<bool>();
        }
        // Stays empty when no gear is given, so changeGear is not called at all.
        std::optional<int> gear;
        if (auto it = c.find("gear"); it != c.end()) {
            if (!it->is_number_integer()) throw std::invalid_argument("\"gear\" must be a whole number");
            const long long g = it->get<long long>();
            // With 5 forward gears the accepted values run from -1 to 4.
            if (g < -1 || g >= car->forwardGears())
                throw std::invalid_argument("\"gear\" must be from -1 to " + std::to_string(car->forwardGears() - 1));
            gear = static_cast<int>(g);
        }
        car->throttle = throttle;
        car->brake = brake;
        car->steering = steer;
        car->handbrake = handbrake;
        if (gear) car->changeGear(*gear);
        return Json{{"speed_kmh", car->speedKmh()}, {"gear", car->gear()}, {"grounded", car->isGrounded()}};
    });
}

}  // namespace app
