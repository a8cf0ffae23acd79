#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/vehicle/Vehicle.h"

// Every car of the game as data/cars/cars.json describes it, by showroom index: what the
// showroom, shop, car list and grid show, what the level's model looks like, and how it drives.
// The spawner, the car rig, the garage and the car count all read this one table.

// One of the showroom's four rating bars: the bar's value and its fill's band colour.
struct CarRating {
    // The band colours the file names "red", "yellow" and "green".
    static constexpr pk::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr pk::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr pk::Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

    float value = 0.0f;
    pk::Color band = kRed;
};

// The car's shape, in metres; the origin is on the ground under the middle of the car.
struct CarModel {
    std::string body = "sedan";  // the body art the presentation layer draws
    pk::Color paint{0.6f, 0.6f, 0.6f, 1.0f};
    float length = 4.4f, width = 1.8f, height = 1.45f;
    float wheelbase = 2.7f, track = 1.55f, wheelRadius = 0.33f;
};

struct CarSuspension {
    float stiffness = 25.0f;  // per unit of body mass
    float dampingCompression = 4.4f;
    float dampingRelaxation = 2.3f;
    float travel = 0.25f;      // metres either side of rest
    float restLength = 0.3f;
};

struct CarSteering {
    float maxAngle = 34.0f;         // degrees at full lock, at low speed
    float highSpeedFactor = 0.4f;   // of full lock left at 120 km/h
    float speed = 4.0f;             // travel per second (full lock is 1)
};

struct CarTuning {
    float mass = 1400.0f;             // kilograms
    float centreOfMassHeight = 0.5f;  // metres above the ground
    pk::EngineDef engine;
    float drag = 0.5f;                // newtons per (m/s)^2
    float rollingResistance = 0.015f; // of the weight
    float brakePerMass = 8.0f;        // newtons per kilogram at full brake
    float reverseCapKmh = 20.0f;
    float grip = 1.6f;                // tyre friction
    float rollInfluence = 0.1f;
    CarSuspension suspension;
    CarSteering steering;
};

struct CarSpec {
    std::string name;
    std::string tab;                  // the shop's tab sprite field: "porcheTab", "FerrariTab", "asatonTab"
    CarRating acceleration, brake, handling, suspension;
    int price = 0;                    // coins
    int stars = 1;                    // the car list's rating
    std::string picture;              // the car's picture sprite
    std::string priceSprite;          // the showroom's price picture
    CarModel model;
    CarTuning tuning;

    // The grid's and the list's price caption: "OPEN" for a free car, else the price.
    std::string priceLabel() const;
};

struct CarTableParse {
    std::optional<std::vector<CarSpec>> cars;
    std::string error;  // "<source>: <where>: <what>" when the file is unusable
};

class CarTable {
public:
    // The game's table, read from data/cars/cars.json on first use. A damaged or missing
    // file is logged with its place and the game carries on with one plain car.
    static const CarTable& game();

    // Reads a car table from JSON text; `source` names the file in the error. Never throws.
    static CarTableParse parse(const std::string& text, const std::string& source);
    // Reads a file; a missing file is an error like any other.
    static CarTableParse load(const std::string& path);
    // The file the game reads.
    static std::string gamePath();

    // The table from parsed cars, or, when the parse failed, one plain car (after logging why).
    static CarTable from(const CarTableParse& parsed);

    const std::vector<CarSpec>& cars() const { return cars_; }
    int count() const { return static_cast<int>(cars_.size()); }
    // The car at a showroom index, or null outside the table.
    const CarSpec* car(int index) const;

private:
    std::vector<CarSpec> cars_;
};
