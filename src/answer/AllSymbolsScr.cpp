/*
 * Turns taps into letters placed in or taken back from the answer slots, judges the word, and
 * sells the hints. Each frame's update looks for a released tap and passes it to a tile or slot
 * handler; a placed letter, by tap or by hint, leads on to the verdict. A tile's hit flag records
 * whether it is in use, and lettersPressed counts filled slots, so the two must change together.
 * Hints first pass refused(), then pay, then act. Once gc->win is set, taps and hints are turned
 * away.
 */
#include "answer/AllSymbolsScr.h"

#include <climits>

#include "game/GameController.h"
#include "game/Layers.h"
#include "platform/Random.h"
#include "screens/AdviceAndOther.h"

namespace surati {

using platform::Node;

int AllSymbolsScr::lettersPressed = 0;

std::string letterOf(const Node& n) {
    return n.child("Text").getText();
}

namespace {

bool nameHas(const Node& n, std::string_view part) {
    return n.name().find(part) != std::string::npos;
}

}  // namespace

void AllSymbolsScr::awake() {
    // The count is static and outlives the component, so a newly woken one must clear what the
    // last level left.
    lettersPressed = 0;
}

void AllSymbolsScr::start() {
    gc = engine().scene().findComponent<GameController>();
    aao = engine().scene().findComponent<AdviceAndOther>();
}

// ---- Taps on tiles and slots --------------------------------------------------------------------

void AllSymbolsScr::ClicDetections() {
    platform::Input& in = engine().input();
    // Taps count on release, at the point of release. gc is found in start(), and until it is
    // there taps are ignored.
    if (!in.released || !gc) return;
    Node h = engine().scene().hitTest(in.releasePosition);
    if (!h) return;
    // The tile test runs first: a slot's name never contains a tile's.
    if (nameHas(h, "SymbolObj")) {
        if (gc->win) return;
        tapTile(h);
    } else if (nameHas(h, "CurrSymbolsObj") && !gc->win) {
        tapSlot(h);
    }
}

void AllSymbolsScr::tapTile(Node tile) {
    // Fills the first empty slot from the front, so a slot given back in the middle is the next to
    // be filled. With slots 0 and 2 full, the letter goes to slot 1.
    for (Node& slot : gc->CurrSymbols) {
        if (!letterOf(slot).empty()) continue;
        slot.child("Text").setText(letterOf(tile));
        // A disabled hit flag marks the tile as used. tapSlot() looks for that mark to find the
        // tile to give back, so hiding the tile alone would not be enough.
        tile.setHitEnabled(false);
        ++lettersPressed;
        tile.hide();
        gc->PlayEffect(gc->Write);
        break;
    }
    // Judged even when nothing was placed; an answer already reported stays quiet.
    ChecksWinOrLose();
}

void AllSymbolsScr::tapSlot(Node slot) {
    const std::string letter = letterOf(slot);
    if (letter.empty()) return;
    for (Node& tile : gc->Klavyaturan) {
        // Looks for a used tile with the slot's letter. Two tiles with the same letter are
        // interchangeable, so the first used one returns. The slot is cleared only after a tile is
        // found; without one the letter stays.
        if (tile.hitEnabled() || letterOf(tile) != letter) continue;
        slot.child("Text").setText("");
        tile.setHitEnabled(true);
        --lettersPressed;
        // With a slot empty again, the next full wrong answer may be reported anew, and the red of
        // the last one is taken off all slots.
        lose = false;
        tile.show();
        gc->PlayEffect(gc->DelLetter);
        setLetterColour(kWhite);
        return;
    }
}

void AllSymbolsScr::setLetterColour(platform::Color colour) {
    for (Node& slot : gc->CurrSymbols) {
        if (platform::TextElement* t = slot.child("Text").text()) t->color = colour;
    }
}

// ---- The verdict --------------------------------------------------------------------------------

void AllSymbolsScr::ChecksWinOrLose() {
    if (!gc || gc->win) return;
    playerAnswerArray.clear();
    for (const Node& slot : gc->CurrSymbols) playerAnswerArray.push_back(letterOf(slot));
    playerAnswer.clear();
    for (const std::string& l : playerAnswerArray) playerAnswer += l;

    if (playerAnswer != gc->answerWord()) {
        // lose holds back a second report of the same wrong answer, since this runs after taps
        // that place nothing too. An answer with slots still empty is not called wrong: with 5
        // slots and 4 letters it returns quietly.
        if (lose) return;
        if (lettersPressed != static_cast<int>(gc->CurrSymbols.size())) return;
        lose = true;
        gc->events.add(GameEvent::Kind::AnswerWrong, 0);
        gc->PlayEffect(gc->Wrong);
        setLetterColour(kRed);
        return;
    }

    // Set before the rest, so further taps, hints and checks stop at their win tests.
    gc->win = true;
    gc->events.add(GameEvent::Kind::AnswerRight, 0);
    setLetterColour(kGold);
    const int cells = gc->gridCells();
    for (int i = 0; i < cells; ++i) {
        Node cell = gc->Vandak2[static_cast<std::size_t>(i)];
        gc->tweens().fadeImage(cell, 0.f, 0.5f);
        cell.setHitEnabled(false);
    }
    lettersPressed = 0;
    if (!gc->DublTen.shown()) gc->DublTen.show();
    gc->PrizeText.setText(GameController::prizeLabel(GameController::kPrize));
    if (aao) {
        Node image = aao->RightImage;
        image.show();
        // The last advance faded it out; seen again on every right answer.
        gc->tweens().fadeImage(image, 1.f, 0.f);
        GameController::TriggerIn(image);
        image.setOrder(layers::kRightAnswer);
    }
    gc->tweens().localY(engine().scene().find("Right"), GameController::kBannerUp, 0.25f);
    gc->PlayEffect(gc->Right);
    if (gc->bannerV) gc->bannerV->hide();
}

// ---- Paid hints ---------------------------------------------------------------------------------

bool AllSymbolsScr::refused(int price) {
    // A balance equal to the price is enough: 15 diamonds buy a 15-diamond hint, 14 do not. A
    // level already won refuses whatever the balance.
    if (!gc->win && gc->prefs().getInt(keys::Almaz) >= price) return false;
    if (aao) {
        aao->ExitAdvice();
        aao->AddAlmaz();
    }
    return true;
}

void AllSymbolsScr::pay(int price) {
    gc->score = gc->prefs().getInt(keys::Almaz) - price;
    gc->ScoreText.setText(std::to_string(gc->score));
    gc->prefs().setInt(keys::Almaz, gc->score);
    // Read back after the write, so score agrees with what the store holds. With 345 stored and a
    // price of 15, label, store and score all become 330.
    gc->score = gc->prefs().getInt(keys::Almaz);
}

void AllSymbolsScr::costEffect(int price) {
    gc->OutCoinEffect.setText("-" + std::to_string(price));
    GameController::TriggerIn(gc->OutCoinEffect);
}

void AllSymbolsScr::HelpAddLetter() {
    if (!gc || refused(kPriceLetter)) return;
    pay(kPriceLetter);
    if (aao) aao->ExitAdvice();

    if (lettersPressed < static_cast<int>(gc->CurrSymbols.size())) {
        // Drawn among the slots that are really empty, so the draw ends even if
        // the counter and the slots ever disagree.
        std::vector<std::size_t> empty;
        for (std::size_t i = 0; i < gc->CurrSymbols.size(); ++i) {
            if (letterOf(gc->CurrSymbols[i]).empty()) empty.push_back(i);
        }
        if (!empty.empty()) {
            // The draw picks a position in the list of empty slots, not a slot number: with slots
            // 1, 3 and 4 empty, a draw of 2 gives slot 4.
            std::size_t a = empty[static_cast<std::size_t>(
                platform::randomInt(static_cast<int>(empty.size())))];
            placeHintLetter(a);
        }
    }
    costEffect(kPriceLetter);
}

void AllSymbolsScr::placeHintLetter(std::size_t a) {
    Node slot = gc->CurrSymbols[a];
    // tar[a] is the index of the tile that carries the right letter for slot a.
    const std::string letter =
        letterOf(gc->Klavyaturan[static_cast<std::size_t>(GameController::tar[a])]);
    slot.child("Text").setText(letter);
    // Keeps the hint's letter in place: Backspace passes over slots with hits disabled.
    slot.setHitEnabled(false);
    if (platform::ImageElement* img = slot.image()) img->color = kHintGreen;
    engine().setPicture(slot, "Sprites/helpletter");
    for (Node& tile : gc->Klavyaturan) {
        // The tile hidden is the first free one with this letter, not necessarily tar[a], because
        // the player may have used that one already. If none is free, no tile is hidden.
        if (!tile.hitEnabled() || letterOf(tile) != letter) continue;
        tile.hide();
        tile.setHitEnabled(false);
        break;
    }
    ++lettersPressed;
    ChecksWinOrLose();
}

void AllSymbolsScr::HelpSolveWord() {
    if (!gc || refused(kPriceWord)) return;
    pay(kPriceWord);
    if (aao) aao->ExitHelpSolveWord();
    // Overwrites every slot, right or wrong, without touching lettersPressed: a matching word is
    // accepted before the count is looked at, and the win resets it to zero.
    for (std::size_t i = 0; i < gc->CurrSymbols.size() && i < GameController::tar.size(); ++i) {
        gc->CurrSymbols[i].child("Text").setText(
            letterOf(gc->Klavyaturan[static_cast<std::size_t>(GameController::tar[i])]));
    }
    ChecksWinOrLose();
    costEffect(kPriceWord);
}

void AllSymbolsScr::DellWrLetter() {
    if (!gc || refused(kPriceRemoval)) return;
    pay(kPriceRemoval);
    if (aao) aao->ExitAdvice();
    // tar names the tiles that spell the answer, so hiding all and showing those leaves the
    // answer's letters on the board.
    for (Node& tile : gc->Klavyaturan) tile.hide();
    for (int t : GameController::tar) gc->Klavyaturan[static_cast<std::size_t>(t)].show();
    costEffect(kPriceRemoval);
}

void AllSymbolsScr::GetWindow() {
    if (!gc || refused(kPriceOpening)) return;
    gc->score = gc->prefs().getInt(keys::Almaz) - kPriceOpening;
    gc->ScoreText.setText(std::to_string(gc->score));
    // No bound on the openings, but the count must not wrap.
    if (gc->clickVandak < INT_MAX) {
        ++gc->clickVandak;
        gc->events.add(GameEvent::Kind::OpeningBought, gc->clickVandak);
    }
    gc->VandakBaceluqanakyText.setText(std::to_string(gc->clickVandak));
    gc->prefs().setInt(keys::ClickVandak, gc->clickVandak);
    gc->prefs().setInt(keys::Almaz, gc->score);
    gc->score = gc->prefs().getInt(keys::Almaz);
    if (aao) aao->ExitAdvice();
    costEffect(kPriceOpening);
}

}  // namespace surati
