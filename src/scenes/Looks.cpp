/*
 * Turns the materials JSON into named materials, their high-contrast variants and two skies, and
 * hands them out by name. The first call of look or restyled makes gameLooks read and parse the
 * file once into a static result that both then share. Within parseLooks, plain entries must be
 * read before the highContrast ones, because a variant starts as a copy of its plain material. A
 * material's name travels with it into a visual, and restyled uses that name to find both variants
 * again when the appearance changes.
 */
#include "scenes/Looks.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/Appearance.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace scenes {

namespace {

using Json = nlohmann::json;

// Thrown by the field readers below and caught in parseLooks around each single entry, so one bad
// entry costs only itself. The readers check a value's JSON type before get, because nlohmann's
// own exceptions are not of this type and would slip past those handlers.
struct BadEntry : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float channel(const Json& j, const std::string& where) {
    if (!j.is_number()) throw BadEntry(where + ": expected a number from 0 to 1");
    const double v = j.get<double>();
    if (!std::isfinite(v) || v < 0.0 || v > 1.0) throw BadEntry(where + ": expected a number from 0 to 1");
    return static_cast<float>(v);
}

// Alpha starts at 1 and is replaced only by a fourth number. A variant's three-number colour
// therefore makes it opaque even over a plain material with alpha 0.5; the plain alpha is not
// inherited.
pk::Color colour(const Json& j, const std::string& where, bool withAlpha) {
    if (!j.is_array() || j.size() < 3 || j.size() > (withAlpha ? 4u : 3u))
        throw BadEntry(where + (withAlpha ? ": expected [r, g, b] or [r, g, b, a]" : ": expected [r, g, b]"));
    pk::Color c{channel(j[0], where + "[0]"), channel(j[1], where + "[1]"), channel(j[2], where + "[2]"), 1.0f};
    if (j.size() == 4) c.a = channel(j[3], where + "[3]");
    return c;
}

pk::Surface surface(const Json& j, const std::string& where) {
    // A value that isn't a string skips the loop and ends in the same error as an unmatched name.
    // The bound is inclusive, so kLastSurface must stay the highest enumerator.
    if (j.is_string())
        for (int s = 0; s <= static_cast<int>(pk::kLastSurface); ++s)
            if (j.get<std::string>() == pk::surfaceName(static_cast<pk::Surface>(s))) return static_cast<pk::Surface>(s);
    throw BadEntry(where + ": unknown surface " + j.dump());
}

// An entry's fields over `m` (the defaults, or the plain material a variant changes).
pk::Material material(const Json& j, const std::string& where, pk::Material m = {}) {
    if (!j.is_object()) throw BadEntry(where + ": expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = where + "." + it.key();
        if (it.key() == "color") {
            m.color = colour(*it, at, true);
        } else if (it.key() == "emissive") {
            m.emissive = colour(*it, at, false);
        } else if (it.key() == "roughness") {
            m.roughness = channel(*it, at);
        } else if (it.key() == "metalness") {
            m.metalness = channel(*it, at);
        } else if (it.key() == "lift") {
            m.lift = channel(*it, at);
        } else if (it.key() == "translucent") {
            if (!it->is_boolean()) throw BadEntry(at + ": expected true or false");
            m.translucent = it->get<bool>();
        } else if (it.key() == "surface") {
            m.surface = surface(*it, at);
        } else {
            // A misspelt field rejects the whole entry instead of being silently ignored. "name"
            // is refused too: it comes from the entry's key.
            throw BadEntry(at + ": unknown field");
        }
    }
    return m;
}

// A sky's fields over `sky` (the built-in one, or the plain one high contrast changes).
pk::SkyLook skyLook(const Json& j, const std::string& where, pk::SkyLook sky) {
    if (!j.is_object()) throw BadEntry(where + ": expected an object");
    auto rgb = [&](const Json& c, const std::string& at) {
        const pk::Color v = colour(c, at, false);
        return pk::Vec3(v.r, v.g, v.b);
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string at = where + "." + it.key();
        if (it.key() == "top") {
            sky.top = rgb(*it, at);
        } else if (it.key() == "horizon") {
            sky.horizon = rgb(*it, at);
        } else if (it.key() == "ground") {
            sky.ground = rgb(*it, at);
        } else if (it.key() == "haze") {
            // Past 0.1 a metre the course itself would vanish into it.
            if (!it->is_number() || !(it->get<double>() >= 0.0 && it->get<double>() <= 0.1))
                throw BadEntry(at + ": expected a number from 0 to 0.1");
            sky.haze = it->get<float>();
        } else {
            throw BadEntry(at + ": unknown field");
        }
    }
    return sky;
}

const LooksParse& gameLooks() {
    static const LooksParse looks = [] {
        const std::string path = std::string(PARKLINE_DATA_ROOT) + "/looks/materials.json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            pk::Log::error(path + ": cannot be read; everything is drawn in the stand-in material");
            return LooksParse();
        }
        std::ostringstream content;
        content << in.rdbuf();
        LooksParse parsed = parseLooks(content.str(), path);
        for (const std::string& e : parsed.errors) pk::Log::error(e);
        parsed.errors.clear();
        // From the first look given, the world's visuals follow the appearance by their looks' names.
        pk::Visual::setRestyle(restyled);
        // Both calls sit inside the static's initialiser, and restyled itself calls gameLooks, so
        // it must not run before this lambda has returned.
        pk::Sky::install(parsed.sky, parsed.highContrastSky);
        return parsed;
    }();
    return looks;
}

}  // namespace

LooksParse parseLooks(const std::string& text, const std::string& source) {
    LooksParse result;
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        result.errors.push_back(source + ": not valid JSON (" + e.what() + ")");
        return result;
    }
    const auto list = root.is_object() ? root.find("materials") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_object()) {
        result.errors.push_back(source + ": expected {\"materials\": {name: material, ...}}");
        return result;
    }
    for (auto it = list->begin(); it != list->end(); ++it) {
        try {
            // The right-hand side is evaluated first, so when material throws, no half-made entry
            // is left in the map under this name.
            pk::Material& m = result.materials[it.key()] = material(*it, "materials." + it.key());
            m.name = it.key();
        } catch (const BadEntry& e) {
            result.errors.push_back(source + ": " + e.what());
        }
    }
    if (const auto sky = root.find("sky"); sky != root.end()) {
        try {
            // skyLook works on its own copy, so a bad field leaves the previous sky whole, with
            // none of the entry's other fields applied.
            result.sky = skyLook(*sky, "sky", result.sky);
        } catch (const BadEntry& e) {
            result.errors.push_back(source + ": " + e.what());
        }
    }
    // Copied before the early returns below, so a file with no high-contrast sky shows the plain
    // one in both modes.
    result.highContrastSky = result.sky;
    // The high-contrast variants change some fields of plain materials (and of the sky).
    const auto variants = root.find("highContrast");
    if (variants == root.end()) return result;
    if (!variants->is_object()) {
        result.errors.push_back(source + ": highContrast: expected {name: changed fields, ...}");
        return result;
    }
    for (auto it = variants->begin(); it != variants->end(); ++it) {
        const std::string where = "highContrast." + it.key();
        const auto plain = result.materials.find(it.key());
        try {
            // "sky" is a reserved key here, tested before the material lookup result is used; a
            // material of that name can't be given a variant.
            if (it.key() == "sky") {
                result.highContrastSky = skyLook(*it, where, result.sky);
                continue;
            }
            if (plain == result.materials.end()) throw BadEntry(where + ": no such material");
            result.highContrast[it.key()] = material(*it, where, plain->second);
        } catch (const BadEntry& e) {
            result.errors.push_back(source + ": " + e.what());
        }
    }
    return result;
}

const pk::Material& look(const std::string& name) {
    static const pk::Material standIn = [] {
        pk::Material m;
        m.color = pk::Color{1.0f, 0.0f, 0.8f, 1.0f};
        m.roughness = 1.0f;
        m.emissive = pk::Color{0.4f, 0.0f, 0.3f, 1.0f};
        return m;
    }();
    const LooksParse& looks = gameLooks();
    if (pk::Appearance::highContrast())
        if (auto it = looks.highContrast.find(name); it != looks.highContrast.end()) return it->second;
    if (auto it = looks.materials.find(name); it != looks.materials.end()) return it->second;
    static std::set<std::string> reported;
    // insert reports true only for a new name, so a missing material is logged once however often
    // it is asked for.
    if (reported.insert(name).second) pk::Log::error("No material \"" + name + "\" in the looks file; drawn in the stand-in");
    return standIn;
}

pk::Material restyled(const pk::Material& worn) {
    const LooksParse& looks = gameLooks();
    const auto plain = looks.materials.find(worn.name);
    // A material whose name isn't in the file has nothing to switch to and is returned unchanged.
    if (plain == looks.materials.end()) return worn;
    const auto contrast = looks.highContrast.find(worn.name);
    const pk::Material& variant = contrast == looks.highContrast.end() ? plain->second : contrast->second;
    pk::Material out = pk::Appearance::highContrast() ? variant : plain->second;
    // What the visual made its own, unlike either variant of its look, it keeps: a car's chosen paint.
    auto keep = [&](auto field) {
        // With plain roughness 0.5 and variant 0.9, a worn 0.5 or 0.9 counts as the look's own and
        // follows the mode, while a worn 0.7 matches neither and is kept. Each field is judged
        // separately, so a repainted car still takes the variant's other fields.
        if (worn.*field != plain->second.*field && worn.*field != variant.*field) out.*field = worn.*field;
    };
    // A field missing from this list would be reset to the look's value at every restyle.
    keep(&pk::Material::color);
    keep(&pk::Material::roughness);
    keep(&pk::Material::emissive);
    keep(&pk::Material::translucent);
    keep(&pk::Material::surface);
    keep(&pk::Material::metalness);
    keep(&pk::Material::lift);
    return out;
}

pk::Visual& addVisual(pk::SceneObject& object, pk::MeshKind mesh, const pk::Vec3& size, const std::string& material,
                      const pk::Vec3& offset) {
    return object.add<pk::Visual>(mesh, size, look(material), offset);
}

}  // namespace scenes
