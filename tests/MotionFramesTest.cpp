// Motion judged as the player sees it: the frame list is built on every frame
// of a played session, where a front end builds it, and each frame is checked
// on its own and against the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "BuildSettings.h"
#include "FakeMeasures.h"
#include "PlayFixture.h"
#include "app/Banner.h"
#include "app/SoundBank.h"
#include "app/Theme.h"
#include "app/front/AdOverlay.h"
#include "app/front/Frames.h"
#include "app/motion/Motion.h"
#include "platform/SimulatedAds.h"

namespace surati::testing {
namespace {

using platform::Box;
using platform::DrawStep;
using platform::FrameList;
using platform::Node;
using platform::StepKind;
using platform::Vec2;

// A screen of another shape: how many pixels a canvas unit takes and the
// whole screen in canvas units from the canvas's top-left corner.
struct Screen {
    const char* name;
    float drawableW, drawableH;
};
constexpr Screen kCanvasShaped{"canvas", 1080.f, 1920.f};
constexpr Screen kScreens[] = {
    {"tall phone", 1080.f, 2400.f},
    {"wide window", 1920.f, 1080.f},
    {"square window", 1000.f, 1000.f},
};

// What one frame drew of one object, and where motion had it.
struct Seen {
    Vec2 drawn;   // centre
    Vec2 motion;  // drawn centre less the centre it has
    float alpha = 0.f;
    bool onScreen = false;  // some step of it can be seen: on the canvas, or drawn past it
};

std::uint64_t key(platform::ObjectId id) {
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

class MotionFrames : public PlayFixture {
  protected:
    // Every frame, once drawn: the frame list for the screen, and what it
    // showed of each object.
    using Check =
        std::function<void(const FrameList& frame, const std::map<std::uint64_t, Seen>& now,
                           const std::map<std::uint64_t, Seen>& before)>;

    void SetUp() override {
        onEngine = [this](platform::Engine& e) { e.onDraw = [this] { drawn(); }; };
    }
    void TearDown() override { engine.reset(); }  // before the network it is attached to

    // The simulated network's adverts, which fill at once, for the next start.
    void withAdverts() {
        net = std::make_unique<platform::SimulatedAdNetwork>(platform::SimulatedAdSettings{
            0.0, true, true, settings::kPlacement, surati::dressBanner});
        firstAds = &net->first();
        secondAds = &net->second();
        onEngine = [this](platform::Engine& e) {
            net->attach(e);
            e.onDraw = [this] { drawn(); };
        };
    }

    void drawn() {
        const platform::Viewport v = platform::fitCanvas(screen.drawableW, screen.drawableH);
        FrameList frame = builder.build(engine->scene(), v.scale(),
                                        platform::screenBox(v, screen.drawableW, screen.drawableH));
        std::map<std::uint64_t, Seen> now;
        for (const DrawStep& s : frame.steps) {
            Seen& seen = now[key(s.object)];
            seen.alpha = std::max(seen.alpha, s.alpha);
            seen.onScreen = seen.onScreen || s.bleeds ||
                            (s.box.x < platform::kCanvasWidth && s.box.x + s.box.w > 0.f &&
                             s.box.y < platform::kCanvasHeight && s.box.y + s.box.h > 0.f);
            const Node n(&engine->scene(), s.object);
            seen.drawn = n.drawnRect().center();
            seen.motion = seen.drawn - n.worldRect().center();
        }
        ++framesDrawn;
        for (const Check& c : checks) c(frame, now, last);
        last = std::move(now);
    }

    // A frame's steps of one object.
    static std::vector<const DrawStep*> stepsOf(const FrameList& f, const Node& n) {
        std::vector<const DrawStep*> out;
        for (const DrawStep& s : f.steps)
            if (s.object == n.id()) out.push_back(&s);
        return out;
    }
    static std::optional<std::size_t> indexOf(const FrameList& f, const Node& n, StepKind kind) {
        for (std::size_t i = 0; i < f.steps.size(); ++i)
            if (f.steps[i].object == n.id() && f.steps[i].kind == kind) return i;
        return std::nullopt;
    }
    // How whole a tile is seen: its own steps, or motion's copy of it drawn
    // right under it as the next board's tiles come.
    float tileSeen(const Node& tile, const std::map<std::uint64_t, Seen>& now) {
        auto alphaOf = [&](const Node& n) {
            auto seen = now.find(key(n.id()));
            return seen == now.end() ? 0.f : seen->second.alpha;
        };
        float seen = alphaOf(tile);
        for (const Node& under : named("Tile"))
            if (under.drawnRect().center().x == tile.drawnRect().center().x &&
                under.drawnRect().center().y == tile.drawnRect().center().y && under.child("Text"))
                seen = std::max(seen, alphaOf(under));
        return seen;
    }
    std::vector<Node> named(std::string_view prefix) {
        std::vector<Node> out;
        for (const Node& n : engine->scene().drawOrder())
            if (n.name().starts_with(prefix) && !n.destroyed()) out.push_back(n);
        return out;
    }

    // No motion moves what is drawn by more than a step of its own from one
    // frame to the next; a board sliding in from the wrong side fails here.
    // Motion holding in place what the game moved at once is no jump.
    void checkNoJumps(float most) {
        checks.push_back([this, most](const FrameList&, const auto& now, const auto& before) {
            for (const auto& [id, seen] : now) {
                auto was = before.find(id);
                if (was == before.end() || !seen.onScreen || !was->second.onScreen) continue;
                const Vec2 d = seen.motion - was->second.motion;
                const Vec2 moved = seen.drawn - was->second.drawn;
                if (std::hypot(moved.x, moved.y) <= most) continue;
                EXPECT_LE(std::hypot(d.x, d.y), most)
                    << "frame " << framesDrawn << ": "
                    << platform::Node(&engine->scene(), {static_cast<std::uint32_t>(id >> 32),
                                                         static_cast<std::uint32_t>(id)})
                           .path()
                    << " jumped";
            }
        });
    }

    // What takes a tap is drawn where it takes it: a tap on the middle of
    // what is drawn reaches it.
    void checkSeenIsTapped() {
        checks.push_back([this](const FrameList&, const auto& now, const auto&) {
            platform::Scene& scene = engine->scene();
            for (const Node& n : scene.drawOrder()) {
                const platform::HitElement* hit = n.hit();
                const bool acts = n.button() || n.name().starts_with("SymbolObj") ||
                                  n.name().starts_with("CurrSymbolsObj") ||
                                  n.name().starts_with("Kletka");
                if (!acts || !hit || !hit->enabled || !n.visible()) continue;
                auto seen = now.find(key(n.id()));
                if (seen == now.end() || seen->second.alpha < 0.1f) continue;
                if (scene.hitTest(n.worldRect().center()) != n) continue;  // under something
                ++tappable;
                EXPECT_EQ(scene.hitTest(n.drawnRect().center()), n)
                    << "frame " << framesDrawn << ": " << n.path() << " is drawn at "
                    << n.drawnRect().center().x << "," << n.drawnRect().center().y
                    << " and takes taps at " << n.worldRect().center().x << ","
                    << n.worldRect().center().y;
            }
        });
    }

    // Every point of the screen is covered by an opaque step of some screen.
    void checkCovered(const char* what) {
        checks.push_back([this, what](const FrameList& f, const auto&, const auto&) {
            int open = 0;
            float firstX = 0.f, firstY = 0.f;
            for (float y = f.screen.y + 5.f; y < f.screen.y + f.screen.h; y += 40.f) {
                for (float x = f.screen.x + 5.f; x < f.screen.x + f.screen.w; x += 20.f) {
                    const bool onCanvas = x >= 0.f && x < platform::kCanvasWidth && y >= 0.f &&
                                          y < platform::kCanvasHeight;
                    const bool covered =
                        std::any_of(f.steps.begin(), f.steps.end(), [&](const DrawStep& s) {
                            return (s.kind == StepKind::Rect || s.kind == StepKind::Picture) &&
                                   s.alpha >= 0.99f && (s.bleeds || onCanvas) && x >= s.box.x &&
                                   x < s.box.x + s.box.w && y >= s.box.y && y < s.box.y + s.box.h;
                        });
                    if (!covered && open++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
            EXPECT_EQ(open, 0) << what << ", " << screen.name << ", frame " << framesDrawn
                               << ": first uncovered point " << firstX << "," << firstY;
        });
    }

    Screen screen = kCanvasShaped;
    platform::fakes::FakeFonts fonts;
    platform::fakes::FakeSizes sizes;
    platform::FrameBuilder builder{fonts, sizes};
    std::unique_ptr<platform::SimulatedAdNetwork> net;
    std::vector<Check> checks;
    std::map<std::uint64_t, Seen> last;
    int framesDrawn = 0;
    int tappable = 0;
};

TEST_F(MotionFrames, TheAdvanceIsOneContinuousMove) {
    startAt(0);
    seconds(1.5);
    solve();
    seconds(1);
    // Before the press: the tiles the answer used are not on the board.
    std::vector<Node> used;
    for (int t : GameController::tar) used.push_back(tile(t));

    std::vector<std::string> balance;
    int emptyBoards = 0, poppedBack = 0;
    checkNoJumps(45.f);
    checks.push_back([&](const FrameList& f, const auto& now, const auto&) {
        const std::string shown = gc().ScoreText.text()->drawnText.empty()
                                      ? gc().ScoreText.getText()
                                      : gc().ScoreText.text()->drawnText;
        if (balance.empty() || balance.back() != shown) balance.push_back(shown);
        // The board's plate, the solved one's or the next one's, is always there.
        float plate = 0.f;
        for (const DrawStep& s : f.steps)
            if (s.resource == "ui/frame") plate += s.alpha;
        emptyBoards += plate < 0.6f;
        if (gc().win)
            for (const Node& t : used) {
                auto seen = now.find(key(t.id()));
                poppedBack += seen != now.end() && seen->second.alpha > 0.05f;
            }
    });
    click("NextTeam");
    seconds(2.5);
    EXPECT_FALSE(gc().win);
    EXPECT_EQ(emptyBoards, 0) << "frames with no board";
    EXPECT_EQ(poppedBack, 0) << "used tiles drawn again before the next level";
    ASSERT_GE(balance.size(), 3u);
    EXPECT_EQ(balance.front(), "100");
    EXPECT_EQ(balance.back(), "102");
    EXPECT_EQ(balance[1], "101") << "the balance counts up, never showing its end first";
}

// From the advance press of `level` until the next board rests: a cell or a
// filled slot takes taps only while it is drawn whole where it takes them,
// and the level's picture never shows through a cell the game holds closed.
// (The tiles fade in by the game's own reveal, taking taps as they come.)
class MotionFramesDeal : public MotionFrames {
  public:
    void check(int level) {
        startAt(level);
        seconds(1.5);
        solve();
        seconds(1);
        int faint = 0, through = 0, overlaid = 0, still = 0;
        bool moved = false;
        std::string firstFaint, firstThrough;
        checks.push_back([&](const FrameList& f, const auto& now, const auto&) {
            // One board leaves as a whole while the other comes: neither is
            // drawn at part alpha over the other, and the move starts soon.
            const Node leaving = find("LeavingBoard");
            if (leaving) {
                moved = moved || leaving.drawnOffset().x != 0.f;
                still += !moved;
                for (const Node& piece : leaving.children())
                    for (const DrawStep* s : stepsOf(f, piece)) overlaid += s->alpha < 0.99f;
            }
            if (gc().win) return;
            platform::Scene& scene = engine->scene();
            auto alphaOf = [&](const Node& n) {
                auto seen = now.find(key(n.id()));
                return seen == now.end() ? 0.f : seen->second.alpha;
            };
            for (const Node& n : scene.drawOrder()) {
                const platform::HitElement* hit = n.hit();
                // An empty slot does nothing when tapped.
                const bool piece =
                    n.name().starts_with("Kletka") || n.name().starts_with("SymbolObj") ||
                    (n.name().starts_with("CurrSymbolsObj") && !n.child("Text").getText().empty());
                if (!piece || !hit || !hit->enabled || !n.visible()) continue;
                if (scene.hitTest(n.worldRect().center()) != n) continue;  // under something
                const float seen =
                    n.name().starts_with("SymbolObj") ? tileSeen(n, now) : alphaOf(n);
                if (seen < 0.9f && faint++ == 0)
                    firstFaint = "frame " + std::to_string(framesDrawn) + ": " + n.path() +
                                 " at alpha " + std::to_string(seen);
            }
            if (alphaOf(gc().Nkary) <= 0.f) return;
            for (std::size_t i = 0; i < gc().Vandak2.size(); ++i) {
                const Node& cell = gc().Vandak2[i];
                if (!cell.visible() || engine->prefs().has("Kletka" + std::to_string(i))) continue;
                if (alphaOf(cell) < 0.99f && through++ == 0)
                    firstThrough = "frame " + std::to_string(framesDrawn) + ": " + cell.path() +
                                   " at alpha " + std::to_string(alphaOf(cell));
            }
        });
        click("NextTeam");
        seconds(2.5);
        ASSERT_FALSE(gc().win);
        EXPECT_EQ(faint, 0) << "frames where a piece took taps unseen; the first: " << firstFaint;
        EXPECT_EQ(through, 0) << "closed cells the picture showed through; the first: "
                              << firstThrough;
        EXPECT_EQ(overlaid, 0) << "steps of the leaving board drawn at part alpha";
        EXPECT_LE(still, 18) << "frames the solved board stood still after the press";
    }
};

TEST_F(MotionFramesDeal, AfterTheFirstLevel) {
    check(0);
}
TEST_F(MotionFramesDeal, WhereTheGridGrows) {
    check(29);
}

// The solved word turns gold one letter at a time, once its last letter has
// landed: the count of gold letters drawn never jumps ahead and never goes
// back, and the ribbon and the dimmed hint button wait for the first one.
TEST_F(MotionFrames, TheSolvedWordTurnsGoldLetterByLetterAndNeverAllAtOnce) {
    startAt(0);
    seconds(1.5);
    std::vector<int> gold;
    int firstGold = -1, firstRibbon = -1, firstDimmed = -1;
    const Node ribbon = find("RightImage"), hint = find("AdviceButton");
    checks.push_back([&](const FrameList& f, const auto& now, const auto&) {
        int n = 0;
        for (const Node& slot : gc().CurrSymbols)
            for (const DrawStep* s : stepsOf(f, slot.child("Text")))
                n += s->kind == StepKind::Text && s->tint.b < 0.6f * s->tint.r;
        if (gold.empty() || gold.back() != n) gold.push_back(n);
        if (n > 0 && firstGold < 0) firstGold = framesDrawn;
        auto ribbonSeen = now.find(key(ribbon.id()));
        if (ribbonSeen != now.end() && ribbonSeen->second.alpha > 0.f && firstRibbon < 0)
            firstRibbon = framesDrawn;
        auto hintSeen = now.find(key(hint.id()));
        if (hintSeen != now.end() && hintSeen->second.alpha < 0.9f && firstDimmed < 0)
            firstDimmed = framesDrawn;
    });
    solve();
    seconds(1.5);
    EXPECT_GE(firstRibbon, firstGold) << "the ribbon came before the word was whole";
    EXPECT_GE(firstDimmed, firstGold) << "the hint button dimmed before the word was whole";
    ASSERT_TRUE(gc().win);
    const int letters = slots();
    ASSERT_FALSE(gold.empty());
    EXPECT_EQ(gold.back(), letters);
    for (std::size_t i = 1; i < gold.size(); ++i) {
        EXPECT_GE(gold[i], gold[i - 1]) << "gold letters went back";
        EXPECT_LE(gold[i] - gold[i - 1], 1)
            << "gold letters jumped from " << gold[i - 1] << " to " << gold[i];
    }
}

// The request to rate the game comes up on the advance to level 13: the card
// of the next number is not drawn under it.
TEST_F(MotionFrames, TheRatingRequestIsNeverDrawnOverTheNextLevelsCard) {
    startAt(11);
    seconds(1.5);
    solve();
    seconds(1);
    int both = 0, request = 0;
    checks.push_back([&](const FrameList&, const auto& now, const auto&) {
        auto alpha = [&](const std::string& name) {
            auto seen = now.find(key(find(name).id()));
            return seen == now.end() ? 0.f : seen->second.alpha;
        };
        const bool asked = alpha("ReytingPlease") > 0.f;
        request += asked;
        both += asked && alpha("NextLevelCard") > 0.f;
    });
    click("NextTeam");
    seconds(2.5);
    ASSERT_GT(request, 0) << "no rating request on the way to level 13";
    EXPECT_EQ(both, 0) << "frames with the request drawn over the card";
}

TEST_F(MotionFrames, WhatIsSeenIsWhatIsTappedThroughAWholeLevel) {
    checkSeenIsTapped();
    checkNoJumps(45.f);
    // A tile that takes taps is drawn whole where it takes them, a tile just
    // given back too.
    int faintTiles = 0;
    std::string firstFaint;
    checks.push_back([&](const FrameList&, const auto& now, const auto&) {
        if (gc().win) return;
        for (const Node& tile : gc().Klavyaturan) {
            const Vec2 at = tile.worldRect().center();
            const bool onCanvas = std::abs(at.x) < platform::kCanvasWidth / 2 &&
                                  std::abs(at.y) < platform::kCanvasHeight / 2;
            if (!tile.visible() || !tile.hitEnabled() || !onCanvas) continue;
            if (engine->scene().hitTest(at) != tile) continue;  // under something
            const float alpha = tileSeen(tile, now);
            if (alpha < 0.9f && faintTiles++ == 0)
                firstFaint = "frame " + std::to_string(framesDrawn) + ": " + tile.name() +
                             " at alpha " + std::to_string(alpha);
        }
    });
    startAt(0);
    seconds(1.5);
    tap("Kletka6");
    seconds(0.3);
    tap("Kletka18");
    // Letters in and out, a wrong answer taken back, a hint, the solve.
    const int n = static_cast<int>(GameController::tar.size());
    tapTile(tarAt(1));
    tapTile(tarAt(0));
    seconds(0.1);
    tapSlot(0);
    frames(3);
    tapSlot(0);
    seconds(0.3);
    spellBackwards();
    seconds(0.6);
    for (int j = n - 1; j >= 0; --j) {
        tapSlot(j);
        frames(2);
    }
    seconds(0.3);
    click("Advice");
    seconds(0.5);
    click("HelpAddLetter");
    seconds(0.5);
    for (int j = 0; j < n; ++j) {
        if (slotLetter(j).empty()) tapTile(tarAt(j));
        frames(2);
    }
    ASSERT_TRUE(gc().win);
    seconds(1);
    click("NextTeam");
    // The next level, from the first frame it takes taps.
    for (int i = 0; i < 90; ++i) {
        if (!gc().win)
            tapTile(0);
        else
            frame();
    }
    tap("Kletka0");
    seconds(1);
    EXPECT_GT(tappable, 1000) << "the checks saw the board";
    EXPECT_EQ(faintTiles, 0) << "tiles taking taps unseen; the first: " << firstFaint;
}

// Level 1's pointer plays its short show as motion, so a front end keeps
// drawing it from the cell to the tile, and then rests with it on the tile.
TEST_F(MotionFrames, TheFirstLevelsPointerPlaysItsShowThenLetsTheScreenRest) {
    double firstSeen = -1, firstOnCell = -1, firstOnTile = -1, lastMoving = -1;
    int stillWhileShowing = 0, seenAfterTap = 0;
    bool tapped = false;
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        const double now = engine->time();
        const Node pointer = find("Pointer");
        const auto steps = pointer ? stepsOf(f, pointer) : std::vector<const DrawStep*>{};
        if (tapped) {
            seenAfterTap += !steps.empty();
            return;
        }
        const bool moving = engine->moving();
        if (moving) lastMoving = now;
        if (steps.empty()) return;
        if (firstSeen < 0) firstSeen = now;
        if (!moving && now - firstSeen < motion::Pointer::kPointerShow - 0.05) ++stillWhileShowing;
        const auto over = [&](const Node& n) {
            return pointer.drawnRect().contains(n.worldRect().center());
        };
        const Node cell = gc().Vandak2[12];
        const Node first = tile(tarAt(0));
        if (over(cell) && firstOnCell < 0) firstOnCell = now;
        if (over(first) && firstOnTile < 0) firstOnTile = now;
    });
    startAt(0);
    seconds(motion::Pointer::kPointerShow + 3);
    ASSERT_GE(firstSeen, 0) << "the pointer was never drawn";
    ASSERT_GE(firstOnCell, 0) << "never over the cell";
    ASSERT_GE(firstOnTile, 0) << "never over the tile";
    EXPECT_LT(firstOnCell, firstOnTile) << "the cell first, then the tile";
    EXPECT_EQ(stillWhileShowing, 0) << "frames of the show on which the screen could rest";
    EXPECT_LE(lastMoving, firstSeen + motion::Pointer::kPointerShow + 0.02)
        << "still moving after the show: the screen never rests";
    const Node pointer = find("Pointer");
    EXPECT_TRUE(pointer.visible()) << "it holds still on the tile until the first touch";
    EXPECT_TRUE(gc().Klavyaturan[static_cast<std::size_t>(tarAt(0))].worldRect().contains(
        pointer.worldPosition() - Vec2{10.f, -64.f}))
        << "resting on the tile";
    tap("Kletka0");
    tapped = true;
    seconds(2);
    EXPECT_EQ(seenAfterTap, 0) << "drawn after the first tap";
}

// Level 1 says in words what the pointer shows, the words of the step it is
// on, on every shape of screen, at a size that reads, over nothing that takes
// taps; they go at the first touch and do not come back.
TEST_F(MotionFrames, TheFirstLevelSaysHowToPlayInWordsOverNothingThatTakesTaps) {
    const std::string openCell = "გახსენი უჯრა და\nნახე სურათი.\nდონეზე 5 გახსნაა";
    const std::string spell = "შეეხე ასოებს\nდა ააწყვე სიტყვა";
    const Screen all[] = {kCanvasShaped, kScreens[0], kScreens[1], kScreens[2]};
    for (const Screen& s : all) {
        SCOPED_TRACE(s.name);
        checks.clear();
        screen = s;
        std::set<std::string> words;
        int drawnFrames = 0, offStep = 0, overControls = 0, small = 0, afterTap = 0;
        bool tapped = false;
        checks.push_back([&](const FrameList& f, const auto&, const auto&) {
            const Node caption = find("HowToPlay");
            const auto text = caption ? indexOf(f, caption, StepKind::Text) : std::nullopt;
            if (!text) return;
            if (tapped) {
                ++afterTap;
                return;
            }
            const DrawStep& step = f.steps[*text];
            ++drawnFrames;
            words.insert(step.text);
            // At a size a player reads: the game's smallest text, and 18 pixels
            // of the screen at least.
            small += step.size < 36.f || step.size * f.unit < 18.f;
            const Node pointer = find("Pointer");
            const auto over = [&](const Node& n) {
                return pointer.drawnRect().contains(n.worldRect().center());
            };
            if (step.alpha >= 0.9f) {
                if (over(gc().Vandak2[12])) offStep += step.text != openCell;
                if (over(tile(tarAt(0)))) offStep += step.text != spell;
            }
            const platform::Rect c = caption.drawnRect();
            for (const Node& n : engine->scene().drawOrder()) {
                const bool acts = n.button() || n.name().starts_with("SymbolObj") ||
                                  n.name().starts_with("CurrSymbolsObj") ||
                                  n.name().starts_with("Kletka");
                if (!acts || !n.hit() || !n.hit()->enabled || !n.visible()) continue;
                const platform::Rect r = n.worldRect();
                if (r.left < c.left + c.width && c.left < r.left + r.width &&
                    r.bottom < c.bottom + c.height && c.bottom < r.bottom + r.height) {
                    if (overControls++ == 0) ADD_FAILURE() << "over " << n.path();
                }
            }
        });
        startAt(0);
        seconds(motion::Pointer::kPointerShow + 1);
        tap("Kletka0");
        tapped = true;
        seconds(1);
        click("BackToMenu");
        seconds(1);
        click("Play");
        seconds(motion::Pointer::kPointerShow + 1);
        EXPECT_GT(drawnFrames, 200) << "the words were drawn";
        EXPECT_EQ(words, (std::set<std::string>{openCell, spell}));
        EXPECT_EQ(offStep, 0) << "frames whose words are not the pointer's step";
        EXPECT_EQ(overControls, 0) << "controls under the words";
        EXPECT_EQ(small, 0) << "frames with the words too small to read";
        EXPECT_EQ(afterTap, 0) << "drawn after the first touch";
    }
}

// Under reduced motion nothing that is only drawn travels or swells: the
// pointer fades from the cell to the tile, the success sheet fades in and out
// where it rests, a bought opening's count does not pulse; the game's own
// slides of its screens and panels stay.
TEST_F(MotionFrames, UnderReducedMotionWhatIsOnlyDrawnFadesAndNeverTravels) {
    device.setReducedMotion(true);
    int swelled = 0, travelled = 0, sheetAway = 0, sheetSeen = 0, pointerFaded = 0;
    int buttonsSeen = 0, missed = 0;
    std::set<std::pair<int, int>> pointerAt;
    std::map<std::uint64_t, Vec2> ownAt, ownNow;  // last frame's, this frame's
    checks.push_back([&](const FrameList&, const auto& now, const auto&) {
        platform::Scene& scene = engine->scene();
        for (const auto& [id, seen] : now) {
            const Node n(&scene,
                         {static_cast<std::uint32_t>(id >> 32), static_cast<std::uint32_t>(id)});
            const platform::Rect d = n.drawnRect(), w = n.worldRect();
            if (std::abs(d.width - w.width) > 0.5f || std::abs(d.height - w.height) > 0.5f) {
                if (swelled++ == 0) ADD_FAILURE() << n.path() << " is drawn swollen";
            }
            // Motion's own things hold still while they are drawn.
            if (n.path().find("/MotionLayer/") == std::string::npos || seen.alpha <= 0.f) continue;
            auto was = ownAt.find(id);
            if (was != ownAt.end() &&
                std::hypot(d.center().x - was->second.x, d.center().y - was->second.y) > 0.5f) {
                if (travelled++ == 0) ADD_FAILURE() << n.path() << " travels";
            }
            ownNow[id] = d.center();
        }
        ownAt = std::exchange(ownNow, {});
        const Node pointer = find("Pointer");
        if (pointer && now.count(key(pointer.id()))) {
            const Vec2 c = pointer.drawnRect().center();
            pointerAt.insert(
                {static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(c.y))});
            pointerFaded += now.at(key(pointer.id())).alpha < 0.9f;
        }
        const Node sheet = find("Right");
        if (now.count(key(sheet.id()))) {
            ++sheetSeen;
            const platform::Rect d = sheet.drawnRect();
            sheetAway += std::abs(d.bottom + d.height - GameController::kBannerUp) > 0.5f;
        }
        // Its buttons, once drawn nearly whole, take a tap where they are drawn.
        for (const char* name : {"NextButton", "DublTen"}) {
            const Node b = find(name);
            auto seen = now.find(key(b.id()));
            if (seen == now.end() || seen->second.alpha < 0.9f || !b.hit() || !b.hit()->enabled)
                continue;
            ++buttonsSeen;
            missed += engine->scene().hitTest(b.drawnRect().center()) != b;
        }
    });
    startAt(0);
    seconds(motion::Pointer::kPointerShow + 1);
    tap("Kletka6");
    seconds(0.5);
    click("Advice");
    seconds(0.5);
    click("GetWindow");
    seconds(0.6);
    solve();
    seconds(1);
    click("NextTeam");
    seconds(2.5);
    ASSERT_EQ(prefs.getInt(keys::NumberQ), 1);
    EXPECT_EQ(swelled, 0) << "steps drawn larger or smaller than their objects";
    EXPECT_EQ(travelled, 0) << "frames where motion's own things moved";
    EXPECT_EQ(pointerAt.size(), 2u) << "the pointer is drawn at the cell and at the tile only";
    EXPECT_GT(pointerFaded, 0) << "it fades from one to the other";
    EXPECT_GT(sheetSeen, 0);
    EXPECT_EQ(sheetAway, 0) << "frames with the sheet drawn away from where it rests";
    EXPECT_GT(buttonsSeen, 0);
    EXPECT_EQ(missed, 0) << "a button drawn whole that a tap on it misses";
}

TEST_F(MotionFrames, ALetterFliesOnItsTileAboveTheBoardAndTheVerdictWaitsForIt) {
    startAt(0);
    seconds(1.5);
    const int n = static_cast<int>(GameController::tar.size());
    int flyingFrames = 0, hidden = 0, under = 0, earlyVerdict = 0;
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        const std::vector<Node> flyers = named("FlyingLetter");
        bool inFlight = false;
        for (const Node& flyer : flyers) {
            if (!flyer.visible()) continue;
            inFlight = true;
            ++flyingFrames;
            const auto plate = indexOf(f, flyer, StepKind::Shape);
            const auto letter = indexOf(f, flyer.child("Text"), StepKind::Text);
            hidden += !plate || !letter;
            if (!plate) continue;
            for (std::size_t i = 0; i < f.steps.size(); ++i) {
                const Node o(&engine->scene(), f.steps[i].object);
                const bool board = o.name().starts_with("SymbolObj") ||
                                   o.name().starts_with("CurrSymbolsObj") || o.name() == "Right";
                under += board && i > *plate;
            }
        }
        if (!inFlight) return;
        for (int j = 0; j < slots(); ++j) {
            const auto text = indexOf(f, slot(j).child("Text"), StepKind::Text);
            if (text && !(f.steps[*text].tint == theme::kSlotText)) ++earlyVerdict;
        }
    });
    spellBackwards();  // a wrong answer: the row turns red
    ASSERT_TRUE(letters().lose);
    seconds(1);
    EXPECT_GE(flyingFrames, n * 8) << "every letter flies on every frame of its flight";
    EXPECT_EQ(hidden, 0) << "frames where a flying letter or its tile is not drawn";
    EXPECT_EQ(under, 0) << "steps of the board drawn over a flying letter";
    EXPECT_EQ(earlyVerdict, 0) << "letters coloured by the verdict while letters still fly";
    // Landed: the verdict shows in what is drawn.
    FrameList f = builder.build(engine->scene(), 1.f);
    const auto text = indexOf(f, slot(0).child("Text"), StepKind::Text);
    ASSERT_TRUE(text);
    EXPECT_EQ(f.steps[*text].tint.r, slotColour(0).r);
    EXPECT_FALSE(f.steps[*text].tint == theme::kSlotText);
}

// Where its tile melts into the slot the letter stays whole, and the slot's
// own letter takes over where the flight ends: no frame shows it faded or
// missing, on its way in or back out.
TEST_F(MotionFrames, AFlyingLetterIsDrawnWholeOnEveryFrameUntilItRests) {
    startAt(0);
    seconds(1.5);
    const Node home = tile(tarAt(0)), landing = slot(0).child("Text");
    bool watching = false;
    int frames = 0;
    float faintest = 1.f;
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        if (!watching) return;
        float seen = 0.f;
        for (const Node& n : {landing, home.child("Text")})
            if (const auto i = indexOf(f, n, StepKind::Text))
                seen = std::max(seen, f.steps[*i].alpha);
        for (const Node& flyer : named("FlyingLetter"))
            if (const auto i = indexOf(f, flyer.child("Text"), StepKind::Text))
                seen = std::max(seen, f.steps[*i].alpha);
        faintest = std::min(faintest, seen);
        ++frames;
    });
    watching = true;
    tapTile(tarAt(0));
    seconds(0.5);
    ASSERT_EQ(AllSymbolsScr::lettersPressed, 1) << "landed";
    tapAt(slot(0).worldRect().center());  // and back to its tile
    seconds(0.5);
    ASSERT_EQ(AllSymbolsScr::lettersPressed, 0) << "back on its tile";
    EXPECT_GE(frames, 20);
    EXPECT_GE(faintest, 0.99f) << "a frame where the letter is faded or gone";
}

// Each letter is heard as it lands, on the frame it is first drawn in its
// slot, a step higher than the one before: spelled by taps, and all at once
// by the whole-word hint. Never with the sound off.
TEST_F(MotionFrames, EachLetterIsHeardAsItLandsAStepHigherThanTheLast) {
    for (const bool byHint : {false, true}) {
        for (const bool soundOn : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << (byHint ? "the hint" : "taps") << ", sound " << soundOn);
            checks.clear();
            prefs.setString("Music", soundOn ? "Yes" : "No");
            startAt(0);
            seconds(1.5);
            std::vector<std::pair<int, std::string>> heard;  // frame, clip
            std::vector<int> landedAt;                       // each slot's letter's first frame
            checks.push_back([&](const FrameList& f, const auto&, const auto&) {
                for (const std::string& clip : engine->takeLookSounds())
                    heard.emplace_back(framesDrawn, clip);
                landedAt.resize(static_cast<std::size_t>(slots()), -1);
                for (int j = 0; j < slots(); ++j) {
                    // A letter in flight is drawn on its tile, not in its slot.
                    const bool shown =
                        indexOf(f, slot(j).child("Text"), StepKind::Text).has_value();
                    int& at = landedAt[static_cast<std::size_t>(j)];
                    if (shown && at < 0) at = framesDrawn;
                }
            });
            if (byHint) {
                click("Advice");
                seconds(0.5);
                click("HelpSolveWord");
            } else {
                for (int j = 0; j < slots(); ++j) {
                    tapTile(tarAt(j));
                    frames(3);
                }
            }
            seconds(1);
            ASSERT_TRUE(gc().win);
            if (!soundOn) {
                EXPECT_TRUE(heard.empty());
                continue;
            }
            ASSERT_EQ(heard.size(), static_cast<std::size_t>(slots()));
            for (int j = 0; j < slots(); ++j) {
                EXPECT_EQ(heard[static_cast<std::size_t>(j)].second,
                          landClip(static_cast<std::size_t>(j)));
                EXPECT_EQ(heard[static_cast<std::size_t>(j)].first,
                          landedAt[static_cast<std::size_t>(j)])
                    << "slot " << j << " heard away from the frame it landed";
            }
            engine.reset();
        }
    }
}

// The whole-word hint: the word fills in its slots before the success sheet
// comes to rest, and nothing is drawn over the sheet's buttons.
TEST_F(MotionFrames, TheWholeWordFillsBeforeTheSheetRestsAndNothingCoversItsButtons) {
    startAt(0);
    seconds(1.5);
    click("Advice");
    seconds(0.5);
    int wordWhole = -1, sheetAtRest = -1, covering = 0;
    const Node sheet = find("Right");
    const auto ofSheet = [&](Node n) {
        for (; n; n = n.parent())
            if (n == sheet) return true;
        return false;
    };
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        bool whole = slots() > 0;
        for (int j = 0; j < slots(); ++j) {
            const auto text = indexOf(f, slot(j).child("Text"), StepKind::Text);
            whole = whole && text && f.steps[*text].alpha >= 0.99f &&
                    std::abs(slot(j).child("Text").drawScale() - 1.f) < 0.01f;
        }
        if (whole && wordWhole < 0) wordWhole = framesDrawn;
        if (std::abs(sheet.localPosition().y - GameController::kBannerUp) < 0.5f && sheetAtRest < 0)
            sheetAtRest = framesDrawn;
        for (const char* name : {"NextButton", "DublTen"}) {
            const Node button = find(name);
            const auto at = indexOf(f, button, StepKind::Art);
            const auto shape = indexOf(f, button, StepKind::Shape);
            const auto first = at ? at : shape;
            if (!first || !button.hit() || !button.hit()->enabled) continue;
            const Box b = f.steps[*first].box;
            for (std::size_t i = *first + 1; i < f.steps.size(); ++i) {
                const DrawStep& s = f.steps[i];
                const Node o(&engine->scene(), s.object);
                // The solve's confetti rains over the whole board for a moment,
                // as after any solve, and the hint menu and its backdrop leave
                // over the whole game: neither is the hint's letters.
                if (ofSheet(o) || o.name() == "Confetti" ||
                    o.path().find("/Panels/") != std::string::npos)
                    continue;
                const bool overlaps = s.box.x < b.x + b.w && b.x < s.box.x + s.box.w &&
                                      s.box.y < b.y + b.h && b.y < s.box.y + s.box.h;
                if (overlaps && covering++ == 0)
                    ADD_FAILURE() << "frame " << framesDrawn << ": " << o.path()
                                  << " is drawn over " << name;
            }
        }
    });
    click("HelpSolveWord");
    seconds(1.5);
    ASSERT_TRUE(gc().win);
    ASSERT_GE(sheetAtRest, 0);
    ASSERT_GE(wordWhole, 0);
    EXPECT_LE(wordWhole, sheetAtRest) << "the sheet came to rest before the word was whole";
    EXPECT_EQ(covering, 0) << "steps drawn over the sheet's buttons";
}

// At 60 frames a second, at a fast screen's short frames and at a slow
// machine's long ones: the slides stop at other places on the way.
TEST_F(MotionFrames, NoTransitionShowsAPixelThatNoScreenCovers) {
    for (const double step : {1.0 / 60, 0.006, 0.037}) {
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(::testing::Message() << s.name << ", frames of " << step << " s");
            checks.clear();
            screen = s;
            // The last level: its advance slides to the victory screen.
            prefs.setInt(keys::NumberQ, 414);
            startGame();
            checkCovered("menu to game, game to victory");
            auto play = [&](double seconds) {
                for (double t = 0; t < seconds; t += step) engine->frame(static_cast<float>(step));
            };
            play(0.5);
            click("Play");
            play(1.5);
            solve();
            play(1);
            click("NextTeam");
            play(2);
            ASSERT_EQ(find("Victory").worldPosition().x, 0.f);
            click("BackToMenu");
            play(1);
            click("Play");
            play(1);
            checks.clear();
        }
    }
}

// The last level's prize reaches the counter while the counter is still on
// the screen, counting up, before the victory screen takes the game's place.
TEST_F(MotionFrames, TheLastLevelsPrizeReachesTheCounterBeforeTheVictory) {
    startAt(414);
    seconds(1.5);
    const int before = almaz();
    solve();
    seconds(1);
    std::vector<std::string> seen;  // the balance as drawn while the counter is on the canvas
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        for (const DrawStep& s : f.steps)
            if (s.object == gc().ScoreText.id() && s.kind == StepKind::Text && s.box.x >= 0.f &&
                s.box.x + s.box.w <= platform::kCanvasWidth &&
                (seen.empty() || seen.back() != s.text))
                seen.push_back(s.text);
    });
    click("NextTeam");
    // The solved word leaves with its board, as on every level.
    EXPECT_EQ(static_cast<int>(named("Slot").size()), slots());
    seconds(2);
    ASSERT_EQ(find("Victory").worldPosition().x, 0.f);
    ASSERT_EQ(almaz(), before + 2);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::to_string(before + 2)) << "the counter left before the prize came";
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(std::stoi(seen[i]), std::stoi(seen[i - 1])) << "the balance went back";
    EXPECT_EQ(gc().ScoreText.getText(), std::to_string(before + 2))
        << "the balance the game shows afterwards";
}

// A panel closing takes its backdrop with it: the dim fades out while the
// panel slides away, never dropping at once or coming back.
TEST_F(MotionFrames, AClosingPanelsBackdropFadesOutAsThePanelLeaves) {
    for (const char* panel : {"Advice", "AddAlmaz"}) {
        SCOPED_TRACE(panel);
        checks.clear();
        startAt(0);
        seconds(1.5);
        click(panel);
        seconds(1);
        const Node backdrop = find("BackgraundDark");
        const Node shown =
            find(std::string(panel) == "Advice" ? "HushumMenu" : "AvelacnelAlmazner");
        auto onCanvas = [](const DrawStep& s) {
            return s.box.x < platform::kCanvasWidth && s.box.x + s.box.w > 0.f;
        };
        float dim = 1.f;
        int leaving = 0;
        checks.push_back([&](const FrameList& f, const auto&, const auto&) {
            float panelSeen = 0.f, dimSeen = 0.f;
            for (const DrawStep& s : f.steps) {
                if (!onCanvas(s)) continue;
                if (s.object == shown.id()) panelSeen = s.alpha;
                if (s.object == backdrop.id()) dimSeen = s.alpha;
            }
            if (panelSeen > 0.f) {
                ++leaving;
                EXPECT_GT(dimSeen, 0.f)
                    << "frame " << framesDrawn << ": the panel without its backdrop";
            }
            EXPECT_LE(dimSeen, dim + 1e-4f)
                << "frame " << framesDrawn << ": the backdrop came back";
            dim = dimSeen;
        });
        click(std::string("Exit") + panel);
        seconds(1);
        EXPECT_GT(leaving, 3) << "the panel left at once";
        EXPECT_EQ(dim, 0.f) << "the backdrop stayed";
    }
}

// The video's ten-fold prize bursts from the prize, under what the sheet says
// and offers: "+20" reads whole and the advance button stays clear.
TEST_F(MotionFrames, TheTenfoldBurstIsDrawnUnderThePrizeAndTheSheetsButtons) {
    startAt(0);
    seconds(1.5);
    solve();
    seconds(1.5);
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        for (const char* name : {"Prize", "NextButton"}) {
            const Node n = find(name);
            std::optional<std::size_t> at;
            for (std::size_t i = 0; i < f.steps.size(); ++i)
                if (f.steps[i].object == n.id()) at = i;
            if (!at) continue;
            const Box b = f.steps[*at].box;
            for (std::size_t i = *at + 1; i < f.steps.size(); ++i) {
                const DrawStep& s = f.steps[i];
                const Node piece(&engine->scene(), s.object);
                if (piece.name() != "Confetti") continue;
                const bool over = s.box.x < b.x + b.w && b.x < s.box.x + s.box.w &&
                                  s.box.y < b.y + b.h && b.y < s.box.y + s.box.h;
                EXPECT_FALSE(over) << "frame " << framesDrawn << ": a piece over " << name;
            }
        }
    });
    int pieces = 0;
    checks.push_back([&](const FrameList&, const auto&, const auto&) {
        pieces = std::max(pieces, static_cast<int>(named("Confetti").size()));
    });
    gc().HandleRewardBasedVideoRewardedTwo({});
    seconds(1.2);
    EXPECT_EQ(gc().PrizeText.getText(), "+20");
    EXPECT_GT(pieces, 0) << "no burst at the ten-fold prize";
}

// The banner the menu's Play shows rises into place rather than appearing in
// one frame, and takes touches only once it is drawn there whole.
TEST_F(MotionFrames, TheBannerRisesIntoPlaceAndTakesTouchesOnlyWhereItIsSeen) {
    withAdverts();
    prefs.setInt(keys::NumberQ, 2);
    startGame();
    std::vector<float> tops;  // the banner's drawn top, from the canvas's top, frame by frame
    int takenUnseen = 0;
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        const Node banner = find("AdBanner");
        for (const DrawStep& s : f.steps)
            if (s.object == banner.id() && s.kind != StepKind::Text) {
                if (tops.empty() || tops.back() != s.box.y) tops.push_back(s.box.y);
                takenUnseen += banner.hitEnabled() && s.box.y != platform::kCanvasHeight - 150.f;
            }
    });
    seconds(0.5);
    click("Play");
    seconds(1);
    ASSERT_GE(tops.size(), 4u) << "the banner came in one frame";
    EXPECT_GT(tops.front(), platform::kCanvasHeight - 150.f + 50.f) << "it starts low";
    EXPECT_EQ(tops.back(), platform::kCanvasHeight - 150.f) << "and comes to rest in place";
    EXPECT_TRUE(std::is_sorted(tops.rbegin(), tops.rend())) << "rising all the way";
    EXPECT_EQ(takenUnseen, 0) << "frames the banner took touches before it was in place";
    EXPECT_EQ(engine->scene().hitTest({0.f, -900.f}), find("AdBanner"));
}

// The sessions a player meets most, filmed on every shape of screen: each of
// the four hints, the hint and diamond panels in and out, and an advance with
// an interstitial. On every frame every point of the screen is
// some screen's, what takes a tap is drawn where it takes it, and nothing jumps.
TEST_F(MotionFrames, HintsPanelsAndAdvertsAreCoveredSeenWhereTappedAndSmooth) {
    withAdverts();
    device.setNetwork(true);
    for (const Screen& s : {kCanvasShaped, kScreens[0], kScreens[1], kScreens[2]}) {
        SCOPED_TRACE(s.name);
        checks.clear();
        screen = s;
        prefs.setInt(keys::Almaz, 500);
        prefs.setInt(keys::Rating, 0);
        startAt(2);  // level 3: its advance shows the interstitial
        checkCovered("hints, panels and adverts");
        checkSeenIsTapped();
        checkNoJumps(45.f);
        seconds(1.5);
        for (const char* hint : {"HelpAddLetter", "DellWrLetter", "GetWindow"}) {
            SCOPED_TRACE(hint);
            click("Advice");
            seconds(0.6);
            click(hint);
            seconds(1);
        }
        click("AddAlmaz");
        seconds(0.6);
        click("ExitAddAlmaz");
        seconds(0.6);
        click("Advice");
        seconds(0.6);
        click("ExitAdvice");
        seconds(0.6);
        click("Advice");
        seconds(0.6);
        click("HelpSolveWord");
        seconds(1.5);
        ASSERT_TRUE(gc().win);
        click("NextTeam");
        for (int i = 0; i < 300 && net->showing() == platform::AdShowing::None; ++i) frame();
        ASSERT_NE(net->showing(), platform::AdShowing::None)
            << "no interstitial on the way to level 4";
        ASSERT_TRUE(net->finish());
        seconds(2);
        EXPECT_EQ(gc().NumberQ.getText(), "Lv. 4");
        checks.clear();
    }
}

// On a tall phone what rests on the canvas's bottom edge is drawn on down to
// the screen's, as the backgrounds are: the ad banner under the board, and
// the success sheet once the level is solved.
TEST_F(MotionFrames, OnATallPhoneTheSuccessSheetAndTheBannerReachTheScreensBottomEdge) {
    withAdverts();
    screen = kScreens[0];
    float bottom = 0.f;
    std::map<std::string, float> lowest;  // of what each drew in the last frame
    checks.push_back([&](const FrameList& f, const auto&, const auto&) {
        bottom = f.screen.y + f.screen.h;
        for (const char* name : {"Right", "AdBanner"}) {
            float& low = lowest[name] = 0.f;
            for (const DrawStep& s : f.steps)
                if (s.object == find(name).id()) low = std::max(low, s.box.y + s.box.h);
        }
    });
    startAt(0);
    seconds(1.5);
    EXPECT_GT(bottom, platform::kCanvasHeight + 200.f) << "a screen taller than the canvas";
    EXPECT_GE(lowest["AdBanner"], bottom - 0.5f) << "background shows under the banner";
    solve();
    seconds(1);
    EXPECT_GE(lowest["Right"], bottom - 0.5f) << "background shows under the sheet";
}

}  // namespace
}  // namespace surati::testing
