#pragma once

#include <string>
#include <vector>

#include "platform/Scene.h"

namespace surati {

class GameController;
class AdviceAndOther;

// Spelling the answer: taps on letter tiles and answer slots, the verdict, and
// the four paid hints.
class AllSymbolsScr : public platform::Component {
  public:
    static int lettersPressed;  // filled answer slots of this level

    std::vector<std::string> playerAnswerArray;
    std::string playerAnswer;
    bool lose = false;
    platform::Ref<GameController> gc;
    platform::Ref<AdviceAndOther> aao;

    void awake() override;
    void start() override;
    void update() override { ClicDetections(); }

    void HelpAddLetter();
    void HelpSolveWord();
    void DellWrLetter();
    void GetWindow();

  private:
    void ClicDetections();
    void ChecksWinOrLose();
};

}  // namespace surati
