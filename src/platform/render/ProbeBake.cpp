#include "platform/render/ProbeBake.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/EnvironmentMap.h"

namespace pk {

ProbeBake::~ProbeBake() {
    if (!gl.DeleteFramebuffers) return;
    if (framebuffer_) gl.DeleteFramebuffers(1, &framebuffer_);
    if (colour_) gl.DeleteTextures(1, &colour_);
    if (depth_) gl.DeleteRenderbuffers(1, &depth_);
}

glm::mat4 ProbeBake::faceViewProj(int face, Vec3 eye, float near, float far) {
    // A face's direction at (sc, tc) is major + sc * s + tc * t (before normalising); the
    // clip position is then (sc, tc) times the distance along the major axis.
    const Vec3 major = EnvironmentCube::direction(face, 0.0f, 0.0f);
    const Vec3 s = EnvironmentCube::direction(face, 1.0f, 0.0f) * std::sqrt(2.0f) - major;
    const Vec3 t = EnvironmentCube::direction(face, 0.0f, 1.0f) * std::sqrt(2.0f) - major;
    const float a = (far + near) / (far - near), b = -2.0f * far * near / (far - near);
    glm::mat4 m(0.0f);
    const Vec3 rows[3] = {s, t, major};
    for (int c = 0; c < 3; ++c) {
        m[c][0] = rows[0][c];
        m[c][1] = rows[1][c];
        m[c][2] = a * rows[2][c];
        m[c][3] = rows[2][c];
    }
    m[3][0] = -glm::dot(s, eye);
    m[3][1] = -glm::dot(t, eye);
    m[3][2] = -a * glm::dot(major, eye) + b;
    m[3][3] = -glm::dot(major, eye);
    return m;
}

float ProbeBake::linearOf(std::uint8_t stored) {
    // The shader wrote sqrt(f(x * kExposure)) with f(x) = x (2.51 x + 0.03) / (x (2.43 x + 0.59)
    // + 0.14); f(x) = y is a quadratic in x whose root at or above 0 is the one.
    const float v = static_cast<float>(stored) / 255.0f;
    const float y = std::min(v * v, 0.99f);
    const float qa = 2.43f * y - 2.51f, qb = 0.59f * y - 0.03f, qc = 0.14f * y;
    const float root = (-qb - std::sqrt(std::max(qb * qb - 4.0f * qa * qc, 0.0f))) / (2.0f * qa);
    return std::max(root, 0.0f) / kExposure;
}

bool ProbeBake::makeTarget(int size) {
    if (framebuffer_) return true;
    // Made while the lit program's maps are bound: the target must not stay in the place of
    // the one on the active unit, or the bake draws into a texture its shader samples (a
    // feedback loop WebGL refuses to draw, and GL leaves undefined).
    GLint bound = 0;
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl.GenFramebuffers(1, &framebuffer_);
    gl.GenTextures(1, &colour_);
    gl.BindTexture(GL_TEXTURE_2D, colour_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    gl.GenRenderbuffers(1, &depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &colour);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    gl.DeleteFramebuffers(1, &framebuffer_);
    gl.DeleteTextures(1, &colour_);
    gl.DeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
    return false;
}

bool ProbeBake::capture(Vec3 eye, float far, const std::function<void(const glm::mat4&)>& drawFace,
                        const std::function<Vec3(Vec3)>& unseen, EnvironmentCube& out, GLint framebuffer) {
    constexpr int size = EnvironmentMap::kSize;
    const bool made = makeTarget(size);
    if (made) {
        out = EnvironmentCube(size);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.Viewport(0, 0, size, size);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.DepthMask(GL_TRUE);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        int covered = 0;
        for (int face = 0; face < 6; ++face) {
            // Cleared see-through: what no shape covers reads back with alpha 0.
            gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            gl.ClearDepthf(1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawFace(faceViewProj(face, eye, 0.05f, far));
            // Rows come bottom up, which is t from 0: the cube's own order.
            gl.ReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const std::uint8_t* p = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
                    covered += p[3] >= 128;
                    out.at(face, x, y) = p[3] < 128 ? unseen(out.direction(face, x, y))
                                                    : Vec3(linearOf(p[0]), linearOf(p[1]), linearOf(p[2]));
                }
        }
        coverage_ = static_cast<float>(covered) / static_cast<float>(6 * size * size);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    return made;
}

}  // namespace pk
