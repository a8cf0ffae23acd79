#pragma once
#include <string>

namespace pk {

// One GLSL file of src/platform/render/shaders/, compiled into the program by the build
// (cmake/Shaders.cmake), so the browser build has them without reading files.
struct ShaderFile {
    const char* name;  // "lit.frag"
    const char* text;
};
extern const ShaderFile kShaderFiles[];
extern const int kShaderFileCount;

// The text of the shader file `name` ("lit.vert"); nullptr when there is none of that name.
const char* shaderText(const std::string& name);

}  // namespace pk
