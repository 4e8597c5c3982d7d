#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Scene.h"

namespace surati {

// The letter a tile or an answer slot carries; "" for an empty slot.
std::string letterOf(const platform::Node& n);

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

    // Letter colours of the answer slots.
    static constexpr platform::Color kWhite{1.f, 1.f, 1.f, 1.f};
    // A light red: pure red on the dark slot reads at only 3.9:1.
    static constexpr platform::Color kRed = platform::Color::bytes(255, 96, 96, 255);
    static constexpr platform::Color kGold = platform::Color::bytes(218, 199, 53, 255);
    // The image colour that marks a slot filled by the letter hint.
    static constexpr platform::Color kHintGreen = platform::Color::bytes(54, 178, 80, 255);

    // Hint prices in diamonds.
    static constexpr int kPriceLetter = 15;
    static constexpr int kPriceWord = 40;
    static constexpr int kPriceRemoval = 20;
    static constexpr int kPriceOpening = 10;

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

    void tapTile(platform::Node tile);
    void tapSlot(platform::Node slot);
    void setLetterColour(platform::Color colour);
    // The refusal every hint starts with; true when the hint may not go on.
    bool refused(int price);
    void pay(int price);
    void placeHintLetter(std::size_t slot);
    void costEffect(int price);
};

}  // namespace surati
