#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "EngineFixture.h"
#include "FakeMeasures.h"
#include "RunScript.h"
#include "platform/FrameList.h"

namespace platform {
namespace {

// ---- Where the canvas sits on a screen ----------------------------------------------------------

TEST(Letterbox, MapsWindowPointsToCanvasPoints) {
    struct Case {
        const char* what;
        float ww, wh, dw, dh;  // window size, drawable size
        float mx, my;          // the pointer, in window units
        Vec2 canvas;
        bool onCanvas;
    };
    const Case cases[] = {
        {"centre of the first window", 540, 960, 540, 960, 270, 480, {0, 0}, true},
        {"top left corner", 540, 960, 540, 960, 0, 0, {-540, 960}, true},
        {"bottom right corner", 540, 960, 540, 960, 540, 960, {540, -960}, true},
        {"high density: twice the pixels", 540, 960, 1080, 1920, 135, 720, {-270, -480}, true},
        // 1000 x 960: the canvas is 540 wide in the middle, bars of 230 on each side.
        {"wide window, left edge of the canvas", 1000, 960, 1000, 960, 230, 480, {-540, 0}, true},
        {"wide window, in the left bar", 1000, 960, 1000, 960, 100, 480, {-800, 0}, false},
        {"wide window, in the right bar", 1000, 960, 1000, 960, 900, 100, {800, 760}, false},
        // 540 x 1200: the canvas is 960 high, bars of 120 above and below.
        {"tall window, in the top bar", 540, 1200, 540, 1200, 270, 60, {0, 1080}, false},
        {"tall window, first canvas row", 540, 1200, 540, 1200, 270, 120, {0, 960}, true},
        {"tall window, in the bottom bar", 540, 1200, 540, 1200, 500, 1150, {460, -1100}, false},
        {"tall high-density window", 540, 1200, 1080, 2400, 270, 600, {0, 0}, true},
    };
    for (const Case& c : cases) {
        Vec2 p = windowToCanvas(c.ww, c.wh, c.dw, c.dh, c.mx, c.my);
        EXPECT_NEAR(p.x, c.canvas.x, 0.01f) << c.what;
        EXPECT_NEAR(p.y, c.canvas.y, 0.01f) << c.what;
        EXPECT_EQ(onCanvas(p), c.onCanvas) << c.what;
    }
    EXPECT_EQ(fitCanvas(0, 960), Viewport{}) << "a window with no room";
}

TEST(Letterbox, FitsTheCanvasAndMapsItsRectanglesBack) {
    Viewport v = fitCanvas(1000, 960);
    EXPECT_EQ(v, (Viewport{230, 0, 540, 960}));
    // A button 200 x 100 with its corner at the canvas's centre, y up on the
    // canvas, y down in the frame and in pixels.
    Rect button{0, 0, 200, 100};
    EXPECT_EQ(canvasBox(button), (Box{540, 860, 200, 100}));
    Viewport r = canvasToPixels(v, button);
    EXPECT_FLOAT_EQ(r.x, 230 + 270);
    EXPECT_FLOAT_EQ(r.y, 480 - 50);
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(r.h, 50);
    Vec2 back = pixelToCanvas(v, r.x, r.y);
    EXPECT_NEAR(back.x, 0, 0.01f);
    EXPECT_NEAR(back.y, 100, 0.01f);
}

using fakes::FakeFonts;
using fakes::FakeSizes;

// ---- Text fitting -------------------------------------------------------------------------------

TEST(FitText, TheLargestSizeThatFitsWrappedAtSpacesWhenThatIsLarger) {
    FakeFonts fonts;
    struct Case {
        const char* what;
        const char* text;
        int maxPx;
        float w, h;
        int px;
        std::vector<std::string> lines;
        bool fits;
    };
    const Case cases[] = {
        {"room to spare: the largest size", "Lv. 12", 40, 800, 200, 40, {"Lv. 12"}, true},
        // 6 letters at 40 need 120 pixels.
        {"exactly as wide as the box", "abcdef", 40, 120, 50, 40, {"abcdef"}, true},
        {"a pixel too narrow shrinks it", "abcdef", 40, 119, 50, 39, {"abcdef"}, true},
        // One line: 11 letters in 220 is size 40. Two lines of 5 fit 60 high at size 44 (2 x 55
        // = 110 high, 5 x 22 = 110 wide).
        {"two words in a tall box go on two lines",
         "abcde fghij",
         44,
         220,
         120,
         44,
         {"abcde", "fghij"},
         true},
        {"in a flat box they stay on one line",
         "abcde fghij",
         44,
         220,
         60,
         40,
         {"abcde fghij"},
         true},
        {"a line break is kept", "ab\ncd", 40, 400, 200, 40, {"ab", "cd"}, true},
        {"georgian letters count as one each", "ფორთოხალი", 80, 180, 200, 40, {"ფორთოხალი"}, true},
        {"nothing fits: size 1, said so", "abcdef", 40, 2, 50, 1, {"abcdef"}, false},
    };
    for (const Case& c : cases) {
        FittedText f = fitText(fonts, c.text, c.maxPx, c.w, c.h, false);
        EXPECT_EQ(f.px, c.px) << c.what;
        EXPECT_EQ(f.lines, c.lines) << c.what;
        EXPECT_EQ(f.fits, c.fits) << c.what;
        ASSERT_EQ(f.widths.size(), f.lines.size()) << c.what;
        if (c.fits) {
            for (float w : f.widths) EXPECT_LE(w, c.w) << c.what;
            EXPECT_LE(static_cast<float>(f.lines.size()) * f.metrics.height, c.h) << c.what;
        }
    }
    // Bold letters are wider, so the same box takes a smaller bold size.
    EXPECT_LT(fitText(fonts, "abcdef", 40, 120, 50, true).px, 40);
}

TEST(FitText, TheInkOfTheLinesIsMeasuredFromTheFirstLinesTop) {
    FakeFonts fonts;
    FittedText two = fitText(fonts, "ab\ncd", 40, 400, 200, false);
    EXPECT_FLOAT_EQ(two.ink.top, 10);          // a quarter of the first line
    EXPECT_FLOAT_EQ(two.ink.bottom, 50 + 40);  // the second line's top, plus its ink
    EXPECT_TRUE(fitText(fonts, "   ", 40, 400, 200, false).ink.empty());
}

// ---- The frame ----------------------------------------------------------------------------------

struct FrameListTest : testing::EngineFixture {
    FakeFonts fonts;
    FakeSizes sizes;
    FrameBuilder builder{fonts, sizes};

    // An object with its rectangle's centre at (x, y) on the canvas.
    Node make(const char* name, Vec2 at, Vec2 size, Node parent = {}) {
        Node n = scene.create(name, parent.valid() ? parent : scene.root());
        n.setSize(size);
        n.setWorldPosition(at);
        return n;
    }
    FrameList build(float unit = 1.f) { return builder.build(scene, unit); }
    static const DrawStep* stepOf(const FrameList& f, const Node& n, StepKind kind) {
        for (const DrawStep& s : f.steps)
            if (s.object == n.id() && s.kind == kind) return &s;
        return nullptr;
    }
};

TEST_F(FrameListTest, EachImageBecomesTheStepItsPictureCallsFor) {
    sizes.known["Sprites/Teams/3"] = {512, 512};
    sizes.known["ui/button"] = {1200, 360};  // 10 : 3
    Node picture = make("Picture", {0, 0}, {400, 400});
    picture.addImage({"Sprites/Teams/3", Color::bytes(10, 20, 30)});
    Node stretched = make("Stretched", {0, 500}, {400, 120});
    stretched.addImage({"ui/button", Color::bytes(74, 126, 222)});
    Node sliced = make("Sliced", {0, -500}, {400, 200});
    sliced.addImage({"ui/button", Color{}});
    Node shape = make("Shape", {-300, 0}, {80, 80});
    shape.addImage({"ui/diamond", Color{}});  // no file: drawn in code
    Node flat = make("Flat", {300, 0}, {80, 80});
    flat.addImage({"", Color::bytes(255, 0, 0, 128)});
    Node missing = make("Missing", {300, 300}, {80, 80});
    missing.addImage({"Sprites/Teams/9999", Color{}});

    FrameList f = build(0.5f);
    ASSERT_EQ(f.steps.size(), 6u);
    EXPECT_EQ(f.unit, 0.5f);
    const DrawStep* p = stepOf(f, picture, StepKind::Picture);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->resource, "Sprites/Teams/3");
    EXPECT_EQ(p->box, (Box{340, 760, 400, 400}));
    const DrawStep* s = stepOf(f, stretched, StepKind::Art);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->nineSlice) << "art whose shape the box keeps is stretched";
    EXPECT_EQ(s->tint, (Color::bytes(74, 126, 222)));
    const DrawStep* n = stepOf(f, sliced, StepKind::Art);
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->nineSlice);
    EXPECT_EQ(n->art, (PixelSize{1200, 360}));
    EXPECT_EQ(n->sliceSource, 90);                     // a quarter of the art's shorter side
    EXPECT_FLOAT_EQ(n->sliceInset, 90.f * 200 / 360);  // the same share of the box's
    EXPECT_TRUE(stepOf(f, shape, StepKind::Shape));
    EXPECT_EQ(stepOf(f, shape, StepKind::Shape)->resource, "ui/diamond");
    const DrawStep* r = stepOf(f, flat, StepKind::Rect);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->alpha, 128 / 255.f, 1e-6f) << "the colour's alpha is the step's alpha";
    EXPECT_EQ(r->tint.a, 1.f);
    EXPECT_TRUE(stepOf(f, missing, StepKind::Rect)) << "a missing picture leaves a flat rectangle";
}

TEST_F(FrameListTest, AlphaCascadesOverParentImagesAndHiddenOrFadedThingsAreNotDrawn) {
    Node plate = make("Plate", {0, 0}, {600, 600});
    plate.addImage().alpha = 0.5f;
    Node icon = make("Icon", {0, 0}, {100, 100}, plate);
    icon.addImage({"", Color::bytes(255, 255, 255, 102)}).alpha = 0.8f;  // 0.4 x 0.8 x 0.5
    Node label = make("Label", {0, 100}, {300, 100}, icon);
    label.addText({"ab", Color{}}).alpha = 0.5f;
    Node group = make("Group", {0, 0}, {600, 600}, plate);  // no image: passes the alpha on
    Node inGroup = make("InGroup", {0, 0}, {50, 50}, group);
    inGroup.addImage();

    FrameList f = build();
    EXPECT_FLOAT_EQ(stepOf(f, plate, StepKind::Rect)->alpha, 0.5f);
    EXPECT_NEAR(stepOf(f, icon, StepKind::Rect)->alpha, 0.16f, 1e-6f);
    EXPECT_NEAR(stepOf(f, label, StepKind::Text)->alpha, 0.2f, 1e-6f)
        << "its parents' image alphas are inherited, their colours' are not";
    EXPECT_FLOAT_EQ(stepOf(f, inGroup, StepKind::Rect)->alpha, 0.5f);
    DrawnAlpha a = drawnAlpha(label);
    EXPECT_NEAR(a.inherited, 0.4f, 1e-6f);
    EXPECT_EQ(a.image, 0.f);
    EXPECT_NEAR(a.object, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(drawnAlpha(group).object, 0.5f);

    // A plate faded out takes what is on it along: shown, but drawn at 0.
    plate.image()->alpha = 0.f;
    f = build();
    EXPECT_TRUE(f.steps.empty());
    EXPECT_TRUE(label.visible());
    EXPECT_EQ(drawnAlpha(label).object, 0.f);
    EXPECT_EQ(drawnAlpha(inGroup).object, 0.f);
    // A hidden plate: nothing drawn, every alpha 0.
    plate.image()->alpha = 1.f;
    plate.hide();
    EXPECT_TRUE(build().steps.empty());
    EXPECT_EQ(drawnAlpha(plate).object, 0.f);
    EXPECT_EQ(drawnAlpha(plate).inherited, 0.f);
}

TEST_F(FrameListTest, StepsFollowTheDrawOrderAndSkipWhatIsOffTheCanvas) {
    Node back = make("Back", {0, 0}, {1080, 1920});
    back.addImage();
    Node top = make("Top", {0, 0}, {100, 100});
    top.addImage();
    top.setOrder(5);
    Node under = make("Under", {0, 0}, {100, 100});
    under.addImage();
    Node away = make("Away", {1300, 0}, {1080, 1920});  // a screen slid off to the right
    away.addImage();
    Node edge = make("Edge", {-560, 0}, {100, 100});  // half on the canvas
    edge.addImage();
    Node empty = make("Empty", {0, 0}, {100, 100});
    empty.addText({"", Color{}});
    Node zero = make("Zero", {0, 0}, {0, 100});
    zero.addImage();

    FrameList f = build();
    std::vector<ObjectId> order;
    for (const DrawStep& s : f.steps) order.push_back(s.object);
    EXPECT_EQ(order, (std::vector<ObjectId>{back.id(), under.id(), edge.id(), top.id()}));
}

TEST_F(FrameListTest, TextsAreFittedAlignedAndCentredOnTheirInk) {
    // A box 400 x 100 with its top-left corner at (100, 200) of the frame.
    auto box = [&](const char* name, TextAlign align, const char* text) {
        Node n = make(name, {100 + 200 - 540, 960 - 200 - 50}, {400, 100});
        TextElement t{text, Color::bytes(255, 214, 92)};
        t.maxSize = 40;
        t.align = align;
        n.addText(t);
        return n;
    };
    Node centre = box("Centre", TextAlign::Center, "abcd");
    Node left = box("Left", TextAlign::Left, "abcd");
    Node right = box("Right", TextAlign::Right, "abcd");
    Node twoLines = box("TwoLines", TextAlign::Center, "abcd\nab");

    FrameList f = build();
    const DrawStep* c = stepOf(f, centre, StepKind::Text);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->pixelSize, 40);
    EXPECT_FLOAT_EQ(c->size, 40);
    EXPECT_EQ(c->tint, (Color::bytes(255, 214, 92)));
    ASSERT_EQ(c->lines.size(), 1u);
    // 4 letters of 20; ink from 10 to 40 below the line's top, centred on the box's middle (250).
    EXPECT_FLOAT_EQ(c->lines[0].x, 100 + (400 - 80) / 2.f);
    EXPECT_FLOAT_EQ(c->lines[0].top, 250 - 25);
    EXPECT_FLOAT_EQ(c->lines[0].baseline, 250 - 25 + 40);
    EXPECT_FLOAT_EQ(stepOf(f, left, StepKind::Text)->lines[0].x, 100);
    EXPECT_FLOAT_EQ(stepOf(f, right, StepKind::Text)->lines[0].x, 100 + 400 - 80);
    // Two lines: centred as a block, each line centred in it.
    const DrawStep* two = stepOf(f, twoLines, StepKind::Text);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->lines.size(), 2u);
    EXPECT_EQ(two->pixelSize, 40) << "two lines of 50 fit 100";
    EXPECT_FLOAT_EQ(two->lines[0].x, 100 + (400 - 80) / 2.f);
    EXPECT_FLOAT_EQ(two->lines[1].x, 100 + (400 - 80) / 2.f + 20);
    // Ink from 10 to 90 below the block's top: the block's top is 250 - 50.
    EXPECT_FLOAT_EQ(two->lines[0].top, 200);
    EXPECT_FLOAT_EQ(two->lines[1].top, 250);

    // On a screen of half the canvas's pixels the text is fitted in those pixels.
    FrameList half = build(0.5f);
    const DrawStep* h = stepOf(half, centre, StepKind::Text);
    EXPECT_EQ(h->pixelSize, 20);
    EXPECT_FLOAT_EQ(h->size, 40);
    EXPECT_FLOAT_EQ(h->lines[0].x, c->lines[0].x);
}

TEST_F(FrameListTest, AnUnchangedSceneGivesAnEqualFrameWithoutAskingTheFonts) {
    sizes.known["ui/tile"] = {260, 260};
    Node tile = make("Tile", {0, 0}, {130, 130});
    tile.addImage({"ui/tile", Color{}});
    Node letter = make("Text", {0, 0}, {130, 130}, tile);
    letter.addText({"ა", Color{}});
    FrameList first = build();
    int asked = fonts.asked;
    EXPECT_GT(asked, 0);
    FrameList again = build();
    EXPECT_EQ(again, first);
    EXPECT_EQ(fonts.asked, asked) << "a fitted text is remembered";
    letter.setText("ბ");
    EXPECT_NE(build(), first);
    letter.setText("ა");
    tile.image()->alpha = 0.9f;
    EXPECT_NE(build(), first);
    // Another scene drawn over the first, as an overlay.
    Scene overlay;
    Node card = overlay.create("Card", overlay.root());
    card.setSize({100, 100});
    card.addImage();
    FrameList both = build();
    builder.append(both, overlay);
    ASSERT_EQ(both.steps.size(), 3u);
    EXPECT_EQ(both.steps.back().object, card.id());
}

TEST(PngSizes, ReadsTheSizeFromTheHeaderAndRemembersMissingPictures) {
    std::filesystem::path dir = surati::testing::makeTempDir();
    std::filesystem::create_directories(dir / "ui");
    // The signature and the header chunk are all that is read.
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                  'I',  'H', 'D', 'R', 0,    0,    0x04, 0xB0, 0, 0, 1, 0x68};
    std::ofstream(dir / "ui/button.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(head), sizeof head);
    std::ofstream(dir / "ui/fake.png") << "not a picture at all";
    Pictures pictures(dir);
    PngSizes sizes(pictures);
    EXPECT_EQ(sizes.size("ui/button"), (PixelSize{1200, 360}));
    EXPECT_EQ(sizes.size("ui/fake"), std::nullopt);
    EXPECT_EQ(sizes.size("ui/none"), std::nullopt);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(sizes.size("ui/button"), (PixelSize{1200, 360})) << "remembered";
}

}  // namespace
}  // namespace platform
