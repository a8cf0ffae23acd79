#include "platform/render/WorldPass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/CarMeshes.h"
#include "platform/render/EnvironmentCube.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MipChain.h"
#include "platform/render/SurfaceNoise.h"
#include "platform/visual/Camera.h"
#include "platform/visual/RenderWorld.h"
#include "platform/visual/Sky.h"

namespace pk {

namespace {

const Vec3 kSunDirection = glm::normalize(Vec3(-0.45f, -0.8f, -0.35f));
// The sky's colours, linear: the zenith, the haze at the horizon, the far ground below it.
constexpr Vec3 kSunColor{2.6f, 2.45f, 2.2f};
// The empty world's clear colour (the splash): the horizon as drawn.
constexpr Color kHorizon{0.80f, 0.84f, 0.88f, 1.0f};
constexpr int kEnvironmentUnit = 5;  // the texture unit the environment cube is bound to (1-4 are taken)
constexpr int kInstanceFloats = 24;  // a matrix, a colour, a glow
constexpr int kNoiseSize = 256;
// The car shade map: a square this many metres a side and texels across, centred this far
// ahead of the eye, for at most this many cars (carshade.vert's arrays).
constexpr float kCarShadeSpan = 40.0f;
constexpr int kCarShadeSize = 256;
constexpr float kCarShadeAhead = 12.0f;
constexpr int kMaxCarShades = 8;

WorldQuality gQuality;

// A surface kind with its roughness and metalness in one float: the kind is the whole part,
// the two in sixteen steps each the fraction (the instance has no room for more).
float packSurface(const Material& m) {
    const int r = static_cast<int>(std::lround(std::clamp(m.roughness, 0.0f, 1.0f) * 15.0f));
    const int k = static_cast<int>(std::lround(std::clamp(m.metalness, 0.0f, 1.0f) * 15.0f));
    return static_cast<float>(static_cast<int>(m.surface)) + static_cast<float>(r * 16 + k) / 256.0f;
}

// Builds the shape for a kind in its own unit space; instanceOf() supplies size and place. Only
// the car kinds read `model`, and sharedMesh() calls this once for each new kind and model pair.
UnitMesh unitMesh(MeshKind kind, const std::string& model) {
    switch (kind) {
        case MeshKind::Box:
            return MeshLibrary::box();
        case MeshKind::CarBody:
            return CarMeshes::body(model);
        case MeshKind::Ramp:
            return MeshLibrary::ramp();
        case MeshKind::Cylinder:
            return MeshLibrary::cylinder(14);
        case MeshKind::Cone:
            return MeshLibrary::cone(14);
        case MeshKind::CarCabin:
            return CarMeshes::cabin(model);
        case MeshKind::CarGlass:
            return CarMeshes::glass(model);
        case MeshKind::Wheel:
            return MeshLibrary::wheel(14);
        case MeshKind::BayLines:
            return MeshLibrary::bayLines();
        case MeshKind::Arrow:
            return MeshLibrary::arrow();
    }
    // Reached only by a value outside the cases above, which then shows as a box.
    return MeshLibrary::box();
}

// Whether a material's reflection needs the environment's cube: glossy enough, or a surface
// the shader makes glossy in places (a wheel's rim). A facade's windows are not: facades fill
// much of a city's frame, and the rough build gives windows the open sky worked out instead.
bool shiny(const Material& m) {
    switch (m.surface) {
        case Surface::Rubber:
        case Surface::Glass:
        case Surface::Water:
        case Surface::CarPaint:
        case Surface::Chrome:
            return true;
        default:
            return m.roughness < 0.75f;
    }
}

// Must name the same kinds for which unitMesh() uses the model. Others are looked up with an empty
// model, so they share one mesh whatever their model string says.
bool isCarPart(MeshKind kind) { return kind == MeshKind::CarBody || kind == MeshKind::CarCabin || kind == MeshKind::CarGlass; }

// Walls, kerbs, floors, containers, posts: what the still occlusion is baked from (painted
// lines and marks lie flat and hide nothing).
bool stillCandidate(const WorldInstance& w) {
    const bool kind = w.mesh == MeshKind::Box || w.mesh == MeshKind::Ramp || w.mesh == MeshKind::Cylinder;
    return kind && !w.translucent && w.castsShadow && glm::length(Vec3(w.model[1])) >= 0.05f;
}

// The bound texture read between its texels and held at its edges.
void filterSmoothly() {
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

WorldInstance instanceOf(const Visual& v) {
    const Transform& t = v.object().transform();
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.drawnPosition()) * glm::mat4_cast(t.drawnRotation());
    m = glm::scale(m, t.lossyScale());
    if (v.mesh() == MeshKind::Wheel) {
        // About the wheel's own rest position: up with the suspension, turned by the steering,
        // rolled about its axle.
        const WheelState w = v.drawnWheel();
        m = glm::translate(m, Vec3(0.0f, w.suspensionTravel, 0.0f));
        m = glm::rotate(m, glm::radians(w.steerDegrees), Vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(w.spinDegrees), Vec3(1, 0, 0));
    }
    m = glm::translate(m, v.offset());
    m = glm::scale(m, v.size());
    const Material& mat = v.material();
    const Color glow = v.lit() ? mat.emissive : Color::black();
    WorldInstance out;
    out.model = m;
    out.color = drawnColor(mat);
    if (!mat.translucent) out.color.a = 1.0f;
    out.glow = Color{glow.r, glow.g, glow.b, packSurface(mat)};
    out.mesh = v.mesh();
    out.translucent = mat.translucent;
    out.castsShadow = v.castsShadow();
    out.shiny = shiny(mat);
    return out;
}

}  // namespace

WorldPass::~WorldPass() {
    if (!gl.DeleteBuffers) return;
    for (auto& m : meshes_) {
        if (m.vertices) gl.DeleteBuffers(1, &m.vertices);
        if (m.indices) gl.DeleteBuffers(1, &m.indices);
        if (m.vao) gl.DeleteVertexArrays(1, &m.vao);
    }
    if (instanceBuffer_) gl.DeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) gl.DeleteVertexArrays(1, &skyVao_);
    if (shadowFbo_) gl.DeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) gl.DeleteTextures(1, &shadowMap_);
    if (noise_) gl.DeleteTextures(1, &noise_);
    if (stillMap_) gl.DeleteTextures(1, &stillMap_);
    if (carShadeFbo_) gl.DeleteFramebuffers(1, &carShadeFbo_);
    if (carShadeMap_) gl.DeleteTextures(1, &carShadeMap_);
}

void WorldPass::setQuality(const WorldQuality& quality) { gQuality = quality; }
const WorldQuality& WorldPass::quality() { return gQuality; }

// Only notes which GL flavour to build shaders for; the costly work waits for prepare().
bool WorldPass::init(bool desktopGl) {
    desktopGl_ = desktopGl;
    return true;
}

bool WorldPass::prepare() {
    if (readiness_ != Readiness::NotYet) return readiness_ == Readiness::Ready;
    // The sky and the lit shapes share the sky's colours, the tone curve and the encoding.
    if (!sky_.build("sky", desktopGl_, "world.glsl") || !lit_.build("lit", desktopGl_, "world.glsl") ||
        !litShiny_.build("lit", desktopGl_, "world.glsl", "SHINY") ||
        !depth_.build("shadow", desktopGl_) || !carShade_.build("carshade", desktopGl_)) {
        readiness_ = Readiness::Failed;
        Log::error("World: its shaders did not build; only the interface is drawn");
        return false;
    }
    makeSurfaceDetail();
    readiness_ = makeBuffers() ? Readiness::Ready : Readiness::Failed;
    return readiness_ == Readiness::Ready;
}

void WorldPass::makeSurfaceDetail() {
    // The surfaces' detail, made once per run, its mipmaps on the CPU (see MipChain).
    const std::vector<std::uint8_t> noise = surfaceNoise(kNoiseSize);
    if (noise_) gl.DeleteTextures(1, &noise_);
    detailFiltered_ = gQuality.filteredDetail;
    gl.GenTextures(1, &noise_);
    gl.BindTexture(GL_TEXTURE_2D, noise_);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kNoiseSize, kNoiseSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, noise.data());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (gQuality.filteredDetail) {
        int level = 0, size = kNoiseSize;
        for (const auto& mip : mipChain(noise, kNoiseSize, kNoiseSize, 4)) {
            size = std::max(size / 2, 1);
            gl.TexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, mip.data());
        }
    }
    // Unfiltered: software GL spends most of a lookup on filtering, and the fog and the
    // grain's own fineness hide what filtering would smooth.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, gQuality.filteredDetail ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, gQuality.filteredDetail ? GL_LINEAR : GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

bool WorldPass::makeBuffers() {
    gl.GenVertexArrays(1, &skyVao_);
    gl.GenBuffers(1, &instanceBuffer_);

    gl.GenFramebuffers(1, &shadowFbo_);
    fitShadowMap();
    if (!shadowMap_) {
        Log::error("World: the shadow map's framebuffer is not complete; only the interface is drawn");
        return false;
    }
    makeCarShade();
    return true;
}

void WorldPass::fitSkyEnvironment() {
    // The sky is the same in every scene until the look asks for another (high contrast):
    // baked again only then.
    const SkyLook& sky = Sky::active();
    if (skyEnvironment_.made() && sky.top == bakedSky_.top && sky.horizon == bakedSky_.horizon && sky.ground == bakedSky_.ground)
        return;
    bakedSky_ = sky;
    const auto begin = std::chrono::steady_clock::now();
    skyEnvironment_.make(EnvironmentCube::ofSky(sky, kSunDirection, kSunColor, EnvironmentMap::kSize), desktopGl_);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    char line[96];
    std::snprintf(line, sizeof line, "World: the sky's environment baked in %.1f ms", ms);
    Log::info(line);
}

bool WorldPass::probeWanted() const {
    const EnvironmentProbe* probe = EnvironmentProbe::current();
    return probe && (bakedProbe_.get() != probe || glm::distance(bakedAt_, probe->centre()) > 0.01f);
}

void WorldPass::fitEnvironment(Vec2 drawn) {
    EnvironmentProbe* probe = EnvironmentProbe::current();
    if (probeWanted()) {
        bakedProbe_ = Ref<EnvironmentProbe>(probe);
        bakedAt_ = probe->centre();
        probeBaked_ = bakeProbe(*probe, drawn);
    }
    environment_ = probe && probeBaked_ ? &probeEnvironment_ : &skyEnvironment_;
}

bool WorldPass::bakeProbe(const EnvironmentProbe& probe, Vec2 drawn) {
    const auto begin = std::chrono::steady_clock::now();
    EnvironmentCube cube;
    if (!bakeAround(probe.centre(), std::max(probe.reach, 1.0f), probe.fill, drawn, cube)) {
        Log::error("World: the environment's target is not complete; the sky's environment is used");
        return false;
    }
    probeEnvironment_.make(cube, desktopGl_);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    char line[200];
    std::snprintf(line, sizeof line, "World: the environment round \"%s\" baked in %.1f ms, shapes on %d%% of its view",
                  probe.object().name.c_str(), ms, static_cast<int>(std::lround(probeBake_.coverage() * 100.0f)));
    Log::info(line);
    return true;
}

bool WorldPass::bakeAround(Vec3 at, float reach, Color fill, Vec2 drawn, EnvironmentCube& out) {
    // What stands still round the point: no cars (the one on show among them), nothing
    // see-through, nothing whose bounds lie beyond the reach.
    std::vector<WorldInstance> kept = instances_;
    const std::vector<Batch> keptBatches = batches_;
    std::erase_if(instances_, [&](const WorldInstance& w) {
        const float radius = 0.5f * glm::length(Vec3(w.model[0] + w.model[1] + w.model[2]));
        return w.translucent || isCarPart(w.mesh) || w.mesh == MeshKind::Wheel || glm::distance(Vec3(w.model[3]), at) - radius > reach;
    });
    makeBatches();
    uploadMeshes();
    upload();
    // Lit as the frame is (the sun's maps of this frame, the still shapes' occlusion), but
    // unfogged, with no car shade, and at an exposure that keeps room above 1.
    useLit(skyEnvironment_);
    gl.Uniform1f(lit_.uniform("uExposure"), ProbeBake::kExposure);
    gl.Uniform4f(lit_.uniform("uCarShadeArea"), 0.0f, 0.0f, 0.0f, 0.0f);
    gl.Uniform3f(lit_.uniform("uEye"), at.x, at.y, at.z);
    gl.Uniform1f(lit_.uniform("uFogDensity"), 0.0f);
    litMirror_.copy(lit_, litShiny_);
    switchLit_ = true;
    const bool made = probeBake_.capture(
        at, reach * 2.0f,
        [&](const glm::mat4& viewProj) {
            for (const ShaderProgram* p : {&litShiny_, &lit_}) {
                p->use();
                gl.UniformMatrix4fv(p->uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            }
            litInUse_ = &lit_;
            drawBatches(false, false);
        },
        [&](Vec3 d) {
            return fill.a > 0.0f ? Vec3(fill.r * fill.r, fill.g * fill.g, fill.b * fill.b)
                                 : skyAlong(Sky::active(), kSunDirection, kSunColor, d);
        },
        out, target_);
    switchLit_ = false;
    gl.Viewport(0, 0, static_cast<GLsizei>(drawn.x), static_cast<GLsizei>(drawn.y));
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(0);
    instances_.swap(kept);
    batches_ = keptBatches;
    return made;
}

void WorldPass::makeCarShade() {
    gl.GenTextures(1, &carShadeMap_);
    gl.BindTexture(GL_TEXTURE_2D, carShadeMap_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCarShadeSize, kCarShadeSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    filterSmoothly();
    gl.GenFramebuffers(1, &carShadeFbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, carShadeFbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, carShadeMap_, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    if (!complete) {
        // The world is still drawn, its floors only without the cars' shade.
        Log::error("World: the car shade map's framebuffer is not complete; floors are drawn without the cars' shade");
        gl.DeleteFramebuffers(1, &carShadeFbo_);
        carShadeFbo_ = 0;
    }
}

void WorldPass::drawCarShade(const CameraView& camera) {
    carShadeOn_ = false;
    if (!gQuality.contactShade || !carShadeFbo_) return;
    // The square ahead of the eye where the player's car and its neighbours stand, moved in
    // whole texels so its edges do not crawl.
    const Vec3 forward = camera.look * Vec3(0, 0, 1);
    Vec2 ahead(forward.x, forward.z);
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec2(0.0f, 1.0f);
    const float texel = kCarShadeSpan / static_cast<float>(kCarShadeSize);
    const Vec2 centre = glm::floor((Vec2(camera.eye.x, camera.eye.z) + ahead * kCarShadeAhead) / texel) * texel;
    carShadeCorner_ = centre - Vec2(kCarShadeSpan * 0.5f);
    struct Near {
        float distance;
        const glm::mat4* model;
    };
    std::vector<Near> cars;
    for (const WorldInstance& w : instances_) {
        if (w.mesh != MeshKind::CarBody) continue;
        const float d = glm::length(Vec2(w.model[3].x, w.model[3].z) - centre);
        if (d < kCarShadeSpan * 0.75f) cars.push_back({d, &w.model});
    }
    std::sort(cars.begin(), cars.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    const int count = std::min(static_cast<int>(cars.size()), kMaxCarShades);
    float centres[kMaxCarShades * 4] = {}, xs[kMaxCarShades * 4] = {}, ys[kMaxCarShades * 4] = {}, zs[kMaxCarShades * 4] = {};
    for (int i = 0; i < count; ++i) {
        const glm::mat4& m = *cars[static_cast<std::size_t>(i)].model;
        const Vec3 c(m[3]), x(m[0] * 0.5f), y(m[1] * 0.5f), z(m[2] * 0.5f);
        // The floor under the body: the baked one where there is one below it, else the
        // body's underside less a wheel's clearance.
        const float bottom = c.y - std::abs(x.y) - std::abs(y.y) - std::abs(z.y);
        float floor = still_.heightAt(c.x, c.z);
        if (floor == StaticOcclusion::kNoFloor || floor > bottom) floor = bottom - 0.3f;
        const float* rows[] = {&c.x, &x.x, &y.x, &z.x};
        float* outs[] = {centres, xs, ys, zs};
        for (int r = 0; r < 4; ++r) std::copy(rows[r], rows[r] + 3, outs[r] + i * 4);
        centres[i * 4 + 3] = floor;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, carShadeFbo_);
    gl.Viewport(0, 0, kCarShadeSize, kCarShadeSize);
    gl.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    if (count > 0) {
        gl.Disable(GL_DEPTH_TEST);
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);  // each car's shade multiplied in
        carShade_.use();
        setStillUniforms(carShade_);
        gl.Uniform4fv(carShade_.uniform("uCarCentre"), kMaxCarShades, centres);
        gl.Uniform4fv(carShade_.uniform("uCarX"), kMaxCarShades, xs);
        gl.Uniform4fv(carShade_.uniform("uCarY"), kMaxCarShades, ys);
        gl.Uniform4fv(carShade_.uniform("uCarZ"), kMaxCarShades, zs);
        gl.Uniform4f(carShade_.uniform("uArea"), carShadeCorner_.x, carShadeCorner_.y, 1.0f / kCarShadeSpan, 1.0f / kCarShadeSpan);
        gl.BindVertexArray(skyVao_);
        gl.DrawArrays(GL_TRIANGLES, 0, 6 * count);
        ++drawCalls_;
        gl.Disable(GL_BLEND);
        gl.Enable(GL_DEPTH_TEST);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    carShadeOn_ = true;
}

void WorldPass::fitShadowMap() {
    // Two to a row, so three maps of 1024 fit the 2048 texels every GL ES 3 device can take.
    const int count = std::clamp(gQuality.shadowCascades, 1, ShadowCascades::kMost);
    const int size = std::clamp(gQuality.shadowSize, 256, count > 1 ? 1024 : 2048);
    if (shadowMap_ && size == cascades_.size() && count == cascades_.count()) return;
    if (shadowMap_) gl.DeleteTextures(1, &shadowMap_);
    cascades_.reset(count, size);
    gl.GenTextures(1, &shadowMap_);
    gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, cascades_.width(), cascades_.height(), 0, GL_DEPTH_COMPONENT,
                  GL_UNSIGNED_INT, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    if (!complete) {
        gl.DeleteTextures(1, &shadowMap_);
        shadowMap_ = 0;
    }
}

void WorldPass::warmUp(Vec2 screen, Vec2 drawn) {
    // The caller's scissor box (one pixel of the frame just shown), which the shadow pass's
    // own scissored clears put back: left off, the warm-up's last clear wipes the whole
    // frame, which the browser, having no back buffer, shows (a white splash).
    GLint box[4] = {0, 0, 0, 0};
    gl.GetIntegerv(GL_SCISSOR_BOX, box);
    warmClip_ = gl.IsEnabled(GL_SCISSOR_TEST) ? glm::ivec4(box[0], box[1], box[2], box[3]) : glm::ivec4(0);
    std::vector<WorldInstance> kept;
    kept.swap(instances_);
    const std::vector<Batch> keptBatches = batches_;
    const CameraView keptCamera = camera_;
    // Shapes of three kinds in batches of their own, opaque (casting a shadow or not) and
    // see-through, in front of a camera looking straight ahead: every pass has something to
    // draw, and batches that start deep in the instance buffer are among them (software GL
    // builds the vertex stage again for those).
    camera_ = CameraView{};
    camera_.look = identityRotation();
    const glm::mat4 ahead = glm::scale(glm::translate(glm::mat4(1.0f), camera_.eye + Vec3(0, 0, 6)), Vec3(4.0f));
    // Software GL builds a shape program's vertex stage apart by what drew the mesh last: the
    // lit pass's for a mesh nothing drew before (a shape casting no shadow), so two kinds cast
    // none, one plain and one shiny; the sun's maps' after the lit pass (below).
    for (MeshKind kind : {MeshKind::Box, MeshKind::CarBody, MeshKind::Wheel, MeshKind::Cylinder, MeshKind::Cone})
        for (int k = 0; k < 4; ++k) {
            const bool shadowless = kind == MeshKind::Cylinder || kind == MeshKind::Cone;
            WorldInstance shape;
            shape.model = ahead;
            shape.mesh = kind;  // the car shade pass looks for bodies by their kind
            shape.meshId = sharedMesh(kind, std::string());
            shape.translucent = k == 3;
            shape.castsShadow = k < 2 && !shadowless;
            // Both builds of the lit shader, opaque and see-through.
            shape.shiny = shadowless ? kind == MeshKind::Cone : k != 1 && !(kind == MeshKind::Wheel && k == 3);
            shape.color = Color{0.5f, 0.5f, 0.5f, shape.translucent ? 0.5f : 1.0f};
            instances_.push_back(shape);
        }
    std::stable_sort(instances_.begin(), instances_.end(),
                     [](const WorldInstance& a, const WorldInstance& b) { return a.translucent < b.translucent; });
    makeBatches();
    // Twice, every pass whole: a frame's sun's maps draw the meshes the last frame's lit pass
    // drew (the menu's first frame stalled 12-22 ms on that vertex stage when the start-up
    // drew its frame once).
    for (int round = 0; round < 2; ++round) {
        cascades_.forget();
        frameDrawn_ = false;
        submit(screen, drawn);
    }
    // Most frames in play draw only the near map, clearing only its square of the texture (a
    // scissored clear, which software GL may do by drawing): that once too.
    if (cascades_.count() > 1) {
        drawShadows(1u);
        gl.Viewport(0, 0, static_cast<GLsizei>(drawn.x), static_cast<GLsizei>(drawn.y));
    }
    // An environment's bake round the shapes, into its own target: its states too.
    if (!bakeWarmed_) {
        EnvironmentCube unused;
        gl.Disable(GL_SCISSOR_TEST);  // the bake's target is small: the caller's pixel would leave it empty
        bakeWarmed_ = bakeAround(camera_.eye, 20.0f, Color::clear(), drawn, unused);
        gl.Enable(GL_SCISSOR_TEST);
    }
    instances_.swap(kept);
    batches_ = keptBatches;
    camera_ = keptCamera;
    // The next frame is drawn whole, the sun's maps with it.
    drawnInstances_.clear();
    cascades_.forget();
    frameDrawn_ = false;
    warmClip_ = glm::ivec4(0);
}

void WorldPass::gather(Engine&) {
    instances_.clear();
    const auto& entries = RenderWorld::shared().entries();
    if (cache_.size() < entries.size()) cache_.resize(entries.size());
    // What the visuals that left kept is given back first, for those still here to take.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Cached& c = cache_[i];
        if (c.generation == entries[i].generation && entries[i].visual) continue;
        release(c);
        stillDirty_ = stillDirty_ || c.still;
        c = Cached{};
        c.generation = entries[i].generation;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Visual* v = entries[i].visual.get();
        Cached& c = cache_[i];
        if (!v || v->hidden()) {
            stillDirty_ = stillDirty_ || c.still;
            c.still = false;
            continue;
        }
        const Transform& t = v->object().transform();
        const std::uint64_t tv = t.version();
        // A pose blending between physics steps is drawn somewhere new each frame.
        if (c.visualVersion != v->version() || c.transformVersion != tv || t.blending() || v->wheelBlending()) {
            const WorldInstance made = instanceOf(*v);
            const bool moved = made.model != c.instance.model || made.mesh != c.instance.mesh;
            if (c.visualVersion != ~0ull && made.model != c.instance.model) ++c.remade;
            stillDirty_ = stillDirty_ || (c.still && moved);
            c.instance = made;
            c.instance.meshId = sharedMesh(v->mesh(), isCarPart(v->mesh()) ? v->model() : std::string());
            c.visualVersion = v->version();
            c.transformVersion = tv;
            c.dentVersion = ~0ull;
        }
        if (c.dentVersion != v->dentVersion()) dent(*v, c);
        if (c.dentedMesh >= 0) c.instance.meshId = c.dentedMesh;
        instances_.push_back(c.instance);
        const bool still = c.remade < 2 && !t.blending() && stillCandidate(c.instance);
        stillDirty_ = stillDirty_ || still != c.still;
        c.still = still;
    }
    gatherStill();
    std::stable_sort(instances_.begin(), instances_.end(), [](const WorldInstance& a, const WorldInstance& b) {
        if (a.translucent != b.translucent) return !a.translucent;
        if (a.shiny != b.shiny) return !a.shiny;
        if (a.meshId != b.meshId) return a.meshId < b.meshId;
        return a.castsShadow > b.castsShadow;
    });
    makeBatches();
}

void WorldPass::gatherStill() {
    ++framesSinceBake_;
    if (!stillDirty_) return;
    std::vector<StaticOcclusion::Shape> shapes;
    for (const Cached& c : cache_)
        if (c.still) shapes.push_back({c.instance.model, c.instance.mesh});
    // At most twice a second while the same shapes move, so a pile of barriers knocked over
    // one by one costs a few bakes; at once when shapes come or go (a level's load).
    if (framesSinceBake_ < 30 && shapes.size() == stillShapes_.size()) return;
    stillDirty_ = false;
    framesSinceBake_ = 0;
    stillShapes_ = std::move(shapes);
    still_ = StaticOcclusion::bake(stillShapes_);
    stillUploaded_ = false;
    ++stillBakes_;
}

void WorldPass::uploadStill() {
    if (stillUploaded_) return;
    stillUploaded_ = true;
    if (!stillMap_) gl.GenTextures(1, &stillMap_);
    gl.BindTexture(GL_TEXTURE_2D, stillMap_);
    // One open cell where nothing is baked, so the shader reads the sky as seen.
    constexpr int k = StaticOcclusion::kChannels;
    std::vector<float> cells = {1.0f, StaticOcclusion::kNoFloor, 1.0f};
    int w = 1, h = 1;
    if (!still_.empty()) {
        // Whole powers of two, the last column and row repeated out to them (as the edge's
        // clamp reads them): software GL builds the lit program again for a texture of
        // another shape, which a level's grid would otherwise be after the start-up's empty one.
        w = static_cast<int>(std::bit_ceil(static_cast<unsigned>(still_.width())));
        h = static_cast<int>(std::bit_ceil(static_cast<unsigned>(still_.depth())));
        cells.assign(static_cast<std::size_t>(w) * h * k, 0.0f);
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                const std::size_t from = (static_cast<std::size_t>(std::min(z, still_.depth() - 1)) * still_.width() +
                                          static_cast<std::size_t>(std::min(x, still_.width() - 1))) * k;
                const std::size_t to = (static_cast<std::size_t>(z) * w + x) * k;
                std::copy_n(still_.cells().begin() + static_cast<std::ptrdiff_t>(from), k, cells.begin() + static_cast<std::ptrdiff_t>(to));
            }
        stillFit_ = Vec2(static_cast<float>(still_.width()) / w, static_cast<float>(still_.depth()) / h);
    } else {
        stillFit_ = Vec2(1.0f);
    }
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, w, h, 0, GL_RGB, GL_FLOAT, cells.data());
    filterSmoothly();
}

void WorldPass::setStillUniforms(const ShaderProgram& program) {
    gl.ActiveTexture(GL_TEXTURE3);
    uploadStill();
    gl.BindTexture(GL_TEXTURE_2D, stillMap_);
    gl.Uniform1i(program.uniform("uStill"), 3);
    // The grid's outer edge (half a cell past the first and last cells' centres) and one over
    // its extents; an empty grid covers nothing.
    const float cell = still_.cell();
    const Vec2 from = still_.corner() - Vec2(cell * 0.5f);
    const Vec2 span = Vec2(static_cast<float>(still_.width()), static_cast<float>(still_.depth())) * cell;
    if (still_.empty())
        gl.Uniform4f(program.uniform("uStillArea"), 1.0e6f, 1.0e6f, 0.0f, 0.0f);
    else
        gl.Uniform4f(program.uniform("uStillArea"), from.x, from.y, 1.0f / span.x, 1.0f / span.y);
    gl.Uniform1f(program.uniform("uStillCell"), cell);
    gl.Uniform2f(program.uniform("uStillFit"), stillFit_.x, stillFit_.y);
}

void WorldPass::makeBatches() {
    batches_.clear();
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        const WorldInstance& w = instances_[i];
        if (!batches_.empty() && batches_.back().mesh == w.meshId && batches_.back().translucent == w.translucent &&
            batches_.back().castsShadow == w.castsShadow && batches_.back().shiny == w.shiny) {
            ++batches_.back().count;
        } else {
            batches_.push_back(Batch{w.meshId, w.translucent, w.castsShadow, w.shiny, i, 1});
        }
    }
}

// Returns the slot for a kind and model, building the shape on first use. The new id is the
// current length of meshes_, so the slot must be appended straight away. Appending can move every
// slot: keep the id across this call, not a reference.
int WorldPass::sharedMesh(MeshKind kind, const std::string& model) {
    auto [it, added] = shared_.try_emplace({kind, model}, static_cast<int>(meshes_.size()));
    if (added) {
        meshes_.emplace_back();
        meshes_.back().shape = unitMesh(kind, model);
    }
    return it->second;
}

// Gives a damaged visual its own copy of its mesh, bent to follow the dented shell, or hands that
// copy back once the shell no longer counts as dented. It needs both shells present, not empty and
// equal in length, since their points are matched by index.
void WorldPass::dent(const Visual& v, Cached& c) {
    c.dentVersion = v.dentVersion();
    const auto& rest = v.restShape();
    const auto& now = v.dentedShape();
    // A body still on the shell it was given (shared by every car of its kind) is undented.
    const bool dented = rest && now && rest != now && !rest->empty() && rest->size() == now->size();
    if (!dented) {
        // The slot and its GL buffers stay for the next dented visual to take over.
        if (c.dentedMesh >= 0) meshes_[static_cast<std::size_t>(c.dentedMesh)].free = true;
        c.dentedMesh = -1;
        return;
    }
    const int baseId = sharedMesh(v.mesh(), isCarPart(v.mesh()) ? v.model() : "");
    if (c.dentedMesh < 0) {
        const auto slot = std::find_if(meshes_.begin(), meshes_.end(), [](const MeshSlot& m) { return m.free; });
        if (slot != meshes_.end()) {
            slot->free = false;
            c.dentedMesh = static_cast<int>(slot - meshes_.begin());
        } else {
            c.dentedMesh = static_cast<int>(meshes_.size());
            meshes_.emplace_back();
        }
        // Pairs from an earlier dent are dropped, so they are worked out again with the current
        // size and offset.
        c.nearest.clear();
    }
    // Taken only now: making the slot may have moved every shape.
    const UnitMesh& base = meshes_[static_cast<std::size_t>(baseId)].shape;
    // Each corner of the drawn shape, in the object's space, moves with its nearest shell vertex.
    const Vec3 size = v.size(), offset = v.offset();
    const std::size_t corners = base.vertexCount();
    // Pairing compares each corner with each shell point, so it is kept between dents and redone
    // only when the corner count differs. It uses the rest shell, so a corner keeps its partner
    // however far that point is pushed.
    if (c.nearest.size() != corners) {
        c.nearest.assign(corners, 0);
        for (std::size_t k = 0; k < corners; ++k) {
            const float* p = &base.vertices[k * UnitMesh::kStride];
            const Vec3 at = offset + size * Vec3(p[0], p[1], p[2]);
            float best = std::numeric_limits<float>::max();
            for (std::size_t i = 0; i < rest->size(); ++i) {
                const Vec3 d = (*rest)[i] - at;
                const float d2 = glm::dot(d, d);
                if (d2 < best) best = d2, c.nearest[k] = static_cast<std::uint32_t>(i);
            }
        }
    }
    MeshSlot& slot = meshes_[static_cast<std::size_t>(c.dentedMesh)];
    // Starts from the undented shape every time. The shifts below are measured from rest, so
    // adding them to an already bent copy would count old dents twice.
    slot.shape = base;
    for (std::size_t k = 0; k < corners; ++k) {
        float* p = &slot.shape.vertices[k * UnitMesh::kStride];
        const std::uint32_t i = c.nearest[k];
        // Shell points are in the object's space but mesh corners are in unit space, and the model
        // matrix applies the size later. With a size of 2, a shell point pushed 0.1 moves the
        // corner 0.05, which is drawn as 0.1.
        const Vec3 moved = Vec3(p[0], p[1], p[2]) + ((*now)[i] - (*rest)[i]) / size;
        // A size of zero on an axis makes the division infinite or NaN; such a corner stays at its
        // undented place.
        if (!std::isfinite(moved.x) || !std::isfinite(moved.y) || !std::isfinite(moved.z)) continue;
        p[0] = moved.x, p[1] = moved.y, p[2] = moved.z;
    }
    // The copied normals belong to the undented faces, so they are redone before the shape is
    // marked for upload.
    slot.shape.flatNormals();
    slot.dirty = true;
}

void WorldPass::release(Cached& c) {
    if (c.dentedMesh >= 0) meshes_[static_cast<std::size_t>(c.dentedMesh)].free = true;
    c.dentedMesh = -1;
}

// Sends changed shapes to GL, creating their vertex array and buffers on first use. Free slots are
// skipped, as no batch draws them.
void WorldPass::uploadMeshes() {
    for (MeshSlot& b : meshes_) {
        if (!b.dirty || b.free) continue;
        b.dirty = false;
        if (!b.vao) {
            gl.GenVertexArrays(1, &b.vao);
            gl.GenBuffers(1, &b.vertices);
            gl.GenBuffers(1, &b.indices);
            gl.BindVertexArray(b.vao);
            gl.BindBuffer(GL_ARRAY_BUFFER, b.vertices);
            constexpr GLsizei stride = UnitMesh::kStride * sizeof(float);
            gl.EnableVertexAttribArray(0);
            gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            gl.EnableVertexAttribArray(1);
            gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
            // The tint follows three position and three normal floats, hence byte 24.
            gl.EnableVertexAttribArray(8);
            gl.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
            // The vertex array remembers its index buffer, so binding the array again is enough to
            // reach it on later uploads.
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
            // Only the per-instance stepping is fixed here. Where these attributes read from
            // depends on the batch, so drawBatches() sets that.
            for (GLuint a = 2; a < 8; ++a) {
                gl.EnableVertexAttribArray(a);
                gl.VertexAttribDivisor(a, 1);
            }
        } else {
            gl.BindVertexArray(b.vao);
        }
        gl.BindBuffer(GL_ARRAY_BUFFER, b.vertices);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.shape.vertices.size() * sizeof(float)), b.shape.vertices.data(),
                      GL_DYNAMIC_DRAW);
        // Indices are two bytes each, matching GL_UNSIGNED_SHORT in drawBatches(), so a shape
        // cannot address more than 65536 vertices.
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.shape.indices.size() * 2), b.shape.indices.data(),
                      GL_STATIC_DRAW);
        b.count = static_cast<GLsizei>(b.shape.indices.size());
    }
    // Unbound so that a later index buffer binding cannot change the last mesh's vertex array.
    gl.BindVertexArray(0);
}

// Packs the instances in sorted order, which is what lets a batch's `first` serve as an offset
// into the buffer.
void WorldPass::upload() {
    instanceData_.resize(instances_.size() * kInstanceFloats);
    float* out = instanceData_.data();
    for (const WorldInstance& w : instances_) {
        const float* m = glm::value_ptr(w.model);
        out = std::copy(m, m + 16, out);
        *out++ = w.color.r, *out++ = w.color.g, *out++ = w.color.b, *out++ = w.color.a;
        *out++ = w.glow.r, *out++ = w.glow.g, *out++ = w.glow.b, *out++ = w.glow.a;
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t bytes = instanceData_.size() * sizeof(float);
    if (bytes > instanceCapacity_) {
        // Grows to twice the need, so a slowly filling world does not reallocate each frame. 100
        // instances take 9600 bytes and reserve 19200, enough for 200; a single one gets the 4096
        // minimum.
        instanceCapacity_ = std::max<std::size_t>(bytes * 2, 4096);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
}

void WorldPass::useLitFor(bool shiny) {
    const ShaderProgram& p = shiny ? litShiny_ : lit_;
    if (litInUse_ == &p) return;
    p.use();
    litInUse_ = &p;
}

void WorldPass::drawBatches(bool translucent, bool shadowPass) {
    for (const Batch& b : batches_) {
        if (b.translucent != translucent || (shadowPass && !b.castsShadow)) continue;
        if (switchLit_ && !shadowPass) useLitFor(b.shiny);
        const MeshSlot& mesh = meshes_[static_cast<std::size_t>(b.mesh)];
        gl.BindVertexArray(mesh.vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // GL ES 3.0 has no base instance: the batch's instances are reached by offset.
        const std::size_t base = b.first * kInstanceFloats * sizeof(float);
        for (GLuint a = 0; a < 6; ++a)
            gl.VertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(base + a * 16)));
        gl.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(b.count));
        ++drawCalls_;
    }
}

WorldPass::CameraView WorldPass::cameraOf(Engine&) {
    CameraView view;
    view.look = glm::quatLookAtLH(glm::normalize(Vec3(0, -0.5f, 1)), Vec3(0, 1, 0));
    if (const Camera* camera = Camera::main()) {
        view.eye = camera->eye();
        view.look = camera->look();
        view.fieldOfView = camera->drawnFieldOfView();
    }
    return view;
}

// The lit program in use with what every frame's lit shapes read alike: the sky, the sun's
// maps, the surface noise, `environment`'s light, the still shapes' occlusion and the car shade.
void WorldPass::useLit(const EnvironmentMap& environment) {
    lit_.use();
    setSkyUniforms(lit_);
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
    gl.Uniform1i(lit_.uniform("uShadow"), 1);
    gl.ActiveTexture(GL_TEXTURE2);
    gl.BindTexture(GL_TEXTURE_2D, noise_);
    gl.Uniform1i(lit_.uniform("uNoise"), 2);
    environment.use(lit_, kEnvironmentUnit);
    setShadowUniforms();
    setStillUniforms(lit_);
    gl.ActiveTexture(GL_TEXTURE4);
    gl.BindTexture(GL_TEXTURE_2D, carShadeMap_);
    gl.Uniform1i(lit_.uniform("uCarShade"), 4);
    gl.Uniform1f(lit_.uniform("uDetail"), gQuality.surfaceDetail ? 1.0f : 0.0f);
}

void WorldPass::setSkyUniforms(const ShaderProgram& program) const {
    const SkyLook& sky = Sky::active();
    gl.Uniform3f(program.uniform("uSkyTop"), sky.top.x, sky.top.y, sky.top.z);
    gl.Uniform3f(program.uniform("uSkyHorizon"), sky.horizon.x, sky.horizon.y, sky.horizon.z);
    gl.Uniform3f(program.uniform("uSkyGround"), sky.ground.x, sky.ground.y, sky.ground.z);
    gl.Uniform3f(program.uniform("uSun"), kSunDirection.x, kSunDirection.y, kSunDirection.z);
    gl.Uniform3f(program.uniform("uSunColor"), kSunColor.x, kSunColor.y, kSunColor.z);
    gl.Uniform1f(program.uniform("uExposure"), 1.0f);
}

ShadowCascades::Covers WorldPass::shadowCovers(const CameraView& camera, Vec2 screen) const {
    return ShadowCascades::fitAll(camera.eye, camera.look * Vec3(0, 0, 1), camera.fieldOfView, screen.x / std::max(screen.y, 1.0f),
                                  gQuality.shadowDistance, cascades_.count(), cascades_.size(), kSunDirection);
}

void WorldPass::drawShadows(unsigned cascades) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    const unsigned every = (1u << cascades_.count()) - 1;
    if ((cascades & every) == every) gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.5f, 2.0f);
    depth_.use();
    for (int i = 0; i < cascades_.count(); ++i) {
        if (!(cascades & (1u << i))) continue;
        const glm::ivec3 tile = cascades_.tile(i);
        gl.Viewport(tile.x, tile.y, tile.z, tile.z);
        if ((cascades & every) != every) {
            // Only this map's square: the others keep what they hold.
            gl.Enable(GL_SCISSOR_TEST);
            gl.Scissor(tile.x, tile.y, tile.z, tile.z);
            gl.Clear(GL_DEPTH_BUFFER_BIT);
            if (warmClip_.z > 0) gl.Scissor(warmClip_.x, warmClip_.y, warmClip_.z, warmClip_.w);
            else gl.Disable(GL_SCISSOR_TEST);
        }
        gl.UniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(cascades_.drawn(i).viewProj));
        drawBatches(false, true);
    }
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
}

void WorldPass::setShadowUniforms() {
    const ShadowCascades::Lookup look = cascades_.lookup();
    constexpr int n = ShadowCascades::kMost;
    gl.UniformMatrix4fv(lit_.uniform("uSunViewProj"), 1, GL_FALSE, glm::value_ptr(cascades_.drawn(0).viewProj));
    gl.Uniform4fv(lit_.uniform("uCascadeScale"), n, glm::value_ptr(look.scale[0]));
    gl.Uniform4fv(lit_.uniform("uCascadeOffset"), n, glm::value_ptr(look.offset[0]));
    gl.Uniform2f(lit_.uniform("uCascadeBand"), look.band.x, look.band.y);
    gl.Uniform2f(lit_.uniform("uShadowTile"), look.tile.x, look.tile.y);
    gl.Uniform1f(lit_.uniform("uShadowTexel"), 1.0f / static_cast<float>(cascades_.size()));
    // The shadow fades out towards the edge of the farthest map's circle.
    const ShadowCover& far = cascades_.drawn(cascades_.count() - 1);
    gl.Uniform3f(lit_.uniform("uShadowCentre"), far.centre.x, far.centre.y, far.centre.z);
    gl.Uniform1f(lit_.uniform("uShadowRadius"), far.radius);
}

void WorldPass::draw(Engine& engine, Vec2 screen) {
    collect(engine, screen);
    submit(screen);
}

bool WorldPass::collect(Engine& engine, Vec2 screen) {
    gather(engine);
    camera_ = cameraOf(engine);
    frame_ = engine.framesRun();
    const bool reshaped = std::any_of(meshes_.begin(), meshes_.end(), [](const MeshSlot& m) { return m.dirty && !m.free; });
    // A far shadow map left for this frame is drawn even when nothing else changed.
    return reshaped || screen != drawnScreen_ || !(camera_ == drawnCamera_) || !(gQuality == drawnQuality_) ||
           instances_ != drawnInstances_ || cascades_.waiting();
}

void WorldPass::submit(Vec2 screen) { submit(screen, screen); }

void WorldPass::submit(Vec2 screen, Vec2 drawn) {
    drawCalls_ = 0;
    // The car shade map still holds this frame when nothing it saw moved (an interface-only
    // change); a sun's map when its cover is the same and nothing moved (that, or a camera
    // move too small to shift a far map).
    const bool unchanged = frameDrawn_ && instances_ == drawnInstances_ && camera_ == drawnCamera_ &&
                           screen == drawnScreen_ && gQuality == drawnQuality_;
    const bool reshaped = std::any_of(meshes_.begin(), meshes_.end(), [](const MeshSlot& m) { return m.dirty && !m.free; });
    if (reshaped || instances_ != drawnInstances_) ++worldVersion_;
    drawnInstances_ = instances_;
    drawnCamera_ = camera_;
    drawnScreen_ = screen;
    drawnQuality_ = gQuality;
    gl.ClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.0f);
    gl.ClearDepthf(1.0f);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // An empty world (the splash) is the horizon's colour: drawing the sky there would
    // only cost a shader compile on the way to the first frame.
    if (instances_.empty() || !prepare()) return;
    fitShadowMap();
    if (!shadowMap_) return;
    // A preset changed in play: the detail made again with or without its filtering.
    if (gQuality.filteredDetail != detailFiltered_) makeSurfaceDetail();
    fitSkyEnvironment();
    const unsigned cascades = cascades_.plan(shadowCovers(camera_, screen), worldVersion_, frame_);
    const unsigned all = (1u << kPassCount) - 1;
    unsigned passes = all;
    if (!cascades) passes &= ~kShadowPass;
    if (unchanged) passes &= ~kCarShadePass;
    // A probe to bake: the sun's maps first, so the bake is shadowed as the frame is.
    if (probeWanted()) {
        drawPasses(camera_, drawn, passes & (kShadowPass | kCarShadePass), cascades);
        passes &= ~(kShadowPass | kCarShadePass);
    }
    fitEnvironment(drawn);
    drawPasses(camera_, drawn, passes, cascades);
    frameDrawn_ = true;
}

void WorldPass::drawPasses(const CameraView& camera, Vec2 screen, unsigned passes, unsigned cascades) {
    const Vec3 eye = camera.eye;
    const Quat look = camera.look;
    const float fov = camera.fieldOfView;
    const Vec3 forward = look * Vec3(0, 0, 1);
    const Vec3 up = look * Vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(eye, eye + forward, up);
    // The world is left-handed (x right, y up, z forward); a right-handed look-at would
    // mirror it, so the projection flips x back.
    const glm::mat4 proj = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1)) * glm::perspective(glm::radians(fov), screen.x / std::max(screen.y, 1.0f), 0.3f, 600.0f);
    const glm::mat4 viewProj = proj * view;

    uploadMeshes();
    upload();

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    if (passes & kShadowPass) {
        drawShadows(cascades);
        gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    }
    if (passes & kCarShadePass) {
        drawCarShade(camera);
        gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    }
    if (!(passes & (kOpaquePass | kSeeThroughPass | kSkyPass))) {
        gl.BindVertexArray(0);
        return;
    }

    useLit(*environment_);
    gl.UniformMatrix4fv(lit_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.Uniform3f(lit_.uniform("uEye"), eye.x, eye.y, eye.z);
    gl.Uniform1f(lit_.uniform("uFogDensity"), Sky::active().haze);
    if (carShadeOn_)
        gl.Uniform4f(lit_.uniform("uCarShadeArea"), carShadeCorner_.x, carShadeCorner_.y, 1.0f / kCarShadeSpan, 1.0f / kCarShadeSpan);
    else
        gl.Uniform4f(lit_.uniform("uCarShadeArea"), 0.0f, 0.0f, 0.0f, 0.0f);
    litMirror_.copy(lit_, litShiny_);
    litInUse_ = &litShiny_;
    switchLit_ = true;
    if (passes & kOpaquePass) drawBatches(false, false);
    // The sky after the opaque shapes, only where none stands (the depth is still clear
    // there): its shading is paid for the pixels that show it, not for the whole screen.
    if (passes & kSkyPass) {
        sky_.use();
        setSkyUniforms(sky_);
        const glm::mat4 inv = glm::inverse(viewProj);
        gl.UniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
        gl.DepthMask(GL_FALSE);
        gl.BindVertexArray(skyVao_);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        gl.DepthMask(GL_TRUE);
        ++drawCalls_;
        lit_.use();  // the see-through shapes are lit as the opaque ones
        litInUse_ = &lit_;
    }
    // See-through things last, blended over what is behind them, leaving the depth alone.
    if (passes & kSeeThroughPass) {
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        drawBatches(true, false);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
    }
    switchLit_ = false;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(0);
}

}  // namespace pk
