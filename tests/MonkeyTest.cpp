// A seeded stream of random input against the whole game, with its invariants
// checked after every frame. SURATI_MONKEY_EVENTS and SURATI_MONKEY_SEEDS set
// the size of the run (tools/quality monkey --full for the long one). A
// violation is reported with its seed and the shortest event list found that
// still shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "answer/AllSymbolsScr.h"
#include "app/SceneBuilder.h"
#include "game/GameController.h"
#include "platform/Engine.h"
#include "platform/Random.h"

namespace surati::testing {
namespace {

using platform::Node;
using platform::Vec2;

// ---- Advert services that answer as the monkey tells them ---------------------------------------

struct Adverts {
    bool fill = true;  // loads succeed and the second service is ready
    int showing = 0;   // 0 none, 1 first-service video, 2 interstitial, 3 second service
    // Installed by the game through setRewardHandler and called by endAdvert when a first-service
    // video is watched to its end. It stays in place for later videos until the game clears it or
    // start() drops it.
    std::function<void(const platform::Reward&)> handler;
    // Unlike handler, this serves a single showing: MonkeySecond::show stores it and endAdvert
    // takes it out before calling it.
    std::function<void(platform::ShowResult)> result;
    bool videoLoaded = false;
    std::vector<bool*> interstitials;
};

// Loading answers at once, and the answer is fixed at that moment: a later change of fill does not
// unload a video that already loaded.
class MonkeyVideo : public platform::RewardedVideo {
  public:
    explicit MonkeyVideo(Adverts& a) : a_(a) {}
    void load(const platform::AdRequest&, const std::string&) override { a_.videoLoaded = a_.fill; }
    bool isLoaded() const override { return a_.videoLoaded; }
    void setRewardHandler(RewardHandler h) override { a_.handler = std::move(h); }
    void clearRewardHandler() override { a_.handler = nullptr; }
    void show() override {
        // One advert shows at a time across both services, so showing must be 0 first. Showing
        // uses up the load, and the next show needs another load().
        if (!a_.videoLoaded || a_.showing) return;
        a_.videoLoaded = false;
        a_.showing = 1;
    }

  private:
    Adverts& a_;
};

// The loaded flag belongs to the object, as the game may create several, while the showing state
// is shared with the other adverts through Adverts. No callback is kept, so its end merely sets
// showing back to 0.
class MonkeyInterstitial : public platform::Interstitial {
  public:
    explicit MonkeyInterstitial(Adverts& a) : a_(a) {}
    void load(const platform::AdRequest&) override { loaded_ = a_.fill; }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_ || a_.showing) return;
        loaded_ = false;
        a_.showing = 2;
    }

  private:
    Adverts& a_;
    bool loaded_ = false;
};

class MonkeyBanner : public platform::Banner {
  public:
    void load(const platform::AdRequest&) override {}
    void show() override {}
    void hide() override {}
};

// The video lives here and is lent by reference, while interstitials and banners pass to the
// caller. The interstitials still refer to the Adverts, which must therefore outlive them.
class MonkeyFirst : public platform::FirstAdService {
  public:
    explicit MonkeyFirst(Adverts& a) : a_(a), video_(a) {}
    platform::RewardedVideo& rewardedVideo() override { return video_; }
    std::unique_ptr<platform::Interstitial> createInterstitial(const std::string&) override {
        return std::make_unique<MonkeyInterstitial>(a_);
    }
    std::unique_ptr<platform::Banner> createBanner(const std::string&,
                                                   platform::BannerPosition) override {
        return std::make_unique<MonkeyBanner>();
    }

  private:
    Adverts& a_;
    MonkeyVideo video_;
};

class MonkeySecond : public platform::SecondAdService {
  public:
    explicit MonkeySecond(Adverts& a) : a_(a) {}
    // Readiness follows fill directly, with no load step: switching fill changes the answer at
    // once. The placement name plays no part, which is why show() can ask with an empty one.
    bool isReady(const std::string&) override { return a_.fill && !a_.showing; }
    void show(const std::string&, std::function<void(platform::ShowResult)> onResult) override {
        // When not ready, onResult is dropped without being called, and a result kept from an
        // advert already showing is left untouched.
        if (!isReady("")) return;
        a_.showing = 3;
        a_.result = std::move(onResult);
    }

  private:
    Adverts& a_;
};

// ---- Events -------------------------------------------------------------------------------------

enum class Kind {
    Tile,
    Slot,
    Cell,
    Button,
    Point,
    Back,
    AdFinish,
    AdClose,
    AdFail,
    Network,
    Fill,
    Wait,
    Restart
};

// An event holds a raw number rather than a node, and apply() reduces it to a candidate at the
// moment of the tap. So a list stays playable after shrink() removes events, though the same pick
// may then land on another node.
struct Event {
    Kind kind;
    std::uint32_t pick = 0;  // which candidate, or frames to wait
    float x = 0.f, y = 0.f;  // for a tap at a point
};

// Prints the raw pick, since the node it stands for depends on the state of the game. The failure
// report adds the node itself from MonkeyRun::lastTarget.
std::string describe(const Event& e) {
    std::ostringstream o;
    switch (e.kind) {
        case Kind::Tile:
            o << "tap tile #" << e.pick;
            break;
        case Kind::Slot:
            o << "tap slot #" << e.pick;
            break;
        case Kind::Cell:
            o << "tap cell #" << e.pick;
            break;
        case Kind::Button:
            o << "tap button #" << e.pick;
            break;
        case Kind::Point:
            o << "tap " << e.x << " " << e.y;
            break;
        case Kind::Back:
            o << "back";
            break;
        case Kind::AdFinish:
            o << "advert finished";
            break;
        case Kind::AdClose:
            o << "advert closed";
            break;
        case Kind::AdFail:
            o << "advert failed";
            break;
        case Kind::Network:
            o << "network switched";
            break;
        case Kind::Fill:
            o << "advert fill switched";
            break;
        case Kind::Wait:
            o << "wait " << e.pick << " frames";
            break;
        case Kind::Restart:
            o << "restart";
            break;
    }
    return o.str();
}

// The same seed and count give the same list, which is what lets a violation be replayed. The
// numbers come straight from the generator by remainder: the standard fixes the output of
// mt19937_64, but not that of its distributions.
std::vector<Event> makeEvents(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 rng(seed);
    // Weighted toward what a player touches: tiles, slots, cells and buttons.
    const std::vector<std::pair<Kind, int>> weights = {
        {Kind::Tile, 250},  {Kind::Slot, 110},   {Kind::Cell, 200},    {Kind::Button, 250},
        {Kind::Point, 50},  {Kind::Back, 25},    {Kind::AdFinish, 20}, {Kind::AdClose, 15},
        {Kind::AdFail, 15}, {Kind::Network, 10}, {Kind::Fill, 10},     {Kind::Wait, 40},
        {Kind::Restart, 5},
    };
    // The weights add up to 1000, so each is a share in thousandths: a restart comes about 5 times
    // in 1000 events. The sum is computed, so a weight can change without the others.
    int total = 0;
    for (const auto& w : weights) total += w.second;
    std::vector<Event> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Walks the weights, subtracting as it goes. For r = 400: 400 is not below Tile's 250,
        // leaving 150; that is not below Slot's 110, leaving 40; that is below Cell's 200, so the
        // event is a Cell.
        int r = static_cast<int>(rng() % static_cast<std::uint64_t>(total));
        Kind k = Kind::Wait;
        for (const auto& w : weights) {
            if (r < w.second) {
                k = w.first;
                break;
            }
            r -= w.second;
        }
        Event e{k, static_cast<std::uint32_t>(rng())};
        // Between 1 and 70 frames, so a wait lasts at least one frame and at most a little over a
        // second at 60 frames a second.
        if (k == Kind::Wait) e.pick = 1 + e.pick % 70;
        if (k == Kind::Point) {
            // x runs from -600 to 599 and y from -1000 to 999, around an origin in the middle.
            // Points off the canvas are allowed: tapAt turns them into a plain frame.
            e.x = static_cast<float>(static_cast<int>(rng() % 1200) - 600);
            e.y = static_cast<float>(static_cast<int>(rng() % 2000) - 1000);
        }
        out.push_back(e);
    }
    return out;
}

// ---- One run ------------------------------------------------------------------------------------

class MonkeyRun {
  public:
    // Seeds the game's own random numbers here and not in start(), so a restart carries on the
    // sequence. Together with the event list this makes a run repeatable, which play() and
    // shrink() depend on.
    explicit MonkeyRun(std::uint64_t seed) : first_(ads_), second_(ads_) {
        platform::seedRandom(seed);
        start();
    }
    // The engine goes first, while the store, audio, device and advert services it was given still
    // exist. The member order below gives the same guarantee.
    ~MonkeyRun() { engine_.reset(); }

    // The first violation the event causes, or nullopt.
    std::optional<std::string> apply(const Event& e) {
        switch (e.kind) {
            case Kind::Tile:
                return tapAmong(gc().Klavyaturan, e.pick);
            case Kind::Slot:
                return tapAmong(gc().CurrSymbols, e.pick);
            case Kind::Cell:
                return tapAmong(gc().Vandak2, e.pick);
            case Kind::Button: {
                std::vector<Node> shown;
                // Collected afresh for each event, because panels open and close. The list
                // includes buttons that something else covers, so the tap at such a centre may
                // reach what lies above.
                for (const Node& n : engine_->scene().drawOrder())
                    if (n.button() && n.visible()) shown.push_back(n);
                return tapAmong(shown, e.pick);
            }
            case Kind::Point:
                return tapAt({e.x, e.y});
            case Kind::Back:
                // Held for one frame and released for the next, so that two back events in a row
                // are two separate presses. An early return leaves the key held, which does not
                // matter as play() ends the run at its first violation.
                engine_->input().backHeld = true;
                if (auto v = frame()) return v;
                engine_->input().backHeld = false;
                return frame();
            case Kind::AdFinish:
            case Kind::AdClose:
            case Kind::AdFail:
                endAdvert(e.kind);
                return frame();
            case Kind::Network:
                device_.setNetwork(!device_.hasNetwork());
                return frame();
            case Kind::Fill:
                ads_.fill = !ads_.fill;
                return frame();
            case Kind::Wait:
                for (std::uint32_t i = 0; i < e.pick; ++i)
                    if (auto v = frame()) return v;
                return std::nullopt;
            case Kind::Restart:
                // The stored values in prefs_ survive, so this is the game being closed and opened
                // again, not a new player. start() runs its frame without checks, hence the check
                // that follows.
                start();
                return check();
        }
        return std::nullopt;
    }

    long frames() const { return frames_; }
    std::string lastTarget;  // what the last tap aimed at, for reports
    // Looked up at every call, because start() builds a new scene. A reference obtained here must
    // not be kept across a restart.
    GameController& gc() { return *engine_->scene().findComponent<GameController>(); }

    std::optional<std::string> check() {
        GameController& g = gc();
        platform::Prefs& prefs = engine_->prefs();
        return checkBody(g, prefs);
    }

  private:
    void start() {
        // The old engine is destroyed before its advert callbacks are dropped and before a new one
        // is built on the same services. Anything it stores on its way out is therefore in prefs_
        // when the new game reads it.
        engine_.reset();
        ads_.showing = 0;
        ads_.handler = nullptr;
        ads_.result = nullptr;
        victory_ = false;
        engine_ = std::make_unique<platform::Engine>(
            platform::Services{prefs_, audio_, device_, pictures_, &first_, &second_});
        buildScene(*engine_);
        engine_->frame(1.f / 60.f);
    }

    void endAdvert(Kind how) {
        // Cleared before a callback runs, so the game may show another advert from inside it. With
        // nothing showing the value is 0, neither branch matches and the event does nothing.
        const int showing = std::exchange(ads_.showing, 0);
        if (showing == 1 && how == Kind::AdFinish && ads_.handler) {
            // Called through a copy: the handler may clear or replace itself in Adverts while it
            // runs, which would otherwise destroy the function being executed. A video closed
            // early or failed gives no reward and no call.
            auto h = ads_.handler;
            h(platform::Reward{"diamonds", 20});
        } else if (showing == 3 && ads_.result) {
            // Taken out before the call, so one showing reports one result, and a new show() from
            // inside the callback can store its own.
            auto r = std::exchange(ads_.result, nullptr);
            r(how == Kind::AdFinish  ? platform::ShowResult::Finished
              : how == Kind::AdClose ? platform::ShowResult::Skipped
                                     : platform::ShowResult::Failed);
        }
    }

    std::optional<std::string> tapAmong(const std::vector<Node>& nodes, std::uint32_t pick) {
        if (nodes.empty()) return frame();
        // The remainder keeps any pick within the list: pick 17 among 5 nodes gives index 2. An
        // empty list was handled above, as a remainder by zero is undefined.
        Node n = nodes[pick % nodes.size()];
        if (!n) return frame();
        const platform::Vec2 c = n.worldRect().center();
        lastTarget = n.name() + (n.button() ? " (" + n.button()->operation + ")" : "") + " at " +
                     std::to_string(static_cast<int>(c.x)) + " " +
                     std::to_string(static_cast<int>(c.y));
        return tapAt(c);
    }

    // Looks at the centre's x as well as visibility, so a node that is visible but parked to the
    // side does not count as shown.
    static bool onScreen(Node n) {
        return n && n.visible() && std::abs(n.worldRect().center().x) < 540.f;
    }

    std::optional<std::string> tapAt(Vec2 p) {
        if (!platform::onCanvas(p)) return frame();  // off the screen: touches nothing
        // While the menu or a panel covers the game, no tap may reach a cover cell.
        auto over = [&](const char* name) {
            Node n = engine_->scene().find(name);
            return n && n.visible() && n.worldRect().contains(p);
        };
        const bool covered = over("BackgraundDark") || over("BgMenu");
        // A copy of the store before the tap, needed to tell cells opened by this tap from those
        // opened earlier.
        const auto before = engine_->prefs().all();
        if (covered) {
            // Asks what the tap would hit before sending it, so the report can name the cell. The
            // comparison of the store after the frame catches a cell opened by some other route.
            Node hit = engine_->scene().hitTest(p);
            if (hit && hit.name().starts_with("Kletka"))
                return "a tap at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                       ") would reach " + hit.name() + " under an open panel or the menu";
        }
        // Press and release both arrive before the frame runs, so a whole tap falls within a
        // single frame.
        engine_->input().press(p);
        engine_->input().release(p);
        if (auto v = frame()) return v;
        if (covered) {
            for (const auto& [key, value] : engine_->prefs().all()) {
                if (key.starts_with("Kletka") && !before.count(key))
                    return key + " opened by a tap while a panel or the menu covered the game";
            }
        }
        return std::nullopt;
    }

    // The step is a fixed sixtieth of a second, not the real clock, so animations and delays fall
    // on the same frame in every replay.
    std::optional<std::string> frame() {
        engine_->frame(1.f / 60.f);
        ++frames_;
        if (audio_.played().size() > 256) audio_.take();
        return check();
    }

    std::optional<std::string> checkBody(GameController& g, platform::Prefs& prefs) {
        // Once set, this stays until the next start(), since the balance check below must remain
        // off even after the victory screen has moved away.
        if (onScreen(engine_->scene().find("Victory"))) victory_ = true;

        const int level = prefs.getInt(keys::NumberQ);
        // Indexes 0 to 414 are the playable levels. 415, one past the last, may be stored once the
        // last level is won, but not while a level is in play.
        if (level < 0 || level > 415 || (level == 415 && !g.win))
            return "stored level index " + std::to_string(level) + (g.win ? "" : " in play");
        const int balance = prefs.getInt(keys::Almaz);
        if (balance < 0) return "stored balance " + std::to_string(balance);
        if (g.clickVandak < 0) return "clickVandak " + std::to_string(g.clickVandak);
        if (prefs.getInt(keys::ClickVandak) < 0)
            return "stored openings " + std::to_string(prefs.getInt(keys::ClickVandak));

        // Once nothing moves or waits, the balance shown is the balance stored
        // (but on the victory screen, which keeps the earlier figure).
        if (!engine_->moving() && !victory_ && g.ScoreText.getText() != std::to_string(balance))
            return "ScoreText shows " + g.ScoreText.getText() + " with " + std::to_string(balance) +
                   " stored";

        const int cells = g.gridCells();
        // Goes over kCellCount and not just this level's cells, so a key left behind by a larger
        // grid is found too. Vandak2 must hold kCellCount entries for the lookup below.
        for (int i = 0; i < kCellCount; ++i) {
            if (!prefs.has(keys::kletka(i))) continue;
            Node cell = g.Vandak2[static_cast<std::size_t>(i)];
            if (i >= cells)
                return keys::kletka(i) + " stored on a level of " + std::to_string(cells) +
                       " cells";
            // A stored key means an opened cell, which must refuse taps at once. Its picture may
            // still be fading, so the alpha is judged only when nothing moves.
            if (cell.hitEnabled()) return keys::kletka(i) + " stored but the cell takes taps";
            if (!engine_->moving() && cell.image() && cell.image()->alpha != 0.f)
                return keys::kletka(i) + " stored but the cell shows alpha " +
                       std::to_string(cell.image()->alpha);
        }

        if (!g.win) {
            int filled = 0;
            // Counted by letter, because a slot does not tell which of several equal tiles filled
            // it. tapped leaves out slots filled by the hint, anySlot includes them, and
            // offKeyboard counts tiles that no longer take taps.
            std::map<std::string, int> tapped, anySlot, offKeyboard;
            for (const Node& slot : g.CurrSymbols) {
                if (!slot) return "an answer slot of the level in play is gone";
                const std::string letter = slot.child("Text").getText();
                if (letter.empty()) continue;
                ++filled;
                ++anySlot[letter];
                // A slot the letter hint filled takes no taps; any other came from a tile.
                if (slot.hitEnabled()) ++tapped[letter];
            }
            // lettersPressed is a static counter, kept apart from the slots it counts, so the two
            // can drift. Hint-filled slots count in both.
            if (filled != AllSymbolsScr::lettersPressed)
                return "lettersPressed " + std::to_string(AllSymbolsScr::lettersPressed) +
                       " with " + std::to_string(filled) + " filled slots";
            for (const Node& tile : g.Klavyaturan)
                if (!tile.hitEnabled()) ++offKeyboard[tile.child("Text").getText()];
            // For each letter the counts must satisfy tapped <= offKeyboard <= anySlot. With two
            // slots of a letter filled by taps and one by the hint, 2 or 3 such tiles may be gone:
            // 1 would mean a tile used twice, 4 a tile lost.
            for (const auto& [letter, n] : tapped) {
                if (offKeyboard[letter] < n)
                    return "slots hold " + std::to_string(n) + " × " + letter + " but only " +
                           std::to_string(offKeyboard[letter]) + " such tiles left the keyboard";
            }
            for (const auto& [letter, n] : offKeyboard) {
                if (anySlot[letter] < n)
                    return std::to_string(n) + " tiles of " + letter + " left the keyboard for " +
                           std::to_string(anySlot[letter]) + " slots holding it";
            }
        }
        return std::nullopt;
    }

    // The order matters: ads_ comes before the two services that refer to it, and engine_ after
    // everything it is given, since members are destroyed in reverse.
    platform::MemoryPrefs prefs_;
    platform::RecordingAudio audio_;
    platform::HeadlessDevice device_;
    platform::Pictures pictures_;
    Adverts ads_;
    MonkeyFirst first_;
    MonkeySecond second_;
    std::unique_ptr<platform::Engine> engine_;
    bool victory_ = false;
    long frames_ = 0;
};

// The index of the first event that shows a violation, and the violation.
// `fault`, for testing the checker, may break the game after each event.
using Fault = std::function<std::function<void(MonkeyRun&, const Event&)>()>;
// Each call plays the events on a new game with an empty store, so calls do not affect one
// another. The frame count is added only when the whole list passes.
std::optional<std::pair<std::size_t, std::string>> play(
    std::uint64_t seed, const std::vector<Event>& events, long* frames = nullptr,
    const Fault& fault = {}, std::vector<std::string>* targets = nullptr) {
    MonkeyRun run(seed);
    // The factory is called once per play, so a fault that remembers earlier events starts afresh
    // in each replay.
    auto breakIt = fault ? fault() : nullptr;
    for (std::size_t i = 0; i < events.size(); ++i) {
        run.lastTarget.clear();
        auto v = run.apply(events[i]);
        // Added before the violation is returned, so the failing event has its target too and the
        // list runs parallel to the events played.
        if (targets) targets->push_back(run.lastTarget);
        if (v) return std::make_pair(i, *v);
        if (breakIt) {
            breakIt(run, events[i]);
            // Checks without another frame, so a violation made by the fault is charged to the
            // event that triggered it.
            if (auto v = run.check()) return std::make_pair(i, *v);
        }
    }
    if (frames) *frames += run.frames();
    return std::nullopt;
}

// Drops chunks of events while some violation still shows, halving the chunk.
std::vector<Event> shrink(std::uint64_t seed, std::vector<Event> events, std::size_t failing,
                          const Fault& fault = {}) {
    // Events after the failing one had no part in it. The budget below caps the number of replays,
    // as each one plays a whole game.
    events.resize(failing + 1);
    int budget = 3000;
    // Large pieces go first, to shorten the list while replays are slow. Ten events that all prove
    // necessary are tried in pieces of 5, then 2, then 1.
    for (std::size_t chunk = events.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
        for (std::size_t at = 0; at + chunk <= events.size() && budget > 0;) {
            std::vector<Event> fewer(events.begin(), events.begin() + static_cast<long>(at));
            fewer.insert(fewer.end(), events.begin() + static_cast<long>(at + chunk), events.end());
            --budget;
            // Any violation counts, not necessarily the one first found. The list is cut again
            // after the new failing event, and `at` stays where it is because the following events
            // have moved into the gap.
            if (auto v = play(seed, fewer, nullptr, fault)) {
                fewer.resize(v->first + 1);
                events = std::move(fewer);
            } else {
                at += chunk;
            }
        }
    }
    return events;
}

// Unset or empty gives the fallback. Text that is not a number gives 0 from atol, which the test
// refuses for the number of seeds.
long fromEnvironment(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

TEST(Monkey, RandomInputKeepsTheInvariants) {
    const long total = fromEnvironment("SURATI_MONKEY_EVENTS", 50'000);
    const long seeds = fromEnvironment("SURATI_MONKEY_SEEDS", 4);
    // The first seed, so that a long run can be shared among processes.
    const long first = fromEnvironment("SURATI_MONKEY_FIRST_SEED", 1);
    ASSERT_GT(seeds, 0);
    long frames = 0;
    for (long s = first; s < first + seeds; ++s) {
        const auto seed = static_cast<std::uint64_t>(s);
        // The first total % seeds runs take one event more, so the counts add up to the total: 10
        // events over 4 seeds are 3, 3, 2 and 2.
        std::vector<Event> events =
            makeEvents(seed, static_cast<std::size_t>(total / seeds + (s - first < total % seeds)));
        auto violation = play(seed, events, &frames);
        if (!violation) continue;
        std::vector<Event> shortest = shrink(seed, events, violation->first);
        std::vector<std::string> targets;
        // Played once more for the names of the nodes tapped, which differ from those of the full
        // run once events are gone. The violation shown may differ from the first one as well.
        auto shown = play(seed, shortest, nullptr, {}, &targets);
        std::ostringstream list;
        for (std::size_t i = 0; i < shortest.size(); ++i) {
            list << "\n  " << describe(shortest[i]);
            if (i < targets.size() && !targets[i].empty()) list << ": " << targets[i];
        }
        // Records the failure without ending the test, so the remaining seeds still run.
        ADD_FAILURE() << "seed " << seed << ", event " << violation->first << ": "
                      << violation->second << "\nshortest list (" << shortest.size()
                      << " events) shows: " << (shown ? shown->second : "nothing") << list.str();
    }
    std::cout << "monkey: " << total << " events over seeds " << first << " to "
              << first + seeds - 1 << ", " << frames << " frames\n";
}

// The checker itself: a fault that needs two events far apart is caught, and
// the shrunk list is just those two.
TEST(Monkey, CatchesAPlantedFaultAndShrinksToItsCause) {
    // The armed flag lives in the inner function, so each play starts disarmed. The fault needs a
    // network switch first and a back key later, and the -1 it then sets breaks checkBody's rule
    // on clickVandak.
    Fault fault = [] {
        return [armed = false](MonkeyRun& run, const Event& e) mutable {
            if (e.kind == Kind::Network) armed = true;
            if (armed && e.kind == Kind::Back) run.gc().clickVandak = -1;
        };
    };
    const std::uint64_t seed = 5;
    std::vector<Event> events = makeEvents(seed, 3000);
    auto v = play(seed, events, nullptr, fault);
    ASSERT_TRUE(v.has_value()) << "3000 events hold a network switch and a later back key";
    // The exact message shows that the planted fault was caught, and not some other violation
    // earlier in the run.
    EXPECT_EQ(v->second, "clickVandak -1");
    std::vector<Event> shortest = shrink(seed, events, v->first, fault);
    ASSERT_EQ(shortest.size(), 2u);
    EXPECT_EQ(shortest[0].kind, Kind::Network);
    EXPECT_EQ(shortest[1].kind, Kind::Back);
    // The back key without the switch must pass, which proves that both events in the shrunk list
    // are needed.
    EXPECT_FALSE(play(seed, {shortest[1]}, nullptr, fault)) << "one event alone does not show it";
}

}  // namespace
}  // namespace surati::testing
