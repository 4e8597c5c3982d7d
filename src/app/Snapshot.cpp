/*
 * Turns the running program's state into one JSON object: the frame count and time, stored
 * preferences, scene objects, game values, ad counters, sounds, links, clipboard, spoken text and
 * keyboard focus. The exported function gathers these from the engine, the device and the game,
 * and file-local helpers shape the nested parts. Large parts are built as locals and then moved
 * into the result. Absent things appear in different ways: a node lacking a component has no key
 * for it, while a missing picture, ad or focus is written as null.
 */
#include "app/Snapshot.h"

#include "answer/AllSymbolsScr.h"
#include "app/Announcement.h"
#include "app/Program.h"
#include "game/GameController.h"
#include "platform/FrameList.h"

namespace surati {

using nlohmann::json;

namespace {

json color(const platform::Color& c) {
    json a = json::array();
    for (float v : {c.r, c.g, c.b, c.a}) a.push_back(v);
    return a;
}

// Fields are set one by one: a braced list builds a small array for every
// pair first, and the snapshot of a whole scene is on the start-up's path.
json object(const platform::Node& n) {
    platform::Vec2 world = n.worldPosition();
    platform::Vec2 local = n.localPosition();
    platform::Rect rect = n.worldRect();
    // Worked out once per node, then split: the object's value goes at the top level, the image's
    // and text's values beside their own plain alpha.
    const platform::DrawnAlpha drawn = platform::drawnAlpha(n);
    json o = json::object();
    o["path"] = n.path();
    o["name"] = n.name();
    o["tag"] = n.tag();
    o["shown"] = n.shown();
    o["visible"] = n.visible();
    o["x"] = world.x;
    o["y"] = world.y;
    o["localX"] = local.x;
    o["localY"] = local.y;
    o["w"] = rect.width;
    o["h"] = rect.height;
    o["cx"] = rect.center().x;
    o["cy"] = rect.center().y;
    const platform::Vec2 drawnAt = n.drawnRect().center();
    o["drawnX"] = drawnAt.x;
    o["drawnY"] = drawnAt.y;
    o["order"] = n.order();
    o["drawnAlpha"] = drawn.object;
    // The reference starts out as a null value inside o and becomes an object at its first keyed
    // assignment. The component blocks below work the same way.
    if (const auto* img = n.image()) {
        json& i = o["image"];
        i["picture"] = img->picture.empty() ? json(nullptr) : json(img->picture);
        i["color"] = color(img->color);
        i["alpha"] = img->alpha;
        i["drawnAlpha"] = drawn.image;
    }
    if (const auto* t = n.text()) {
        json& x = o["text"];
        x["text"] = t->text;
        // An empty drawnText falls back to text, so this key always holds a string to compare.
        x["drawnText"] = t->drawnText.empty() ? t->text : t->drawnText;
        x["color"] = color(t->color);
        x["alpha"] = t->alpha;
        x["drawnAlpha"] = drawn.text;
        x["maxSize"] = t->maxSize;
    }
    if (const auto* h = n.hit()) {
        json& x = o["hit"];
        x["enabled"] = h->enabled;
        x["w"] = h->w;
        x["h"] = h->h;
    }
    if (const auto* g = n.grid()) {
        json& x = o["grid"];
        x["cellW"] = g->cellW;
        x["cellH"] = g->cellH;
    }
    if (const auto* a = n.animator()) {
        json& x = o["animator"];
        x["enabled"] = a->enabled;
        // The empty check keeps the index off an empty list; otherwise current must lie within
        // states.
        x["state"] = a->states.empty() ? "" : a->states[a->current].name;
        x["stateLength"] = n.animatorStateLength();
    }
    if (const auto* b = n.button()) o["button"]["operation"] = b->operation;
    return o;
}

// The library makes an object from a braced list only if every element is a pair starting with a
// string. One entry of another shape would turn that level into an array.
json ads(Program& program) {
    const platform::AdStats s = program.ads().stats();
    // The name may be a null pointer, which must not be used to build a JSON string, hence the
    // test below.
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

json snapshot(Program& program, std::vector<std::string> links) {
    platform::Engine& engine = program.engine();
    json prefs = json::object();
    for (const auto& [key, value] : program.prefs().all()) {
        // Integers stay JSON numbers, so a stored 5 differs from a stored "5". Anything else must
        // be a string, or std::get throws.
        if (const int* i = std::get_if<int>(&value))
            prefs[key] = *i;
        else
            prefs[key] = std::get<std::string>(value);
    }
    json objects = json::array();
    const std::vector<platform::Node> order = engine.scene().drawOrder();
    // The JSON type has no reserve of its own, so the underlying array is reached directly. This
    // throws unless objects was created as an array.
    objects.get_ref<json::array_t&>().reserve(order.size());
    for (const platform::Node& n : order) objects.push_back(object(n));

    json game = json::object();
    if (GameController* gc = program.game()) {
        // This assignment replaces the whole object, so the letter fields must be added after it.
        // Without a controller, game stays {}.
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
    // Moved in, not copied: a braced list would copy the whole scene's objects.
    json snap = json::object();
    snap["frame"] = engine.frameCount();
    snap["time"] = engine.time();
    snap["prefs"] = std::move(prefs);
    snap["objects"] = std::move(objects);
    snap["game"] = std::move(game);
    snap["ads"] = ads(program);
    snap["sounds"] = program.recorded().take();
    snap["links"] = std::move(links);
    snap["quit"] = program.device().quitRequested();
    // The last text the game copied (the progress code), "" before any.
    snap["clipboard"] = program.device().clipboard();
    // What a screen reader is told, and the control the keyboard focus is on.
    snap["said"] = announcement(program);
    const std::optional<platform::Node> focused = program.keyFocus().focused(engine);
    snap["focus"] = focused ? json(focused->path()) : json(nullptr);
    return snap;
}

}  // namespace surati
