#include "platform/FrameList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>

#include "platform/Pictures.h"

namespace platform {

namespace {

// Fitted texts kept between frames; past this many the cache starts afresh.
constexpr std::size_t kKeepFits = 1024;

// Lines of one layout at one size, and whether they fit the box.
bool layout(FontMetrics& fonts, std::string_view text, int px, float boxW, float boxH, bool bold,
            FittedText& out) {
    // out is filled whether or not the text fits, so a caller can still draw the result of a
    // failed try.
    out.px = px;
    out.metrics = fonts.line(px, bold);
    out.lines.clear();
    out.widths.clear();
    auto emit = [&](std::string line) {
        out.widths.push_back(fonts.width(line, px, bold));
        out.lines.push_back(std::move(line));
    };
    // Words are separated by spaces; a line break in the text is kept.
    std::size_t paraStart = 0;
    while (paraStart <= text.size()) {
        std::size_t paraEnd = text.find('\n', paraStart);
        if (paraEnd == std::string_view::npos) paraEnd = text.size();
        std::string_view para = text.substr(paraStart, paraEnd - paraStart);
        std::string line;
        bool first = true;
        std::size_t start = 0;
        while (start <= para.size()) {
            std::size_t end = para.find(' ', start);
            if (end == std::string_view::npos) end = para.size();
            std::string_view word = para.substr(start, end - start);
            std::string candidate = first ? std::string(word) : line + ' ' + std::string(word);
            // The first word is not tested, so a word wider than the box stands alone on its line
            // and fails the width test at the end instead of being split.
            if (!first && fonts.width(candidate, px, bold) > boxW) {
                emit(std::move(line));
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            first = false;
            start = end + 1;
        }
        emit(std::move(line));
        paraStart = paraEnd + 1;
    }
    if (static_cast<float>(out.lines.size()) * out.metrics.height > boxH) return false;
    for (float w : out.widths)
        if (w > boxW) return false;
    return true;
}

}  // namespace

// ---- Where the canvas sits on a screen ----------------------------------------------------------

Viewport fitCanvas(float w, float h) {
    // Fits by width, then by height if that overflows, so the whole canvas shows at one scale with
    // the spare space split evenly between two sides.
    if (w <= 0.f || h <= 0.f) return {};
    float s = w / kCanvasWidth;
    if (kCanvasHeight * s > h) s = h / kCanvasHeight;
    float vw = kCanvasWidth * s, vh = kCanvasHeight * s;
    return {(w - vw) / 2.f, (h - vh) / 2.f, vw, vh};
}

Vec2 pixelToCanvas(const Viewport& v, float px, float py) {
    // Canvas points run from minus half to plus half of each side, so this value lies outside the
    // canvas.
    if (v.w <= 0.f || v.h <= 0.f) return {kCanvasWidth, kCanvasHeight};
    float s = v.scale();
    return {(px - v.x) / s - kCanvasWidth / 2.f, kCanvasHeight / 2.f - (py - v.y) / s};
}

Vec2 windowToCanvas(float windowW, float windowH, float drawableW, float drawableH, float mx,
                    float my) {
    // Window units can differ from pixels: in a window 800 wide with 1600 pixels, mx 100 is pixel
    // 200.
    float kx = windowW > 0.f ? drawableW / windowW : 1.f;
    float ky = windowH > 0.f ? drawableH / windowH : 1.f;
    return pixelToCanvas(fitCanvas(drawableW, drawableH), mx * kx, my * ky);
}

// Moves the origin from the canvas's centre with y up to its top left with y down. A box starts at
// its top edge, which is bottom + height in the rect.
Box canvasBox(const Rect& r) {
    return {r.left + kCanvasWidth / 2.f, kCanvasHeight / 2.f - (r.bottom + r.height), r.width,
            r.height};
}

Viewport toPixels(const Viewport& v, const Box& b) {
    float s = v.scale();
    return {v.x + b.x * s, v.y + b.y * s, b.w * s, b.h * s};
}

// Edges are rounded, not sizes, so boxes that share an edge meet without a gap. At scale 1 with
// v.x 0, x 0.4 and w 1.2 give edges 0 and 2, a width of 2 where rounding w alone gives 1.
Viewport pixelBox(const Viewport& v, const Box& b) {
    const float s = v.scale();
    const float left = std::round(v.x + b.x * s), top = std::round(v.y + b.y * s);
    const float right = std::round(v.x + (b.x + b.w) * s);
    const float bottom = std::round(v.y + (b.y + b.h) * s);
    return {left, top, right - left, bottom - top};
}

Viewport canvasToPixels(const Viewport& v, const Rect& world) {
    return toPixels(v, canvasBox(world));
}

// ---- What a front end measures ------------------------------------------------------------------

std::optional<PixelSize> PngSizes::size(std::string_view resource) {
    std::string key(resource);
    // Failures are kept as well: a picture without a readable size is not opened again while its
    // entry stands.
    if (auto it = known_.find(key); it != known_.end()) return it->second;
    std::optional<PixelSize> size;
    std::filesystem::path file = pictures_.file(resource);
    if (!file.empty()) {
        // The signature, then the header chunk: length, "IHDR", width, height.
        std::array<unsigned char, 24> head{};
        std::ifstream in(file, std::ios::binary);
        static constexpr unsigned char kSignature[8] = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};
        if (in.read(reinterpret_cast<char*>(head.data()), head.size()) &&
            std::equal(std::begin(kSignature), std::end(kSignature), head.begin()) &&
            std::string_view(reinterpret_cast<const char*>(head.data() + 12), 4) == "IHDR") {
            // PNG stores numbers with the high byte first: 00 00 02 00 is 512. A value with the
            // top bit set turns negative here and is dropped below, like zero.
            auto be32 = [&](std::size_t at) {
                return static_cast<int>((std::uint32_t{head[at]} << 24) |
                                        (std::uint32_t{head[at + 1]} << 16) |
                                        (std::uint32_t{head[at + 2]} << 8) | head[at + 3]);
            };
            PixelSize s{be32(16), be32(20)};
            if (s.w > 0 && s.h > 0) size = s;
        }
    }
    known_.emplace(std::move(key), size);
    return size;
}

// ---- Text fitting -------------------------------------------------------------------------------

FittedText fitText(FontMetrics& fonts, std::string_view utf8, int maxPx, float boxW, float boxH,
                   bool bold) {
    FittedText out;
    if (maxPx < 1) maxPx = 1;
    if (layout(fonts, utf8, maxPx, boxW, boxH, bold, out)) {
        out.fits = true;
        out.ink = blockInk(fonts, out, bold);
        return out;
    }
    // Fitting is monotonic in the size, so halve the range.
    int lo = 1, hi = maxPx - 1, best = 0;
    // When 40 has failed, the range is 1 to 39 and 20 is tried; if it fits, 30 comes next, if not,
    // 10.
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (layout(fonts, utf8, mid, boxW, boxH, bold, out)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    out.fits = best > 0;
    // The search leaves out at the last size tried, which may have failed, so the best one is laid
    // out again. If none fitted, the text is laid out at 1 pixel with fits false.
    layout(fonts, utf8, std::max(best, 1), boxW, boxH, bold, out);
    out.ink = blockInk(fonts, out, bold);
    return out;
}

Ink blockInk(FontMetrics& fonts, const FittedText& fit, bool bold) {
    // Starts inside out so the first line with ink sets both ends. Ink is measured from its line's
    // top: at a height of 20, ink 4 to 16 on the second line lies at 24 to 36 in the block.
    Ink block{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (std::size_t i = 0; i < fit.lines.size(); ++i) {
        Ink ink = fonts.ink(fit.lines[i], fit.px, bold);
        if (ink.empty()) continue;
        const float top = static_cast<float>(i) * fit.metrics.height;
        block.top = std::min(block.top, top + ink.top);
        block.bottom = std::max(block.bottom, top + ink.bottom);
    }
    return block.empty() ? Ink{} : block;
}

// ---- Drawn alpha --------------------------------------------------------------------------------

DrawnAlpha drawnAlpha(const Node& n) {
    DrawnAlpha a;
    if (!n.visible()) return a;
    a.inherited = 1.f;
    for (Node p = n.parent(); p; p = p.parent()) {
        // Ancestors fade what is under them by their draw alpha and their image's alpha, but not
        // by their colour's alpha.
        a.inherited *= p.drawAlpha();
        if (const ImageElement* pi = p.image()) a.inherited *= pi->alpha;
    }
    const float own = a.inherited * n.drawAlpha();
    const ImageElement* image = n.image();
    const TextElement* text = n.text();
    if (image) a.image = image->alpha * image->color.a * own;
    if (text) a.text = text->alpha * text->color.a * own;
    // A node with both image and text reports the image's alpha here.
    a.object = image ? a.image : text ? a.text : own;
    return a;
}

// ---- The frame ----------------------------------------------------------------------------------

Box screenBox(const Viewport& v, float drawableW, float drawableH) {
    // The canvas's corner is the origin, so with v.x 100 and scale 2 the screen starts at -50.
    const float s = v.scale() > 0.f ? v.scale() : 1.f;
    return {-v.x / s, -v.y / s, drawableW / s, drawableH / s};
}

FrameList FrameBuilder::build(const Scene& scene, float unit, Box screen) {
    FrameList frame;
    frame.unit = unit > 0.f ? unit : 1.f;
    // A screen of no size is taken as the canvas.
    frame.screen =
        screen.w > 0.f && screen.h > 0.f ? screen : Box{0.f, 0.f, kCanvasWidth, kCanvasHeight};
    append(frame, scene);
    return frame;
}

void FrameBuilder::append(FrameList& frame, const Scene& scene) {
    std::vector<Box> grounds;  // the backgrounds seen so far
    for (const Node& n : scene.drawOrder()) {
        const ImageElement* image = n.image();
        const TextElement* text = n.text();
        if ((!image && !text) || !n.visible()) continue;
        Box b = canvasBox(n.drawnRect());
        const bool down = image && image->reachesBottom && b.y < kCanvasHeight &&
                          b.y + b.h >= kCanvasHeight - 0.5f;
        Box plate = b;
        if (down) plate.h = std::max(b.h, frame.screen.y + frame.screen.h - b.y);
        const bool extends = image && image->extends;
        const Box& area = extends ? frame.screen : Box{0.f, 0.f, kCanvasWidth, kCanvasHeight};
        const float reach = extends ? kBackgroundBleed : 0.f;
        if (b.w <= 0.f || b.h <= 0.f || b.x - reach >= area.x + area.w || b.y >= area.y + area.h ||
            b.x + b.w + reach <= area.x || b.y + b.h <= area.y)
            continue;
        DrawnAlpha a = drawnAlpha(n);
        if (a.inherited <= 0.f || n.drawAlpha() <= 0.f) continue;
        if (image && a.image > 0.f) {
            addImage(frame, n, *image, plate, a.image);
            if (extends) extend(frame, b, grounds);
            if (down) frame.steps.back().bleeds = true;
        }
        if (text && !(text->text.empty() && text->drawnText.empty()) && a.text > 0.f)
            addText(frame, n, *text, b, a.text);
    }
}

void FrameBuilder::addImage(FrameList& frame, const Node& n, const ImageElement& image,
                            const Box& box, float alpha) {
    DrawStep s;
    s.object = n.id();
    s.box = box;
    const float shade = n.drawnShade();
    // The tint keeps alpha 1 because the opacity travels apart in s.alpha, which already includes
    // the colour's own alpha.
    s.tint = {image.color.r * shade, image.color.g * shade, image.color.b * shade, 1.f};
    s.alpha = alpha;
    const bool ui = image.picture.starts_with("ui/");
    std::optional<PixelSize> art;
    if (!image.picture.empty()) art = pictures_.size(image.picture);
    // A name under ui/ is art when its size is found, else a shape that keeps its name. Another
    // picture without a size falls through to a plain rectangle.
    if (art && !ui) {
        s.kind = StepKind::Picture;
        s.resource = image.picture;
    } else if (art) {
        s.kind = StepKind::Art;
        s.resource = image.picture;
        s.art = *art;
        // Art whose shape the box keeps is simply stretched; on a plate of
        // another shape it is cut in nine so its corners keep their shape.
        const float pw = box.w * frame.unit, ph = box.h * frame.unit;
        const float artAspect = static_cast<float>(art->w) / static_cast<float>(art->h);
        // Art of 200 x 100 has aspect 2, so a 300 x 150 box just stretches it. A 300 x 100 box has
        // aspect 3 and is sliced: corners of 100 / 4 = 25 art pixels, drawn 25 * 100 / 100 = 25
        // canvas units wide.
        if (std::abs(pw / std::max(1.f, ph) - artAspect) >= 0.02f * artAspect) {
            const int artSide = std::min(art->w, art->h);
            s.nineSlice = true;
            s.sliceSource = artSide / 4;
            s.sliceInset = static_cast<float>(s.sliceSource) * std::min(box.w, box.h) /
                           static_cast<float>(artSide);
        }
    } else if (ui) {
        s.kind = StepKind::Shape;
        s.resource = image.picture;
    } else {
        s.kind = StepKind::Rect;
    }
    frame.steps.push_back(std::move(s));
}

// The background just added, drawn on around its box: past its sides by the
// bleed, so it meets a screen sliding in beside it, and on to the screen's
// edges past every canvas edge it covers. Around the canvas only what covers
// the canvas's edge is seen, never a screen resting off it. A side piece stops
// where a background seen under it begins, so a screen beside another is never
// drawn over it. The picture is mirrored into each piece, the part nearest its
// edge first.
void FrameBuilder::extend(FrameList& frame, const Box& box, std::vector<Box>& below) {
    const Box& screen = frame.screen;
    const float left = box.x, right = box.x + box.w, top = box.y, bottom = box.y + box.h;
    // On the canvas, or beside it within the bleed, as a screen sliding in or
    // out is: then it is seen past the canvas too, else only on it.
    const bool inPlay = left - kBackgroundBleed < kCanvasWidth && right + kBackgroundBleed > 0.f &&
                        top < kCanvasHeight && bottom > 0.f;
    frame.steps.back().bleeds = inPlay;
    const DrawStep main = frame.steps.back();
    const bool coversLeft = left - kBackgroundBleed <= 0.f && right + kBackgroundBleed > 0.f;
    const bool coversRight =
        right + kBackgroundBleed >= kCanvasWidth && left - kBackgroundBleed < kCanvasWidth;
    const bool coversTop = top <= 0.f && bottom > 0.f;
    const bool coversBottom = bottom >= kCanvasHeight && top < kCanvasHeight;

    // Along one axis: before the box, the box, after it; each a span, the part
    // of the picture that fills it (mirrored outside the box), and whether it
    // may be drawn past the canvas.
    struct Span {
        float from, to, src0, src1;
        bool flip, bleeds;
    };
    auto spans = [](float lo, float hi, float start, float size, bool coversLo, bool coversHi,
                    float canvas, bool boxBleeds) {
        const float before = std::clamp(start - lo, 0.f, size),
                    after = std::clamp(hi - start - size, 0.f, size);
        // A strip that reaches no canvas edge is seen only on the canvas.
        auto inside = [canvas](float a, float b) { return a >= 0.f && b <= canvas; };
        std::array<Span, 3> out{};
        out[0] = {lo, start, 0.f, before / size, true, boxBleeds || coversLo || inside(lo, start)};
        out[1] = {start, start + size, 0.f, 1.f, false, boxBleeds};
        out[2] = {start + size, hi,   1.f - after / size,
                  1.f,          true, boxBleeds || coversHi || inside(start + size, hi)};
        return out;
    };
    const float xLo =
        coversLeft ? std::min(left - kBackgroundBleed, screen.x) : left - kBackgroundBleed;
    const float xHi = coversRight ? std::max(right + kBackgroundBleed, screen.x + screen.w)
                                  : right + kBackgroundBleed;
    // Each side piece ends where a background under it begins.
    float before = std::max(xLo, screen.x), after = std::min(xHi, screen.x + screen.w);
    for (const Box& g : below) {
        if (g.y >= bottom || g.y + g.h <= top) continue;
        if (g.x + g.w <= left) before = std::max(before, std::min(left, g.x + g.w));
        if (g.x >= right) after = std::min(after, std::max(right, g.x));
        if (g.x <= before && g.x + g.w >= left) before = left;
        if (g.x <= right && g.x + g.w >= after) after = right;
    }
    if (inPlay) below.push_back(box);
    const float yLo = coversTop ? std::min(top, screen.y) : top;
    const float yHi = coversBottom ? std::max(bottom, screen.y + screen.h) : bottom;
    const auto xs = spans(before, std::max(before, after), left, box.w, coversLeft, coversRight,
                          kCanvasWidth, inPlay);
    const auto ys = spans(std::max(yLo, screen.y), std::min(yHi, screen.y + screen.h), top, box.h,
                          coversTop, coversBottom, kCanvasHeight, true);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;  // the box itself, drawn already
            const Span& x = xs[static_cast<std::size_t>(i)];
            const Span& y = ys[static_cast<std::size_t>(j)];
            if (x.to - x.from <= 0.f || y.to - y.from <= 0.f) continue;
            DrawStep s = main;
            s.box = {x.from, y.from, x.to - x.from, y.to - y.from};
            s.source = {x.src0, y.src0, x.src1 - x.src0, y.src1 - y.src0};
            s.flipX = x.flip;
            s.flipY = y.flip;
            s.bleeds = x.bleeds && y.bleeds;
            frame.steps.push_back(std::move(s));
        }
    }
}

const FittedText& FrameBuilder::fitted(const std::string& text, bool bold, int maxPx, float boxW,
                                       float boxH) {
    // The text comes last, so its own characters cannot be taken for another field of the key.
    std::string key = std::to_string(maxPx) + ':' + std::to_string(boxW) + 'x' +
                      std::to_string(boxH) + ':' + (bold ? 'b' : 'r') + ':' + text;
    if (auto it = fits_.find(key); it != fits_.end()) return it->second;
    // Clearing ends the references handed out before, so a caller must be done with one result
    // before asking for the next.
    if (fits_.size() >= kKeepFits) fits_.clear();
    return fits_.emplace(std::move(key), fitText(fonts_, text, maxPx, boxW, boxH, bold))
        .first->second;
}

void FrameBuilder::addText(FrameList& frame, const Node& n, const TextElement& text, const Box& box,
                           float alpha) {
    const float unit = frame.unit;
    // Fitted in whole pixels of this screen, as its fonts draw them; a scaled
    // object's text grows with it.
    const int maxPx =
        static_cast<int>(std::lround(text.maxSize * n.worldScale() * n.drawnScale() * unit));
    // Rounded down so that text fitted to the box does not pass it by part of a pixel.
    const float boxW = std::floor(box.w * unit), boxH = std::floor(box.h * unit);
    if (maxPx < 1 || boxW < 1.f || boxH < 1.f) return;
    const std::string& shown = text.drawnText.empty() ? text.text : text.drawnText;
    const FittedText& fit = fitted(shown, text.bold, maxPx, boxW, boxH);

    DrawStep s;
    s.kind = StepKind::Text;
    s.object = n.id();
    s.box = box;
    const Color c = text.drawnColor.value_or(text.color);
    const float shade = n.drawnShade();
    s.tint = {c.r * shade, c.g * shade, c.b * shade, 1.f};
    s.alpha = alpha;
    s.text = shown;
    s.pixelSize = fit.px;
    s.size = static_cast<float>(fit.px) / unit;
    s.align = text.align;
    s.bold = text.bold;
    s.metrics = fit.metrics;

    // The lines as one block, centred in the box on its ink and aligned as asked.
    const float lineH = fit.metrics.height;
    float blockW = 1.f;
    for (float w : fit.widths) blockW = std::max(blockW, w);
    const float blockH = std::max(1.f, static_cast<float>(fit.lines.size()) * lineH);
    const Ink ink = fit.ink.empty() ? Ink{0.f, blockH} : fit.ink;  // spaces only: the block
    const float blockLeft = text.align == TextAlign::Left    ? 0.f
                            : text.align == TextAlign::Right ? box.w * unit - blockW
                                                             : (box.w * unit - blockW) / 2.f;
    // Puts the middle of the ink on the middle of the box: 100 pixels high with ink from 10 to 40
    // gives 50 - 25 = 25, so the ink fills 35 to 65.
    const float blockTop = box.h * unit / 2.f - (ink.top + ink.bottom) / 2.f;
    for (std::size_t i = 0; i < fit.lines.size(); ++i) {
        const float w = fit.widths[i];
        // Centred lines start on a whole pixel of the block: a width of 80 in 101 gives 10, not
        // 10.5.
        const float inBlock = text.align == TextAlign::Left    ? 0.f
                              : text.align == TextAlign::Right ? blockW - w
                                                               : std::floor((blockW - w) / 2.f);
        TextLine line;
        line.text = fit.lines[i];
        line.x = box.x + (blockLeft + inBlock) / unit;
        line.top = box.y + (blockTop + static_cast<float>(i) * lineH) / unit;
        line.baseline = line.top + fit.metrics.ascent / unit;
        line.width = w / unit;
        s.lines.push_back(std::move(line));
    }
    frame.steps.push_back(std::move(s));
}

}  // namespace platform
