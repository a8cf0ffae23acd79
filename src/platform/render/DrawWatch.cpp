/*
 * Swaps entry points of the global gl table for its own functions, so that each draw made through
 * them is first described as a DrawVariant and then passed on. The Marking hooks only raise one of
 * two flags, one for what shaders sample and one for program, target and fixed state. The draw
 * hooks call note(), which queries GL again only after a raised flag or a program switch, and adds
 * the variant to seen_ if it is not there yet. takeNew() hands out what was found since its
 * previous call, and remove() restores the table.
 */
#include "platform/render/DrawWatch.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "platform/engine/Log.h"
#include "platform/render/ActiveUniforms.h"
#include "platform/render/ShaderLibrary.h"

namespace pk {

// Static because a GL entry point is a plain function pointer that carries no object: the hooks
// reach the installed watch through active_.
DrawWatch* DrawWatch::active_ = nullptr;
PFNGLDRAWARRAYSPROC DrawWatch::realDrawArrays_ = nullptr;
PFNGLDRAWELEMENTSINSTANCEDPROC DrawWatch::realDrawElementsInstanced_ = nullptr;
PFNGLTEXIMAGE2DPROC DrawWatch::realTexImage2D_ = nullptr;
bool DrawWatch::texturesChanged_ = true;
bool DrawWatch::stateChanged_ = true;

namespace {

// A GL entry point passed through, noting that what the draws sample may have changed.
template <auto Member, typename F = std::remove_reference_t<decltype(GlApi{}.*Member)>>
struct Marking;
// Each entry point gets its own instantiation, and with it its own saved pointer and flag,
// whatever its signature.
template <auto Member, typename... A>
struct Marking<Member, void(GL_APIENTRY*)(A...)> {
    static inline void(GL_APIENTRY* real)(A...) = nullptr;
    static inline bool* changed = nullptr;
    static void GL_APIENTRY call(A... a) {
        *changed = true;
        real(a...);
    }
    static void install(bool* flag) {
        changed = flag;
        real = gl.*Member;
        gl.*Member = &call;
    }
    static void remove() {
        if (gl.*Member == &call) gl.*Member = real;
    }
};
using MarkBind = Marking<&GlApi::BindTexture>;
using MarkUnit = Marking<&GlApi::Uniform1i>;
using MarkProgram = Marking<&GlApi::UseProgram>;
using MarkTarget = Marking<&GlApi::BindFramebuffer>;
using MarkTexture = Marking<&GlApi::FramebufferTexture2D>;
using MarkBuffer = Marking<&GlApi::FramebufferRenderbuffer>;
using MarkEnable = Marking<&GlApi::Enable>;
using MarkDisable = Marking<&GlApi::Disable>;
using MarkDepthMask = Marking<&GlApi::DepthMask>;

// A power of two has a single bit set, so the mask gives 0: 256 & 255 is 0, while 96 & 95 is 64.
// Zero and negative sizes are refused first.
bool powerOfTwo(GLsizei n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

std::string DrawVariant::describe() const {
    std::string text = program;
    text += target == Target::Screen ? " into the screen" : target == Target::Colour ? " into a colour target" : " into a depth-only target";
    if (blend) text += ", blended";
    if (depthTest) text += depthWrite ? ", depth tested and written" : ", depth tested";
    if (!textures.empty()) {
        text += ", textures";
        for (const SampledTexture& t : textures) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " 0x%x", static_cast<unsigned>(t.format));
            // Format 0 prints as none; format 0x8058 on a 300 by 200 texture prints as
            // 0x8058/npot.
            text += t.format ? std::string(hex) + (t.powerOfTwo ? "" : "/npot") : " none";
        }
    }
    return text;
}

DrawWatch::~DrawWatch() { remove(); }

void DrawWatch::install() {
    // Undoes an earlier install of this watch; otherwise the hooks would be saved as the real
    // functions and call themselves.
    remove();
    if (!gl.DrawArrays || !gl.DrawElementsInstanced) return;
    realDrawArrays_ = gl.DrawArrays;
    realDrawElementsInstanced_ = gl.DrawElementsInstanced;
    realTexImage2D_ = gl.TexImage2D;
    gl.DrawArrays = &DrawWatch::drawArrays;
    gl.DrawElementsInstanced = &DrawWatch::drawElementsInstanced;
    gl.TexImage2D = &DrawWatch::texImage2D;
    MarkBind::install(&texturesChanged_);
    // Uniform1i counts as a texture change because it can point a sampler at another texture unit.
    MarkUnit::install(&texturesChanged_);
    // Bindings made before the hooks went in were not seen, so the first draw has to read them;
    // the same goes for stateChanged_ below.
    texturesChanged_ = true;
    MarkProgram::install(&stateChanged_);
    MarkTarget::install(&stateChanged_);
    MarkTexture::install(&stateChanged_);
    MarkBuffer::install(&stateChanged_);
    MarkEnable::install(&stateChanged_);
    MarkDisable::install(&stateChanged_);
    MarkDepthMask::install(&stateChanged_);
    stateChanged_ = true;
    active_ = this;
}

void DrawWatch::remove() {
    // Only the installed watch may take the hooks out, so a second call does nothing.
    if (active_ != this) return;
    // Put back only what is still ours: a window that loaded `gl` again has replaced it.
    if (gl.DrawArrays == &DrawWatch::drawArrays) gl.DrawArrays = realDrawArrays_;
    if (gl.DrawElementsInstanced == &DrawWatch::drawElementsInstanced) gl.DrawElementsInstanced = realDrawElementsInstanced_;
    if (gl.TexImage2D == &DrawWatch::texImage2D) gl.TexImage2D = realTexImage2D_;
    MarkBind::remove();
    MarkUnit::remove();
    MarkProgram::remove();
    MarkTarget::remove();
    MarkTexture::remove();
    MarkBuffer::remove();
    MarkEnable::remove();
    MarkDisable::remove();
    MarkDepthMask::remove();
    active_ = nullptr;
}

std::vector<DrawVariant> DrawWatch::takeNew() {
    // New variants are appended to seen_, so taken_ marks where the unreported part begins: with 5
    // seen and 3 taken, the last 2 are returned.
    std::vector<DrawVariant> fresh(seen_.begin() + static_cast<std::ptrdiff_t>(taken_), seen_.end());
    taken_ = seen_.size();
    return fresh;
}

bool DrawWatch::saw(const std::string& program) const {
    return std::any_of(seen_.begin(), seen_.end(), [&](const DrawVariant& v) { return v.program == program; });
}

void DrawWatch::note() {
    const bool restated = stateChanged_;
    if (stateChanged_) {
        GLint program = 0, framebuffer = 0;
        gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        stateProgram_ = static_cast<GLuint>(program);
        stateFramebuffer_ = static_cast<GLuint>(framebuffer);
        state_ = DrawVariant{};
        state_.program = ShaderLibrary::nameOf(stateProgram_);
        stateColourKind_ = GL_NONE;
        if (framebuffer != 0) {
            // The default framebuffer has no GL_COLOR_ATTACHMENT0, so only a framebuffer object is
            // asked; one with nothing attached there counts as depth-only.
            gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                   &stateColourKind_);
            state_.target = stateColourKind_ == GL_NONE ? DrawVariant::Target::DepthOnly : DrawVariant::Target::Colour;
        }
        state_.blend = gl.IsEnabled(GL_BLEND) == GL_TRUE;
        state_.depthTest = gl.IsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        GLboolean mask = GL_FALSE;
        gl.GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        state_.depthWrite = state_.depthTest && mask == GL_TRUE;  // no depth test, no depth written
        stateChanged_ = false;
    }
    // Sampler uniforms belong to the program, so a switch calls for a new look even when no
    // binding changed.
    const bool resampled = texturesChanged_ || stateProgram_ != lastProgram_;
    if (resampled) {
        lastProgram_ = stateProgram_;
        lastSampled_ = sampled(lastProgram_);
        texturesChanged_ = false;
    }
    // Nothing changed since the last draw: its variant is noted already.
    if (!restated && !resampled) return;
    DrawVariant v = state_;
    v.textures = lastSampled_;
    // Must come after sampled(), which leaves the names of the textures being read in lastNames_.
    if (stateFramebuffer_ != 0) checkFeedback(v.program, stateColourKind_);
    if (std::find(seen_.begin(), seen_.end(), v) == seen_.end()) seen_.push_back(v);
}

void DrawWatch::checkFeedback(const std::string& program, GLint colourKind) {
    if (lastNames_.empty()) return;
    // The target's textures: its colour, and its depth where that is a texture.
    GLint drawnInto[2] = {0, 0}, depthKind = GL_NONE;
    // A renderbuffer cannot be sampled, so its entry stays 0 and the loop below skips it.
    if (colourKind == GL_TEXTURE)
        gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                               &drawnInto[0]);
    gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthKind);
    if (depthKind == GL_TEXTURE)
        gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                               &drawnInto[1]);
    for (GLint target : drawnInto)
        if (target != 0 && std::find(lastNames_.begin(), lastNames_.end(), static_cast<GLuint>(target)) != lastNames_.end() &&
            std::find(looped_.begin(), looped_.end(), program) == looped_.end()) {
            // Once a program: WebGL refuses every such draw, and GL leaves what it reads undefined.
            looped_.push_back(program);
            Log::error("Renderer: the program " + program + " samples a texture it draws into (a feedback loop WebGL refuses to draw)");
        }
}

// Lists what the program's samplers read now. Each sampler uniform holds a unit number, and that
// unit's binding gives the texture, whose format and size class texImage2D() recorded. The texture
// names go to lastNames_ for checkFeedback().
std::vector<SampledTexture> DrawWatch::sampled(GLuint program) {
    if (!program) return {};
    auto [it, fresh] = samplers_.try_emplace(program);
    if (fresh) {
        // The program's samplers, found once: their locations and the kind of texture each reads.
        for (const ActiveUniform& u : activeUniforms(program)) {
            const GLenum type = u.type;
            // A shadow sampler reads the same binding point as the plain one. Types not listed
            // here, ordinary uniforms among them, map to 0 and are left out.
            const GLenum binding = type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW ? GL_TEXTURE_BINDING_2D
                                   : type == GL_SAMPLER_CUBE || type == GL_SAMPLER_CUBE_SHADOW ? GL_TEXTURE_BINDING_CUBE_MAP
                                   : type == GL_SAMPLER_3D ? GL_TEXTURE_BINDING_3D
                                   : type == GL_SAMPLER_2D_ARRAY || type == GL_SAMPLER_2D_ARRAY_SHADOW ? GL_TEXTURE_BINDING_2D_ARRAY
                                                                                                         : 0;
            if (binding) it->second.push_back({gl.GetUniformLocation(program, u.name.c_str()), binding});
        }
    }
    std::vector<SampledTexture> out;
    lastNames_.clear();
    if (it->second.empty()) return out;
    // Bindings are queried on the active unit, so the loop has to move it. The old unit is
    // restored afterwards, or the renderer's next bind could land on the wrong one.
    GLint active = GL_TEXTURE0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (const Sampler& s : it->second) {
        GLint unit = 0, texture = 0;
        gl.GetUniformiv(program, s.location, &unit);
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl.GetIntegerv(s.binding, &texture);
        const auto known = textures_.find(static_cast<GLuint>(texture));
        // A texture with no recorded upload still gets a default entry, so the list keeps one
        // element per sampler found.
        out.push_back(known != textures_.end() ? known->second : SampledTexture{});
        lastNames_.push_back(static_cast<GLuint>(texture));
    }
    gl.ActiveTexture(static_cast<GLenum>(active));
    return out;
}

void GL_APIENTRY DrawWatch::texImage2D(GLenum target, GLint level, GLint format, GLsizei width, GLsizei height, GLint border,
                                       GLenum pixelFormat, GLenum type, const void* pixels) {
    realTexImage2D_(target, level, format, width, height, border, pixelFormat, type, pixels);
    texturesChanged_ = true;
    // Only level 0 is recorded: the 1 by 1 mip level of a 300 by 200 texture would otherwise mark
    // it as a power of two.
    if (!active_ || level != 0) return;
    GLint texture = 0;
    // The upload went to the texture bound on the active unit, so that binding names it. Cube
    // faces are separate upload targets but share one binding, hence the second case.
    gl.GetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP, &texture);
    active_->textures_[static_cast<GLuint>(texture)] = {format, powerOfTwo(width) && powerOfTwo(height)};
}

void GL_APIENTRY DrawWatch::drawArrays(GLenum mode, GLint first, GLsizei count) {
    if (active_) active_->note();
    realDrawArrays_(mode, first, count);
}

void GL_APIENTRY DrawWatch::drawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances) {
    if (active_) active_->note();
    realDrawElementsInstanced_(mode, count, type, indices, instances);
}

}  // namespace pk
