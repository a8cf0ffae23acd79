#include "platform/render/DrawWatch.h"

#include <algorithm>

#include "platform/render/ShaderLibrary.h"

namespace pk {

DrawWatch* DrawWatch::active_ = nullptr;
PFNGLDRAWARRAYSPROC DrawWatch::realDrawArrays_ = nullptr;
PFNGLDRAWELEMENTSINSTANCEDPROC DrawWatch::realDrawElementsInstanced_ = nullptr;

std::string DrawVariant::describe() const {
    std::string text = program;
    text += target == Target::Screen ? " into the screen" : target == Target::Colour ? " into a colour target" : " into a depth-only target";
    if (blend) text += ", blended";
    if (depthTest) text += depthWrite ? ", depth tested and written" : ", depth tested";
    return text;
}

DrawWatch::~DrawWatch() { remove(); }

void DrawWatch::install() {
    remove();
    if (!gl.DrawArrays || !gl.DrawElementsInstanced) return;
    realDrawArrays_ = gl.DrawArrays;
    realDrawElementsInstanced_ = gl.DrawElementsInstanced;
    gl.DrawArrays = &DrawWatch::drawArrays;
    gl.DrawElementsInstanced = &DrawWatch::drawElementsInstanced;
    active_ = this;
}

void DrawWatch::remove() {
    if (active_ != this) return;
    // Put back only what is still ours: a window that loaded `gl` again has replaced it.
    if (gl.DrawArrays == &DrawWatch::drawArrays) gl.DrawArrays = realDrawArrays_;
    if (gl.DrawElementsInstanced == &DrawWatch::drawElementsInstanced) gl.DrawElementsInstanced = realDrawElementsInstanced_;
    active_ = nullptr;
}

std::vector<DrawVariant> DrawWatch::takeNew() {
    std::vector<DrawVariant> fresh(seen_.begin() + static_cast<std::ptrdiff_t>(taken_), seen_.end());
    taken_ = seen_.size();
    return fresh;
}

bool DrawWatch::saw(const std::string& program) const {
    return std::any_of(seen_.begin(), seen_.end(), [&](const DrawVariant& v) { return v.program == program; });
}

void DrawWatch::note() {
    GLint program = 0, framebuffer = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    DrawVariant v;
    v.program = ShaderLibrary::nameOf(static_cast<GLuint>(program));
    if (framebuffer != 0) {
        GLint kind = GL_NONE;
        gl.GetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &kind);
        v.target = kind == GL_NONE ? DrawVariant::Target::DepthOnly : DrawVariant::Target::Colour;
    }
    v.blend = gl.IsEnabled(GL_BLEND) == GL_TRUE;
    v.depthTest = gl.IsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    GLboolean mask = GL_FALSE;
    gl.GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    v.depthWrite = v.depthTest && mask == GL_TRUE;  // no depth test, no depth written
    if (std::find(seen_.begin(), seen_.end(), v) == seen_.end()) seen_.push_back(v);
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
