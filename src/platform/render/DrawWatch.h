#pragma once
#include <compare>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/render/GlApi.h"

namespace pk {

// A texture as a program's sampler reads it: its format and whether its sides are whole
// powers of two (software GL builds a program again for either).
struct SampledTexture {
    GLint format = 0;  // as given to TexImage2D; 0 for none bound
    bool powerOfTwo = false;
    auto operator<=>(const SampledTexture&) const = default;
};

// What a draw call is compiled for by a driver that builds a program's machine code for each
// state it is first drawn in (software GL does, at the draw, tens of milliseconds for the lit
// shapes): the program, the kind of target, the blending and depth states and the textures
// its samplers read. The target's exact format and the textures' filtering are left out.
struct DrawVariant {
    enum class Target { Screen, Colour, DepthOnly };
    std::string program;  // its name in ShaderLibrary
    Target target = Target::Screen;
    bool blend = false, depthTest = false, depthWrite = false;
    std::vector<SampledTexture> textures;  // in the order of the program's samplers
    auto operator<=>(const DrawVariant&) const = default;
    // "lit into a colour target, blended, depth tested, textures 0x81a6 0x8058 0x822f/npot"
    std::string describe() const;
};

// Notes the variant of every draw call made through `gl` while installed, read back from GL
// at the draw, so a pass added anywhere is seen without being named here; a draw into a
// texture its own program samples is logged as an error. One watch at a time; a window's
// loading of `gl` undoes it, so install after.
class DrawWatch {
public:
    DrawWatch() = default;
    ~DrawWatch();
    DrawWatch(const DrawWatch&) = delete;
    DrawWatch& operator=(const DrawWatch&) = delete;

    void install();
    void remove();
    // Every variant drawn since installed, in the order first drawn.
    const std::vector<DrawVariant>& seen() const { return seen_; }
    // Those first drawn since the last call.
    std::vector<DrawVariant> takeNew();
    bool saw(const std::string& program) const;
    // Starts over: nothing seen yet.
    void forget() {
        seen_.clear();
        taken_ = 0;
        stateChanged_ = true;  // the next draw is noted again
    }

private:
    void note();
    std::vector<SampledTexture> sampled(GLuint program);
    // Logs, once a program, a draw whose target is a texture one of its samplers reads.
    void checkFeedback(const std::string& program, GLint colourKind);
    static DrawWatch* active_;
    static void GL_APIENTRY drawArrays(GLenum mode, GLint first, GLsizei count);
    static void GL_APIENTRY drawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances);
    static void GL_APIENTRY texImage2D(GLenum target, GLint level, GLint format, GLsizei width, GLsizei height, GLint border,
                                       GLenum pixelFormat, GLenum type, const void* pixels);

    static PFNGLDRAWARRAYSPROC realDrawArrays_;
    static PFNGLDRAWELEMENTSINSTANCEDPROC realDrawElementsInstanced_;
    static PFNGLTEXIMAGE2DPROC realTexImage2D_;
    std::vector<DrawVariant> seen_;
    std::size_t taken_ = 0;
    std::map<GLuint, SampledTexture> textures_;  // by GL name, as last given its level 0
    struct Sampler {
        GLint location;
        GLenum binding;  // the binding its kind of texture is read through
    };
    std::map<GLuint, std::vector<Sampler>> samplers_;  // by program
    // What the last draw sampled: read again only after a bind, a sampler's unit or a
    // texture changed, or another program (the frame's many interface draws stay cheap).
    static bool texturesChanged_;
    GLuint lastProgram_ = 0;
    std::vector<SampledTexture> lastSampled_;
    std::vector<GLuint> lastNames_;     // the GL names of those textures
    std::vector<std::string> looped_;  // programs already logged drawing into what they sample
    // The last draw's program, target, blending and depth, read again only after a call that
    // may change them (a batch's draws in a row cost no query).
    static bool stateChanged_;
    GLuint stateProgram_ = 0, stateFramebuffer_ = 0;
    GLint stateColourKind_ = GL_NONE;  // what the framebuffer's colour is attached to
    DrawVariant state_;
};

}  // namespace pk
