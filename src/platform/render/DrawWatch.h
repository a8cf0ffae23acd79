#pragma once
#include <compare>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/render/GlApi.h"

namespace pk {

// What a draw call is compiled for by a driver that builds a program's machine code for each
// state it is first drawn in (software GL does, at the draw, tens of milliseconds for the lit
// shapes): the program, the kind of target and the blending and depth states. The target's
// exact format and the textures' filtering are left out.
struct DrawVariant {
    enum class Target { Screen, Colour, DepthOnly };
    std::string program;  // its name in ShaderLibrary
    Target target = Target::Screen;
    bool blend = false, depthTest = false, depthWrite = false;
    auto operator<=>(const DrawVariant&) const = default;
    // "lit into a colour target, blended, depth tested"
    std::string describe() const;
};

// Notes the variant of every draw call made through `gl` while installed, read back from GL
// at the draw, so a pass added anywhere is seen without being named here. One watch at a
// time; a window's loading of `gl` undoes it, so install after.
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
    }

private:
    void note();
    static DrawWatch* active_;
    static void GL_APIENTRY drawArrays(GLenum mode, GLint first, GLsizei count);
    static void GL_APIENTRY drawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances);

    static PFNGLDRAWARRAYSPROC realDrawArrays_;
    static PFNGLDRAWELEMENTSINSTANCEDPROC realDrawElementsInstanced_;
    std::vector<DrawVariant> seen_;
    std::size_t taken_ = 0;
};

}  // namespace pk
