#pragma once

// One frame as data: the scene turned into the ordered drawing steps a front
// end rasterises. Every decision about the look is made here, once: what is
// visible, the alpha the player sees after the cascade over parent images,
// whether UI art is stretched or cut in nine, how a text is fitted, wrapped
// and placed. A front end only measures its fonts (FontMetrics), says how
// large its pictures are (PictureSizes), and draws the steps in order.
//
// Steps are plain data with no pointers into the scene, so a list can be kept,
// compared with the last one (equal lists, equal pictures) or serialised.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace platform {

class Pictures;

// ---- Where the canvas sits on a screen ----------------------------------------------------------

// The pixel rectangle of a drawable (y down) that shows the canvas.
struct Viewport {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    // Drawable pixels per canvas unit.
    float scale() const { return w / kCanvasWidth; }
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The largest canvas-shaped rectangle centred in a drawable of w x h pixels;
// the rest are letterbox bars.
Viewport fitCanvas(float w, float h);

// A drawable pixel to a canvas point (origin at the centre, y up). Points in
// the bars come out off the canvas.
Vec2 pixelToCanvas(const Viewport& v, float px, float py);

// A window point (the units of pointer events) to a canvas point. On a
// high-density screen the drawable has more pixels than the window has points.
Vec2 windowToCanvas(float windowW, float windowH, float drawableW, float drawableH, float mx,
                    float my);

// A rectangle of the frame: canvas units from the canvas's top-left corner, y
// down, as screens count.
struct Box {
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    friend bool operator==(const Box&, const Box&) = default;
};

// A world rectangle (origin at the centre, y up) as a frame box.
Box canvasBox(const Rect& world);
// A frame box in drawable pixels.
Viewport toPixels(const Viewport& v, const Box& b);
// The same in whole pixels, each edge rounded on its own: boxes that touch
// share their edge exactly, so a rasteriser that covers pixel centres leaves
// no seam between them and draws no pixel twice.
Viewport pixelBox(const Viewport& v, const Box& b);
// A world rectangle in drawable pixels.
Viewport canvasToPixels(const Viewport& v, const Rect& world);

// ---- What a front end measures ------------------------------------------------------------------

// Sizes are in the front end's pixels; a font size is a whole number of them.
struct LineMetrics {
    float height = 0.f;  // from one line's top to the next's
    float ascent = 0.f;  // from a line's top to its baseline
    friend bool operator==(const LineMetrics&, const LineMetrics&) = default;
};

// Rows of a line that hold ink, measured from the line's top: first and one
// past the last. Texts are centred on their ink, so letters sit in the middle
// of a tile whatever room a face keeps above and below them.
struct Ink {
    float top = 0.f;
    float bottom = 0.f;
    bool empty() const { return bottom <= top; }
};

class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    virtual LineMetrics line(int px, bool bold) = 0;
    // The advance width of one line of UTF-8 text (no line breaks).
    virtual float width(std::string_view utf8, int px, bool bold) = 0;
    virtual Ink ink(std::string_view utf8, int px, bool bold) = 0;
};

struct PixelSize {
    int w = 0;
    int h = 0;
    friend bool operator==(PixelSize, PixelSize) = default;
};

// The pixel size of a picture resource; nothing when there is no such picture.
class PictureSizes {
  public:
    virtual ~PictureSizes() = default;
    virtual std::optional<PixelSize> size(std::string_view resource) = 0;
};

// Sizes read from the PNG files' headers, without decoding them; remembered.
class PngSizes : public PictureSizes {
  public:
    explicit PngSizes(const Pictures& pictures) : pictures_(pictures) {}
    std::optional<PixelSize> size(std::string_view resource) override;

  private:
    const Pictures& pictures_;
    std::unordered_map<std::string, std::optional<PixelSize>> known_;
};

// ---- Text fitting -------------------------------------------------------------------------------

// A text at the largest whole pixel size up to maxPx whose lines fit a box of
// boxW x boxH pixels, wrapped at spaces when that lets it be larger; a line
// break in the text is kept. Size 1 when nothing fits.
struct FittedText {
    int px = 0;
    LineMetrics metrics;
    std::vector<std::string> lines;
    std::vector<float> widths;  // each line's, at px
    Ink ink;                    // of all the lines, from the first one's top; empty for spaces
    bool fits = false;          // false: even size 1 overflows the box
};
// The ink of fitted lines, from the first line's top.
Ink blockInk(FontMetrics& fonts, const FittedText& fit, bool bold);
FittedText fitText(FontMetrics& fonts, std::string_view utf8, int maxPx, float boxW, float boxH,
                   bool bold);

// ---- Drawn alpha --------------------------------------------------------------------------------

// The alpha the player sees: an element's own alpha times its colour's, times
// the image alpha of every ancestor (a faded plate fades what is drawn on it).
// Everything is 0 for an object that is not visible.
struct DrawnAlpha {
    float inherited = 0.f;  // the ancestors' share
    float image = 0.f;      // its image as drawn; 0 without one
    float text = 0.f;       // its text as drawn; 0 without one
    // The object as a whole: its image's, else its text's, else what its
    // children inherit from above it.
    float object = 0.f;
};
DrawnAlpha drawnAlpha(const Node& n);

// ---- The frame ----------------------------------------------------------------------------------

enum class StepKind {
    Picture,  // a picture in its own colours, stretched to the box
    Art,      // UI art (white and grey) tinted by the step's colour; stretched or cut in nine
    Shape,    // UI art that has no file: the front end draws the named plate or icon in code
    Rect,     // a flat rectangle of the step's colour
    Text,     // fitted lines of text in the step's colour
};

// One line of a text step, placed in canvas units.
struct TextLine {
    std::string text;
    float x = 0.f;         // left edge
    float top = 0.f;       // top of the line box
    float baseline = 0.f;  // top + the face's ascent
    float width = 0.f;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

struct DrawStep {
    StepKind kind = StepKind::Rect;
    ObjectId object;  // the scene object drawn, for tests and tools
    Box box;          // where: the object's rectangle
    // rgb: the colour of a rect, art, shape or text (a is 1; see alpha). A
    // picture keeps its own colours: this is its stand-in should it not load.
    Color tint;
    float alpha = 1.f;  // as drawn, after the cascade; always above 0
    // Picture and Art: the resource path; Shape: the UI picture's name ("ui/button").
    std::string resource;

    // Art: its own size, and whether it is cut in nine so its corners keep
    // their shape on a plate of another shape.
    PixelSize art;
    bool nineSlice = false;
    int sliceSource = 0;     // art pixels each corner takes from the art
    float sliceInset = 0.f;  // canvas units each corner fills in the box

    // Picture: the part of it drawn, as fractions of its width and height,
    // and whether that part is mirrored. A background's extension past its
    // box shows the picture mirrored at its edge, so nothing jumps at the seam.
    Box source{0.f, 0.f, 1.f, 1.f};
    bool flipX = false;
    bool flipY = false;
    // Drawn past the canvas too, over the whole screen; every other step is
    // clipped to the canvas.
    bool bleeds = false;

    // Text.
    std::string text;   // the whole text as drawn (the scene's, or the drawn text standing in)
    float size = 0.f;   // fitted size, canvas units
    int pixelSize = 0;  // the same in the frame's pixels: the size to draw the face at
    TextAlign align = TextAlign::Center;
    bool bold = false;
    LineMetrics metrics;          // at pixelSize, in pixels
    std::vector<TextLine> lines;  // in canvas units

    friend bool operator==(const DrawStep&, const DrawStep&) = default;
};

// The whole drawable as a frame box (canvas units from the canvas's top-left
// corner): what lies around the canvas on a screen of another shape.
Box screenBox(const Viewport& v, float drawableW, float drawableH);

// How far a screen's background is drawn past its sides: screens rest
// kOffScreen apart, more than the canvas is wide, so two sliding side by side
// meet with no gap between them.
inline constexpr float kBackgroundBleed = (kOffScreen - kCanvasWidth) / 2;

struct FrameList {
    float unit = 1.f;  // pixels per canvas unit the texts were fitted at
    Box screen{0.f, 0.f, kCanvasWidth, kCanvasHeight};  // the drawable around the canvas
    Color bars = Color::bytes(0, 0, 0);  // the letterbox bars and anything no step covers
    std::vector<DrawStep> steps;
    friend bool operator==(const FrameList&, const FrameList&) = default;
};

// Turns scenes into frame lists. Keeps fitted texts between frames, so a frame
// that shows what the last one showed asks the fonts nothing.
class FrameBuilder {
  public:
    FrameBuilder(FontMetrics& fonts, PictureSizes& pictures) : fonts_(fonts), pictures_(pictures) {}

    // A frame of `scene` for a screen with `unit` pixels per canvas unit;
    // `screen` is the whole screen (screenBox), where backgrounds extend to.
    FrameList build(const Scene& scene, float unit,
                    Box screen = {0.f, 0.f, kCanvasWidth, kCanvasHeight});
    // Draws `scene` over what `frame` already holds (an overlay).
    void append(FrameList& frame, const Scene& scene);

  private:
    void addImage(FrameList& frame, const Node& n, const ImageElement& image, const Box& box,
                  float alpha);
    // `below`: the boxes of the backgrounds seen so far in the frame, under this one.
    void extend(FrameList& frame, const Box& box, std::vector<Box>& below);
    void addText(FrameList& frame, const Node& n, const TextElement& text, const Box& box,
                 float alpha);
    const FittedText& fitted(const std::string& text, bool bold, int maxPx, float boxW, float boxH);

    FontMetrics& fonts_;
    PictureSizes& pictures_;
    std::unordered_map<std::string, FittedText> fits_;
};

}  // namespace platform
