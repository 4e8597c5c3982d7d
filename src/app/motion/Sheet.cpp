/*
 * Offsets the sliding sheet by the distance left to its upper rest and turns its progress into
 * opacity: half way up, its alpha is multiplied by 0.5.
 */
#include "app/motion/Sheet.h"

#include <cmath>

#include "app/motion/Ease.h"
#include "game/GameController.h"

namespace surati::motion {

void Sheet::begin(Stage& stage) {
    sheet_ = stage.engine().scene().find("Right");
}

void Sheet::play(Stage& stage) {
    constexpr float up = GameController::kBannerUp, down = GameController::kBannerDown;
    const float y = sheet_.localPosition().y;
    const bool sliding =
        stage.reduced() && sheet_.visible() && std::abs(y - up) > 0.5f && std::abs(y - down) > 0.5f;
    if (!sliding) {
        // Offsets outlast the frame, so this one is cleared once, on the first frame after the
        // slide.
        if (held_) sheet_.setDrawOffset({});
        held_ = false;
        return;
    }
    held_ = true;
    stage.touch(sheet_);
    sheet_.setDrawOffset({sheet_.drawOffset().x, up - y});
    sheet_.setDrawAlpha(sheet_.drawAlpha() * static_cast<float>(clamp01((y - down) / (up - down))));
}

}  // namespace surati::motion
