/*
 * Puts an environment cube on the GPU as a mipmapped cube texture and hands it to shaders. make
 * has to run before use, with a GL context current: it keeps the irradiance on the CPU side, blurs
 * the cube into levels and uploads each as bytes. use then binds the texture and sets the uniforms
 * for one program.
 */
#include "platform/render/EnvironmentMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render/ShaderProgram.h"

namespace pk {

namespace {
constexpr GLenum kSeamlessCubes = 0x884F;  // desktop GL's GL_TEXTURE_CUBE_MAP_SEAMLESS

// Bytes holding half the linear colour (lit.frag doubles it), so the sun's glow keeps its
// brightness up to 2: software GL fetches bytes fastest, and every GL filters them.
std::uint8_t stored(float linear) { return static_cast<std::uint8_t>(std::lround(std::clamp(linear * 0.5f, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

EnvironmentMap::~EnvironmentMap() {
    if (texture_ && gl.DeleteTextures) gl.DeleteTextures(1, &texture_);
}

void EnvironmentMap::make(const EnvironmentCube& cube, bool desktopGl) {
    irradiance_ = cube.irradiance();
    // A second make fills the same texture again, so its GL name stays the same.
    if (!texture_) gl.GenTextures(1, &texture_);
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture_);
    const std::vector<EnvironmentCube> levels = cube.reflectionLevels(kLevels);
    std::vector<std::uint8_t> texels;
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const EnvironmentCube& l = levels[level];
        const int n = l.size();
        for (int face = 0; face < 6; ++face) {
            texels.clear();
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const Vec3 c = l.at(face, x, y);
                    texels.insert(texels.end(), {stored(c.x), stored(c.y), stored(c.z), 255});
                }
            // GL numbers the six face targets in a row from +x, the same order as the cube's
            // faces, so the index can simply be added.
            gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), static_cast<GLint>(level), GL_RGBA8, n, n, 0,
                          GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
    }
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    // The chain stops at 4 texels rather than 1. Without this limit GL would hold the texture
    // incomplete for a mipmapped filter.
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, kLevels - 1);
    // A material's roughness picks one level for all its pixels: blending two would only cost.
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // This switch belongs to the whole GL context, not to this texture.
    if (desktopGl) gl.Enable(kSeamlessCubes);
}

// The uniforms go to whichever program is current, so `program` must be in use already. `unit` is
// left as the active texture unit.
void EnvironmentMap::use(const ShaderProgram& program, int unit) const {
    gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    gl.BindTexture(GL_TEXTURE_CUBE_MAP, texture_);
    gl.Uniform1i(program.uniform("uEnv"), unit);
    // The index of the blurriest level, 3, not the number of levels.
    gl.Uniform1f(program.uniform("uEnvLevels"), static_cast<float>(kLevels - 1));
    const std::array<Vec3, 9> polynomial = irradiance_.polynomial();
    // Just the first four of the nine are sent, read as twelve floats in a row from the first
    // one's x.
    gl.Uniform3fv(program.uniform("uIrradiance"), 4, &polynomial[0].x);
}

}  // namespace pk
