/*
 * Checks the rules of the scene tree on small trees built by hand, one for each test. Nodes are
 * handles: destroying one only marks it, lookups, draw order and hit tests pass it over from then
 * on, and the next engine.frame frees it and empties its handles. Draw order also decides touches,
 * since the topmost hit area wins. Grids take effect when layout is called, while components,
 * animators and buttons are driven by engine.frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"

namespace platform {
namespace {

using SceneTest = testing::EngineFixture;

TEST_F(SceneTest, HandleTurnsEmptyAfterDestructionAndStaysEmptyWhenTheSlotIsReused) {
    Node a = scene.create("A");
    a.addImage();
    a.destroy();
    EXPECT_TRUE(a.valid()) << "destruction waits for the end of the frame";
    EXPECT_FALSE(scene.find("A")) << "but lookups no longer see it";
    engine.frame(1.f / 60);
    EXPECT_FALSE(a.valid());
    Node b = scene.create("B");  // reuses the slot
    // Both ids carry the same index, so the index alone cannot tell the old handle from the new
    // object; if it did the deciding, a would now reach B.
    EXPECT_EQ(a.id().index, b.id().index);
    EXPECT_FALSE(a.valid());
    // Every operation through the empty handle does nothing.
    a.setLocalPosition({5, 5});
    a.show();
    a.setText("x");
    a.destroy();
    EXPECT_EQ(a.name(), "");
    EXPECT_EQ(a.image(), nullptr);
    // B sits in the slot that a once named, so its untouched position shows that the calls above
    // did not leak into it.
    EXPECT_EQ(b.localPosition(), (Vec2{0, 0}));
    // Adding elements too, in every build, and through a handle that never had an object.
    bool fired = false;
    // Two kinds of empty handle go through the same calls: one whose object has died and one that
    // never had any.
    for (Node empty : {a, Node{}}) {
        // addImage and addText return something that can be written to even without an object, so
        // callers may chain on them; the written values must not reach B.
        empty.addImage().alpha = 0.5f;
        empty.addText().text = "x";
        empty.addGrid();
        empty.addHit();
        empty.addAnimator();
        empty.addButton("Op", [&] { fired = true; });
        EXPECT_FALSE(empty.image() || empty.text() || empty.grid() || empty.hit() ||
                     empty.animator() || empty.button());
    }
    EXPECT_FALSE(b.image() || b.text() || b.hit() || b.button()) << "the slot's new object";
    EXPECT_FALSE(fired);
}

TEST_F(SceneTest, DestroyingAParentTakesItsChildren) {
    Node p = scene.create("P");
    Node c = scene.create("C", p);
    p.destroy();
    engine.frame(1.f / 60);
    EXPECT_FALSE(c.valid());
}

TEST_F(SceneTest, LookupsByNameTagAndPath) {
    Node game = scene.create("Game");
    Node victory = scene.create("Victory", game);
    Node champion = scene.create("ChempionImage", victory);
    champion.setTag("Sound");
    victory.hide();
    // findPath names the whole way from the root object, while child starts below the node it is
    // called on.
    EXPECT_EQ(scene.findPath("Game/Victory/ChempionImage"), champion);
    EXPECT_EQ(game.child("Victory/ChempionImage"), champion);
    EXPECT_EQ(scene.find("ChempionImage"), champion) << "hidden objects are found too";
    EXPECT_EQ(scene.findWithTag("Sound"), champion);
    EXPECT_FALSE(game.child("Victory/Nothing"));
    EXPECT_FALSE(scene.find("Nothing"));
    EXPECT_EQ(champion.path(), "Game/Victory/ChempionImage");
}

TEST_F(SceneTest, VisibleNeedsEveryParentShown) {
    Node p = scene.create("P");
    Node c = scene.create("C", p);
    EXPECT_TRUE(c.visible());
    p.hide();
    // Hiding the parent leaves the child's own flag alone, so the child comes back by itself when
    // the parent is shown again.
    EXPECT_TRUE(c.shown());
    EXPECT_FALSE(c.visible());
}

TEST_F(SceneTest, PivotPlacesTheRectangle) {
    // A banner placed by its top edge lies wholly below the screen at y -1000.
    Node banner = scene.create("Right");
    banner.setSize({1080, 470});
    // Pivot y 1 puts the position on the top edge. At y -1000 and 470 high, the banner spans -1470
    // to -1000, with its centre at -1235.
    banner.setPivot({0.5f, 1.f});
    banner.setLocalPosition({0, -1000});
    Rect r = banner.worldRect();
    EXPECT_FLOAT_EQ(r.bottom + r.height, -1000.f);
    EXPECT_FLOAT_EQ(r.center().y, -1235.f);
    Node child = scene.create("Child", banner);
    child.setLocalPosition({10, -100});
    // A child is placed from its parent's position, the pivot point, not from the centre of its
    // rectangle: -1000 - 100 = -1100.
    EXPECT_EQ(child.worldPosition(), (Vec2{10, -1100}));
}

TEST_F(SceneTest, AScaleGrowsWhatIsBelowItAroundItsPosition) {
    Node row = scene.create("Row");
    row.setLocalPosition({0, -400});
    row.setScale(1.5f);
    Node slot = scene.create("Slot", row);
    slot.setLocalPosition({100, 0});
    slot.setSize({80, 80});
    slot.addHit({true, 60, 60});
    Node text = scene.create("Text", slot);
    text.setSize({40, 40});
    // Offsets below the scaled row grow with it: 100 * 1.5 = 150 across. Sizes do too, 80 becoming
    // 120 for the slot and 40 becoming 60 for the text inside it.
    EXPECT_EQ(slot.worldPosition(), (Vec2{150, -400}));
    EXPECT_FLOAT_EQ(slot.worldRect().width, 120);
    EXPECT_FLOAT_EQ(text.worldRect().width, 60);
    EXPECT_FLOAT_EQ(text.worldScale(), 1.5f);
    EXPECT_EQ(slot.size(), (Vec2{80, 80})) << "the object keeps its own units";
    // The hit box grows too: 60 units become 90, edges half-open.
    EXPECT_EQ(scene.hitTest({150 + 44, -400}), slot);
    EXPECT_FALSE(scene.hitTest({150 + 46, -400}));
    // A world position given comes back the same.
    slot.setWorldPosition({0, -250});
    // Setting a world position undoes the row's offset and scale: (-250 + 400) / 1.5 = 100.
    EXPECT_EQ(slot.localPosition(), (Vec2{0, 100}));
    EXPECT_EQ(slot.worldPosition(), (Vec2{0, -250}));
    Node gone;
    gone.setScale(2.f);
    // An empty handle ignores the new scale and reads as 1, the value that changes nothing when
    // multiplied.
    EXPECT_FLOAT_EQ(gone.scale(), 1.f);
}

TEST_F(SceneTest, HitTestFindsTheTopmostEnabledVisibleBox) {
    Node below = scene.create("Below");
    below.setSize({100, 100});
    // Without sizes, the hit box covers the object's own 100 by 100.
    below.addHit();
    Node above = scene.create("Above");
    above.setSize({100, 100});
    above.addHit();
    EXPECT_EQ(scene.hitTest({0, 0}), above) << "later siblings are on top";
    above.setOrder(-1);
    EXPECT_EQ(scene.hitTest({0, 0}), below) << "a lower order draws, and hits, below";
    above.setOrder(0);
    above.setHitEnabled(false);
    EXPECT_EQ(scene.hitTest({0, 0}), below);
    below.hide();
    EXPECT_FALSE(scene.hitTest({0, 0}));
    // Edges: the box is half-open, [-50, 50).
    below.show();
    EXPECT_EQ(scene.hitTest({-50, -50}), below);
    EXPECT_FALSE(scene.hitTest({50, 0}));
    // A width of 20 narrows the box to [-10, 10), so 15 now misses while 9 still hits.
    below.hit()->w = 20;  // resized box
    EXPECT_FALSE(scene.hitTest({15, 0}));
    EXPECT_EQ(scene.hitTest({9, 0}), below);
}

// Names in draw order, for the order tests below.
std::string drawn(const Scene& scene) {
    std::string out;
    for (const Node& n : scene.drawOrder()) out += n.name();
    return out;
}

TEST_F(SceneTest, DrawOrderIsDepthFirstByOrderThenCreationAndFollowsTheTree) {
    Node a = scene.create("a");
    Node b = scene.create("b");
    Node c = scene.create("c");
    for (const char* name : {"1", "2", "3", "4"}) scene.create(name, b);
    Node d = scene.create("d", a);
    // Each object is followed at once by its children: d was created last but is drawn right after
    // its parent a.
    EXPECT_EQ(drawn(scene), "adb1234c");
    // Orders among siblings, the same order keeping creation order.
    a.setOrder(2);
    b.child("3").setOrder(-1);
    b.child("1").setOrder(1);
    b.child("4").setOrder(1);
    // a has order 2 and goes last, taking d along. Under b, 3 has -1 and leads, 2 keeps 0, and 1
    // and 4 share order 1 in the order they were created.
    EXPECT_EQ(drawn(scene), "b3214cad");
    d.setParent(c);
    EXPECT_EQ(drawn(scene), "b3214cda");
    b.child("2").destroy();  // gone from the order at once, from the scene at the frame's end
    EXPECT_EQ(drawn(scene), "b314cda");
    scene.create("e", b).setOrder(1);
    // e has the same order as 1 and 4 and is newer, so it comes after both.
    EXPECT_EQ(drawn(scene), "b314ecda");
    engine.frame(kFrame);
    EXPECT_EQ(drawn(scene), "b314ecda");
    // Made and dropped while the order stands, as motion does on most frames.
    Node f = scene.create("f", b);
    // f has order 0, so it lands after 3 at -1 and before 1, 4 and e at 1, although it is the
    // newest child.
    EXPECT_EQ(drawn(scene), "b3f14ecda") << "before the higher orders";
    scene.create("g", f);
    scene.create("h", d);
    EXPECT_EQ(drawn(scene), "b3fg14ecdha");
    f.destroy();
    // Dropping f takes its child g out of the order with it, while h stays under d.
    EXPECT_EQ(drawn(scene), "b314ecdha");
    scene.create("i", f);  // under what is dying: never drawn
    EXPECT_EQ(drawn(scene), "b314ecdha");
    engine.frame(kFrame);
    EXPECT_EQ(drawn(scene), "b314ecdha");
}

TEST_F(SceneTest, AHitAreaOrAnimatorAddedAfterTheOrderWasMadeCounts) {
    Node below = scene.create("Below");
    below.addHit();
    Node above = scene.create("Above");
    // This hit test makes the order before Above has a hit area, so the one added next has to be
    // picked up by an order that already stands.
    EXPECT_EQ(scene.hitTest({0, 0}), below);
    above.addHit();
    EXPECT_EQ(scene.hitTest({0, 0}), above);
    Node top = scene.create("Top", above);
    top.addHit();
    EXPECT_EQ(scene.hitTest({0, 0}), top);
    top.destroy();
    EXPECT_EQ(scene.hitTest({0, 0}), above) << "marked for destruction: no longer hit";
    float seen = 0.f;
    above.addAnimator(
        {true, {{"Idle", 1.f, ""}}, 0, 0.f, [&](Node, const AnimState&, float t) { seen = t; }});
    // The animator's function receives the time spent in its state: one frame of 0.25 s from a
    // start at 0 gives 0.25.
    engine.frame(0.25f);
    EXPECT_FLOAT_EQ(seen, 0.25f) << "the engine animates it";
}

TEST_F(SceneTest, ChildPathsSkipWhatIsMarkedForDestruction) {
    Node top = scene.create("Top");
    Node old = scene.create("Panel", top);
    Node fresh = scene.create("Panel", top);
    Node text = scene.create("Text", fresh);
    EXPECT_EQ(top.child("Panel"), old) << "the first of the name";
    old.destroy();
    // With the old Panel marked, the name leads to the newer one, the only one of the two that has
    // a Text.
    EXPECT_EQ(top.child("Panel/Text"), text);
    // An empty path means the node itself, and a slash at the end is ignored, but an empty name in
    // the middle finds nothing.
    EXPECT_EQ(top.child(""), top);
    EXPECT_EQ(top.child("Panel/"), fresh);
    EXPECT_FALSE(top.child("Panel//Text")) << "no object has an empty name";
    EXPECT_FALSE(top.child("Text"));
}

TEST_F(SceneTest, GridPlacesShownChildrenRowByRowAndSizesThem) {
    Node grid = scene.create("Grid");
    grid.setSize({800, 800});
    grid.addGrid({800.f / 6, 800.f / 6, GridAlign::TopLeft});
    std::vector<Node> cells;
    for (int i = 0; i < 36; ++i) cells.push_back(scene.create("Cell", grid));
    scene.layout();
    // Six to a row: the floating-point cell width must not push one to the next row.
    EXPECT_NEAR(cells[5].worldRect().left, 800.f / 6 * 5 - 400, 1e-3);
    EXPECT_NEAR(cells[6].worldRect().left, -400.f, 1e-3);
    EXPECT_NEAR(cells[35].worldRect().bottom, -400.f, 1e-3);
    EXPECT_NEAR(cells[0].size().x, 800.f / 6, 1e-4);
    cells[0].hide();  // hidden children take no cell
    scene.layout();
    EXPECT_NEAR(cells[1].worldRect().left, -400.f, 1e-3);
}

TEST_F(SceneTest, CentredGridCentresItsRow) {
    Node grid = scene.create("CurrSymbols");
    grid.setSize({1000, 100});
    grid.addGrid({75, 75, GridAlign::Center});
    Node a = scene.create("A", grid);
    Node b = scene.create("B", grid);
    scene.layout();
    // Two cells of 75 make a row 150 wide, centred on 0, so their centres lie half a cell to each
    // side.
    EXPECT_FLOAT_EQ(a.worldRect().center().x, -37.5f);
    EXPECT_FLOAT_EQ(b.worldRect().center().x, 37.5f);
    EXPECT_FLOAT_EQ(a.worldRect().center().y, 0.f);
}

// Writes each lifecycle call to a log it does not own. The callbacks use the pointer unchecked, so
// log must be set before the first frame; that works because addComponent itself does not call
// awake.
struct Counter : Component {
    std::vector<std::string>* log;
    std::string name;
    void awake() override { log->push_back(name + ".awake"); }
    void start() override { log->push_back(name + ".start"); }
    void update() override { log->push_back(name + ".update"); }
};

TEST_F(SceneTest, ComponentsAwakeStartAndUpdateInCreationOrderAndDieWithTheirObject) {
    std::vector<std::string> log;
    Node n = scene.create("N");
    auto& a = scene.addComponent<Counter>(n);
    a.log = &log;
    a.name = "a";
    auto& b = scene.addComponent<Counter>(scene.create("M"));
    b.log = &log;
    b.name = "b";
    engine.frame(1.f / 60);
    // Each component is woken and started before the next one is woken, and no update runs until
    // both have started.
    EXPECT_EQ(log, (std::vector<std::string>{"a.awake", "a.start", "b.awake", "b.start", "a.update",
                                             "b.update"}));
    // The lookup returns the first component created, the one on N, which is why destroying N
    // empties this reference.
    Ref<Counter> ref = scene.findComponent<Counter>();
    EXPECT_TRUE(ref);
    n.destroy();
    engine.frame(1.f / 60);
    EXPECT_FALSE(ref) << "the reference empties with its object";
    EXPECT_TRUE(scene.findComponent<Counter>()) << "the other one remains";
}

TEST_F(SceneTest, ButtonFiresOnlyWhenPressedAndReleasedOnItWithNothingAbove) {
    int fired = 0;
    Node b = scene.create("Button");
    b.addButton("Play", [&] { ++fired; });
    // Press and release are both handed in before a single frame, so a whole tap has to be handled
    // within that frame.
    auto tapFrom = [&](Vec2 press, Vec2 release) {
        engine.input().press(press);
        engine.input().release(release);
        engine.frame(1.f / 60);
    };
    tapFrom({0, 0}, {0, 0});
    EXPECT_EQ(fired, 1);
    tapFrom({500, 500}, {0, 0});
    EXPECT_EQ(fired, 1) << "a press that began elsewhere";
    Node cover = scene.create("Cover");
    // The cover has neither picture nor button. Its hit area alone, on a later sibling, is enough
    // to keep the tap from the button.
    cover.addHit({true, 300, 300});
    tapFrom({0, 0}, {0, 0});
    EXPECT_EQ(fired, 1) << "an object drawn above takes the touch";
}

}  // namespace
}  // namespace platform
