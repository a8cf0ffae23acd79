/*
 * Stores the look of one object and tells the renderer when it changes: the setters mark the
 * component, and a RenderWorld handle makes it findable while live. Going live first fetches the
 * look in force through one restyle function shared by all visuals, which a listener also runs
 * over the live ones when the appearance changes. Wheel states are stamped with their physics step
 * in setWheel, so that drawnWheel can blend between two of them.
 */
#include "platform/visual/Visual.h"

#include <cmath>

#include "platform/engine/Appearance.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/visual/RenderWorld.h"

namespace pk {

const char* meshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box: return "box";
        case MeshKind::Ramp: return "ramp";
        case MeshKind::Cylinder: return "cylinder";
        case MeshKind::Cone: return "cone";
        case MeshKind::CarBody: return "carBody";
        case MeshKind::CarCabin: return "carCabin";
        case MeshKind::CarGlass: return "carGlass";
        case MeshKind::Wheel: return "wheel";
        case MeshKind::BayLines: return "bayLines";
        case MeshKind::Arrow: return "arrow";
    }
    // Reached only by a value outside the enum; with no default case above, a compiler can warn
    // about a kind left out.
    return "?";
}

const char* surfaceName(Surface surface) {
    switch (surface) {
        case Surface::Plain: return "plain";
        case Surface::Asphalt: return "asphalt";
        case Surface::Concrete: return "concrete";
        case Surface::Hazard: return "hazard";
        case Surface::Paint: return "paint";
        case Surface::Metal: return "metal";
        case Surface::Rubber: return "rubber";
        case Surface::Glass: return "glass";
        case Surface::Grass: return "grass";
        case Surface::Gravel: return "gravel";
        case Surface::Building: return "building";
        case Surface::Corrugated: return "corrugated";
        case Surface::Water: return "water";
        case Surface::CarPaint: return "carPaint";
        case Surface::Chrome: return "chrome";
        case Surface::Lamp: return "lamp";
        case Surface::Kerb: return "kerb";
    }
    return "?";
}

Color drawnColor(const Material& m) {
    // Relative luminance of linear RGB.
    const float luminance = 0.2126f * m.color.r + 0.7152f * m.color.g + 0.0722f * m.color.b;
    // Negated so that a NaN on either side also returns the colour as given. Past it, a lift of at
    // most 1 keeps the divisor below above 0. Grey 0.1 with lift 0.28 gives t = 0.18 / 0.9 = 0.2,
    // and each channel becomes 0.1 + 0.9 * 0.2 = 0.28.
    if (!(luminance < m.lift)) return m.color;
    // Towards white, which keeps the hue, by the share that brings the luminance up to the lift.
    const float t = (m.lift - luminance) / (1.0f - luminance);
    auto up = [t](float c) { return c + (1.0f - c) * t; };
    return Color{up(m.color.r), up(m.color.g), up(m.color.b), m.color.a};
}

Visual::Visual() = default;

Visual::Visual(MeshKind mesh, const Vec3& size, const Material& material, const Vec3& offset)
    : mesh_(mesh), offset_(offset), material_(material) {
    // Goes through the setter's check, so an unusable size leaves the default of 1 on each axis.
    setSize(size);
}

void Visual::setMesh(MeshKind mesh) { assignMarked(mesh_, mesh); }

void Visual::setSize(const Vec3& size) {
    const bool usable = std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z) && size.x > 0.0f &&
                        size.y > 0.0f && size.z > 0.0f;
    if (!usable) {
        // A flat or inside-out shape draws nothing sensible; keep the last good one.
        Log::error(std::string("Visual: size (") + std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                   std::to_string(size.z) + ") needs three finite extents above 0; kept the size it had");
        return;
    }
    assignMarked(size_, size);
}

void Visual::setOffset(const Vec3& offset) { assignMarked(offset_, offset); }

void Visual::setMaterial(const Material& material) { assignMarked(material_, material); }

void Visual::setColor(const Color& color) { assignMarked(material_.color, color); }

void Visual::setModel(std::string model) { assignMarked(model_, std::move(model)); }

void Visual::setLit(bool lit) { assignMarked(lit_, lit); }

void Visual::setCastsShadow(bool casts) { assignMarked(castsShadow_, casts); }

void Visual::setHidden(bool hidden) { assignMarked(hidden_, hidden); }

void Visual::setWheel(const WheelState& wheel) {
    // Set inside a step, the state is the one that step leaves.
    // Several steps between two sets (a slow frame) still blend; a long gap starts afresh.
    constexpr std::int64_t kLongestGap = 5;
    const std::int64_t step = Time::stepCount() + (Time::inFixedStep() ? 1 : 0);
    // Only the first set in a step moves the blend's start; later ones in that step just replace
    // its end. Sets at steps 10 and 12 blend over two steps, while 10 and 16 are too far apart, so
    // the wheel jumps.
    if (step != wheelStep_) {
        const bool blendable = wheelStep_ >= 0 && step - wheelStep_ <= kLongestGap;
        wheelFrom_ = blendable ? wheel_ : wheel;
        wheelFromStep_ = blendable ? wheelStep_ : step - 1;
        wheelStep_ = step;
    }
    assignMarked(wheel_, wheel);
}

WheelState Visual::drawnWheel() const {
    if (!wheelBlending()) return wheel_;
    // Drawn a step behind the physics, as transforms are: at (steps - 1 + fraction).
    const double span = static_cast<double>(wheelStep_ - wheelFromStep_);
    // A span of one step gives the fraction itself; a span of 2 at fraction 0.5 gives (2 - 1 +
    // 0.5) / 2 = 0.75.
    const float share = static_cast<float>((span - 1.0 + Time::stepFraction()) / span);
    // Angles the short way round: the spin wraps at a whole turn.
    auto angle = [share](float from, float to) {
        // From 350 to 10 the difference of -340 becomes 20, so half way is 360 rather than 180.
        const float d = std::remainder(to - from, 360.0f);
        return from + d * share;
    };
    return WheelState{angle(wheelFrom_.steerDegrees, wheel_.steerDegrees), angle(wheelFrom_.spinDegrees, wheel_.spinDegrees),
                      wheelFrom_.suspensionTravel + (wheel_.suspensionTravel - wheelFrom_.suspensionTravel) * share};
}

void Visual::setDeformation(std::shared_ptr<const Vertices> rest, std::shared_ptr<const Vertices> now) {
    if (rest && now && rest->size() != now->size()) {
        Log::error("Visual on \"" + object().path() + "\": a dented shell of " + std::to_string(now->size()) +
                   " vertices does not match its rest shell of " + std::to_string(rest->size()) + "; dents not shown");
        // The same shell on both sides means no offsets, so the body shows undented.
        now = rest;
    }
    rest_ = std::move(rest);
    now_ = std::move(now);
    markDented();
}

namespace {
Visual::Restyle& restyler() {
    static Visual::Restyle r;
    return r;
}
}  // namespace

void Visual::setRestyle(Restyle restyle) {
    // Static, so the listener is added once however often this is called; it looks the function up
    // at each change and so uses the newest.
    static const bool listening = [] {
        // Only live visuals: the others are restyled as they go live.
        Appearance::addListener([] {
            for (const RenderWorld::Entry& e : RenderWorld::shared().entries())
                if (Visual* v = e.visual.get()) v->restyle();
        });
        return true;
    }();
    (void)listening;
    restyler() = std::move(restyle);
}

void Visual::restyle() {
    if (material_.name.empty() || !restyler()) return;
    // The present material goes in, so the function can carry over what the visual made its own. A
    // result without a name would end restyling for this visual.
    setMaterial(restyler()(material_));
}

void Visual::onEnable() {
    // Comes before joining, so the renderer finds the entry already in the look in force.
    restyle();
    if (handle_ < 0) handle_ = RenderWorld::shared().add(*this);
}

void Visual::onDisable() {
    // When onDestroy follows a disable, this runs again with -1, so remove has to accept that
    // handle.
    RenderWorld::shared().remove(handle_);
    handle_ = -1;
}

void Visual::onDestroy() { onDisable(); }

void Visual::reflect(Reflector<Visual>& r) {
    r.method("mesh", &Visual::meshName)
        .method("surface", &Visual::surfaceOf)
        .method("model", &Visual::model)
        .method("lit", &Visual::lit)
        .method("hidden", &Visual::hidden)
        .method("dentVersion", &Visual::dentVersion);
}

}  // namespace pk
