#include "platform/render/ShaderLibrary.h"

namespace pk {

const char* shaderText(const std::string& name) {
    for (int i = 0; i < kShaderFileCount; ++i)
        if (name == kShaderFiles[i].name) return kShaderFiles[i].text;
    return nullptr;
}

}  // namespace pk
