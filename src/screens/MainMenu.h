#pragma once

#include <string_view>

#include "platform/Scene.h"
#include "platform/Sequence.h"

namespace surati {

class GameController;
class AdviceAndOther;

// The game screen's background, which Play gives it as it slides it in.
inline constexpr std::string_view kGameBackground = "Sprites/bgfon";

// The menu and game screens, the moves between them, the back key, and the
// menu's rate, other-apps and exit buttons.
class MainMenu : public platform::Component {
  public:
    platform::Ref<GameController> gc;
    platform::Ref<AdviceAndOther> aao;
    bool backmenu = false;

    void start() override;
    void update() override;

    void Play();
    void BackToMenu();
    void Rating();
    void RatingPlease();
    void OtherGames();
    void ExitButton();

    platform::Sequence PlayWait();
    platform::Sequence BackToMenuWait();
};

}  // namespace surati
