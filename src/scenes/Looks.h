#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/visual/Sky.h"
#include "platform/visual/Visual.h"

namespace pk {
class SceneObject;
}

// The game's materials by name, from data/looks/materials.json, and the helper the scene
// builders give their objects a look with.
namespace scenes {

struct LooksParse {
    std::map<std::string, pk::Material> materials;  // each named after its entry
    std::map<std::string, pk::Material> highContrast;  // the variants, each its plain material with some fields changed
    pk::SkyLook sky, highContrastSky;  // the built-in sky where the file gives none; high contrast's starts from plain's
    std::vector<std::string> errors;  // "<source>: materials.<name>.<field>: <what>"; those entries are left out
};

// Reads {"materials": {name: {"color": [r,g,b(,a)], "roughness": x, "metalness": x, "emissive": [r,g,b],
// "translucent": b, "surface": "asphalt"|..., "lift": x}}, "sky": {"top": [r,g,b], "horizon": [r,g,b],
// "ground": [r,g,b], "haze": x}, "highContrast": {name or "sky": {fields that change}}}. A damaged
// entry is named in errors and left as it was. Never throws.
LooksParse parseLooks(const std::string& text, const std::string& source);

// The named material of the game's file (read once, when its skies are installed for the renderer), in its high-contrast variant where the
// file has one while pk::Appearance is in high contrast. A name it does not hold is logged
// once and answers a loud pink, so the gap shows on screen rather than vanishing.
const pk::Material& look(const std::string& name);

// `worn` in the look its name gives in the appearance in force, keeping the fields it made
// its own (unlike both variants of that look); a material of no known look comes back as it
// is. The world's visuals are restyled through it once the game's looks are read.
pk::Material restyled(const pk::Material& worn);

// Gives `object` a Visual of `mesh` and `size` in the named material (offset: the shape's centre).
pk::Visual& addVisual(pk::SceneObject& object, pk::MeshKind mesh, const pk::Vec3& size, const std::string& material,
                      const pk::Vec3& offset = pk::Vec3(0.0f));

}  // namespace scenes
