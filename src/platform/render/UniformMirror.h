#pragma once
#include <vector>

#include "platform/render/GlApi.h"

namespace pk {

class ShaderProgram;

// Keeps a second program's uniforms the same as a first's: two builds of one shader (a
// variant) drawn in the same pass are set up once, through the first, and copied across.
class UniformMirror {
public:
    // Copies every uniform `from` has and `to` shares by name (array elements one by one),
    // leaving `to` in use. The pairs are looked up once per pair of programs.
    void copy(const ShaderProgram& from, const ShaderProgram& to);

private:
    struct Pair {
        GLint from, to;
        GLenum type;
    };
    GLuint fromId_ = 0, toId_ = 0;
    std::vector<Pair> pairs_;
    struct Value {
        float f[16];
        GLint n[4];
    };
    std::vector<Value> values_;  // one a pair, all read before any is written
};

}  // namespace pk
