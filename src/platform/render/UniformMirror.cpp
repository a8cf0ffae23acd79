#include "platform/render/UniformMirror.h"

#include <string>

#include "platform/render/ShaderProgram.h"

namespace pk {

void UniformMirror::copy(const ShaderProgram& from, const ShaderProgram& to) {
    if (from.id() != fromId_ || to.id() != toId_) {
        fromId_ = from.id();
        toId_ = to.id();
        pairs_.clear();
        GLint count = 0;
        gl.GetProgramiv(fromId_, GL_ACTIVE_UNIFORMS, &count);
        for (GLint i = 0; i < count; ++i) {
            char name[128];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            gl.GetActiveUniform(fromId_, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
            std::string base(name, static_cast<std::size_t>(length));
            if (base.ends_with("[0]")) base.resize(base.size() - 3);
            for (GLint e = 0; e < size; ++e) {
                const std::string element = size > 1 ? base + "[" + std::to_string(e) + "]" : base;
                const GLint a = gl.GetUniformLocation(fromId_, element.c_str()), b = gl.GetUniformLocation(toId_, element.c_str());
                if (a >= 0 && b >= 0) pairs_.push_back({a, b, type});
            }
        }
    }
    to.use();
    for (const Pair& p : pairs_) {
        float f[16];
        switch (p.type) {
            case GL_FLOAT: gl.GetUniformfv(fromId_, p.from, f), gl.Uniform1fv(p.to, 1, f); break;
            case GL_FLOAT_VEC2: gl.GetUniformfv(fromId_, p.from, f), gl.Uniform2fv(p.to, 1, f); break;
            case GL_FLOAT_VEC3: gl.GetUniformfv(fromId_, p.from, f), gl.Uniform3fv(p.to, 1, f); break;
            case GL_FLOAT_VEC4: gl.GetUniformfv(fromId_, p.from, f), gl.Uniform4fv(p.to, 1, f); break;
            case GL_FLOAT_MAT4: gl.GetUniformfv(fromId_, p.from, f), gl.UniformMatrix4fv(p.to, 1, GL_FALSE, f); break;
            default: {  // ints, bools and samplers
                GLint n[4];
                gl.GetUniformiv(fromId_, p.from, n);
                gl.Uniform1iv(p.to, 1, n);
            }
        }
    }
}

}  // namespace pk
