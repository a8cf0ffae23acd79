/*
 * Turns a pair of shader texts from ShaderLibrary into a linked GL program. Each stage is compiled
 * behind a header for the context, the two are linked, and only a program that linked is entered
 * in the library's registry. The destructor takes it out again, so it must run while the GL
 * context is still current.
 */
#include "platform/render/ShaderProgram.h"

#include <vector>

#include "platform/engine/Log.h"
#include "platform/render/ShaderLibrary.h"

namespace pk {

namespace {

const char* header(bool desktopGl) {
    // ES fragment shaders have no default precision for floats or shadow samplers, so it is
    // declared here.
    return desktopGl ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
}

GLuint compile(const std::string& name, GLenum stage, const char* source, bool desktopGl, const char* prelude = "",
               const char* defines = "") {
    const GLuint shader = gl.CreateShader(stage);
    // GLSL wants the version line first; the define precedes the prelude so both it and the source
    // can test it.
    const char* parts[] = {header(desktopGl), defines, prelude, source};
    gl.ShaderSource(shader, 4, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so the text stays terminated even when the driver reports no
        // log.
        std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
        gl.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        Log::error("Shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " did not compile: " + text.data());
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    // Id 0 means never built or failed, so nothing was registered.
    if (!program_) return;
    ShaderLibrary::deleted(program_);
    if (gl.DeleteProgram) gl.DeleteProgram(program_);
}

bool ShaderProgram::build(const std::string& name, bool desktopGl, const std::string& fragmentPrelude, const std::string& variant) {
    const char* vertex = shaderText(name + ".vert");
    const char* fragment = shaderText(name + ".frag");
    // An empty name gives an empty text, which leaves nullptr to mean a missing file.
    const char* prelude = fragmentPrelude.empty() ? "" : shaderText(fragmentPrelude);
    if (!vertex || !fragment || !prelude) {
        const std::string missing = !vertex ? name + ".vert" : !fragment ? name + ".frag" : fragmentPrelude;
        Log::error("Shader " + name + ": no file " + missing + " among the shaders");
        return false;
    }
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertex, desktopGl);
    const std::string defines = variant.empty() ? "" : "#define " + variant + "\n";
    // Compiled only after the vertex stage succeeded, so a failure leaves at most vs to delete.
    const GLuint fs = vs ? compile(name, GL_FRAGMENT_SHADER, fragment, desktopGl, prelude, defines.c_str()) : 0;
    if (!vs || !fs) {
        if (vs) gl.DeleteShader(vs);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vs);
    gl.AttachShader(program_, fs);
    gl.LinkProgram(program_);
    // Attached shaders are only marked here; GL frees them along with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {0};
        gl.GetProgramInfoLog(program_, sizeof text, nullptr, text);
        Log::error("Shader " + name + " did not link: " + text);
        gl.DeleteProgram(program_);
        // Back to 0, so the destructor does not delete it a second time.
        program_ = 0;
        return false;
    }
    ShaderLibrary::linked(program_, variant.empty() ? name : name + " " + variant);
    return true;
}

}  // namespace pk
