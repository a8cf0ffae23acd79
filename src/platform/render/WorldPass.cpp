#include "platform/render/WorldPass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/render/MeshLibrary.h"

namespace pk {

namespace {

const Vec3 kSunDirection = glm::normalize(Vec3(-0.45f, -0.8f, -0.35f));
constexpr Color kSkyTop{0.55f, 0.70f, 0.90f, 1.0f};
constexpr Color kHorizon{0.80f, 0.84f, 0.88f, 1.0f};
constexpr int kInstanceFloats = 24;  // a matrix, a colour, a glow

const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";
const char* kSkyFragment = R"(
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform mat4 uInvViewProj;
in vec2 vNdc;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    float up = clamp(dir.y, 0.0, 1.0);
    fragColor = vec4(mix(uHorizon, uTop, pow(up, 0.6)), 1.0);
}
)";

// Instanced shapes: attributes 0-1 the corner and its face normal, 2-5 the model matrix
// columns, 6 the colour, 7 the glow (rgb) and surface kind (a).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aGlow;
uniform mat4 uViewProj;
uniform mat4 uSunViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vSun;
out vec4 vColor;
out vec4 vGlow;
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vGlow = aGlow;
    vec4 world = m * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(transpose(inverse(mat3(m))) * aNormal);
    vSun = uSunViewProj * world;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";
const char* kLitFragment = R"(
uniform sampler2DShadow uShadow;
uniform vec3 uSun;
uniform vec3 uEye;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform float uFogDensity;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vSun;
in vec4 vColor;
in vec4 vGlow;
out vec4 fragColor;
float grain(vec3 p) { return fract(sin(dot(floor(p * 9.0), vec3(12.9898, 78.233, 37.719))) * 43758.5453); }
float shadow(vec3 n) {
    vec3 p = vSun.xyz / vSun.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - abs(dot(n, uSun)));
    float lit = 0.0;
    vec2 texel = vec2(1.0 / 2048.0);
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += texture(uShadow, vec3(p.xy + vec2(x, y) * texel * 1.5, p.z - bias));
    return lit / 9.0;
}
// Surfaces: 1 asphalt, 2 concrete, 3 hazard stripes, 4 paint, 5 metal, 6 rubber, 7 glass.
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uEye - vWorld);
    if (dot(n, toEye) < 0.0) n = -n;  // shapes are drawn from both sides
    vec3 albedo = vColor.rgb;
    int surface = int(vGlow.a + 0.5);
    if (surface == 1) albedo *= 0.96 + 0.07 * grain(vWorld * 2.0);
    else if (surface == 2) albedo *= 0.95 + 0.08 * grain(vWorld);
    else if (surface == 3) albedo = mix(albedo, vec3(0.05), step(0.5, fract((vWorld.x + vWorld.z) * 1.2)));
    float sun = max(dot(n, -uSun), 0.0) * shadow(n);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 c = albedo * (ambient * 0.75 + vec3(1.0, 0.97, 0.9) * sun * 0.7);
    if (surface == 5 || surface == 7) {
        vec3 h = normalize(toEye - uSun);
        c += vec3(0.35) * pow(max(dot(n, h), 0.0), 40.0) * sun;
    }
    c += vGlow.rgb;
    float d = length(vWorld - uEye);
    float fog = 1.0 - exp(-pow(d * uFogDensity, 1.6));
    fragColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)) * vColor.a, vColor.a);
}
)";
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0); }
)";
const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

UnitMesh unitMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box:
        case MeshKind::CarBody:
            return MeshLibrary::box();
        case MeshKind::Ramp:
            return MeshLibrary::ramp();
        case MeshKind::Cylinder:
            return MeshLibrary::cylinder(14);
        case MeshKind::Cone:
            return MeshLibrary::cone(14);
        case MeshKind::CarCabin:
        case MeshKind::CarGlass:
            return MeshLibrary::cabin();
        case MeshKind::Wheel:
            return MeshLibrary::wheel(12);
        case MeshKind::BayLines:
            return MeshLibrary::bayLines();
        case MeshKind::Arrow:
            return MeshLibrary::arrow();
    }
    return MeshLibrary::box();
}

WorldInstance instanceOf(const Visual& v) {
    const Transform& t = v.object().transform();
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    m = glm::scale(m, t.lossyScale());
    if (v.mesh() == MeshKind::Wheel) {
        // About the wheel's own rest position: up with the suspension, turned by the steering,
        // rolled about its axle.
        const WheelState& w = v.wheel();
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
    out.color = mat.color;
    if (!mat.translucent) out.color.a = 1.0f;
    out.glow = Color{glow.r, glow.g, glow.b, static_cast<float>(static_cast<int>(mat.surface))};
    out.mesh = v.mesh();
    out.translucent = mat.translucent;
    out.castsShadow = v.castsShadow();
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
}

bool WorldPass::init(bool desktopGl) {
    if (!sky_.build("sky", kSkyVertex, kSkyFragment, desktopGl) || !lit_.build("lit", kLitVertex, kLitFragment, desktopGl) ||
        !depth_.build("shadow", kDepthVertex, kDepthFragment, desktopGl))
        return false;
    gl.GenVertexArrays(1, &skyVao_);
    gl.GenBuffers(1, &instanceBuffer_);

    for (int k = 0; k < kMeshKinds; ++k) {
        const UnitMesh mesh = unitMesh(static_cast<MeshKind>(k));
        MeshBuffers& b = meshes_[k];
        gl.GenVertexArrays(1, &b.vao);
        gl.BindVertexArray(b.vao);
        gl.GenBuffers(1, &b.vertices);
        gl.BindBuffer(GL_ARRAY_BUFFER, b.vertices);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * 4), mesh.vertices.data(), GL_STATIC_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
        gl.GenBuffers(1, &b.indices);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 2), mesh.indices.data(),
                      GL_STATIC_DRAW);
        b.count = static_cast<GLsizei>(mesh.indices.size());
        for (GLuint a = 2; a < 8; ++a) {
            gl.EnableVertexAttribArray(a);
            gl.VertexAttribDivisor(a, 1);
        }
    }
    gl.BindVertexArray(0);

    gl.GenTextures(1, &shadowMap_);
    gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl.GenFramebuffers(1, &shadowFbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

void WorldPass::gather(Engine& engine) {
    instances_.clear();
    for (Visual* v : engine.all<Visual>()) {
        if (!v->enabled() || !v->object().activeInHierarchy()) continue;
        Cached& c = cache_[v];
        const std::uint64_t tv = v->object().transform().version();
        if (c.visualVersion != v->version() || c.transformVersion != tv) {
            c.instance = instanceOf(*v);
            c.visualVersion = v->version();
            c.transformVersion = tv;
        }
        instances_.push_back(c.instance);
    }
    std::stable_sort(instances_.begin(), instances_.end(), [](const WorldInstance& a, const WorldInstance& b) {
        if (a.translucent != b.translucent) return !a.translucent;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.castsShadow > b.castsShadow;
    });
    batches_.clear();
    for (std::size_t i = 0; i < instances_.size(); ++i) {
        const WorldInstance& w = instances_[i];
        if (!batches_.empty() && batches_.back().mesh == w.mesh && batches_.back().translucent == w.translucent &&
            batches_.back().castsShadow == w.castsShadow) {
            ++batches_.back().count;
        } else {
            batches_.push_back(Batch{w.mesh, w.translucent, w.castsShadow, i, 1});
        }
    }
}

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
        instanceCapacity_ = std::max<std::size_t>(bytes * 2, 4096);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
}

void WorldPass::drawBatches(bool translucent, bool shadowPass) {
    for (const Batch& b : batches_) {
        if (b.translucent != translucent || (shadowPass && !b.castsShadow)) continue;
        const MeshBuffers& mesh = meshes_[static_cast<int>(b.mesh)];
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

void WorldPass::draw(Engine& engine, Vec2 screen) {
    drawCalls_ = 0;
    gather(engine);

    // The camera: the object tagged "MainCamera", its field of view from whatever it carries.
    Vec3 eye(0.0f, 8.0f, -12.0f);
    Quat look = glm::quatLookAt(glm::normalize(Vec3(0, -0.5f, 1)), Vec3(0, 1, 0));
    float fov = 60.0f;
    if (SceneObject* camera = engine.findWithTag("MainCamera")) {
        eye = camera->transform().position();
        look = camera->transform().rotation();
        for (const auto& c : camera->components()) {
            if (!Registry::find(c->typeName())) continue;
            try {
                const Json v = Registry::field(*c, "fieldOfView");
                if (v.is_number()) fov = std::clamp(v.get<float>(), 5.0f, 150.0f);
            } catch (const std::exception&) {
            }
        }
    }
    const Vec3 forward = look * Vec3(0, 0, 1);
    const Vec3 up = look * Vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(eye, eye + forward, up);
    // The world is left-handed (x right, y up, z forward); a right-handed look-at would
    // mirror it, so the projection flips x back.
    const glm::mat4 proj = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1)) * glm::perspective(glm::radians(fov), screen.x / std::max(screen.y, 1.0f), 0.3f, 600.0f);
    const glm::mat4 viewProj = proj * view;

    gl.ClearColor(kHorizon.r, kHorizon.g, kHorizon.b, 1.0f);
    gl.ClearDepthf(1.0f);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Sky behind everything.
    gl.Disable(GL_DEPTH_TEST);
    sky_.use();
    gl.Uniform3f(sky_.uniform("uTop"), kSkyTop.r, kSkyTop.g, kSkyTop.b);
    gl.Uniform3f(sky_.uniform("uHorizon"), kHorizon.r, kHorizon.g, kHorizon.b);
    const glm::mat4 inv = glm::inverse(viewProj);
    gl.UniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    gl.BindVertexArray(skyVao_);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    if (instances_.empty()) {
        gl.BindVertexArray(0);
        return;
    }
    upload();

    // The sun's view covers the ground around what the camera looks at.
    const Vec3 focus = eye + forward * 25.0f;
    const float reach = 60.0f;
    const glm::mat4 sunView = glm::lookAt(focus - kSunDirection * 120.0f, focus, std::abs(kSunDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    const glm::mat4 sunProj = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1)) * glm::ortho(-reach, reach, -reach, reach, 1.0f, 300.0f);
    const glm::mat4 sunViewProj = sunProj * sunView;

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl.Viewport(0, 0, kShadowSize, kShadowSize);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.5f, 2.0f);
    depth_.use();
    gl.UniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(sunViewProj));
    drawBatches(false, true);
    gl.Disable(GL_POLYGON_OFFSET_FILL);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));

    lit_.use();
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, shadowMap_);
    gl.Uniform1i(lit_.uniform("uShadow"), 1);
    gl.UniformMatrix4fv(lit_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.UniformMatrix4fv(lit_.uniform("uSunViewProj"), 1, GL_FALSE, glm::value_ptr(sunViewProj));
    gl.Uniform3f(lit_.uniform("uSun"), kSunDirection.x, kSunDirection.y, kSunDirection.z);
    gl.Uniform3f(lit_.uniform("uEye"), eye.x, eye.y, eye.z);
    gl.Uniform3f(lit_.uniform("uSkyColor"), 0.85f, 0.9f, 1.0f);
    gl.Uniform3f(lit_.uniform("uGroundColor"), 0.45f, 0.42f, 0.38f);
    gl.Uniform3f(lit_.uniform("uFogColor"), kHorizon.r, kHorizon.g, kHorizon.b);
    gl.Uniform1f(lit_.uniform("uFogDensity"), 0.006f);
    drawBatches(false, false);
    // See-through things last, blended over what is behind them, leaving the depth alone.
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    drawBatches(true, false);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(0);
}

}  // namespace pk
