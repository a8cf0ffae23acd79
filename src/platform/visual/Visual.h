#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/ui/Color.h"

namespace pk {

// The shapes a renderer draws. Sizes are full extents in the object's own space (before its
// scale), centred on `Visual::offset`.
enum class MeshKind {
    Box,       // x, y, z
    Ramp,      // a wedge on the box's floor: no height at -z, full height at +z
    Cylinder,  // upright: x and z the diameters, y the height
    Cone,      // upright with its tip at +y: x and z the base's diameters, y the height
    CarBody,   // the lower body of the car model named by `Visual::model`, nose at +z
    CarCabin,  // that model's cabin: roof and pillars
    CarGlass,  // that model's windows
    Wheel,     // a tyre and rim turning about x: x the width, y and z the diameter
    BayLines,  // painted outline of a parking bay flat on the ground: x by z, y the paint's thickness
    Arrow,     // a painted arrow flat on the ground pointing at +z: x by z
};
constexpr int kMeshKinds = 10;
const char* meshKindName(MeshKind kind);

// How a surface is shaded beyond its colour.
enum class Surface {
    Plain,
    Asphalt,   // fine grain, dark
    Concrete,  // coarse grain, light
    Hazard,    // diagonal warning stripes of the colour and black
    Paint,     // road paint: flat, slightly raised off what it lies on
    Metal,     // car paint and poles: glossy
    Rubber,
    Glass,
    Grass,       // ground beyond the course: clumped green with bare patches
    Gravel,      // loose stones
    Building,    // a facade: rows of windows, a door at street level, a roof edge
    Corrugated,  // container sides: ribbed sheet with rust and wear
    Water,       // a harbour's surface: ripples reflecting the sky
    CarPaint,    // a base coat under a glossy clear coat
    Chrome,      // polished metal trim
    Lamp,        // a lamp's lens: glows with its emissive colour whether lit or not
    Kerb,        // blocks of the colour and red, a metre each, along the kerb
};
constexpr Surface kLastSurface = Surface::Kerb;
const char* surfaceName(Surface surface);

struct Material {
    Color color = Color::white();    // straight RGBA; alpha matters only when translucent
    float roughness = 0.8f;          // 0 mirror-like .. 1 fully matte
    Color emissive = Color::black(); // light it gives off while lit (black: none)
    bool translucent = false;        // blended by color.a, drawn after the opaque things, casts no shadow
    Surface surface = Surface::Plain;
    float metalness = 0.0f;          // 0 a dielectric (paint, stone, rubber) .. 1 bare metal
    // The least luminance its colour is drawn with, 0 none: a dark colour is drawn lightened
    // towards white until it has it (high contrast lifts a black car off a dark road), so
    // the colour itself, a car's chosen paint, stays as it was given.
    float lift = 0.0f;
    // The game's look this material is, by name ("bayLines"), so a change of appearance can
    // fetch that look again; empty for a material of its own, which no change touches.
    std::string name;

    friend bool operator==(const Material&, const Material&) = default;
};

// The colour `material` is drawn with: its own, lifted to its `lift` luminance where darker.
Color drawnColor(const Material& material);

// A wheel's state as the vehicle reports it; the renderer applies it about the wheel's own
// object, which sits at the wheel's rest position.
struct WheelState {
    float steerDegrees = 0.0f;      // about the object's up axis, positive to the right
    float spinDegrees = 0.0f;       // about its x axis, growing while rolling forwards
    float suspensionTravel = 0.0f;  // metres above the rest position (negative: hanging lower)

    friend bool operator==(const WheelState&, const WheelState&) = default;
};

// What a thing looks like: the renderer's only source for the 3D world. Game code sets it;
// every change goes through a setter that marks the component changed (see
// Component::version), so a renderer re-uploads only what was marked. While live it has an
// entry in the RenderWorld, which is how a renderer finds it.
class Visual : public Component {
    PK_COMPONENT(Visual)
public:
    using Vertices = std::vector<Vec3>;

    Visual();
    Visual(MeshKind mesh, const Vec3& size, const Material& material, const Vec3& offset = Vec3(0.0f));

    MeshKind mesh() const { return mesh_; }
    const Vec3& size() const { return size_; }
    const Vec3& offset() const { return offset_; }
    const Material& material() const { return material_; }
    // The car model's name ("Pickup", ...) for the car meshes; empty for the others.
    const std::string& model() const { return model_; }
    bool lit() const { return lit_; }
    // Kept out of the picture (and its shadow with it) while its object goes on as before.
    bool hidden() const { return hidden_; }
    bool castsShadow() const { return castsShadow_ && !material_.translucent; }
    const WheelState& wheel() const { return wheel_; }
    // The wheel as drawn: blended from its state after the physics step before the latest to
    // its state now by Time::stepFraction, as a transform's drawn pose is (the wheel turns
    // evenly at any display rate).
    WheelState drawnWheel() const;
    bool wheelBlending() const { return wheelStep_ == Time::stepCount() && !(wheelFrom_ == wheel_); }

    void setMesh(MeshKind mesh);
    // Extents that are not finite or not above 0 are logged and ignored.
    void setSize(const Vec3& size);
    void setOffset(const Vec3& offset);
    void setMaterial(const Material& material);
    void setColor(const Color& color);
    void setModel(std::string model);
    // Whether the emissive colour shows now (brake and reverse lights go on and off).
    void setLit(bool lit);
    void setCastsShadow(bool casts);
    void setHidden(bool hidden);
    void setWheel(const WheelState& wheel);

    // How the game restyles a material for the appearance in force (pk::Appearance): the
    // look its name gives now, with what the visual made its own kept. Set once by the game;
    // from then on every live visual is restyled when the appearance changes, and a visual
    // restyled as it goes live, so one made or shown later wears the look in force too.
    using Restyle = std::function<Material(const Material&)>;
    static void setRestyle(Restyle restyle);
    // Takes the look in force now; marked changed only when that differs from what it wears.
    void restyle();

    // A dented body: the shell the mesh was built around and that shell as it is now, vertex
    // for vertex in the object's space. The renderer moves the model by the nearest shell
    // vertices' offsets. `now` is written in place by its owner, which calls markDented.
    void setDeformation(std::shared_ptr<const Vertices> rest, std::shared_ptr<const Vertices> now);
    void markDented() { ++dents_; markChanged(); }
    const std::shared_ptr<const Vertices>& restShape() const { return rest_; }
    const std::shared_ptr<const Vertices>& dentedShape() const { return now_; }
    // Counts the dents marked; the renderer re-uploads the deformed mesh when it moved on.
    std::uint64_t dentVersion() const { return dents_; }

    // Joins the render world while live; its handle there, -1 while not live.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    int renderHandle() const { return handle_; }

    static void reflect(Reflector<Visual>& r);

private:
    std::string meshName() const { return meshKindName(mesh_); }
    std::string surfaceOf() const { return surfaceName(material_.surface); }

    MeshKind mesh_ = MeshKind::Box;
    Vec3 size_{1.0f};
    Vec3 offset_{0.0f};
    Material material_;
    std::string model_;
    bool lit_ = true;
    bool castsShadow_ = true;
    bool hidden_ = false;
    WheelState wheel_;
    // The blend: wheel_ is the state after wheelStep_ physics steps, wheelFrom_ after wheelFromStep_.
    WheelState wheelFrom_;
    std::int64_t wheelStep_ = -1, wheelFromStep_ = -1;
    std::shared_ptr<const Vertices> rest_;
    std::shared_ptr<const Vertices> now_;
    std::uint64_t dents_ = 0;
    int handle_ = -1;
};

}  // namespace pk
