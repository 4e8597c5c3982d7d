// The rules every front end shares, driven as a front end drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeMeasures.h"
#include "app/Program.h"
#include "app/SoundBank.h"
#include "app/front/Session.h"
#include "game/GameController.h"
#include "platform/SqlitePrefs.h"
#include "screens/Links.h"
#include "screens/MainMenu.h"

namespace surati::testing {
namespace {

// Counts the store's outermost steps and the writes made outside any.
class CountingPrefs : public platform::MemoryPrefs {
  public:
    void setInt(std::string_view key, int value) override {
        // An integer write with no step open is counted, then stored like the others, so the game
        // behaves as with a plain store.
        if (depth == 0) ++outside;
        MemoryPrefs::setInt(key, value);
    }
    void beginStep() override { ++depth; }
    void endStep() override {
        // Steps may nest, and only the end that brings the depth back to zero counts: begin,
        // begin, end, end is one step.
        if (--depth == 0) ++steps;
    }
    int depth = 0, steps = 0, outside = 0;
};

// Stands in for a front end and keeps what the session hands over, so a test can look at it after
// the frames have run. Clearing `ready` plays the part of a device whose sound has not started.
struct FakeHost : front::Host {
    bool soundReady() const override { return ready; }
    void play(const std::string& clip) override { clips.push_back(clip); }
    void open(const std::string& url) override { links.push_back(url); }
    void quit() override { ++quits; }
    void show(const platform::FrameList& frame) override { shown.push_back(frame); }
    bool ready = true;
    std::vector<std::string> clips, links;
    std::vector<platform::FrameList> shown;
    int quits = 0;
};

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Options options;
        options.seed = 3;
        auto store = std::make_unique<CountingPrefs>();
        // The program takes over the store in the next step, so the plain pointer is kept first.
        // It is valid only while the program lives.
        prefs = store.get();
        program = Program::create(options, std::move(store), true, platform::Pictures());
        session = std::make_unique<front::Session>(*program, host);
    }
    platform::Engine& engine() { return program->engine(); }

    CountingPrefs* prefs = nullptr;
    // Members are destroyed in reverse order: the session goes first, then the program and the
    // host it was built on.
    FakeHost host;
    std::unique_ptr<Program> program;
    std::unique_ptr<front::Session> session;
};

TEST_F(SessionTest, AFrameIsOneStoreStepOfClampedRealTime) {
    // The first frame starts the game, which stores its first-run balance.
    session->frame(1.0 / 60);
    // The first-run balance is written inside the frame's step, so it adds to neither the step
    // count nor the outside writes.
    EXPECT_EQ(prefs->steps, 1);
    EXPECT_EQ(prefs->outside, 0);
    EXPECT_EQ(prefs->getInt("Almaz"), 100);
    const double t = engine().time();
    session->frame(5.0);  // a long stall plays one frame
    EXPECT_NEAR(engine().time() - t, Program::kFrameSeconds, 1e-6);
    session->frame(-1.0);  // a clock that went back plays nothing
    // The total is unchanged from the check above, so the negative frame added no time to the
    // clock.
    EXPECT_NEAR(engine().time() - t, Program::kFrameSeconds, 1e-6);
    // Three calls make three steps: the frame that played nothing was still wrapped in one.
    EXPECT_EQ(prefs->steps, 3);
}

TEST_F(SessionTest, TheHandOverGivesEachClipOnceOnlyTheGamesLinksAndQuit) {
    session->frame(0.0);
    host.ready = false;  // no sound yet: the clips wait
    program->recorded().play(clipNamed("Click"));
    session->frame(0.0);
    EXPECT_TRUE(host.clips.empty());
    host.ready = true;
    program->recorded().play(clipNamed("Click"));
    program->recorded().play(clipNamed("Coin"));
    program->device().openLink("file:///etc/passwd");
    program->device().openLink(rateLink());
    session->frame(0.0);
    // Click was played twice, once before the sound was ready and once after, yet it is handed
    // over once, ahead of Coin.
    EXPECT_EQ(host.clips, (std::vector<std::string>{"Click", "Coin"}));
    // The file link was asked for first and never reaches the host; only the game's own link does.
    EXPECT_EQ(host.links, (std::vector<std::string>{rateLink()}));
    EXPECT_EQ(host.quits, 0);
    program->device().quit();
    session->frame(0.0);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(SessionTest, KeysAreTakenByName) {
    session->frame(0.0);
    // The result tells a front end whether the session used the key. Georgian and Latin letters
    // are both taken, while an empty name is refused.
    struct Case {
        const char* name;
        bool taken;
    };
    for (const Case& c :
         {Case{"Escape", true}, Case{"GoBack", true}, Case{"BrowserBack", true},
          Case{"Backspace", true}, Case{"Enter", true}, Case{"ა", true}, Case{"q", true},
          Case{"Tab", true}, Case{"Shift", false}, Case{"ArrowLeft", false}, Case{"", false}}) {
        EXPECT_EQ(session->key(c.name), c.taken) << c.name;
    }
}

TEST_F(SessionTest, TheBackKeyIsHeldForOneFrameThatRunsAtOnce) {
    session->frame(0.0);
    bool seen = false;
    // The key is already released when back() returns, so it can only be caught from inside the
    // frame. The `seen ||` keeps a hit even if a later draw finds the key up.
    engine().onDraw = [&] { seen = seen || engine().input().backHeld; };
    const int steps = prefs->steps;
    session->back();
    EXPECT_TRUE(seen);
    // One more store step shows that exactly one frame ran, without any call to frame().
    EXPECT_EQ(prefs->steps, steps + 1);
    EXPECT_FALSE(engine().input().backHeld);
    EXPECT_FALSE(session->inputWaiting());  // its frame has run
}

TEST_F(SessionTest, APointerOnTheBarsIsNothingAndASecondPressRunsAFrameFirst) {
    session->frame(0.0);
    // Positions count from the canvas centre, so the edge lies at half of kCanvasWidth and this
    // point is well outside it.
    session->pointer(true, {platform::kCanvasWidth, 0.f});  // past the canvas's edge
    EXPECT_FALSE(engine().input().pressed);
    EXPECT_FALSE(session->inputWaiting());
    const int steps = prefs->steps;
    session->pointer(true, {0.f, 0.f});
    session->pointer(false, {0.f, 0.f});
    // A press and its release fit into one frame's input, so both wait together and no frame has
    // been run for them.
    EXPECT_TRUE(engine().input().pressed && engine().input().released);
    EXPECT_EQ(prefs->steps, steps);
    session->pointer(true, {10.f, 10.f});  // the next frame holds a tap already
    // The waiting tap is played before the new press is recorded; otherwise the second press would
    // overwrite the first one.
    EXPECT_EQ(prefs->steps, steps + 1);
    EXPECT_TRUE(session->inputWaiting());  // the second press still waits for its frame
    EXPECT_TRUE(engine().input().pressed);
    // What is left belongs to the second press alone: its release has not come, and its position
    // has replaced the first tap's.
    EXPECT_FALSE(engine().input().released);
    EXPECT_EQ(engine().input().pressPosition, (platform::Vec2{10.f, 10.f}));
}

TEST(AdvertsFill, APlayerMeetsThemAScriptGetsTheDefaultAndAskingDecides) {
    // With nothing asked for, either of the two flags is enough to fill. A given first value
    // overrides both: false wins over two trues, and true wins over two falses.
    EXPECT_TRUE(advertsFill(std::nullopt, true, false));
    EXPECT_FALSE(advertsFill(std::nullopt, false, false));
    EXPECT_TRUE(advertsFill(std::nullopt, false, true));
    EXPECT_FALSE(advertsFill(false, true, true));
    EXPECT_TRUE(advertsFill(true, false, false));
}

// Every motion starts at its first frame: the frame after rest, and the one
// after a stall, play one frame's time; frames while something moves play the
// real time between them.
TEST_F(SessionTest, MotionStartsAtItsFirstFrameAfterRestAndAfterAStall) {
    session->frame(1.0 / 60);
    // Runs until the start-up motion is over. The limit of 600 frames, ten seconds, turns a motion
    // that never ends into a failed assert instead of a hang.
    for (int i = 0; i < 600 && session->moving(); ++i) session->frame(1.0 / 60);
    ASSERT_FALSE(session->moving());
    // Gives the time the engine advanced for a frame that is said to have taken `seconds`.
    auto played = [&](double seconds) {
        const double t = engine().time();
        session->frame(seconds);
        return engine().time() - t;
    };
    EXPECT_NEAR(played(0.08), Program::kFrameSeconds, 1e-6) << "the idle tick, at rest";
    // The play button slides the game in: the tap's frame comes after rest.
    platform::Node play;
    // The button is found by the operation it triggers, so the test does not depend on its name or
    // place.
    for (const platform::Node& n : engine().scene().drawOrder())
        if (n.button() && n.button()->operation == "Play") play = n;
    ASSERT_TRUE(play);
    // Press and release are queued together without a frame between them, so the next frame is the
    // first after rest.
    session->pointer(true, play.worldRect().center());
    session->pointer(false, play.worldRect().center());
    EXPECT_NEAR(played(0.08), Program::kFrameSeconds, 1e-6) << "the tap's frame, after rest";
    ASSERT_TRUE(session->moving());
    EXPECT_NEAR(played(0.03), 0.03, 1e-6) << "while it moves: the real time";
    // While moving, 0.03 is played in full but 0.4 counts as a stall and is cut to a single frame,
    // not to some longer maximum.
    EXPECT_NEAR(played(0.4), Program::kFrameSeconds, 1e-6) << "after a stall";
    // The stall costs only its own frame; the next one is back to real time.
    EXPECT_NEAR(played(0.02), 0.02, 1e-6);
}

// The ten-fold prize's fanfare is motion's: the host hears it once, beside
// the game's clips, whenever the sound is on, reduced motion or not.
TEST(SessionSounds, TheTenfoldPrizeHandsItsFanfareToTheHostOnceWhileTheSoundIsOn) {
    // Reduced motion must not silence the fanfare, so it is tried with the sound on; only the
    // sound setting brings the count to zero.
    const struct {
        bool soundOn, reduced;
        int heard;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sound " << c.soundOn << ", reduced " << c.reduced);
        Options options;
        options.seed = 3;
        // The advert is made to fill and to arrive without delay, so that it can be finished after
        // a single frame.
        options.secondAdsFill = true;
        options.adsLatency = 0;
        options.reducedMotion = c.reduced;
        auto store = std::make_unique<platform::MemoryPrefs>();
        // The setting goes in before the store is handed to the program. A store without the entry
        // counts as sound on, so that case writes nothing.
        if (!c.soundOn) store->setString("Music", "No");
        auto program = Program::create(options, std::move(store), true, platform::Pictures());
        FakeHost host;
        front::Session session(*program, host);
        for (int i = 0; i < 30; ++i) session.frame(1.0 / 60);
        GameController& gc = *program->game();
        // The button is shown and its action called directly, which spares the test from solving a
        // level to reach the prize.
        gc.DublTen.show();
        gc.DubleTenAds();
        session.frame(1.0 / 60);
        // finish() must report success, or no advert was running and the counts below would mean
        // nothing.
        ASSERT_TRUE(program->ads().finish());
        // Two seconds of frames give the prize time to play out, so a fanfare that repeated would
        // be counted too.
        for (int i = 0; i < 120; ++i) session.frame(1.0 / 60);
        ASSERT_TRUE(gc.prizeBool);
        const auto tenfold = std::count(host.clips.begin(), host.clips.end(), "Tenfold");
        EXPECT_EQ(tenfold, c.heard);
        // The advert's click is the game's, and the sound setting holds it too.
        EXPECT_EQ(std::count(host.clips.begin(), host.clips.end(), "Click"), c.soundOn ? 1 : 0);
    }
}

// Each letter's landing is motion's too: the host hears it beside the game's
// Write, a step higher each letter, while the sound is on.
TEST(SessionSounds, EachLetterLandingReachesTheHostRisingBesideTheGamesWrite) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "sound " << soundOn);
        Options options;
        options.seed = 3;
        auto store = std::make_unique<platform::MemoryPrefs>();
        if (!soundOn) store->setString("Music", "No");
        auto program = Program::create(options, std::move(store), true, platform::Pictures());
        FakeHost host;
        front::Session session(*program, host);
        auto settle = [&] {
            // At least two frames run even if nothing moves yet, because a key pressed just before
            // needs a frame to set its motion going. After that it stops at rest, or at 600
            // frames.
            for (int i = 0; i < 600 && (i < 2 || session.moving()); ++i) session.frame(1.0 / 60);
        };
        settle();
        session.key("Enter");  // Play
        settle();
        // The Latin keys type the eight letters of the first level's answer; the assert on `win`
        // below confirms that they spell it.
        for (const char* c : {"b", "r", "o", "w", "e", "u", "l", "i"}) {
            session.key(c);
            for (int i = 0; i < 4; ++i) session.frame(1.0 / 60);
        }
        settle();
        ASSERT_TRUE(program->game()->win);
        std::vector<std::string> landed, rising;
        // Only the landing clips are kept, in the order the host heard them, so the comparison
        // checks the rise as well as the number.
        for (const std::string& c : host.clips)
            if (c.starts_with("Land")) landed.push_back(c);
        // With the sound off the loop adds nothing, and the host must then have heard no landing
        // at all.
        for (std::size_t j = 0; soundOn && j < 8; ++j) rising.push_back(landClip(j));
        EXPECT_EQ(landed, rising);
        EXPECT_EQ(std::count(host.clips.begin(), host.clips.end(), "Write"), soundOn ? 8 : 0);
    }
}

// What the first slide into the game will show, drawn ahead while the menu
// rests: the game screen where it comes to rest, with the level's picture and
// its texts, and the scene left as it was.
TEST(SessionAhead, TheGameScreenIsDrawnWhereItRestsAndTheSceneIsLeftAsItWas) {
    Options options;
    options.seed = 3;
    // The predicate says yes to every picture name, so the level's picture and the background are
    // taken as present without any files.
    auto program = Program::create(options, std::make_unique<platform::MemoryPrefs>(), true,
                                   platform::Pictures([](std::string_view) { return true; }));
    FakeHost host;
    auto session = std::make_unique<front::Session>(*program, host);
    auto engine = [&]() -> platform::Engine& { return program->engine(); };
    platform::fakes::FakeFonts fonts;
    platform::fakes::FakeSizes sizes;
    // The builder gets the sizes of just the two pictures this test looks for.
    sizes.known["Sprites/Teams/0"] = {512, 512};
    sizes.known[std::string(kGameBackground)] = {1080, 1920};
    platform::FrameBuilder builder(fonts, sizes);
    const platform::Box canvas{0.f, 0.f, platform::kCanvasWidth, platform::kCanvasHeight};
    auto levelPicture = [](const platform::FrameList& f) {
        return std::find_if(f.steps.begin(), f.steps.end(), [](const platform::DrawStep& s) {
            return s.resource == "Sprites/Teams/0";
        });
    };
    for (int i = 0; i < 30; ++i) session->frame(1.0 / 60);
    const platform::Node game = engine().scene().find("BgGame");
    // Offset and background are remembered before drawing ahead, which has to put both back.
    const platform::Vec2 offset = game.drawOffset();
    const std::string background = game.image()->picture;

    const platform::FrameList ahead = session->gameAhead(builder, 1.f, canvas);
    const auto picture = levelPicture(ahead);
    // Asserted rather than expected, because the iterator is dereferenced straight after.
    ASSERT_NE(picture, ahead.steps.end());
    EXPECT_GE(picture->box.x, 0.f);
    // Frame boxes count from the canvas's left edge, so a picture between 0 and kCanvasWidth is
    // fully in view across. Drawn at the place where the game screen waits during the menu, it
    // would fall outside.
    EXPECT_LE(picture->box.x + picture->box.w, platform::kCanvasWidth);
    EXPECT_TRUE(std::any_of(ahead.steps.begin(), ahead.steps.end(),
                            [](const platform::DrawStep& s) { return s.text == "Lv. 1"; }));
    EXPECT_TRUE(
        std::any_of(ahead.steps.begin(), ahead.steps.end(),
                    [](const platform::DrawStep& s) { return s.resource == kGameBackground; }))
        << "the background Play gives the game screen is not drawn ahead";
    EXPECT_EQ(game.drawOffset(), offset);
    EXPECT_EQ(game.image()->picture, background);
    // An ordinary frame built afterwards must not contain the level's picture, which would reveal
    // anything left behind in the scene.
    const platform::FrameList menu = builder.build(engine().scene(), 1.f, canvas);
    EXPECT_EQ(levelPicture(menu), menu.steps.end()) << "the menu's own frame shows the level";

    const platform::Vec2 play = engine().scene().find("PlayButton").worldRect().center();
    session->pointer(true, play);
    session->pointer(false, play);
    // A second and a half lets the slide finish; from then on the list must come back empty.
    for (int i = 0; i < 90; ++i) session->frame(1.0 / 60);
    EXPECT_TRUE(session->gameAhead(builder, 1.f, canvas).steps.empty())
        << "the game screen is in: nothing is drawn ahead";
}

// A front end draws in the engine's draw, inside the frame's store step; what
// it drew reaches the screen only once the step has stored the frame, so the
// notice that progress is not kept says what the store really did.
TEST(SessionNotice, AFramesPictureIsShownOnceStoredAndTheNoticeOnlyAfterAWriteFails) {
    std::string pattern = (std::filesystem::temp_directory_path() / "surati-XXXXXX").string();
    // mkdtemp replaces the Xs inside `pattern` itself, so the path is taken from it only after
    // this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    Options options;
    options.seed = 3;
    options.dataDir = dir;
    std::ostringstream err;
    std::unique_ptr<Program> program = Program::create(options, err);
    ASSERT_TRUE(program) << err.str();
    // The notice depends on a store that can really fail, so the test insists on the SQLite store,
    // and on one that is durable.
    auto* store = dynamic_cast<platform::SqlitePrefs*>(&program->prefs());
    ASSERT_TRUE(store && store->durable());

    platform::fakes::FakeFonts fonts;
    platform::fakes::FakeSizes sizes;
    platform::FrameBuilder builder(fonts, sizes);
    FakeHost host;
    front::Session session(*program, host);
    std::vector<std::size_t> pendingAtShow;
    int drawnInFrame = 0;
    program->engine().onDraw = [&] {
        // Asking from inside the draw must give null, since the frame's step is still open. The
        // picture arrives through the host's show() instead.
        const platform::FrameList* now = session.picture(
            builder, 1.f, {0.f, 0.f, platform::kCanvasWidth, platform::kCanvasHeight});
        if (now) ++drawnInFrame;
    };
    auto noticed = [](const platform::FrameList& frame) {
        return std::any_of(frame.steps.begin(), frame.steps.end(), [](const platform::DrawStep& s) {
            return s.text == front::kProgressNotKept;
        });
    };
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            const std::size_t before = host.shown.size();
            session.frame(1.0 / 60);
            // Noted only for frames that showed a picture: the number of changes the store still
            // held once that frame was over.
            if (host.shown.size() > before) pendingAtShow.push_back(store->pendingChanges());
        }
    };
    auto tap = [&](std::string_view name) {
        const platform::Vec2 at = program->engine().scene().find(name).worldRect().center();
        session.pointer(true, at);
        session.pointer(false, at);
        play(1);
    };

    play(30);
    tap("PlayButton");
    play(90);
    // Opening a cell uses up one of these, so the count proves further down that the tap really
    // changed something in the store.
    const int openings = store->getInt("ClickVandak");
    tap("Kletka12");  // a change that is stored
    play(60);
    ASSERT_EQ(store->getInt("ClickVandak"), openings - 1);
    EXPECT_EQ(drawnInFrame, 0) << "a picture drawn during a frame went out before its store step";
    ASSERT_FALSE(host.shown.empty());
    // Checked over everything shown so far, including the frame that stored the tap.
    EXPECT_TRUE(std::none_of(host.shown.begin(), host.shown.end(), noticed))
        << "the notice showed while every change was stored";
    EXPECT_TRUE(std::all_of(pendingAtShow.begin(), pendingAtShow.end(),
                            [](std::size_t n) { return n == 0; }));

    // From here on the fault applies to the store's writes, so the next tap makes a change that
    // cannot be kept.
    store->setWriteFaultForTests([] { return true; });
    tap("Kletka13");  // cannot be stored
    // tap() plays a single frame, so the last picture shown belongs to the very frame whose write
    // failed.
    EXPECT_TRUE(noticed(host.shown.back())) << "the frame whose change failed shows no notice";
    // The hook refers to locals of this test, so it is removed before they and the program go.
    program->engine().onDraw = nullptr;
    // The program owns the store, so it is let go before the directory with its data is deleted;
    // `store` must not be used after this.
    program.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::testing
