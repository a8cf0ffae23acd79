#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/render/FontAtlas.h"
#include "platform/render/ShaderProgram.h"
#include "platform/ui/Color.h"
#include "platform/ui/UiLayout.h"

namespace pk {

// Draws the 2D layer: rounded boxes (with soft edges for drop shadows and a top-lit shade)
// and text from the glyph atlas, batched into as few draw calls as the clip rectangles allow.
// A frame is recorded between begin and end without GL; submit draws it, and sameAsDrawn
// tells whether it is the very frame submitted last (an unchanged screen need not be drawn).
class UiPass {
public:
    enum class Align { Left, Centre, Right };

    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    // `font` comes loaded (or failed, logged: text then draws nothing), so its rasterising can
    // run on another thread while the window opens.
    bool init(bool desktopGl, FontAtlas font);
    const FontAtlas& font() const { return font_; }

    void begin(Vec2 screen);
    // `radius` and `soft` in pixels; `shade` brightens the top and darkens the bottom.
    void box(const ScreenRect& r, Color c, float radius, float soft = 1.0f, float shade = 0.0f);
    // A ring `width` pixels wide inside `r`.
    void outline(const ScreenRect& r, Color c, float radius, float width);
    // A rounded box of half size `half` about `centre`, turned by `angle` radians clockwise on
    // screen (a line with round ends is one whose radius is half its width).
    void turnedBox(Vec2 centre, Vec2 half, float angle, Color c, float radius, float soft = 1.0f);
    // A filled triangle. Its edges marked in `smoothEdges` (bit i: the edge from corner i to the
    // next) are smoothed over `soft` pixels and grown to keep the shape's size; unmarked ones
    // are edges shared with a neighbouring triangle of the same polygon, left hard so no seam shows.
    void triangle(const Vec2 (&corners)[3], Color c, unsigned smoothEdges = 7u, float soft = 0.75f);
    // Text in `r` at `size` pixels, wrapped to its width when `wrap`, shrunk to fit otherwise.
    void text(const std::string& utf8, const ScreenRect& r, float size, Color c, Align align, bool wrap);
    // Later boxes and text show only inside `clip`.
    void setClip(const ScreenRect& clip);
    // Later boxes and text drawn this much more see-through (0..1).
    void setOpacity(float opacity) { opacity_ = opacity; }
    void end() {}
    // Whether the frame recorded is, quad for quad, the one submitted last.
    bool sameAsDrawn() const;
    void submit();

    // The colour of the last box recorded this frame whose rectangle holds `p` (outlines and
    // text left out), as recorded: what the frame paints there, read without GL.
    std::optional<Color> boxColourAt(Vec2 p) const;

    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float lx, ly, hx, hy;      // position from the box's centre, the box's half size
        float radius, soft, mode, shade;
    };
    void quad(const ScreenRect& r, Color c, float radius, float soft, float mode, float shade, float ring,
              float u0 = 0, float v0 = 0, float u1 = 0, float v1 = 0);
    void push(const Vertex (&corners)[4]);
    // Boxes and text sharing one clip rectangle, in order.
    struct Batch {
        ScreenRect clip;
        std::size_t first = 0, count = 0;  // in vertices
    };

    ShaderProgram program_;
    FontAtlas font_;
    GLuint atlas_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLint screenUniform_ = -1;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    Vec2 screen_{0.0f};
    ScreenRect clip_;
    float opacity_ = 1.0f;
    // The frame submitted last.
    std::vector<Vertex> drawnVertices_;
    std::vector<Batch> drawnBatches_;
    Vec2 drawnScreen_{-1.0f};
    int drawCalls_ = 0;
    int quads_ = 0;
};

}  // namespace pk
