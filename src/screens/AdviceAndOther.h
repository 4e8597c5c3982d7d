#pragma once

#include <string_view>

#include "platform/Scene.h"
#include "platform/Sequence.h"

namespace surati {

class GameController;

// Opens and closes the five overlay panels over the dark backdrop, and keeps
// the cover cells untappable while one is open.
class AdviceAndOther : public platform::Component {
  public:
    platform::Node RightImage;  // the success image over the board
    platform::Ref<GameController> gc;

    void start() override;

    void Advice();
    void ExitAdvice();
    void ExitHelpSolveWord();
    void AddAlmaz();
    void ExitAddAlmaz();
    void NoInternet();
    void ExitNoInternet();
    void AdsNotLoaded();
    void ExitAdsNotLoaded();
    void ReytingPlease();
    void ExitReytingPlease();

    platform::Sequence AgoWait();
    platform::Sequence ExitWait();

  private:
    platform::Node named(std::string_view name) const;
    void click();
    void openNotice(std::string_view panel);
    void closeNotice(std::string_view panel);
};

}  // namespace surati
