#include "answer/AllSymbolsScr.h"

#include "game/GameController.h"
#include "screens/AdviceAndOther.h"

namespace surati {

int AllSymbolsScr::lettersPressed = 0;

void AllSymbolsScr::awake() {
    lettersPressed = 0;
}

void AllSymbolsScr::start() {
    gc = engine().scene().findComponent<GameController>();
    aao = engine().scene().findComponent<AdviceAndOther>();
}

void AllSymbolsScr::ClicDetections() {}
void AllSymbolsScr::ChecksWinOrLose() {}
void AllSymbolsScr::HelpAddLetter() {}
void AllSymbolsScr::HelpSolveWord() {}
void AllSymbolsScr::DellWrLetter() {}
void AllSymbolsScr::GetWindow() {}

}  // namespace surati
