#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/EnvironmentMap.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/ProbeBake.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/ShadowCascades.h"
#include "platform/render/StaticOcclusion.h"
#include "platform/render/UniformMirror.h"
#include "platform/ui/Color.h"
#include "platform/visual/EnvironmentProbe.h"
#include "platform/visual/Sky.h"
#include "platform/visual/Visual.h"

namespace pk {

class Component;
class Engine;

// One shape of the world to draw: its mesh kind, world matrix (the unit mesh scaled to the
// visual's size), colour, the light it gives off and its surface.
struct WorldInstance {
    glm::mat4 model{1.0f};
    Color color;
    Color glow;  // rgb: emissive light; a: the surface kind
    MeshKind mesh = MeshKind::Box;
    int meshId = 0;  // the shape drawn: its kind and car model, or a dented body's own
    bool translucent = false;
    bool castsShadow = true;
    bool shiny = false;  // reflects its surround sharply enough to need the environment's cube
    friend bool operator==(const WorldInstance&, const WorldInstance&) = default;
};

// The look's costly parts, for the quality presets to set.
struct WorldQuality {
    int shadowCascades = 2;       // the sun's shadow maps, nearest sharpest (1 to 3)
    int shadowSize = 512;         // each of them, texels square (a power of two)
    float shadowDistance = 42.0f; // metres ahead of the eye they cover together
    bool surfaceDetail = true;    // procedural grain, joints, wear, windows
    bool filteredDetail = false;  // that detail filtered and mipmapped (smoother, dearer)
    bool contactShade = true;     // floors darkened under and round the cars near the eye (the car shade map)
    friend bool operator==(const WorldQuality&, const WorldQuality&) = default;
};

// The 3D world: a sky with fog towards the horizon, a sun with cascaded shadow maps, ambient
// light and reflections from an environment baked from the sky (or a probe's), flat-shaded low-poly shapes from every visual component, drawn instanced:
// one draw call per shape and pass (a dented body is a shape of its own), each at its drawn
// pose (blended between physics steps). The frame is seen through Camera::main().
class WorldPass {
public:
    WorldPass() = default;
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    // Only notes the context's kind: the splash draws no world, so the shaders and the shadow
    // map are made by prepare, after the first frame or when the world first has something.
    bool init(bool desktopGl);
    static void setQuality(const WorldQuality& quality);
    static const WorldQuality& quality();
    // Builds the GPU side once; false (logged once) when it cannot, and the world then shows
    // only its clear colour.
    bool prepare();
    // Draws a few shapes through every pass, as submit draws a frame, into the framebuffer
    // bound (under the scissor the caller set): software GL compiles a program for each state
    // at its first draw there, so the start-up pays for it instead of a level's first frame.
    // What the frame shows is left as it was.
    void warmUp(Vec2 screen, Vec2 drawn);
    // collect, then submit.
    void draw(Engine& engine, Vec2 screen);
    // Works out what the frame shows, without GL, and answers whether it differs from the
    // frame submitted last (its shapes, their shades, the camera, the screen, the quality).
    bool collect(Engine& engine, Vec2 screen);
    // Draws what collect found, into the framebuffer bound (the screen's, or a smaller
    // target whose `drawn` pixels stand for a `screen` that size).
    void submit(Vec2 screen);
    void submit(Vec2 screen, Vec2 drawn);
    // The framebuffer submit draws into (0: the screen's).
    void setTarget(GLuint framebuffer) { target_ = static_cast<GLint>(framebuffer); }

    int drawCalls() const { return drawCalls_; }
    int objects() const { return static_cast<int>(instances_.size()); }

    struct CameraView {
        Vec3 eye{0.0f, 8.0f, -12.0f};
        Quat look{1.0f, 0.0f, 0.0f, 0.0f};
        float fieldOfView = 60.0f;
        friend bool operator==(const CameraView&, const CameraView&) = default;
    };
    // Where the frame is seen from: the main camera's drawn pose (a default view without one).
    static CameraView cameraOf(Engine& engine);

    // What the frame shows, without GL: the render world's entries; an entry is worked out
    // again only when its visual or its transform was marked changed since the last frame, or
    // while its pose blends between physics steps.
    void gather(Engine& engine);
    const std::vector<WorldInstance>& instances() const { return instances_; }
    // The shape an instance draws, as the renderer will upload it.
    const UnitMesh& shape(int meshId) const { return meshes_[static_cast<std::size_t>(meshId)].shape; }
    // The still shapes' occlusion over the floors, baked by gather when those shapes changed
    // (a level's load), and how many times it was.
    const StaticOcclusion& stillOcclusion() const { return still_; }
    int stillBakes() const { return stillBakes_; }
    const std::vector<StaticOcclusion::Shape>& stillShapes() const { return stillShapes_; }

private:
    struct Cached {
        std::uint32_t generation = 0;  // of the render world's entry it was made for
        std::uint64_t visualVersion = ~0ull;
        std::uint64_t transformVersion = ~0ull;
        std::uint64_t dentVersion = ~0ull;
        int dentedMesh = -1;                // this body's own shape once dented
        int remade = 0;                     // times its instance changed after it was first made
        bool still = false;                 // among the still shapes baked
        std::vector<std::uint32_t> nearest;  // per shape vertex: the nearest shell vertex at rest
        WorldInstance instance;
    };
    struct MeshSlot {
        UnitMesh shape;
        bool dirty = true;  // the shape changed since it was uploaded
        bool free = false;  // a dented body's slot whose body is gone
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei count = 0;
    };
    int sharedMesh(MeshKind kind, const std::string& model);
    void dent(const Visual& v, Cached& c);
    void release(Cached& c);  // gives back a dented body's own shape
    void uploadMeshes();
    void upload();
    void drawBatches(bool translucent, bool shadowPass);
    void makeBatches();
    void makeSurfaceDetail();
    bool makeBuffers();
    // The sky's environment, baked again only when the sky changed.
    void fitSkyEnvironment();
    // The environment the frame is lit by: the live probe's (baked the first frame it is live,
    // again when it moves), else the sky's.
    bool probeWanted() const;
    // `drawn`: the frame's viewport, set again after a bake.
    void fitEnvironment(Vec2 drawn);
    bool bakeProbe(const EnvironmentProbe& probe, Vec2 drawn);
    // Draws what stands round `at` into `out` (`fill` where nothing does; clear: the sky).
    bool bakeAround(Vec3 at, float reach, Color fill, Vec2 drawn, EnvironmentCube& out);
    enum Pass : unsigned { kSkyPass = 1, kShadowPass = 2, kOpaquePass = 4, kSeeThroughPass = 8, kCarShadePass = 16 };
    static constexpr int kPassCount = 5;
    // `cascades`: the sun's maps the shadow pass draws, a bit each.
    void drawPasses(const CameraView& camera, Vec2 screen, unsigned passes, unsigned cascades);
    void drawShadows(unsigned cascades);
    void setShadowUniforms();
    void setSkyUniforms(const ShaderProgram& program) const;
    void useLit(const EnvironmentMap& environment);
    // The car shade map: the cars nearest the middle of the view, each body's occlusion of
    // the floor round it, drawn from above into a small texture the lit shader reads.
    void drawCarShade(const CameraView& camera);
    void makeCarShade();
    // The still shapes baked again when they changed; a shape that moved twice (a barrier
    // knocked over, a boom arm) counts as moving and is left out from then on.
    void gatherStill();
    void uploadStill();
    void setStillUniforms(const ShaderProgram& program);
    // The sun's maps remade at the quality's count and size when those changed.
    void fitShadowMap();
    // The sun's maps' covers for a view, as the quality asks.
    ShadowCascades::Covers shadowCovers(const CameraView& camera, Vec2 screen) const;

    ShaderProgram sky_, lit_, depth_, carShade_;
    // The lit shader's build that looks at the environment's cube, for the shiny batches; the
    // rough ones take lit_, which does not. Set up through lit_ and mirrored.
    ShaderProgram litShiny_;
    UniformMirror litMirror_;
    // Set while the lit passes draw: each batch through its build, switched as they change.
    void useLitFor(bool shiny);
    bool switchLit_ = false;
    const ShaderProgram* litInUse_ = nullptr;
    EnvironmentMap skyEnvironment_;  // the sky's, for ambient light and reflections
    SkyLook bakedSky_;
    EnvironmentMap probeEnvironment_;
    ProbeBake probeBake_;
    Ref<EnvironmentProbe> bakedProbe_;  // the probe probeEnvironment_ holds, where it stood
    Vec3 bakedAt_{0.0f};
    bool probeBaked_ = false;
    bool bakeWarmed_ = false;
    const EnvironmentMap* environment_ = &skyEnvironment_;
    bool desktopGl_ = false;
    enum class Readiness { NotYet, Ready, Failed } readiness_ = Readiness::NotYet;
    CameraView camera_;      // collect's
    // The frame submitted last.
    std::vector<WorldInstance> drawnInstances_;
    CameraView drawnCamera_;
    Vec2 drawnScreen_{-1.0f};
    WorldQuality drawnQuality_;
    bool detailFiltered_ = false;  // how the surfaces' detail was made
    bool frameDrawn_ = false;  // a frame was submitted since the start-up's warming
    ShadowCascades cascades_;
    std::uint64_t worldVersion_ = 0;  // counts the frames whose shapes differed from the last's
    std::int64_t frame_ = 0;          // collect's
    glm::ivec4 warmClip_{0};          // warmUp's scissor box while it draws (the shadow pass puts it back)
    GLint target_ = 0;          // the framebuffer the frame is drawn into
    std::vector<MeshSlot> meshes_;
    std::map<std::pair<MeshKind, std::string>, int> shared_;
    GLuint instanceBuffer_ = 0, skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0, noise_ = 0;
    StaticOcclusion still_;
    std::vector<StaticOcclusion::Shape> stillShapes_;  // what it was baked from
    bool stillDirty_ = false;  // a still shape came, went or moved since the bake
    int stillBakes_ = 0, framesSinceBake_ = 1 << 20;
    bool stillUploaded_ = false;
    Vec2 stillFit_{1.0f};  // the share of the still map's texture the grid fills
    GLuint stillMap_ = 0;
    GLuint carShadeFbo_ = 0, carShadeMap_ = 0;
    Vec2 carShadeCorner_{0.0f};
    bool carShadeOn_ = false;  // the map holds the cars of the frame drawn
    std::size_t instanceCapacity_ = 0;
    std::vector<Cached> cache_;  // by render world handle
    std::vector<WorldInstance> instances_;  // sorted: opaque first, each by mesh kind
    struct Batch {
        int mesh;
        bool translucent;
        bool castsShadow;
        bool shiny;
        std::size_t first, count;
    };
    std::vector<Batch> batches_;
    std::vector<float> instanceData_;
    int drawCalls_ = 0;
};

}  // namespace pk
