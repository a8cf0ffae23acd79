/*
 * Copies the active vehicle's part damage into plain fields that others can read through Instance.
 * start and update both go through readDamage, so the fields are overwritten with fresh figures
 * rather than added up.
 */
#include "world/Get_Damege_data.h"

#include "platform/engine/Log.h"

#include "platform/vehicle/Vehicle.h"

void Get_Damege_data::awake() { Instance = this; }

// Reading here as well replaces the initial zeros without waiting for an update, if a car is
// active.
void Get_Damege_data::start() { readDamage(); }

void Get_Damege_data::update() { readDamage(); }

void Get_Damege_data::readDamage() {
    // The active car is asked for on each read, so a change of car is followed.
    pk::Vehicle* car = pk::Vehicle::active().get();
    if (!car) return;  // the last readings stand until a car is there again
    // The package's part numbering: hood 0, trunk 1, door 2, front bumper 3, rear bumper 4.
    damagePercentageBumperF = car->damagePercentage(3);
    damagePercentageBumperR = car->damagePercentage(4);
    damagePercentageHood = car->damagePercentage(0);
    damagePercentageDoors = car->damagePercentage(2);
    damagePercentageTrunk = car->damagePercentage(1);
}

void Get_Damege_data::reflect(pk::Reflector<Get_Damege_data>& r) {
    r.field("damagePercentageHood", &Get_Damege_data::damagePercentageHood)
        .field("damagePercentageTrunk", &Get_Damege_data::damagePercentageTrunk)
        .field("damagePercentageBumperF", &Get_Damege_data::damagePercentageBumperF)
        .field("damagePercentageBumperR", &Get_Damege_data::damagePercentageBumperR)
        .field("damagePercentageDoors", &Get_Damege_data::damagePercentageDoors);
}
