#include "app/Program.h"

#include <iostream>

#include "app/SceneBuilder.h"
#include "game/GameController.h"
#include "platform/Random.h"
#include "platform/SqlitePrefs.h"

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

std::unique_ptr<Program> Program::create(const Options& options, std::ostream& err) {
    std::unique_ptr<Program> p(new Program());
    p->options_ = options;
    if (options.seed) platform::seedRandom(*options.seed);
    std::filesystem::path dir = options.dataDir ? *options.dataDir : platform::defaultDataDir();
    p->prefs_ = platform::SqlitePrefs::open(dir, err);
    if (!p->prefs_) {
        err << "surati: cannot keep progress in " << dir << "; playing without saving\n";
        p->prefs_ = std::make_unique<platform::MemoryPrefs>();
    }
    // The machine is asked each time the game needs to know, so a connection
    // lost or found during play is seen.
    if (options.offline)
        p->device_.setNetwork(false);
    else
        p->device_.followNetwork([p = p.get()] { return p->network_.connected(); });
    p->pictures_ = platform::Pictures(options.assets.empty() ? findAssets() : options.assets);
    p->ads_ = std::make_unique<platform::SimulatedAdNetwork>(platform::SimulatedAdSettings{
        options.adsLatency, options.firstAdsFill, options.secondAdsFill, settings::kPlacement});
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

void Program::frame() {
    engine_->frame(kFrameSeconds);
}

}  // namespace surati
