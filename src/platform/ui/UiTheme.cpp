/*
 * Builds the UI's looks as named roles and picks the one in force. The built-in theme is the base:
 * a JSON text is read over it role by role, the high-contrast theme is then read over the
 * resulting plain one, and each problem becomes an error line while the damaged role keeps its
 * base look. load() reads and logs but does not install; a caller passes the results to install(),
 * after which active() chooses between the two by the current Appearance setting. Lookups of
 * unknown roles fall back to "neutral", so drawing code gets a usable role.
 */
#include "platform/ui/UiTheme.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/engine/Appearance.h"
#include "platform/engine/Log.h"

namespace pk {

namespace {

// Thrown by the field readers below and caught per role in theme(), so one bad field costs one
// role and not the whole file.
struct BadField : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Color colour(const Json& value, const std::string& at) {
    // Whatever colorFrom() throws is turned into a BadField carrying the field's path; otherwise
    // it would pass theme()'s handler and end the whole read.
    try {
        return colorFrom(value);
    } catch (const std::exception& e) {
        throw BadField(at + ": " + e.what());
    }
}

// Both bounds are allowed values. The message prints them as whole numbers, so a fractional bound
// would be misreported.
float number(const Json& value, const std::string& at, float low, float high) {
    if (!value.is_number() || !(value.get<double>() >= low && value.get<double>() <= high))
        throw BadField(at + ": expected a number from " + std::to_string(static_cast<int>(low)) + " to " +
                       std::to_string(static_cast<int>(high)) + ", not " + value.dump());
    return value.get<float>();
}

// `s` arrives holding the inherited shadow, so a value naming only "softness" keeps the inherited
// offset and colour.
UiShadow shadow(const Json& value, const std::string& at, UiShadow s) {
    if (!value.is_object()) throw BadField(at + ": expected {\"offset\": [x, y], \"softness\": n, \"color\": c}");
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string where = at + "." + it.key();
        if (it.key() == "offset") {
            if (!it->is_array() || it->size() != 2) throw BadField(where + ": expected [x, y]");
            s.offset = Vec2(number((*it)[0], where, -100, 100), number((*it)[1], where, -100, 100));
        } else if (it.key() == "softness") {
            s.softness = number(*it, where, 0, 100);
        } else if (it.key() == "color") {
            s.color = colour(*it, where);
        } else {
            // Unknown names are errors, so a misspelt field is reported instead of being silently
            // ignored.
            throw BadField(where + ": unknown field");
        }
    }
    return s;
}

// `base` with the fields `value` names changed; the first damaged field spoils the role.
UiRole role(const Json& value, const std::string& at, UiRole r) {
    if (!value.is_object()) throw BadField(at + ": expected {field: value, ...}");
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string where = at + "." + it.key();
        const std::string& k = it.key();
        // Each field stands alone: a new face does not recompute the pressed colour, which stays
        // the base's unless it is named too.
        if (k == "face") r.face = colour(*it, where);
        else if (k == "text") r.text = colour(*it, where);
        else if (k == "outline") r.outline = colour(*it, where);
        else if (k == "pressed") r.pressed = colour(*it, where);
        else if (k == "outlineWidth") r.outlineWidth = number(*it, where, 0, 40);
        else if (k == "radius") r.radius = number(*it, where, 0, 1);
        else if (k == "radiusMax") r.radiusMax = number(*it, where, 0, 1000);
        else if (k == "shadow") r.shadow = shadow(*it, where, r.shadow);
        else if (k == "opaque") {
            if (!it->is_boolean()) throw BadField(where + ": expected true or false");
            r.opaque = it->get<bool>();
        }
        else throw BadField(where + ": unknown field");
    }
    return r;
}

// A theme read over `base`: every role it names changed, the rest kept.
UiTheme theme(const Json& value, const std::string& at, const UiTheme& base, std::vector<std::string>& errors,
              const std::string& source) {
    UiTheme t = base;
    if (!value.is_object()) {
        errors.push_back(source + ": " + at + ": expected {role: fields, ...}");
        return t;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string where = at + "." + it.key();
        try {
            // Checked first because role() on a theme answers unknown names with "neutral", which
            // would let a misspelt role pass as a new one.
            if (!base.has(it.key())) throw BadField(where + ": no such role");
            // The new role is built in full from the base before it is assigned, so a throw
            // halfway leaves the copied entry untouched.
            t.edit(it.key()) = role(*it, where, base.role(it.key()));
        } catch (const BadField& e) {
            errors.push_back(source + ": " + e.what() + "; the role kept as it was");
        }
    }
    return t;
}

// The pressed colour is the face at 80% brightness with its alpha kept: a green of 0.5 becomes
// 0.4. The other fields keep UiRole's defaults.
UiRole button(Color face) {
    UiRole r;
    r.face = face;
    r.pressed = Color{face.r * 0.8f, face.g * 0.8f, face.b * 0.8f, face.a};
    return r;
}

// Has no outline and looks the same pressed as not. A `radiusMax` of 0 leaves the corner radius
// uncapped.
UiRole surface(Color face, float radius, float radiusMax = 0.0f) {
    UiRole r;
    r.face = r.pressed = face;
    r.outline = Color::clear();
    r.outlineWidth = 0.0f;
    r.radius = radius;
    r.radiusMax = radiusMax;
    return r;
}

// Changes only the offset and softness; the shadow's colour stays as the role had it.
UiRole shadowed(UiRole r, Vec2 offset, float softness) {
    r.shadow.offset = offset;
    r.shadow.softness = softness;
    return r;
}

// The names set here are the full set a theme file may change, since theme() refuses roles its
// base lacks. "neutral" must stay among them, as the last fallback in role() looks it up here with
// at(), which throws when it is missing.
UiTheme makeBuiltIn() {
    UiTheme t;
    t.edit("primary") = button(Color{0.176f, 0.522f, 0.251f, 1.0f});
    t.edit("danger") = button(Color{0.831f, 0.243f, 0.212f, 1.0f});
    // White would read at 1.6:1 on the yellow: the reward's labels are near-black.
    UiRole reward = button(Color{0.96f, 0.78f, 0.13f, 1.0f});
    reward.text = Color{0.118f, 0.141f, 0.188f, 1.0f};
    t.edit("reward") = reward;
    t.edit("neutral") = button(Color{0.231f, 0.451f, 0.816f, 1.0f});
    // The face is slightly see-through, and the pressed colour made from it keeps the same alpha.
    UiRole disabled = button(Color{0.439f, 0.459f, 0.49f, 0.9f});
    disabled.outline = Color{1.0f, 1.0f, 1.0f, 0.4f};
    t.edit("disabled") = disabled;
    const Color card{0.20f, 0.23f, 0.29f, 0.90f};
    t.edit("card") = shadowed(surface(card, 0.22f, 36.0f), Vec2(0.0f, 10.0f), 16.0f);
    // An open list lies over other controls: nothing of them may show through its rows.
    t.edit("list") = shadowed(surface(Color{0.20f, 0.23f, 0.29f, 1.0f}, 0.5f, 14.0f), Vec2(0.0f, 6.0f), 12.0f);
    UiRole field = shadowed(surface(card, 0.22f), Vec2(0.0f, 6.0f), 8.0f);
    field.pressed = Color{0.26f, 0.299f, 0.377f, 0.9f};  // open
    field.outline = Color{1.0f, 1.0f, 1.0f, 0.6f};
    field.outlineWidth = 3.0f;
    t.edit("field") = field;
    t.edit("track") = surface(Color{0.12f, 0.14f, 0.18f, 0.85f}, 0.5f);
    t.edit("on") = surface(Color{0.18f, 0.55f, 0.25f, 1.0f}, 0.5f);
    t.edit("fill") = surface(Color{0.96f, 0.78f, 0.13f, 1.0f}, 0.5f);
    t.edit("knob") = shadowed(surface(Color::white(), 0.5f), Vec2(0.0f, 3.0f), 6.0f);
    t.edit("handle") = surface(Color{0.8f, 0.82f, 0.86f, 1.0f}, 0.5f);
    t.edit("picture") = shadowed(surface(Color{0.85f, 0.88f, 0.93f, 1.0f}, 0.22f, 36.0f), Vec2(0.0f, 10.0f), 16.0f);
    t.edit("placeholder") = surface(Color{0.3f, 0.34f, 0.4f, 1.0f}, 0.22f, 24.0f);
    // A clear face with no radius leaves only the lettering and its shadow, which has a hard edge
    // at softness 0.
    UiRole text = shadowed(surface(Color::clear(), 0.0f), Vec2(2.0f, 3.0f), 0.0f);
    text.text = Color::white();
    t.edit("text") = text;
    // The steering wheel: its see-through body, its rim and spokes, the ring inside the rim.
    UiRole wheel = shadowed(surface(Color{0.2f, 0.23f, 0.29f, 0.35f}, 0.5f), Vec2(0.0f, 8.0f), 12.0f);
    wheel.outline = Color{0.13f, 0.15f, 0.19f, 0.92f};
    wheel.text = Color{1.0f, 1.0f, 1.0f, 0.5f};
    wheel.outlineWidth = 3.0f;
    t.edit("wheel") = wheel;
    return t;
}

// Both start as the built-in look, so active() works before anything is installed.
struct Installed {
    UiTheme plain = UiTheme::builtIn();
    UiTheme highContrast = UiTheme::builtIn();
};
Installed& installed() {
    // Created on first use, so it does not depend on the order in which other files' statics are
    // set up.
    static Installed themes;
    return themes;
}

}  // namespace

float UiRole::radiusFor(float shortSide, float scale) const {
    // The radius is a share of the short side, and the cap is scaled to pixels. A short side of
    // 200 at 0.22 gives 44, cut to 36 by a cap of 36 at scale 1; a short side of 100 gives 22 and
    // stays.
    const float r = shortSide * radius;
    return radiusMax > 0.0f ? std::min(r, radiusMax * scale) : r;
}

const UiRole& UiTheme::role(const std::string& name) const {
    if (const auto it = roles_.find(name); it != roles_.end()) return it->second;
    // Each unknown name is logged once per theme object, since drawing may ask for it again and
    // again. An empty name gets "neutral" without a log line.
    if (!name.empty() && unknownLogged_.insert(name).second)
        Log::error("UI theme: no role \"" + name + "\"; drawn as \"neutral\"");
    // This theme's own "neutral" is preferred; the built-in one serves a theme that has no roles
    // of its own.
    const auto neutral = roles_.find("neutral");
    return neutral != roles_.end() ? neutral->second : builtIn().roles_.at("neutral");
}

const UiTheme& UiTheme::builtIn() {
    static const UiTheme t = makeBuiltIn();
    return t;
}

UiTheme::Parse UiTheme::parse(const std::string& text, const std::string& source) {
    // Both themes start as the built-in look, so the early returns below still hand back something
    // drawable.
    Parse result{builtIn(), builtIn(), {}};
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        result.errors.push_back(source + ": not valid JSON (" + e.what() + "); the built-in look is used");
        return result;
    }
    // A root that is not an object is given the end iterator, so it takes the same error path as a
    // missing "themes".
    const auto themes = root.is_object() ? root.find("themes") : root.end();
    if (themes == root.end() || !themes->is_object()) {
        result.errors.push_back(source + ": expected {\"themes\": {\"plain\": {...}, \"highContrast\": {...}}}; the built-in look is used");
        return result;
    }
    // An unknown theme name is reported, but the two known ones are still read.
    for (auto it = themes->begin(); it != themes->end(); ++it)
        if (it.key() != "plain" && it.key() != "highContrast")
            result.errors.push_back(source + ": themes." + it.key() + ": no such theme (plain or highContrast)");
    if (const auto plain = themes->find("plain"); plain != themes->end())
        result.plain = theme(*plain, "themes.plain", builtIn(), result.errors, source);
    else
        result.errors.push_back(source + ": themes.plain: missing; the built-in look is used");
    // Plain must be finished first: high contrast starts as a copy of it and needs to name only
    // what differs. A "danger" face changed in plain therefore carries over unless high contrast
    // sets its own.
    result.highContrast = result.plain;
    if (const auto high = themes->find("highContrast"); high != themes->end())
        result.highContrast = theme(*high, "themes.highContrast", result.plain, result.errors, source);
    else
        result.errors.push_back(source + ": themes.highContrast: missing; high contrast draws the UI in the plain theme");
    return result;
}

UiTheme::Parse UiTheme::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Parse parsed{builtIn(), builtIn(), {}};
    if (!in) {
        parsed.errors.push_back(path + ": cannot be read; the built-in look is used");
    } else {
        std::ostringstream content;
        content << in.rdbuf();
        parsed = parse(content.str(), path);
    }
    // parse() only collects errors; they are logged here, together with the unreadable-file case.
    for (const std::string& e : parsed.errors) Log::error(e);
    return parsed;
}

// Overwrites the installed themes in place, so a role reference taken from active() must not be
// kept across this call.
void UiTheme::install(UiTheme plain, UiTheme highContrast) {
    installed().plain = std::move(plain);
    installed().highContrast = std::move(highContrast);
}

// The setting is read on each call, so a change of contrast shows the next time a caller asks.
const UiTheme& UiTheme::active() { return Appearance::highContrast() ? installed().highContrast : installed().plain; }

}  // namespace pk
