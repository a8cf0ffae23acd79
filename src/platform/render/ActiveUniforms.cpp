/*
 * Asks GL how many active uniforms a program has, then reads each one's name, size and type in
 * index order into a list.
 */
#include "platform/render/ActiveUniforms.h"

namespace pk {

std::vector<ActiveUniform> activeUniforms(GLuint program) {
    std::vector<ActiveUniform> out;
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei length = 0;
        ActiveUniform u;
        gl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &u.size, &u.type, name);
        // The length excludes the terminating null.
        u.name.assign(name, static_cast<std::size_t>(length));
        out.push_back(std::move(u));
    }
    return out;
}

}  // namespace pk
