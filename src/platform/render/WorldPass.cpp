#include "platform/render/WorldPass.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Collider.h"

namespace pk {

namespace {

const Vec3 kSunDirection = glm::normalize(Vec3(-0.45f, -0.8f, -0.35f));
constexpr Color kSkyTop{0.55f, 0.70f, 0.90f, 1.0f};
constexpr Color kHorizon{0.80f, 0.84f, 0.88f, 1.0f};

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

// Instanced boxes: attributes 0-1 the cube corner and face normal, 2-5 the model matrix
// columns, 6 the colour.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uSunViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vSun;
out vec4 vColor;
void main() {
    mat4 m = mat4(aM0, aM1, aM2, aM3);
    vec4 world = m * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(mat3(m) * aNormal);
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
out vec4 fragColor;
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
void main() {
    vec3 n = normalize(vNormal);
    float sun = max(dot(n, -uSun), 0.0) * shadow(n);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 c = vColor.rgb * (ambient * 0.75 + vec3(1.0, 0.97, 0.9) * sun * 0.7);
    float d = length(vWorld - uEye);
    float fog = 1.0 - exp(-pow(d * uFogDensity, 1.6));
    fragColor = vec4(mix(c, uFogColor, clamp(fog, 0.0, 1.0)), 1.0);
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

// A box's colour from what it is called, until every object carries its own material.
Color colourFor(const SceneObject& o) {
    std::string n = o.name + " " + o.tag;
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&](const char* s) { return n.find(s) != std::string::npos; };
    if (has("death") || has("water") || has("lava")) return Color{0.85f, 0.2f, 0.1f, 1.0f};
    if (has("park") || has("target") || has("finish")) return Color{0.95f, 0.8f, 0.15f, 1.0f};
    if (has("cone") || has("barrier")) return Color{0.95f, 0.5f, 0.2f, 1.0f};
    if (has("check")) return Color{0.3f, 0.8f, 0.4f, 1.0f};
    if (has("traffic") || has("car") || has("player")) return Color{0.85f, 0.3f, 0.28f, 1.0f};
    if (has("container")) return Color{0.25f, 0.5f, 0.7f, 1.0f};
    if (has("ground") || has("road") || has("floor") || has("plane")) return Color{0.42f, 0.43f, 0.45f, 1.0f};
    return Color{0.78f, 0.78f, 0.76f, 1.0f};
}

// The 24 corners of a unit cube (four per face, so each face has its own normal).
void cubeMesh(std::vector<float>& v, std::vector<std::uint16_t>& idx) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = normals[f];
        const Vec3 a = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 b = glm::cross(n, a);
        const auto base = static_cast<std::uint16_t>(v.size() / 6);
        for (auto [s, t] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            const Vec3 p = (n + a * float(s) + b * float(t)) * 0.5f;
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<std::uint16_t>(base + k));
    }
}

}  // namespace

WorldPass::~WorldPass() {
    if (!gl.DeleteBuffers) return;
    for (GLuint b : {cube_, cubeIndices_, instances_})
        if (b) gl.DeleteBuffers(1, &b);
    for (GLuint a : {litVao_, skyVao_})
        if (a) gl.DeleteVertexArrays(1, &a);
    if (shadowFbo_) gl.DeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) gl.DeleteTextures(1, &shadowMap_);
}

bool WorldPass::init(bool desktopGl) {
    if (!sky_.build("sky", kSkyVertex, kSkyFragment, desktopGl) || !lit_.build("lit", kLitVertex, kLitFragment, desktopGl) ||
        !depth_.build("shadow", kDepthVertex, kDepthFragment, desktopGl))
        return false;
    gl.GenVertexArrays(1, &skyVao_);

    std::vector<float> v;
    std::vector<std::uint16_t> idx;
    cubeMesh(v, idx);
    gl.GenVertexArrays(1, &litVao_);
    gl.BindVertexArray(litVao_);
    gl.GenBuffers(1, &cube_);
    gl.BindBuffer(GL_ARRAY_BUFFER, cube_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * 4), v.data(), GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(12));
    gl.GenBuffers(1, &cubeIndices_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIndices_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &instances_);
    gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint a = 0; a < 5; ++a) {
        gl.EnableVertexAttribArray(2 + a);
        gl.VertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, 80, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a * 16)));
        gl.VertexAttribDivisor(2 + a, 1);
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

void WorldPass::gather(Engine& engine, std::vector<WorldBox>& out) {
    out.clear();
    for (BoxCollider* box : engine.all<BoxCollider>()) {
        const SceneObject& o = box->object();
        if (!o.activeInHierarchy() || box->isTrigger) continue;
        const Transform& t = o.transform();
        glm::mat4 m = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
        m = glm::scale(m, t.lossyScale());
        m = glm::translate(m, box->center);
        m = glm::scale(m, box->size);
        out.push_back(WorldBox{m, colourFor(o)});
    }
}

void WorldPass::upload() {
    instanceData_.clear();
    instanceData_.reserve(boxes_.size() * 20);
    for (const WorldBox& b : boxes_) {
        const float* m = glm::value_ptr(b.model);
        instanceData_.insert(instanceData_.end(), m, m + 16);
        instanceData_.insert(instanceData_.end(), {b.color.r, b.color.g, b.color.b, b.color.a});
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, instances_);
    const std::size_t bytes = instanceData_.size() * sizeof(float);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max<std::size_t>(bytes * 2, 4096);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceData_.data());
}

void WorldPass::draw(Engine& engine, Vec2 screen) {
    drawCalls_ = 0;
    gather(engine, boxes_);

    // The camera: the object tagged "MainCamera", its field of view from whatever it carries.
    Vec3 eye(0.0f, 8.0f, -12.0f);
    Quat look = glm::quatLookAt(glm::normalize(Vec3(0, -0.5f, 1)), Vec3(0, 1, 0));
    float fov = 60.0f;
    if (SceneObject* camera = engine.findWithTag("MainCamera")) {
        eye = camera->transform().position();
        look = camera->transform().rotation();
        for (const auto& c : camera->components()) {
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
    if (boxes_.empty()) {
        gl.BindVertexArray(0);
        return;
    }

    upload();
    const auto count = static_cast<GLsizei>(boxes_.size());

    // The sun's view covers the ground around what the camera looks at.
    const Vec3 focus = eye + forward * 25.0f;
    const float reach = 60.0f;
    const glm::mat4 sunView = glm::lookAt(focus - kSunDirection * 120.0f, focus, std::abs(kSunDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0));
    const glm::mat4 sunProj = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1)) * glm::ortho(-reach, reach, -reach, reach, 1.0f, 300.0f);
    const glm::mat4 sunViewProj = sunProj * sunView;

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.BindVertexArray(litVao_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl.Viewport(0, 0, kShadowSize, kShadowSize);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Enable(GL_POLYGON_OFFSET_FILL);
    gl.PolygonOffset(1.5f, 2.0f);
    depth_.use();
    gl.UniformMatrix4fv(depth_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(sunViewProj));
    gl.DrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, count);
    ++drawCalls_;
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
    gl.DrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, count);
    ++drawCalls_;
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(0);
}

}  // namespace pk
