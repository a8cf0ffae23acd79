#include "platform/render/UniformMirror.h"

#include <string>

#include "platform/render/ActiveUniforms.h"
#include "platform/render/ShaderProgram.h"

namespace pk {

namespace {
bool isFloat(GLenum type) {
    return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4 || type == GL_FLOAT_MAT4;
}
}  // namespace

void UniformMirror::copy(const ShaderProgram& from, const ShaderProgram& to) {
    if (from.id() != fromId_ || to.id() != toId_) {
        fromId_ = from.id();
        toId_ = to.id();
        pairs_.clear();
        for (const ActiveUniform& u : activeUniforms(fromId_)) {
            std::string base = u.name;
            if (base.ends_with("[0]")) base.resize(base.size() - 3);
            for (GLint e = 0; e < u.size; ++e) {
                const std::string element = u.size > 1 ? base + "[" + std::to_string(e) + "]" : base;
                const GLint a = gl.GetUniformLocation(fromId_, element.c_str()), b = gl.GetUniformLocation(toId_, element.c_str());
                if (a >= 0 && b >= 0) pairs_.push_back({a, b, u.type});
            }
        }
    }
    // Read with `from` in use, then written with `to`: WebGL's build resolves a uniform's
    // location against the program in use, whichever program a read names, so reading
    // `from` with `to` in use fails (and throws in the page).
    from.use();
    values_.resize(pairs_.size());
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        if (isFloat(p.type)) gl.GetUniformfv(fromId_, p.from, values_[i].f);
        else gl.GetUniformiv(fromId_, p.from, values_[i].n);
    }
    to.use();
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        const float* f = values_[i].f;
        switch (p.type) {
            case GL_FLOAT: gl.Uniform1fv(p.to, 1, f); break;
            case GL_FLOAT_VEC2: gl.Uniform2fv(p.to, 1, f); break;
            case GL_FLOAT_VEC3: gl.Uniform3fv(p.to, 1, f); break;
            case GL_FLOAT_VEC4: gl.Uniform4fv(p.to, 1, f); break;
            case GL_FLOAT_MAT4: gl.UniformMatrix4fv(p.to, 1, GL_FALSE, f); break;
            default: gl.Uniform1iv(p.to, 1, values_[i].n);  // ints, bools and samplers
        }
    }
}

}  // namespace pk
