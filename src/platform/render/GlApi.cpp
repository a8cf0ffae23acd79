/*
 * Fills the shared `gl` table by name, stopping at the first entry point the loader cannot supply.
 */
#include "platform/render/GlApi.h"

namespace pk {

GlApi gl;

bool GlApi::load(void* (*getProc)(const char*), const char** missing) {
// For (Clear, CLEAR) this looks up "glClear" and casts it to PFNGLCLEARPROC.
#define PK_GL_LOAD(name, upper)                                           \
    name = reinterpret_cast<PFNGL##upper##PROC>(getProc("gl" #name));     \
    if (!name) {                                                          \
        if (missing) *missing = "gl" #name;                               \
        return false;                                                     \
    }
    PK_GL_FUNCTIONS(PK_GL_LOAD)
#undef PK_GL_LOAD
    return true;
}

}  // namespace pk
