/*
 * Keeps an offscreen colour texture and depth buffer for a world drawn at reduced size, and
 * stretches that picture over the screen in one shader pass. init has to succeed first, since
 * begin refuses while usable_ is false; a frame then calls begin, draws, binds the screen's
 * framebuffer and calls scaleUp. The attachments are remade only when the drawn size changes, and
 * an incomplete framebuffer clears usable_, so later frames fall back without trying again.
 */
#include "platform/render/ScaledTarget.h"

#include "platform/engine/Log.h"

namespace pk {

ScaledTarget::~ScaledTarget() {
    // With GL's functions not loaded this pointer is null, and calling through it would crash.
    if (!gl.DeleteFramebuffers) return;
    release();
    if (vao_) gl.DeleteVertexArrays(1, &vao_);
}

void ScaledTarget::release() {
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    if (color_) gl.DeleteTextures(1, &color_);
    if (depth_) gl.DeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    // Zero matches no size drawn, so the next begin makes the target again.
    size_ = Vec2(0.0f);
}

bool ScaledTarget::init(bool desktopGl) {
    usable_ = program_.build("upscale", desktopGl);
    if (!usable_) {
        Log::error("Renderer: the scaling program did not build; the world is drawn at full resolution");
        return false;
    }
    // Holds no attributes: a core profile needs a vertex array bound to draw, though scaleUp feeds
    // no vertex data.
    gl.GenVertexArrays(1, &vao_);
    return true;
}

bool ScaledTarget::make(Vec2 size) {
    release();
    const auto w = static_cast<GLsizei>(size.x), h = static_cast<GLsizei>(size.y);
    gl.GenTextures(1, &color_);
    gl.BindTexture(GL_TEXTURE_2D, color_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.GenRenderbuffers(1, &depth_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        release();
        usable_ = false;
        Log::error("Renderer: the scaled world's framebuffer is not complete; the world is drawn at full resolution");
        return false;
    }
    size_ = size;
    return true;
}

bool ScaledTarget::begin(Vec2 drawn) {
    // The size drawn, not the screen's: clearing is paid for every pixel of the target.
    if (!usable_ || (size_ != drawn && !make(drawn))) return false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.Viewport(0, 0, static_cast<GLsizei>(drawn.x), static_cast<GLsizei>(drawn.y));
    return true;
}

void ScaledTarget::scaleUp(Vec2 screen) {
    gl.Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    program_.use();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, color_);
    gl.Uniform1i(program_.uniform("uWorld"), 0);
    // Half a texel short of the edge, so the filter reads nothing beyond it.
    const Vec2 edge = (size_ - Vec2(0.5f)) / size_;
    // For a target 960 pixels wide the x limit is 959.5 / 960, about 0.9995.
    gl.Uniform2f(program_.uniform("uEdge"), edge.x, edge.y);
    gl.BindVertexArray(vao_);
    gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.BindVertexArray(0);
}

}  // namespace pk
