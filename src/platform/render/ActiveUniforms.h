#pragma once
#include <string>
#include <vector>

#include "platform/render/GlApi.h"

namespace pk {

// One of a linked program's active uniforms as GL lists it: an array by its first element's
// name ("uCascadeScale[0]") with its element count in `size`.
struct ActiveUniform {
    std::string name;
    GLint size = 0;
    GLenum type = 0;
};

std::vector<ActiveUniform> activeUniforms(GLuint program);

}  // namespace pk
