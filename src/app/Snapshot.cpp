#include "app/Snapshot.h"

#include "answer/AllSymbolsScr.h"
#include "app/Program.h"
#include "game/GameController.h"
#include "platform/FrameList.h"

namespace surati {

using nlohmann::json;

namespace {

json color(const platform::Color& c) {
    return json::array({c.r, c.g, c.b, c.a});
}

json object(const platform::Node& n) {
    platform::Vec2 world = n.worldPosition();
    platform::Vec2 local = n.localPosition();
    platform::Rect rect = n.worldRect();
    json o = {
        {"path", n.path()},       {"name", n.name()},   {"tag", n.tag()},   {"shown", n.shown()},
        {"visible", n.visible()}, {"x", world.x},       {"y", world.y},     {"localX", local.x},
        {"localY", local.y},      {"w", rect.width},    {"h", rect.height}, {"cx", rect.center().x},
        {"cy", rect.center().y},  {"order", n.order()},
    };
    const platform::DrawnAlpha drawn = platform::drawnAlpha(n);
    o["drawnAlpha"] = drawn.object;
    if (const auto* img = n.image()) {
        o["image"] = {{"picture", img->picture.empty() ? json(nullptr) : json(img->picture)},
                      {"color", color(img->color)},
                      {"alpha", img->alpha},
                      {"drawnAlpha", drawn.image}};
    }
    if (const auto* t = n.text()) {
        o["text"] = {{"text", t->text},
                     {"color", color(t->color)},
                     {"alpha", t->alpha},
                     {"drawnAlpha", drawn.text},
                     {"maxSize", t->maxSize}};
    }
    if (const auto* h = n.hit()) o["hit"] = {{"enabled", h->enabled}, {"w", h->w}, {"h", h->h}};
    if (const auto* g = n.grid()) o["grid"] = {{"cellW", g->cellW}, {"cellH", g->cellH}};
    if (const auto* a = n.animator()) {
        o["animator"] = {{"enabled", a->enabled},
                         {"state", a->states.empty() ? "" : a->states[a->current].name},
                         {"stateLength", n.animatorStateLength()}};
    }
    if (const auto* b = n.button()) o["button"] = {{"operation", b->operation}};
    return o;
}

json ads(Program& program) {
    const platform::AdStats s = program.ads().stats();
    const char* showing = platform::adShowingName(program.ads().showing());
    return {
        {"network", program.device().hasNetwork()},
        {"showing", showing ? json(showing) : json(nullptr)},
        {"banner",
         {{"created", s.bannerCreated}, {"loaded", s.bannerLoaded}, {"shown", s.bannerShown}}},
        {"interstitial",
         {{"requests", s.interstitialRequests},
          {"loaded", s.interstitialLoaded},
          {"shows", s.interstitialShows}}},
        {"first", {{"loads", s.firstLoads}, {"loaded", s.firstLoaded}, {"shows", s.firstShows}}},
        {"second", {{"ready", s.secondReady}, {"shows", s.secondShows}}}};
}

}  // namespace

json snapshot(Program& program) {
    platform::Engine& engine = program.engine();
    json prefs = json::object();
    for (const auto& [key, value] : program.prefs().all()) {
        if (const int* i = std::get_if<int>(&value))
            prefs[key] = *i;
        else
            prefs[key] = std::get<std::string>(value);
    }
    json objects = json::array();
    for (const platform::Node& n : engine.scene().drawOrder()) objects.push_back(object(n));

    json game = json::object();
    if (GameController* gc = program.game()) {
        game = {{"win", gc->win},
                {"prize", GameController::prize},
                {"prizeBool", gc->prizeBool},
                {"score", gc->score},
                {"clickVandak", gc->clickVandak},
                {"numberQuestion", GameController::numberQuestion},
                {"tar", GameController::tar}};
        if (auto letters = engine.scene().findComponent<AllSymbolsScr>()) {
            game["lettersPressed"] = AllSymbolsScr::lettersPressed;
            game["lose"] = letters->lose;
            game["playerAnswer"] = letters->playerAnswer;
        }
    }
    return {{"frame", engine.frameCount()},
            {"time", engine.time()},
            {"prefs", prefs},
            {"objects", objects},
            {"game", game},
            {"ads", ads(program)},
            {"sounds", program.recorded().take()},
            {"links", program.device().takeLinks()},
            {"quit", program.device().quitRequested()}};
}

}  // namespace surati
