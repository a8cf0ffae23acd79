/*
 * Declares the renderer's GL calls as one struct of function pointers, generated from a single
 * macro list. The list names each entry point once, the struct expands it into typed members that
 * start null, and load fills them through the window's loader. Callers then reach GL through the
 * shared `gl` object, so load has to succeed on a live context before the first call. Prototypes
 * are switched off ahead of the GL header, which leaves its types, constants and pointer typedefs
 * in use.
 */
#pragma once
// The GL ES 3.0 entry points the renderer uses, loaded at run time through the window's
// loader, so nothing links to a GL library and the same code runs on phones and WebGL2.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace pk {

// Each X takes the name twice because the preprocessor cannot change case: the first spelling
// becomes the member, the second completes the header's typedef name. A new entry point needs one
// more X here and gains its member from that. Every line but the last must end in its backslash,
// with nothing after it, or the list is cut short.
#define PK_GL_FUNCTIONS(X)                                                                      \
    X(ActiveTexture, ACTIVETEXTURE) X(AttachShader, ATTACHSHADER) X(BindBuffer, BINDBUFFER)        \
    X(BindFramebuffer, BINDFRAMEBUFFER) X(BindRenderbuffer, BINDRENDERBUFFER) X(BindTexture, BINDTEXTURE) X(BindVertexArray, BINDVERTEXARRAY) \
    X(BlendFuncSeparate, BLENDFUNCSEPARATE) X(BufferData, BUFFERDATA) X(BufferSubData, BUFFERSUBDATA) \
    X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS) X(Clear, CLEAR) X(ClearColor, CLEARCOLOR)     \
    X(ClearDepthf, CLEARDEPTHF) X(CompileShader, COMPILESHADER) X(CreateProgram, CREATEPROGRAM)       \
    X(CreateShader, CREATESHADER) X(CullFace, CULLFACE) X(DeleteBuffers, DELETEBUFFERS)             \
    X(DeleteFramebuffers, DELETEFRAMEBUFFERS) X(DeleteProgram, DELETEPROGRAM) X(DeleteRenderbuffers, DELETERENDERBUFFERS) X(DeleteShader, DELETESHADER) \
    X(DeleteTextures, DELETETEXTURES) X(DeleteVertexArrays, DELETEVERTEXARRAYS) X(DepthFunc, DEPTHFUNC) \
    X(DepthMask, DEPTHMASK) X(Disable, DISABLE) X(DrawArrays, DRAWARRAYS) X(DrawBuffers, DRAWBUFFERS) \
    X(DrawElementsInstanced, DRAWELEMENTSINSTANCED) X(Enable, ENABLE)                               \
    X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY) X(Finish, FINISH)                           \
    X(FramebufferRenderbuffer, FRAMEBUFFERRENDERBUFFER) X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D) X(GenBuffers, GENBUFFERS)                         \
    X(GenFramebuffers, GENFRAMEBUFFERS) X(GenRenderbuffers, GENRENDERBUFFERS) X(GenTextures, GENTEXTURES) X(GenVertexArrays, GENVERTEXARRAYS) \
    X(GenerateMipmap, GENERATEMIPMAP) X(GetActiveUniform, GETACTIVEUNIFORM) X(GetBooleanv, GETBOOLEANV) X(GetError, GETERROR) X(GetFramebufferAttachmentParameteriv, GETFRAMEBUFFERATTACHMENTPARAMETERIV) \
    X(GetIntegerv, GETINTEGERV) X(GetProgramInfoLog, GETPROGRAMINFOLOG) X(IsEnabled, ISENABLED) \
    X(GetProgramiv, GETPROGRAMIV) X(GetUniformfv, GETUNIFORMFV) X(GetShaderInfoLog, GETSHADERINFOLOG) X(GetShaderiv, GETSHADERIV) \
    X(GetString, GETSTRING) X(GetUniformLocation, GETUNIFORMLOCATION) X(GetUniformiv, GETUNIFORMIV) X(LinkProgram, LINKPROGRAM)    \
    X(PixelStorei, PIXELSTOREI) X(PolygonOffset, POLYGONOFFSET) X(ReadBuffer, READBUFFER)           \
    X(ReadPixels, READPIXELS) X(RenderbufferStorage, RENDERBUFFERSTORAGE) X(Scissor, SCISSOR) X(ShaderSource, SHADERSOURCE)                     \
    X(TexImage2D, TEXIMAGE2D) X(TexParameteri, TEXPARAMETERI) X(TexSubImage2D, TEXSUBIMAGE2D)       \
    X(Uniform1f, UNIFORM1F) X(Uniform1fv, UNIFORM1FV) X(Uniform1i, UNIFORM1I) X(Uniform1iv, UNIFORM1IV) X(Uniform2fv, UNIFORM2FV) X(Uniform2f, UNIFORM2F) X(Uniform3f, UNIFORM3F) X(Uniform3fv, UNIFORM3FV) \
    X(Uniform4f, UNIFORM4F) X(Uniform4fv, UNIFORM4FV) X(UniformMatrix4fv, UNIFORMMATRIX4FV)            \
    X(UseProgram, USEPROGRAM)                                                                   \
    X(VertexAttribDivisor, VERTEXATTRIBDIVISOR) X(VertexAttribPointer, VERTEXATTRIBPOINTER)         \
    X(Viewport, VIEWPORT)

// One table of function pointers, filled once a context exists. `gl.Clear(...)`.
struct GlApi {
// X(Clear, CLEAR) becomes `PFNGLCLEARPROC Clear = nullptr;`. The null start lets code tell whether
// GL was ever loaded, as ProbeBake's destructor does before it deletes anything.
#define PK_GL_MEMBER(name, upper) PFNGL##upper##PROC name = nullptr;
    PK_GL_FUNCTIONS(PK_GL_MEMBER)
#undef PK_GL_MEMBER

    // Loads every entry point through `getProc`; false (naming the first missing one in
    // `missing`) when the driver lacks one.
    bool load(void* (*getProc)(const char*), const char** missing);
};

// Only a declaration: one source file must define the object, and all users share that table and
// the context its pointers were loaded for.
extern GlApi gl;

}  // namespace pk
