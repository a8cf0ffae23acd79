#pragma once
#include <string>

#include "platform/render/GlApi.h"

namespace pk {

// A linked vertex + fragment program from the shader files `<name>.vert` and `<name>.frag`
// (src/platform/render/shaders/). They are GLSL ES 3.00 without a version line: the header
// for the context (ES 3.00 or desktop 3.30) is put in front when compiling.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False (logged with the compiler's message) when a file is missing, or either stage or
    // the link fails.
    // `fragmentPrelude`: a shader file of functions several programs share ("world.glsl"),
    // put in front of the fragment stage.
    // `variant`: a word defined in front of the fragment stage (a build of the same files
    // that takes another path through them), named with the program.
    bool build(const std::string& name, bool desktopGl, const std::string& fragmentPrelude = "", const std::string& variant = "");
    GLuint id() const { return program_; }
    GLint uniform(const char* name) const { return gl.GetUniformLocation(program_, name); }
    void use() const { gl.UseProgram(program_); }

private:
    GLuint program_ = 0;
};

}  // namespace pk
