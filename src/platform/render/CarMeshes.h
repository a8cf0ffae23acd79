#pragma once
#include <string>

#include "platform/render/MeshLibrary.h"

namespace pk {

// The car models, low-poly and made in code: a body with bonnet, boot, bumpers and lamps
// cut round its wheel arches, the cabin on it and its windows. All three fill the same unit
// box (the car's body box, nose at +z), so one size and offset place them together.
// A body kind this does not know is drawn as the plain saloon.
class CarMeshes {
public:
    static UnitMesh body(const std::string& kind);
    static UnitMesh cabin(const std::string& kind);
    static UnitMesh glass(const std::string& kind);
};

}  // namespace pk
