#include "screens/AdviceAndOther.h"

#include "game/GameController.h"

namespace surati {

void AdviceAndOther::start() {
    gc = engine().scene().findComponent<GameController>();
}

void AdviceAndOther::Advice() {}
void AdviceAndOther::ExitAdvice() {}
void AdviceAndOther::ExitHelpSolveWord() {}
void AdviceAndOther::AddAlmaz() {}
void AdviceAndOther::ExitAddAlmaz() {}
void AdviceAndOther::NoInternet() {}
void AdviceAndOther::ExitNoInternet() {}
void AdviceAndOther::AdsNotLoaded() {}
void AdviceAndOther::ExitAdsNotLoaded() {}
void AdviceAndOther::ReytingPlease() {}
void AdviceAndOther::ExitReytingPlease() {}
platform::Sequence AdviceAndOther::AgoWait() {
    co_return;
}
platform::Sequence AdviceAndOther::ExitWait() {
    co_return;
}

}  // namespace surati
