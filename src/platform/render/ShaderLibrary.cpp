/*
 * Finds shader texts by file name in the built-in table, and keeps one map of linked programs for
 * the whole process, which ShaderProgram fills after a link and trims on destruction.
 */
#include "platform/render/ShaderLibrary.h"

namespace pk {

namespace {
std::map<GLuint, std::string>& registry() {
    // Made on the first call, so a program registering during static initialisation still finds
    // it.
    static std::map<GLuint, std::string> programs;
    return programs;
}
}  // namespace

const char* shaderText(const std::string& name) {
    for (int i = 0; i < kShaderFileCount; ++i)
        if (name == kShaderFiles[i].name) return kShaderFiles[i].text;
    return nullptr;
}

void ShaderLibrary::linked(GLuint program, const std::string& name) { registry()[program] = name; }
void ShaderLibrary::deleted(GLuint program) { registry().erase(program); }
const std::map<GLuint, std::string>& ShaderLibrary::programs() { return registry(); }

std::string ShaderLibrary::nameOf(GLuint program) {
    const auto it = registry().find(program);
    return it != registry().end() ? it->second : "program " + std::to_string(program);
}

}  // namespace pk
