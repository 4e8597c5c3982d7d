#include "game/GameController.h"

#include <algorithm>
#include <map>
#include <variant>

#include "BuildSettings.h"
#include "game/Words.h"
#include "platform/Random.h"
#include "platform/Strings.h"
#include "screens/AdviceAndOther.h"

namespace surati {

std::string keys::kletka(int cell) {
    return "Kletka" + std::to_string(cell);
}

int coverCellIndex(std::string_view name) {
    constexpr std::string_view prefix = "Kletka";
    if (name.substr(0, prefix.size()) != prefix) return -1;
    std::string_view digits = name.substr(prefix.size());
    // The names have no sign, no leading zero and no spaces.
    if (digits.empty() || digits.size() > 2 || (digits.size() > 1 && digits[0] == '0')) return -1;
    int i = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        i = i * 10 + (c - '0');
    }
    return i < kCellCount ? i : -1;
}

const std::string GameController::banner = settings::kAdUnitBanner;
const std::string GameController::videopakovi = settings::kAdUnitInterstitial;
const std::string GameController::rewardedUnit = settings::kAdUnitRewarded;

int GameController::numberQuestion = 0;
int GameController::prize = kPrize;
std::vector<int> GameController::tar;

GameController::GameController() {
    Vandak2.reserve(kCellCount);
    Klavyaturan.reserve(kTileCount);
}

platform::Prefs& GameController::prefs() const {
    return engine().prefs();
}
platform::Tweens& GameController::tweens() const {
    return engine().tweens();
}

int GameController::storedLevel() const {
    return std::clamp(prefs().getInt(keys::NumberQ), 0, kLevelCount - 1);
}

int GameController::gridCells() const {
    const int side = gridSide(storedLevel());
    return side * side;
}

std::string GameController::answerWord() const {
    return platform::toUpper(questions.at(static_cast<std::size_t>(storedLevel())));
}

void GameController::TriggerIn(Node node) {
    platform::AnimatorElement* a = node.animator();
    if (!a) return;
    if (a->enabled)
        node.fireTrigger("In");
    else
        node.setAnimatorEnabled(true);
}

bool GameController::soundOn() const {
    return prefs().getString(keys::Music) != "No";
}

void GameController::PlayEffect(const Clip& clip) {
    if (!soundOn()) return;
    if (!soundSource || !clip) return;
    engine().audio().play(clip);
}

// ---- Start-up -----------------------------------------------------------------------------------

void GameController::awake() {
    // A run begins with the hub's creation: the class-wide values start afresh.
    numberQuestion = 0;
    prize = kPrize;
    tar.clear();
    MuteStart();
}

void GameController::start() {
    tweens().localY(engine().scene().find("Right"), kBannerDown, 0.25f);

    RequestRewardBasedVideo();
    RequestInterstitial();
    RequestBanner();

    questions.assign(wordList().begin(), wordList().end());
    aao = engine().scene().findComponent<AdviceAndOther>();
    soundSource = engine().scene().findWithTag(soundSourceTag);
    strrandom.assign(alphabet().begin(), alphabet().end());

    // A level index set aside, on this start or an earlier one, was a player's
    // who is not new: the first-run rule would take their balance.
    const bool levelDamaged = !keepStoredProgressPlayable() || prefs().wasSetAside(keys::NumberQ);
    // Only an interrupted last advance can leave the index past the word list
    // (or something outside the game wrote it): put it back where play resumes.
    int stored = prefs().getInt(keys::NumberQ);
    if (stored > kLevelCount - 1 || stored < 0) prefs().setInt(keys::NumberQ, storedLevel());
    dropImpossibleOpenCells();

    int v;
    // A player whose level index was damaged is not new: the balance stays.
    if (score == 0 && prefs().getInt(keys::NumberQ) == 0 && !levelDamaged) {
        prefs().setInt(keys::Almaz, 100);
        v = 100;
    } else {
        v = prefs().getInt(keys::Almaz);
    }
    ScoreText.setText(std::to_string(v));

    parent = VandakOpshi2;
    grid = VandakOpshi2;
    engine().setPicture(Opshi.child("Menu/BgMenu"), "Sprites/mainfon");
    RefreshGame();
}

// Values play cannot produce (a hand edit, another tool) are met once, before
// anything reads them, so that the game never shows or builds on them: a
// count that is no number, or a negative level index, is set aside (the store
// keeps it readable and says so) and counts as absent; a negative balance or
// openings count as 0. Returns false when the level index was set aside; the
// level play falls back to then starts clean, with no cell of the lost level
// open and 5 openings.
bool GameController::keepStoredProgressPlayable() {
    const std::map<std::string, platform::PrefValue> stored = prefs().all();
    bool levelKept = true;
    for (const char* key : {keys::NumberQ, keys::Almaz, keys::ClickVandak}) {
        auto it = stored.find(key);
        const int* value = it == stored.end() ? nullptr : std::get_if<int>(&it->second);
        const bool damaged = it == stored.end() ? !prefs().damaged(key).empty() : !value;
        if (damaged || (value && *value < 0 && key == std::string_view(keys::NumberQ))) {
            prefs().setAside(key);
            if (key == std::string_view(keys::NumberQ)) levelKept = false;
        } else if (value && *value < 0) {
            prefs().setInt(key, 0);
        }
    }
    if (!levelKept) {
        for (int i = 0; i < kCellCount; ++i) prefs().remove(keys::kletka(i));
        prefs().setInt(keys::ClickVandak, 5);
    }
    return levelKept;
}

// An opened-cell key means a transparent cell of this level's grid: any other
// value reads as open, and a key beyond the grid means nothing.
void GameController::dropImpossibleOpenCells() {
    const int cells = gridCells();
    for (int i = 0; i < kCellCount; ++i) {
        const std::string key = keys::kletka(i);
        if (!prefs().has(key)) continue;
        if (i >= cells)
            prefs().remove(key);
        else
            prefs().setInt(key, 0);
    }
}

// ---- Level set-up -------------------------------------------------------------------------------

void GameController::RefreshGame() {
    const int q = storedLevel();
    const int n = gridSide(q);
    float w = parent.size().x / static_cast<float>(n);
    float h = parent.size().y / static_cast<float>(n);
    if (platform::GridElement* g = grid.grid()) {
        g->cellW = w;
        g->cellH = h;
    }
    for (int i = 0; i < n * n; ++i) {
        Node cell = Vandak2[static_cast<std::size_t>(i)];
        cell.show();
        tweens().fadeImage(cell, 1.f, 0.f);
        cell.setHitEnabled(true);
        if (platform::HitElement* hit = cell.hit()) {
            hit->w = parent.size().x / static_cast<float>(n);
            hit->h = parent.size().y / static_cast<float>(n);
        }
    }
    tweens().fadeImage(Nkary, 1.f, 0.5f, platform::Clock::Unscaled);
    tweens().fadeImage(Ramka, 1.f, 0.5f, platform::Clock::Unscaled);
    tar.assign(platform::splitLetters(questions.at(static_cast<std::size_t>(q))).size(), 0);
    prize = kPrize;
    prizeBool = false;
    if (aao) aao->RightImage.hide();
    engine().startSequence(node(), KlavyaturanaHaytnvum());
    CurrSymbols.clear();
    for (Node& tile : Klavyaturan) tile.child("Text").setText("-");
    numberQuestion = storedLevel() + 1;
    NumberQ.setText(levelLabel(storedLevel()));
    engine().setPicture(Nkary, levelPicture(storedLevel()));
    Allsymbols();
    for (Node& slot : CurrSymbols)
        tweens().fadeImage(slot.findWithImage(), 0.f, 0.7f, platform::Clock::Unscaled);
    engine().startSequence(node(), PustoyVandakHaytnvel());
}

// ---- The letters --------------------------------------------------------------------------------

void GameController::Allsymbols() {
    std::vector<std::string> answer = platform::splitLetters(
        platform::toUpper(questions.at(static_cast<std::size_t>(storedLevel()))));
    const int letters = static_cast<int>(answer.size());
    const int tiles = static_cast<int>(Klavyaturan.size());

    for (int j = 0; j < letters; ++j) {
        int r = platform::randomInt(tiles);
        while (Klavyaturan[static_cast<std::size_t>(r)].child("Text").getText() != "-")
            r = platform::randomInt(tiles);
        tar[static_cast<std::size_t>(j)] = r;
        Klavyaturan[static_cast<std::size_t>(r)].child("Text").setText(
            answer[static_cast<std::size_t>(j)]);
    }

    for (int k = 0; k < tiles; ++k) {
        int a = platform::randomInt(static_cast<int>(strrandom.size()));
        Node text = Klavyaturan[static_cast<std::size_t>(k)].child("Text");
        if (text.getText() == "-") text.setText(strrandom[static_cast<std::size_t>(a)]);
    }

    Node answerGrid = engine().scene().find("CurrSymbols");
    for (int i = 0; i < letters; ++i) {
        Node slot = engine().scene().instantiate(PustVandakPrefab, AddPustVandak);
        CurrSymbols.push_back(slot);
        float s = i < 8 ? 75.f : i == 8 ? 67.f : i == 9 ? 65.f : 59.f;
        if (platform::GridElement* g = answerGrid.grid()) {
            g->cellW = s;
            g->cellH = s;
        }
        if (i >= 10) {
            for (Node& made : CurrSymbols) {
                if (platform::HitElement* hit = made.findWithHit().hit()) {
                    hit->w = 59.f;
                    hit->h = 59.f;
                }
                if (platform::TextElement* t = made.findWithText().text()) t->maxSize = 40.f;
            }
        }
    }
}

Sequence GameController::KlavyaturanaHaytnvum() {
    for (std::size_t i = 0; i < Klavyaturan.size(); ++i) {
        tweens().fadeImage(Klavyaturan[i], 1.f, 0.3f, platform::Clock::Unscaled);
        tweens().fadeText(Klavyaturan[i].findWithText(), 1.f, 0.3f, platform::Clock::Unscaled);
        co_await platform::Wait{0.03};
    }
}

Sequence GameController::PustoyVandakHaytnvel() {
    for (std::size_t i = 0; i < CurrSymbols.size(); ++i) {
        tweens().fadeImage(CurrSymbols[i].findWithImage(), 1.f, 0.1f, platform::Clock::Unscaled);
        co_await platform::Wait{0.07};
    }
}

}  // namespace surati
