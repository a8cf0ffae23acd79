#pragma once
#include "platform/render/EnvironmentCube.h"
#include "platform/render/GlApi.h"

namespace pk {

class ShaderProgram;

// An environment on the GPU, for the lit shapes' ambient light and reflections: a cube map
// whose mip levels are blurred for rougher surfaces, and nine coefficients of the light it
// gives a face turned any way. Made once (at load), sampled every frame.
class EnvironmentMap {
public:
    static constexpr int kSize = 32;   // texels a face at the sharpest level
    static constexpr int kLevels = 4;  // 32, 16, 8 and 4 texels: coarser levels would show the faces

    EnvironmentMap() = default;
    ~EnvironmentMap();
    EnvironmentMap(const EnvironmentMap&) = delete;
    EnvironmentMap& operator=(const EnvironmentMap&) = delete;

    // Blurs `cube` (kSize texels a face) into its levels and uploads them; `desktopGl` turns
    // on seamless filtering (always on in GL ES 3 and WebGL2).
    void make(const EnvironmentCube& cube, bool desktopGl);
    bool made() const { return texture_ != 0; }
    // Binds the cube to texture `unit` and sets the program's uEnv, uEnvLevels, uIrradiance.
    void use(const ShaderProgram& program, int unit) const;
    const Irradiance& irradiance() const { return irradiance_; }

private:
    GLuint texture_ = 0;
    Irradiance irradiance_;
};

}  // namespace pk
