#include "screens/MainMenu.h"

#include "game/GameController.h"
#include "screens/AdviceAndOther.h"

namespace surati {

void MainMenu::start() {
    gc = engine().scene().findComponent<GameController>();
    aao = engine().scene().findComponent<AdviceAndOther>();
}

void MainMenu::update() {}
void MainMenu::Play() {}
void MainMenu::BackToMenu() {}
void MainMenu::Rating() {}
void MainMenu::RatingPlease() {}
void MainMenu::OtherGames() {}
void MainMenu::ExitButton() {}
platform::Sequence MainMenu::PlayWait() {
    co_return;
}
platform::Sequence MainMenu::BackToMenuWait() {
    co_return;
}

}  // namespace surati
