/*
 * Keeps the clock and the list of touched nodes that the effects share. frame must run before the
 * effects draw, since they multiply into the looks it sets back to 1.
 */
#include "app/motion/Stage.h"

#include <algorithm>
#include <utility>

namespace surati::motion {

using platform::Node;

void Stage::begin(platform::Engine& engine, GameController& gc, AllSymbolsScr& letters, Node bgGame,
                  Node layer) {
    engine_ = &engine;
    gc_ = &gc;
    letters_ = &letters;
    bgGame_ = bgGame;
    layer_ = layer;
}

void Stage::frame(double now, bool reduced) {
    // Should the clock step back, began_ follows it, so it is never later than now_.
    began_ = std::min(now_, now);
    now_ = now;
    reduced_ = reduced;
    for (Node& n : touched_) {
        n.setDrawScale(1.f);
        n.setDrawAlpha(1.f);
        n.setDrawShade(1.f);
        if (platform::TextElement* t = n.text()) t->drawnColor.reset();
    }
    std::erase_if(touched_, [](const Node& n) { return !n.valid(); });
}

void Stage::touch(Node n) {
    if (!n) return;
    if (std::find(touched_.begin(), touched_.end(), n) == touched_.end()) touched_.push_back(n);
}

Node Stage::sprite(Node parent, std::string_view name, std::string picture, platform::Color color,
                   platform::Vec2 size, int order) {
    Node n = engine_->scene().create(name, parent);
    n.setSize(size);
    n.setOrder(order);
    n.addImage({std::move(picture), color, 1.f});
    return n;
}

float Stage::random() {
    random_ = random_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat in short cycles, so the top 24 are used; they fit a
    // float exactly, which keeps the result below 1.
    return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

}  // namespace surati::motion
