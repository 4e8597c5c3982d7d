#include "app/Program.h"

#include <cstdlib>
#include <iostream>
#include <vector>

#include "app/Banner.h"
#include "app/SceneBuilder.h"
#include "game/GameController.h"
#include "platform/Random.h"
#include "screens/ProgressScreen.h"
#if !SURATI_BROWSER
#include "app/StepLog.h"
#include "platform/SqlitePrefs.h"
#endif

namespace surati {

namespace {
// Where the pictures may lie, from the binary's own folder: in a build
// folder they are beside it; installed, where the install put them.
std::vector<std::filesystem::path> assetPlaces() {
    std::error_code ec;
    std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path folder = binary.parent_path();
    return {folder / "assets", (folder / settings::kAssetsFromBinary).lexically_normal()};
}
}  // namespace

std::filesystem::path findAssets() {
    std::error_code ec;
    for (const std::filesystem::path& place : assetPlaces())
        if (std::filesystem::is_directory(place / "Sprites", ec)) return place;
    return {};
}

#if !SURATI_BROWSER
std::unique_ptr<Program> Program::create(const Options& options, std::ostream& err) {
    std::filesystem::path assets = options.assets.empty() ? findAssets() : options.assets;
    if (assets.empty()) {
        std::vector<std::filesystem::path> places = assetPlaces();
        err << "surati: no pictures found";
        if (places.size() == 2) err << " in " << places[1].string() << " or " << places[0].string();
        err << "; reinstall surati, or give their folder with --assets DIR\n";
        return nullptr;
    }
    std::filesystem::path dir = options.dataDir ? *options.dataDir : platform::defaultDataDir();
    std::unique_ptr<platform::SqlitePrefs> store = platform::SqlitePrefs::open(dir, err);
    // A second copy would play on a store it may not write: it ends at once,
    // having said why, rather than play progress that cannot be kept.
    if (store->inUseElsewhere()) return nullptr;
    const platform::SqlitePrefs* kept = store.get();  // owned by the program, through prefs
    std::unique_ptr<platform::Prefs> prefs = std::move(store);
    if (const char* log = std::getenv("SURATI_STEP_LOG"); log && *log) {
        prefs = StepLog::open(log, std::move(prefs));
        if (!prefs) {
            err << "surati: cannot write the step log " << log << '\n';
            return nullptr;
        }
    }
    std::unique_ptr<Program> p =
        create(options, std::move(prefs), !options.offline, platform::Pictures(assets));
    p->kept_ = [kept] { return kept->durable() && kept->pendingChanges() == 0; };
    // The machine is asked each time the game needs to know, so a connection
    // lost or found during play is seen.
    if (!options.offline)
        p->device_.followNetwork([q = p.get()] { return q->network_.connected(); });
    return p;
}
#endif

std::unique_ptr<Program> Program::create(const Options& options,
                                         std::unique_ptr<platform::Prefs> prefs, bool network,
                                         platform::Pictures pictures) {
    std::unique_ptr<Program> p(new Program());
    p->options_ = options;
    if (options.seed) platform::seedRandom(*options.seed);
    p->prefs_ = std::move(prefs);
    p->device_.setNetwork(network);
    p->device_.setReducedMotion(options.reducedMotion);
    p->pictures_ = std::move(pictures);
    p->ads_ = std::make_unique<platform::SimulatedAdNetwork>(
        platform::SimulatedAdSettings{options.adsLatency, options.firstAdsFill,
                                      options.secondAdsFill, settings::kPlacement, dressBanner});
    p->engine_ = std::make_unique<platform::Engine>(platform::Services{
        *p->prefs_, p->recorded_, p->device_, p->pictures_, &p->ads_->first(), &p->ads_->second()});
    p->ads_->attach(*p->engine_);
    buildScene(*p->engine_);
    return p;
}

Program::~Program() {
    // The scene's components use the services: tear it down first.
    engine_.reset();
}

void Program::restart() {
    // The scene's components use the services, and the focus holds a handle
    // into the scene: both go before the new scene is made. The front end's
    // drawing stays.
    std::function<void()> draw = std::move(engine_->onDraw);
    keyFocus_.forget();
    engine_.reset();
    engine_ = std::make_unique<platform::Engine>(platform::Services{
        *prefs_, recorded_, device_, pictures_, &ads_->first(), &ads_->second()});
    ads_->attach(*engine_);
    buildScene(*engine_);
    engine_->onDraw = std::move(draw);
}

GameController* Program::game() {
    platform::Ref<GameController> gc = engine_->scene().findComponent<GameController>();
    return gc.get();
}

void Program::frame(float dt) {
    {
        platform::PrefsStep step(*prefs_);
        engine_->frame(dt);
        keyFocus_.follow(*engine_);
        // The player replaced the progress from the progress screen: the game
        // starts again on the store, and the screen opens again on it.
        platform::Ref<ProgressScreen> screen = engine_->scene().findComponent<ProgressScreen>();
        if (screen && screen->restartWanted()) {
            std::string said = screen->reopenNotice();
            restart();
            engine_->frame(kFrameSeconds);  // the game's start
            keyFocus_.follow(*engine_);
            if (platform::Ref<ProgressScreen> again =
                    engine_->scene().findComponent<ProgressScreen>())
                again->reopenWith(std::move(said));
        }
    }
    // Inside a front end's own step the store is not asked: the front end asks after it.
    if (prefs_->restWanted() && !engine_->moving()) prefs_->rest();
}

}  // namespace surati
