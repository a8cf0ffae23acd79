/*
 * Collects a frame's boxes, outlines, glyphs and triangles as quads in one vertex list, then draws
 * them with one shader. Callers run begin, then the drawing calls in back-to-front order, then
 * submit; init must have succeeded before submit. Each shape carries its geometry and a mode
 * number in its vertices, so different kinds share a draw call, and a batch ends just where the
 * clip changes. Opacity is multiplied into the colour as a shape is added. submit keeps a copy of
 * what it drew, which sameAsDrawn compares with the next frame's list.
 */
#include "platform/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pk {

namespace {

// The most that 16-bit indices can reach: 16384 quads of 4 corners use vertices 0 to 65535.
constexpr int kMaxQuads = 16384;

}  // namespace

UiPass::~UiPass() {
    // The GL entry points may never have been loaded, and then there is nothing to delete.
    if (!gl.DeleteBuffers) return;
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (ibo_) gl.DeleteBuffers(1, &ibo_);
    if (vao_) gl.DeleteVertexArrays(1, &vao_);
    if (atlas_) gl.DeleteTextures(1, &atlas_);
}

bool UiPass::init(bool desktopGl, FontAtlas font) {
    font_ = std::move(font);
    if (!program_.build("ui", desktopGl)) return false;
    screenUniform_ = program_.uniform("uScreen");
    program_.use();
    gl.Uniform1i(program_.uniform("uAtlas"), 0);

    gl.GenTextures(1, &atlas_);
    gl.BindTexture(GL_TEXTURE_2D, atlas_);
    // Rows are single bytes without padding; GL's default alignment of 4 would misread the narrow
    // mip levels and read past the one-byte fallback.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font_.loaded()) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kWidth, FontAtlas::kHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                      font_.pixels().data());
        // GL is told these sizes and reads that many bytes from each mip, so the halving must
        // match how the font made them.
        int w = FontAtlas::kWidth, h = FontAtlas::kHeight, level = 0;
        for (const auto& mip : font_.mipmaps()) {
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            gl.TexImage2D(GL_TEXTURE_2D, ++level, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, mip.data());
        }
    } else {
        // Without a font the sampler still gets a one-texel texture; text() then adds no quads.
        const std::uint8_t none = 0;
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, font_.loaded() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    gl.GenVertexArrays(1, &vao_);
    gl.BindVertexArray(vao_);
    gl.GenBuffers(1, &vbo_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Storage only, sized once; submit refills it from the start for each part it draws.
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 4 * kMaxQuads, nullptr, GL_DYNAMIC_DRAW);
    std::vector<std::uint16_t> indices;
    indices.reserve(6 * kMaxQuads);
    for (int q = 0; q < kMaxQuads; ++q) {
        const auto b = static_cast<std::uint16_t>(q * 4);
        // Two triangles per quad, sharing the diagonal from corner 0 to corner 2: quad 1 gives 4,
        // 5, 6, 4, 6, 7.
        for (std::uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(b + k));
    }
    gl.GenBuffers(1, &ibo_);
    // The vertex array records this binding, so it must be made while vao_ is bound; submit binds
    // just vao_ to get the indices back.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 2, indices.data(), GL_STATIC_DRAW);
    // Vertex is read as four groups of four floats, 16 bytes apart: position and atlas
    // coordinates, colour, local frame, then radius, softness, mode and style. Reordering its
    // fields breaks this.
    for (GLuint a = 0; a < 4; ++a) {
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                               reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a * 16)));
    }
    gl.BindVertexArray(0);
    return true;
}

// Leaves one empty batch over the whole screen, which the drawing calls and setClip rely on when
// they take batches_.back(). The copy of the last drawn frame is left alone.
void UiPass::begin(Vec2 screen) {
    screen_ = screen;
    clip_ = ScreenRect{0, 0, screen.x, screen.y};
    quads_ = 0;
    opacity_ = 1.0f;
    vertices_.clear();
    batches_.assign(1, Batch{clip_, 0, 0});
}

// Adds an upright quad. Mode 0 is a filled box, 1 a glyph and 2 an outline; triangle() uses 3.
// Empty or fully transparent ones add nothing.
void UiPass::quad(const ScreenRect& r, Color c, float radius, float soft, float mode, float shade, float ring,
                  float u0, float v0, float u1, float v1) {
    c.a *= opacity_;
    if (r.empty() || c.a <= 0.0f) return;
    // Boxes grow by their softness so the soft edge is not cut off by the quad.
    const float grow = mode == 1.0f ? 0.0f : soft;
    const float x0 = r.x - grow, y0 = r.y - grow, x1 = r.x + r.w + grow, y1 = r.y + r.h + grow;
    // Corners carry their offset from the centre beside the ungrown half size. A box at x 10, 20
    // wide with softness 1, spans 9 to 31 with offsets -11 to 11 against a half width of 10.
    const float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, hx = r.w * 0.5f, hy = r.h * 0.5f;
    // One vertex slot serves both: the ring width for outlines, the shading for the rest.
    const float style = mode == 2.0f ? ring : shade;
    auto v = [&](float x, float y, float u, float vv) {
        vertices_.push_back(Vertex{x, y, u, vv, c.r, c.g, c.b, c.a, x - cx, y - cy, hx, hy, radius, soft, mode, style});
    };
    v(x0, y0, u0, v0);
    v(x1, y0, u1, v0);
    v(x1, y1, u1, v1);
    v(x0, y1, u0, v1);
    batches_.back().count += 4;
    ++quads_;
}

// Opacity must already be in the colours, and the corners must run around the quad to suit the
// index pattern.
void UiPass::push(const Vertex (&corners)[4]) {
    for (const Vertex& v : corners) vertices_.push_back(v);
    batches_.back().count += 4;
    ++quads_;
}

void UiPass::turnedBox(Vec2 centre, Vec2 half, float angle, Color c, float radius, float soft) {
    c.a *= opacity_;
    if (half.x <= 0.0f || half.y <= 0.0f || c.a <= 0.0f) return;
    // The box's own frame rides on the corners, so the shader's rounded box needs no turn of its own.
    const float cs = std::cos(angle), sn = std::sin(angle);
    // Positions are turned but the local offsets are not. With half size 10 by 4, softness 1 and a
    // quarter turn, local corner (-11, -5) lands at (5, -11) from the centre.
    const float gx = half.x + soft, gy = half.y + soft;
    Vertex corners[4];
    const float lx[4] = {-gx, gx, gx, -gx}, ly[4] = {-gy, -gy, gy, gy};
    for (int i = 0; i < 4; ++i)
        corners[i] = Vertex{centre.x + lx[i] * cs - ly[i] * sn, centre.y + lx[i] * sn + ly[i] * cs, 0, 0, c.r, c.g, c.b, c.a,
                            lx[i], ly[i], half.x, half.y, radius, soft, 0.0f, 0.0f};
    push(corners);
}

void UiPass::triangle(const Vec2 (&corners)[3], Color c, unsigned smoothEdges, float soft) {
    c.a *= opacity_;
    if (c.a <= 0.0f) return;
    const Vec2 &a = corners[0], &b = corners[1], &cc = corners[2];
    // Twice the signed area: its sign gives the winding, which picks the inward normals below, and
    // a near-zero value means there is nothing to fill.
    const float area = (b.x - a.x) * (cc.y - a.y) - (b.y - a.y) * (cc.x - a.x);
    if (std::abs(area) < 1e-4f) return;
    // Each edge as a line n.p = k with n pointing inside; a point's distance to it is affine, so
    // the corners carry it and the shader reads it interpolated, exact anywhere in the triangle.
    Vec2 n[3];
    float k[3], grow[3];
    for (int i = 0; i < 3; ++i) {
        const Vec2 p = corners[i], q = corners[(i + 1) % 3];
        const Vec2 along = (q - p) / std::max(glm::length(q - p), 1e-6f);
        n[i] = area > 0.0f ? Vec2(-along.y, along.x) : Vec2(along.y, -along.x);
        k[i] = glm::dot(n[i], p);
        // Bit i of smoothEdges softens the edge from corner i to the next. Other edges stay put,
        // so triangles can meet along them without overlapping.
        grow[i] = (smoothEdges >> i) & 1u ? soft : 0.0f;
    }
    // Corner i sits where edges i-1 and i meet; the grown triangle's corner is where the moved lines meet.
    Vertex out[4];
    for (int i = 0; i < 3; ++i) {
        const int e0 = (i + 2) % 3, e1 = i;
        const Vec2 n0 = n[e0], n1 = n[e1];
        // Normals point inside, so lowering k moves an edge outwards.
        const float k0 = k[e0] - grow[e0], k1 = k[e1] - grow[e1];
        const float det = n0.x * n1.y - n0.y * n1.x;
        Vec2 p = corners[i];
        // Solves for the crossing of the two lines. For (0,0), (10,0), (0,10) with all edges
        // smooth and softness 1, corner 0 moves to (-1,-1). Nearly parallel edges keep the
        // original corner.
        if (std::abs(det) > 1e-6f) p = Vec2((k0 * n1.y - k1 * n0.y) / det, (n0.x * k1 - n1.x * k0) / det);
        // A sliver's corner would run far along its shared edge, drawing a faint streak: held near.
        const Vec2 moved = p - corners[i];
        const float far = glm::length(moved), most = 4.0f * soft;
        if (far > most) p = corners[i] + moved * (most / far);
        float d[3];
        // Distances are measured to the original edges, so they are negative in the grown rim. A
        // hard edge gets a huge distance, as if every point were deep inside it.
        for (int e = 0; e < 3; ++e) d[e] = grow[e] > 0.0f ? glm::dot(n[e], p) - k[e] : 1e5f;
        out[i] = Vertex{p.x, p.y, 0, 0, c.r, c.g, c.b, c.a, d[0], d[1], d[2], 0.0f, 0.0f, soft, 3.0f, 0.0f};
    }
    // Repeating the last corner makes the quad's second triangle empty, so triangles can share the
    // index buffer.
    out[3] = out[2];
    push(out);
}

std::optional<Color> UiPass::boxColourAt(Vec2 p) const {
    // Walks back from the last quad added, so the topmost box wins. The colour returned includes
    // the opacity it was added with.
    for (std::size_t i = vertices_.size(); i >= 4; i -= 4) {
        const Vertex& v = vertices_[i - 4];
        // Upright boxes only: a turned one's corners are not its frame's.
        if (v.mode != 0.0f || v.y != vertices_[i - 3].y) continue;
        // Undoing the local offset gives back the centre; the half size leaves out the soft rim.
        const float cx = v.x - v.lx, cy = v.y - v.ly;
        if (std::abs(p.x - cx) <= v.hx && std::abs(p.y - cy) <= v.hy) return Color{v.r, v.g, v.b, v.a};
    }
    return std::nullopt;
}

void UiPass::box(const ScreenRect& r, Color c, float radius, float soft, float shade) {
    quad(r, c, radius, soft, 0.0f, shade, 0.0f);
}

void UiPass::outline(const ScreenRect& r, Color c, float radius, float width) {
    quad(r, c, radius, 0.75f, 2.0f, 0.0f, width);
}

void UiPass::text(const std::string& utf8, const ScreenRect& r, float size, Color c, Align align, bool wrap) {
    if (!font_.loaded() || utf8.empty() || size < 1.0f || r.w <= 0.0f) return;
    std::vector<std::string> lines = wrap ? font_.wrap(utf8, size, r.w) : std::vector<std::string>{utf8};
    if (!wrap) {
        // Separate lines still stack; each shrinks the whole label if it is too wide.
        lines = font_.wrap(utf8, size, 1e9f);
    }
    // Line height per unit of font size.
    const float lineScale = (font_.ascent() + font_.descent()) / FontAtlas::kBakedSize;
    float widest = 0.0f;
    for (const auto& line : lines) widest = std::max(widest, font_.measure(line, size));
    float fitted = size;
    if (widest > r.w) fitted = size * r.w / widest;
    if (lines.size() * fitted * lineScale > r.h && !lines.empty())
        fitted = std::min(fitted, r.h / (lines.size() * lineScale));
    fitted = std::max(fitted, 1.0f);
    const float lineHeight = fitted * lineScale;
    const float ascent = font_.ascent() * fitted / FontAtlas::kBakedSize;
    // Centres the whole block vertically, then steps down to the first baseline.
    float y = r.y + (r.h - lineHeight * lines.size()) * 0.5f + ascent;
    std::vector<FontAtlas::Quad> quads;
    for (const auto& line : lines) {
        const float w = font_.measure(line, fitted);
        const float x = align == Align::Left ? r.x : align == Align::Right ? r.x + r.w - w : r.x + (r.w - w) * 0.5f;
        quads.clear();
        font_.lineQuads(line, fitted, x, y, quads);
        for (const auto& q : quads)
            quad(ScreenRect{q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0}, c, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, q.u0, q.v0, q.u1, q.v1);
        y += lineHeight;
    }
}

void UiPass::setClip(const ScreenRect& clip) {
    if (clip.x == clip_.x && clip.y == clip_.y && clip.w == clip_.w && clip.h == clip_.h) return;
    clip_ = clip;
    // A batch with nothing in it takes the new clip, so repeated clip changes leave no empty
    // batches between shapes.
    if (batches_.back().count == 0)
        batches_.back().clip = clip;
    else
        batches_.push_back(Batch{clip, vertices_.size(), 0});
}

bool UiPass::sameAsDrawn() const {
    auto sameRect = [](const ScreenRect& a, const ScreenRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    // Equal sizes must be established first: the loop and the byte comparison below index both
    // lists by the current one's length.
    if (screen_ != drawnScreen_ || vertices_.size() != drawnVertices_.size() || batches_.size() != drawnBatches_.size())
        return false;
    for (std::size_t i = 0; i < batches_.size(); ++i)
        if (!sameRect(batches_[i].clip, drawnBatches_[i].clip) || batches_[i].count != drawnBatches_[i].count) return false;
    // Plain floats with no padding between them: compared as bytes.
    return vertices_.empty() || std::memcmp(vertices_.data(), drawnVertices_.data(), vertices_.size() * sizeof(Vertex)) == 0;
}

void UiPass::submit() {
    drawCalls_ = 0;
    program_.use();
    gl.Uniform2f(screenUniform_, screen_.x, screen_.y);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, atlas_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.Enable(GL_SCISSOR_TEST);
    for (const Batch& b : batches_) {
        const ScreenRect& c = b.clip;
        // Scissor counts y from the bottom, the layout from the top: on a screen 1000 high, a clip
        // at y 100 and 200 high starts at 700. Negative sizes are a GL error, hence the clamp.
        gl.Scissor(static_cast<GLint>(c.x), static_cast<GLint>(screen_.y - c.y - c.h), static_cast<GLsizei>(std::max(0.0f, c.w)),
                   static_cast<GLsizei>(std::max(0.0f, c.h)));
        // The buffer holds kMaxQuads quads: a longer batch goes in parts.
        for (std::size_t done = 0; done < b.count; done += 4u * kMaxQuads) {
            const std::size_t n = std::min<std::size_t>(b.count - done, 4u * kMaxQuads);
            // Each part is copied to the start of the buffer, so the same indices from 0 fit it.
            // Counts are multiples of 4, so no quad is split.
            gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Vertex)), &vertices_[b.first + done]);
            gl.DrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(n / 4 * 6), GL_UNSIGNED_SHORT, nullptr, 1);
            ++drawCalls_;
        }
    }
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindVertexArray(0);
    // Copied, not moved, so boxColourAt can still read the frame until the next begin.
    drawnVertices_ = vertices_;
    drawnBatches_ = batches_;
    drawnScreen_ = screen_;
}

}  // namespace pk
