#include "app/Program.h"

#include <cstdlib>
#include <iostream>

#include "app/SceneBuilder.h"
#include "app/front/AdOverlay.h"
#include "game/GameController.h"
#include "platform/Random.h"
#if !SURATI_BROWSER
#include "app/StepLog.h"
#include "platform/SqlitePrefs.h"
#endif

namespace surati {

std::filesystem::path findAssets() {
    std::error_code ec;
    // Installed, the assets lie where the install put them, found from the
    // binary itself: no source tree is needed.
    std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed =
            (binary.parent_path() / settings::kAssetsFromBinary).lexically_normal();
        if (std::filesystem::is_directory(installed / "Sprites", ec)) return installed;
    }
    std::filesystem::path generated =
        std::filesystem::path(SURATI_SOURCE_DIR) / "assets" / "generated";
    if (std::filesystem::is_directory(generated, ec)) return generated;
    return {};
}

#if !SURATI_BROWSER
std::unique_ptr<Program> Program::create(const Options& options, std::ostream& err) {
    std::filesystem::path dir = options.dataDir ? *options.dataDir : platform::defaultDataDir();
    std::unique_ptr<platform::SqlitePrefs> store = platform::SqlitePrefs::open(dir, err);
    // A second copy would play on a store it may not write: it ends at once,
    // having said why, rather than play progress that cannot be kept.
    if (store->inUseElsewhere()) return nullptr;
    std::unique_ptr<platform::Prefs> prefs = std::move(store);
    if (const char* log = std::getenv("SURATI_STEP_LOG"); log && *log) {
        prefs = StepLog::open(log, std::move(prefs));
        if (!prefs) {
            err << "surati: cannot write the step log " << log << '\n';
            return nullptr;
        }
    }
    std::unique_ptr<Program> p =
        create(options, std::move(prefs), !options.offline,
               platform::Pictures(options.assets.empty() ? findAssets() : options.assets));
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
    p->ads_ = std::make_unique<platform::SimulatedAdNetwork>(platform::SimulatedAdSettings{
        options.adsLatency, options.firstAdsFill, options.secondAdsFill, settings::kPlacement,
        front::dressBanner});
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

GameController* Program::game() {
    platform::Ref<GameController> gc = engine_->scene().findComponent<GameController>();
    return gc.get();
}

void Program::frame(float dt) {
    platform::PrefsStep step(*prefs_);
    engine_->frame(dt);
}

}  // namespace surati
