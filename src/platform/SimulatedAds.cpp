/*
 * Plays two advert services without a network: requests become numbered jobs, a worker thread
 * answers them, and the frame loop hands the answers to the game at their due time. The shared
 * state lives in Core, split into a server half under a mutex and a game half touched on the frame
 * loop alone. A load or the end of a show goes through submit(), waits in `pending`, and comes
 * back through deliverDue(), await() and apply(). The service, interstitial and banner classes at
 * the end are thin handles that forward to Core. Nothing is delivered until attach() has given
 * Core an engine and hooked its services callback.
 */
#include "platform/SimulatedAds.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Engine.h"

namespace platform {

const char* adShowingName(AdShowing showing) {
    switch (showing) {
        case AdShowing::Interstitial:
            return "interstitial";
        case AdShowing::First:
            return "first";
        case AdShowing::Second:
            return "second";
        case AdShowing::None:
            // None leaves the switch for the null below; with no default case, a compiler can warn
            // when a new enumerator is left out.
            break;
    }
    return nullptr;
}

namespace {

enum class Outcome { Finished, Closed, Failed };

// What the second service's callback is told: closing early counts as Skipped, and whatever is
// neither Finished nor Closed comes out as Failed.
ShowResult resultOf(Outcome o) {
    switch (o) {
        case Outcome::Finished:
            return ShowResult::Finished;
        case Outcome::Closed:
            return ShowResult::Skipped;
        case Outcome::Failed:
            break;
    }
    return ShowResult::Failed;
}

// The banner sits at the bottom of the canvas, above everything the game draws.
constexpr float kBannerHeight = 150.f;
// Half the canvas down from its middle, then half the banner back up: on a canvas 1000 high this
// is -500 + 75 = -425, so the banner's lower edge lies on the canvas's.
constexpr float kBannerRest = -kCanvasHeight / 2 + kBannerHeight / 2;
constexpr float kBannerRise = 0.2f;  // shown, from under the canvas's bottom edge into place
constexpr int kBannerOrder = 1000;

}  // namespace

struct SimulatedAdNetwork::Core {
    // ---- The server: a worker thread answering requests in the order they came ------------------
    struct Job {
        enum class Op { SetFill, Load, EndShow };
        // Given by submit(). Numbers start at 1, so 0 stands for no request, which `secondLoad`
        // relies on.
        std::uint64_t seq = 0;
        Op op = Op::Load;
        AdService service = AdService::First;
        bool fill = false;    // SetFill
        bool online = false;  // Load: the device had a connection and the request was valid
        Outcome outcome = Outcome::Failed;  // EndShow
    };
    // One shape for both answered jobs: a Load sets `filled`, an EndShow sets `outcome`, and the
    // other field means nothing.
    struct Answer {
        bool filled = false;
        Outcome outcome = Outcome::Failed;
    };

    // Guards jobs, answers, stopping and, once the worker runs, fill. `nextSeq` is written under
    // it too, but only by submit(), on the game's side.
    std::mutex mutex;
    std::condition_variable jobsReady;
    std::condition_variable answered;
    std::deque<Job> jobs;
    std::map<std::uint64_t, Answer> answers;
    bool stopping = false;
    std::uint64_t nextSeq = 1;
    std::thread worker;

    // Indexed by service, first then second. After construction it changes only through SetFill
    // jobs, so the queue's order decides which loads see a new setting: one submitted before the
    // change is still answered by the old value.
    bool fill[2] = {false, false};

    // Answers one request; called with the mutex held.
    void answer(const Job& job) {
        int s = job.service == AdService::First ? 0 : 1;
        switch (job.op) {
            case Job::Op::SetFill:
                fill[s] = job.fill;
                // No answer is stored, because nobody awaits a SetFill; an entry for it would stay
                // in the map for good.
                return;
            case Job::Op::Load:
                answers[job.seq] = {job.online && fill[s], Outcome::Failed};
                break;
            case Job::Op::EndShow:
                answers[job.seq] = {false, job.outcome};
                break;
        }
        answered.notify_all();
    }

    // Holds the mutex except while waiting for work, which is what answer() requires.
    void serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            jobsReady.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Stopping wins over queued jobs: whatever is left goes unanswered, so nobody may
            // still be awaiting when Core is destroyed.
            if (stopping) return;
            Job job = jobs.front();
            jobs.pop_front();
            answer(job);
        }
    }

    // Numbers and queues the job under one lock, so a lower number also means an earlier place in
    // the queue.
    std::uint64_t submit(Job job) {
        std::lock_guard lock(mutex);
        job.seq = nextSeq++;
#if SURATI_NO_THREADS
        // No worker where threads cannot run (the browser): the answer is
        // ready at once and still handed over at its due frame.
        answer(job);
#else
        jobs.push_back(job);
        jobsReady.notify_one();
#endif
        return job.seq;
    }

    // Blocks until the answer is there and removes it. Call it once for each Load or EndShow
    // number; for a SetFill, or a second time for the same number, it would wait forever.
    Answer await(std::uint64_t seq) {
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return answers.count(seq) > 0; });
        Answer a = answers[seq];
        answers.erase(seq);
        return a;
    }

    // ---- The game's side: everything below runs on the frame loop -------------------------------
    enum class Target {
        RewardedLoad,
        InterstitialLoad,
        BannerLoad,
        SecondLoad,
        ShowEnd,
        LateFailure
    };
    // A request whose answer the game has not had yet. `object` is the interstitial's or banner's
    // id, the request's own number for a LateFailure, and 0 where the target needs none.
    struct Pending {
        std::uint64_t seq;
        double due;
        Target target;
        std::uint64_t object = 0;
    };
    struct InterstitialState {
        bool validUnit = false;
        bool loading = false;
        bool loaded = false;
    };
    struct BannerState {
        bool validUnit = false;
        bool loading = false;
        bool loaded = false;
        bool shown = false;
        Node node;
    };

    Engine* engine = nullptr;
    double latency = 1.0;
    std::string placement;
    std::function<void(Node)> bannerLook;
    std::vector<Pending> pending;
    // Interstitials and banners draw from the same count. It starts at 1, so a
    // `newestInterstitial` of 0 finds nothing.
    std::uint64_t nextObject = 1;

    std::map<std::uint64_t, InterstitialState> interstitials;
    std::uint64_t newestInterstitial = 0;
    std::map<std::uint64_t, BannerState> banners;
    std::vector<Node> orphanBanners;  // of banner objects the game dropped

    bool rewardedLoading = false;
    bool rewardedLoaded = false;
    RewardedVideo::RewardHandler rewardHandler;

    // Set by the first frame of a run, which also sends the first load; until then being asked for
    // a video starts none.
    bool secondStarted = false;
    bool secondLoading = false;
    bool secondReady = false;
    std::uint64_t secondLoad = 0;  // the load whose answer counts
    std::function<void(ShowResult)> secondCallback;
    std::map<std::uint64_t, std::function<void(ShowResult)>> lateFailures;

    AdShowing showing = AdShowing::None;
    // True from the request to end a show until endShow() runs, so one show cannot be ended twice.
    bool ending = false;
    AdStats counts;

    ~Core() {
        {
            // The flag changes under the mutex so that the worker cannot check it, miss the
            // notification and then sleep on, which would leave join() hanging.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        jobsReady.notify_all();
        if (worker.joinable()) worker.join();
    }

    double now() const {
        return engine ? engine->time() : 0.0;
    }

    // Whether the device is online is settled here, at asking time; losing the connection later
    // changes nothing. An invalid or offline request still takes the full latency: asked at 3.0
    // with a latency of 1.0, it comes back unfilled at 4.0.
    std::uint64_t request(AdService service, Target target, std::uint64_t object, bool valid) {
        Job job;
        job.op = Job::Op::Load;
        job.service = service;
        job.online = valid && engine && engine->device().hasNetwork();
        std::uint64_t seq = submit(job);
        pending.push_back({seq, now() + latency, target, object});
        return seq;
    }

    void deliverDue() {
        if (!engine) return;
        // Only what was asked before this frame began; answers asked for while
        // delivering wait for a later frame.
        const std::uint64_t horizon = nextSeq;
        // This load takes the very number held in `horizon`, so even with no latency its answer
        // waits for a later frame.
        if (!secondStarted) {
            secondStarted = true;
            loadSecond();
        }
        for (Node& n : orphanBanners) n.destroy();
        orphanBanners.clear();
        // Runs before the deliveries, so a banner that an answer puts up below gets its touches on
        // a later frame at the earliest.
        bannersInPlace();

        const double t = now();
        // Entries to keep move to the front, those to deliver to the back, each group in its old
        // order.
        auto split = std::stable_partition(pending.begin(), pending.end(), [&](const Pending& p) {
            return !(p.due <= t && p.seq < horizon);
        });
        // Taken out of `pending` before the first delivery: callbacks may send new requests, and
        // growing the vector would invalidate iterators into it.
        std::vector<Pending> due(split, pending.end());
        pending.erase(split, pending.end());
        // By due time, then by number, since a changed latency can reverse the two. A load asked
        // at 3.0 with latency 1.0 is due at 4.0, one asked at 3.5 with 0.25 at 3.75; on a frame at
        // 4.1 the later request goes first.
        std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        for (const Pending& p : due) apply(p, await(p.seq));
    }

    void apply(const Pending& p, const Answer& a) {
        switch (p.target) {
            case Target::RewardedLoad:
                rewardedLoading = false;
                // An unfilled answer does not take away a video that is already loaded, unlike the
                // interstitial and banner below, where the newest answer replaces the old state.
                rewardedLoaded = rewardedLoaded || a.filled;
                break;
            case Target::InterstitialLoad:
                // The game may have destroyed the object while its load was out; the answer is
                // then dropped.
                if (auto it = interstitials.find(p.object); it != interstitials.end()) {
                    it->second.loading = false;
                    it->second.loaded = a.filled;
                }
                break;
            case Target::BannerLoad:
                if (auto it = banners.find(p.object); it != banners.end()) {
                    it->second.loading = false;
                    // An unfilled reload therefore takes down a banner that is on screen, through
                    // placeBanner().
                    it->second.loaded = a.filled;
                    placeBanner(it->second);
                }
                break;
            case Target::SecondLoad:
                if (p.seq != secondLoad) break;  // superseded by a later load
                secondLoading = false;
                secondReady = a.filled;
                break;
            case Target::ShowEnd:
                endShow(a.outcome);
                break;
            case Target::LateFailure:
                if (auto it = lateFailures.find(p.object); it != lateFailures.end()) {
                    // Moved out and erased before the call, because the callback may ask for
                    // another show and so add to this map.
                    auto callback = std::move(it->second);
                    lateFailures.erase(it);
                    if (callback) callback(ShowResult::Failed);
                }
                break;
        }
    }

    // The callers have checked that no advert is showing and have used up the loaded one.
    void beginShow(AdShowing what) {
        showing = what;
        ending = false;
        if (engine) engine->setPaused(true);
    }

    // Clears the show and resumes the engine before telling the game, so that a handler can start
    // the next advert at once. An interstitial ends without a callback, and the first service
    // reports only a video watched to the end.
    void endShow(Outcome outcome) {
        AdShowing was = showing;
        showing = AdShowing::None;
        ending = false;
        if (engine) engine->setPaused(false);
        if (was == AdShowing::First && outcome == Outcome::Finished && rewardHandler) {
            // A copy: the handler may detach itself while it runs.
            RewardedVideo::RewardHandler handler = rewardHandler;
            handler(Reward{"reward", 1.0});
        } else if (was == AdShowing::Second) {
            // The slot is emptied first: the callback may start another show, which stores its own
            // callback there.
            auto callback = std::move(secondCallback);
            secondCallback = {};
            loadSecond();  // the service fetches its next video by itself
            if (callback) callback(resultOf(outcome));
        }
    }

    bool requestEnd(Outcome outcome) {
        if (showing == AdShowing::None || ending) return false;
        ending = true;
        Job job;
        job.op = Job::Op::EndShow;
        job.outcome = outcome;
        // Due at the present time rather than after the latency, so it is delivered even if the
        // game clock stands still during the pause.
        pending.push_back({submit(job), now(), Target::ShowEnd});
        return true;
    }

    // ---- First service --------------------------------------------------------------------------
    void loadRewarded(const std::string& unit) {
        if (rewardedLoading) return;
        rewardedLoading = true;
        ++counts.firstLoads;
        // An empty unit is not refused here: it is counted as a load and comes back unfilled after
        // the latency.
        request(AdService::First, Target::RewardedLoad, 0, !unit.empty());
    }

    // With no video loaded or an advert already up, the call is ignored and the game hears
    // nothing.
    void showRewarded() {
        if (!rewardedLoaded || showing != AdShowing::None) return;
        rewardedLoaded = false;  // a video plays once
        ++counts.firstShows;
        beginShow(AdShowing::First);
    }

    std::uint64_t createInterstitial(const std::string& unit) {
        std::uint64_t id = nextObject++;
        interstitials[id] = {!unit.empty(), false, false};
        newestInterstitial = id;
        return id;
    }

    void loadInterstitial(std::uint64_t id) {
        auto it = interstitials.find(id);
        // A second load while one is out is ignored and not counted. Reloading one that is loaded
        // is allowed, and it stays loaded until the new answer arrives.
        if (it == interstitials.end() || it->second.loading) return;
        it->second.loading = true;
        ++counts.interstitialRequests;
        request(AdService::First, Target::InterstitialLoad, id, it->second.validUnit);
    }

    bool interstitialLoaded(std::uint64_t id) const {
        auto it = interstitials.find(id);
        return it != interstitials.end() && it->second.loaded;
    }

    void showInterstitial(std::uint64_t id) {
        auto it = interstitials.find(id);
        if (it == interstitials.end() || !it->second.loaded || showing != AdShowing::None) return;
        it->second.loaded = false;  // shown once
        ++counts.interstitialShows;
        beginShow(AdShowing::Interstitial);
    }

    std::uint64_t createBanner(const std::string& unit) {
        std::uint64_t id = nextObject++;
        BannerState b;
        b.validUnit = !unit.empty();
        // Without an engine there is no scene to build in: the banner keeps an empty node, which
        // placeBanner() passes over.
        if (engine) {
            Scene& scene = engine->scene();
            b.node = scene.create("AdBanner", scene.root());
            b.node.setSize({kCanvasWidth, kBannerHeight});
            b.node.setLocalPosition({0.f, kBannerRest});
            b.node.setOrder(kBannerOrder);
            // Touches on the banner are the banner's: nothing under it takes them.
            b.node.addHit({true, kCanvasWidth, kBannerHeight});
            if (bannerLook) bannerLook(b.node);
            b.node.hide();
        }
        banners[id] = b;
        counts.bannerCreated = true;
        return id;
    }

    // Shown, it rises into place, and takes touches once it is there whole.
    void placeBanner(BannerState& b) {
        // Reached both from a load's answer and from show or hide, in whichever order they come.
        // Acting only on a change keeps a repeated show() from starting the rise again.
        const bool show = b.loaded && b.shown;
        if (!engine || !b.node || show == b.node.shown()) return;
        b.node.setShown(show);
        // Off for the way up; bannersInPlace() turns touches on once the banner has reached its
        // rest.
        b.node.setHitEnabled(false);
        // With reduced motion it is simply there.
        const bool rise = show && !engine->device().reducedMotion();
        // One banner height below its rest, so just out of sight: with a rest of -425 it starts at
        // -575, its upper edge at -500, the bottom of a canvas 1000 high.
        if (rise) b.node.setLocalPosition({0.f, kBannerRest - kBannerHeight});
        engine->tweens().localY(b.node, kBannerRest, rise ? kBannerRise : 0.f);
    }
    void bannersInPlace() {
        for (auto& [id, b] : banners)
            if (b.node.shown() && !b.node.hitEnabled() && b.node.localPosition().y >= kBannerRest)
                b.node.setHitEnabled(true);
    }

    void loadBanner(std::uint64_t id) {
        auto it = banners.find(id);
        if (it == banners.end() || it->second.loading) return;
        it->second.loading = true;
        request(AdService::First, Target::BannerLoad, id, it->second.validUnit);
    }

    void showBanner(std::uint64_t id, bool shown) {
        auto it = banners.find(id);
        if (it == banners.end()) return;
        it->second.shown = shown;
        placeBanner(it->second);
    }

    void dropBanner(std::uint64_t id) {
        auto it = banners.find(id);
        if (it == banners.end()) return;
        // The scene may be going down with the game: take the object away later.
        orphanBanners.push_back(it->second.node);
        banners.erase(it);
    }

    // ---- Second service -------------------------------------------------------------------------
    void loadSecond() {
        // A video in hand or on its way is enough, so callers may ask as often as they like.
        if (secondLoading || secondReady) return;
        secondLoading = true;
        secondLoad = request(AdService::Second, Target::SecondLoad, 0, true);
    }

    // Its inventory changed: a video it is still waiting for is fetched afresh.
    void refetchSecond() {
        // A ready video stays ready even when the fill is switched off.
        if (secondReady || !secondStarted) return;
        // Lets loadSecond() past its own check. The new request becomes the one that counts and
        // its latency starts over: a load due at 4.0 and refetched at 3.5 with latency 1.0 arrives
        // at 4.5, and the old answer is discarded.
        secondLoading = false;
        loadSecond();
    }

    bool secondIsReady(const std::string& name) {
        if (name != placement) return false;
        // Without a video, being asked is the cue to try again.
        if (!secondReady && secondStarted) loadSecond();
        return secondReady;
    }

    void showSecond(const std::string& name, std::function<void(ShowResult)> onResult) {
        if (name != placement || !secondReady || showing != AdShowing::None) {
            // Failed, but still later and on the frame loop, as every result.
            Job job;
            // The outcome stays at its default, Failed. The job is there to get a number that
            // await() can collect.
            job.op = Job::Op::EndShow;
            std::uint64_t seq = submit(job);
            // Keyed by the request's own number, so several refused shows each keep their own
            // callback.
            lateFailures[seq] = std::move(onResult);
            pending.push_back({seq, now(), Target::LateFailure, seq});
            return;
        }
        // Must be cleared by the time the show ends, or loadSecond() would see a video in hand and
        // fetch no other.
        secondReady = false;
        secondCallback = std::move(onResult);
        ++counts.secondShows;
        beginShow(AdShowing::Second);
    }

    // ---- Attaching to a run ---------------------------------------------------------------------
    void startRun(Engine& e) {
        // Collects the old run's answers before their numbers are forgotten; otherwise they would
        // stay in the map. They are not applied, and callbacks still waiting are dropped uncalled.
        for (const Pending& p : pending) await(p.seq);
        pending.clear();
        lateFailures.clear();
        orphanBanners.clear();
        // These nodes belong to the earlier run's scene, so they are let go, not destroyed. The
        // banner entries stay, since the game may still hold their handles.
        for (auto& [id, b] : banners) b.node = {};
        engine = &e;
        rewardedLoading = rewardedLoaded = false;
        rewardHandler = {};
        secondStarted = secondLoading = secondReady = false;
        secondLoad = 0;
        secondCallback = {};
        showing = AdShowing::None;
        ending = false;
        counts = {};
    }
};

// ---- The services' objects ----------------------------------------------------------------------

namespace {

class SimRewardedVideo : public RewardedVideo {
  public:
    explicit SimRewardedVideo(std::weak_ptr<SimulatedAdNetwork::Core> core) : core_(core) {}
    void load(const AdRequest&, const std::string& adUnit) override {
        if (auto c = core_.lock()) c->loadRewarded(adUnit);
    }
    bool isLoaded() const override {
        auto c = core_.lock();
        return c && c->rewardedLoaded;
    }
    void setRewardHandler(RewardHandler handler) override {
        if (auto c = core_.lock()) c->rewardHandler = std::move(handler);
    }
    void clearRewardHandler() override {
        if (auto c = core_.lock()) c->rewardHandler = {};
    }
    void show() override {
        if (auto c = core_.lock()) c->showRewarded();
    }

  private:
    std::weak_ptr<SimulatedAdNetwork::Core> core_;
};

// Owned by the game and so able to outlive the network. The weak pointer covers that: once Core is
// gone, calls do nothing and isLoaded() is false.
class SimInterstitial : public Interstitial {
  public:
    SimInterstitial(std::weak_ptr<SimulatedAdNetwork::Core> core, std::uint64_t id)
        : core_(core), id_(id) {}
    ~SimInterstitial() override {
        if (auto c = core_.lock()) c->interstitials.erase(id_);
    }
    void load(const AdRequest&) override {
        if (auto c = core_.lock()) c->loadInterstitial(id_);
    }
    bool isLoaded() const override {
        auto c = core_.lock();
        return c && c->interstitialLoaded(id_);
    }
    void show() override {
        if (auto c = core_.lock()) c->showInterstitial(id_);
    }

  private:
    std::weak_ptr<SimulatedAdNetwork::Core> core_;
    std::uint64_t id_;
};

class SimBanner : public Banner {
  public:
    SimBanner(std::weak_ptr<SimulatedAdNetwork::Core> core, std::uint64_t id)
        : core_(core), id_(id) {}
    // Only hands the node over; it is destroyed on a later frame by deliverDue().
    ~SimBanner() override {
        if (auto c = core_.lock()) c->dropBanner(id_);
    }
    void load(const AdRequest&) override {
        if (auto c = core_.lock()) c->loadBanner(id_);
    }
    void show() override {
        if (auto c = core_.lock()) c->showBanner(id_, true);
    }
    void hide() override {
        if (auto c = core_.lock()) c->showBanner(id_, false);
    }

  private:
    std::weak_ptr<SimulatedAdNetwork::Core> core_;
    std::uint64_t id_;
};

}  // namespace

// Shares ownership of Core, while the video and the objects it creates hold weak pointers only.
class SimulatedAdNetwork::First : public FirstAdService {
  public:
    explicit First(std::shared_ptr<Core> core) : core_(core), video_(core) {}
    RewardedVideo& rewardedVideo() override { return video_; }
    std::unique_ptr<Interstitial> createInterstitial(const std::string& adUnit) override {
        return std::make_unique<SimInterstitial>(core_, core_->createInterstitial(adUnit));
    }
    // The position asked for is not used: the banner goes to the bottom.
    std::unique_ptr<Banner> createBanner(const std::string& adUnit, BannerPosition) override {
        return std::make_unique<SimBanner>(core_, core_->createBanner(adUnit));
    }

  private:
    std::shared_ptr<Core> core_;
    SimRewardedVideo video_;
};

class SimulatedAdNetwork::Second : public SecondAdService {
  public:
    explicit Second(std::shared_ptr<Core> core) : core_(core) {}
    bool isReady(const std::string& placement) override { return core_->secondIsReady(placement); }
    void show(const std::string& placement, std::function<void(ShowResult)> onResult) override {
        core_->showSecond(placement, std::move(onResult));
    }

  private:
    std::shared_ptr<Core> core_;
};

// ---- The network --------------------------------------------------------------------------------

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings settings)
    : core_(std::make_shared<Core>()) {
    // A negative latency counts as 0.
    core_->latency = std::max(0.0, settings.latency);
    core_->placement = settings.placement;
    core_->bannerLook = std::move(settings.bannerLook);
    // Written without the mutex, which holds only because the worker has not been started yet.
    core_->fill[0] = settings.firstFill;
    core_->fill[1] = settings.secondFill;
#if !SURATI_NO_THREADS
    // A plain pointer on purpose: a shared one held by the thread would keep Core alive, and it is
    // Core's destructor that stops the thread.
    core_->worker = std::thread([c = core_.get()] { c->serve(); });
#endif
    first_ = std::make_unique<First>(core_);
    second_ = std::make_unique<Second>(core_);
}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::attach(Engine& engine) {
    core_->startRun(engine);
    std::weak_ptr<Core> weak = core_;
    // Keeps the hook that was there and runs it first. The weak pointer lets the engine outlive
    // the network; the hook then does just the earlier work.
    engine.onServices = [previous = std::move(engine.onServices), weak] {
        if (previous) previous();
        if (auto c = weak.lock()) c->deliverDue();
    };
}

FirstAdService& SimulatedAdNetwork::first() {
    return *first_;
}
SecondAdService& SimulatedAdNetwork::second() {
    return *second_;
}

void SimulatedAdNetwork::setLatency(double seconds) {
    core_->latency = std::max(0.0, seconds);
}
double SimulatedAdNetwork::latency() const {
    return core_->latency;
}

void SimulatedAdNetwork::setFill(AdService service, bool fill) {
    Core::Job job;
    job.op = Core::Job::Op::SetFill;
    job.service = service;
    job.fill = fill;
    core_->submit(job);
    // Comes after the SetFill is queued, so the fresh load is answered by the new setting. The
    // first service has no such step: it loads when the game asks.
    if (service == AdService::Second) core_->refetchSecond();
}

AdShowing SimulatedAdNetwork::showing() const {
    return core_->showing;
}
bool SimulatedAdNetwork::finish() {
    return core_->requestEnd(Outcome::Finished);
}
bool SimulatedAdNetwork::close() {
    return core_->requestEnd(Outcome::Closed);
}
bool SimulatedAdNetwork::fail() {
    return core_->requestEnd(Outcome::Failed);
}

bool SimulatedAdNetwork::soundAllowed() const {
    // The game's sound setting: the stored string "Music", "No" when off.
    return core_->engine && core_->engine->prefs().getString("Music") != "No";
}

// Counts superseded loads too, until their due time. An advert on screen whose end nobody has
// requested does not count by itself.
bool SimulatedAdNetwork::waiting() const {
    return !core_->pending.empty();
}

AdStats SimulatedAdNetwork::stats() const {
    const Core& c = *core_;
    AdStats s = c.counts;
    s.bannerLoaded = false;
    s.bannerShown = false;
    // Worked out from the banners that still exist, where one is enough to set a flag;
    // `bannerCreated` stays set after its banner is gone, until the next attach().
    for (const auto& [id, b] : c.banners) {
        s.bannerLoaded = s.bannerLoaded || b.loaded;
        s.bannerShown = s.bannerShown || b.shown;
    }
    s.interstitialLoaded = c.interstitialLoaded(c.newestInterstitial);
    s.firstLoaded = c.rewardedLoaded;
    s.secondReady = c.secondReady;
    return s;
}

}  // namespace platform
