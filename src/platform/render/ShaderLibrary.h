#pragma once
#include <map>
#include <string>

#include "platform/render/GlApi.h"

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

// The programs linked and not yet deleted, by GL id with their names: every ShaderProgram
// registers itself, so the start-up's warm-up can be held to drawing each of them.
class ShaderLibrary {
public:
    static void linked(GLuint program, const std::string& name);
    static void deleted(GLuint program);
    static const std::map<GLuint, std::string>& programs();
    // Its name, or "program <id>" for one not built through ShaderProgram.
    static std::string nameOf(GLuint program);
};

}  // namespace pk
