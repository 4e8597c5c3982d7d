#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/Events.h"
#include "game/Levels.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/Sequence.h"

namespace surati {

using platform::Clip;
using platform::Node;
using platform::Prefab;
using platform::Ref;
using platform::Sequence;

class AdviceAndOther;

// Preference keys of the saved progress.
namespace keys {
inline constexpr const char* NumberQ = "NumberQ";
inline constexpr const char* Almaz = "Almaz";
inline constexpr const char* ClickVandak = "ClickVandak";
inline constexpr const char* Music = "Music";
inline constexpr const char* Rating = "Rating";
std::string kletka(int cell);  // "Kletka0" .. "Kletka35"
}  // namespace keys

inline constexpr int kCellCount = 36;

// The index of the cover cell named `name` ("Kletka0" .. "Kletka35"), or -1
// for any other name.
int coverCellIndex(std::string_view name);
inline constexpr int kTileCount = 14;

// The hub of the game: references to every part of the screen the game drives,
// the state of the level in play, and the class-wide values the other
// components share. One exists per run.
class GameController : public platform::Component {
  public:
    // ---- Given by the scene ---------------------------------------------------------------------
    Node VandakOpshi2;                   // container of the cover cells (rectangle + grid)
    std::vector<Node> Vandak2;           // cover cells "Kletka0".."Kletka35"
    Node Nkary;                          // the level's picture (image)
    Node Ramka;                          // the frame around it (image)
    int clickVandak = 5;                 // openings left in this level
    Node VandakBaceluqanakyText;         // shows clickVandak
    Node parent;                         // the rectangle of VandakOpshi2 (set at start)
    Node grid;                           // the grid layout of VandakOpshi2 (set at start)
    std::vector<std::string> questions;  // the word list (set at start)
    Ref<AdviceAndOther> aao;             // the overlay panels (set at start)
    std::vector<std::string> strrandom;  // the alphabet (set at start)
    Node NumberQ;                        // the level label
    Node ScoreText;                      // the diamond balance
    Node PrizeText;                      // the prize of the solved level
    Prefab PustVandakPrefab;             // one answer slot
    Node PicsGameObj;                    // hidden when the victory screen comes up
    Node DublTen;                        // the double-prize offer
    Node AddPustVandak;                  // parent of the answer slots
    Node InCoinEffect;                   // effect of diamonds paid by an advert
    Node OutCoinEffect;                  // effect showing what a hint cost
    Node Opshi;                          // root of the screens
    std::vector<Node> Klavyaturan;       // the 14 letter tiles
    Node PrizeN;                         // the prize banner animation
    std::vector<Node> CurrSymbols;       // the answer slots of this level, in letter order
    bool win = false;                    // a right answer is on screen; input is frozen
    bool prizeBool = false;              // this level's prize was raised by an advert
    int score = 0;                       // the balance as last written by a payment
    Node SoundOn;
    Node SoundOff;
    Clip Click, Coin, Write, DelLetter, Wrong, Right, Victory, Bacelvandak, NoCountOkno;
    std::string soundSourceTag = "Sound";
    Node soundSource;
    platform::RewardedVideo* rewardBasedVideo = nullptr;
    std::unique_ptr<platform::Interstitial> contin;
    std::unique_ptr<platform::Banner> bannerV;
    GameEvents events;  // what the game's components did, for motion

    // Ad-unit identifiers: build settings.
    static const std::string banner;
    static const std::string videopakovi;
    static const std::string rewardedUnit;

    // ---- Class-wide values ----------------------------------------------------------------------
    static int numberQuestion;  // the level number on screen: stored index + 1
    static int prize;           // the prize of the current level
    // A level's prize in diamonds, and the raised one an advert pays (the
    // ten-fold offer after a solve, the diamonds menu's video).
    static constexpr int kPrize = 2;
    static constexpr int kRaisedPrize = 20;
    // The success banner's top edge: up on a right answer, where it reaches
    // the canvas's bottom edge, and down below the canvas.
    static constexpr float kBannerUp = -482.f;
    static constexpr float kBannerDown = -1000.f;
    // "+2", "+20": the prize as its labels show it.
    static std::string prizeLabel(int diamonds) { return "+" + std::to_string(diamonds); }
    static std::vector<int> tar;  // tar[j]: the tile carrying letter j of the answer

    GameController();
    void awake() override;
    void start() override;
    // The first look of the frame (the hub is made before what looks at it).
    void lookUpdate() override { events.look(); }

    // ---- Level set-up and the letters -----------------------------------------------------------
    void RefreshGame();
    void Allsymbols();
    Sequence KlavyaturanaHaytnvum();
    Sequence PustoyVandakHaytnvel();

    // ---- Completion and advance -----------------------------------------------------------------
    void NextTeam();
    void Saved();
    Sequence WaitForNextTeam();
    void Win();

    // ---- Sound ----------------------------------------------------------------------------------
    void MuteStart();
    void Mute();
    // Plays a clip once on the sound source, unless the sound is off.
    void PlayEffect(const Clip& clip);
    // The sound setting: anything but "No" (nothing stored yet too) is on.
    bool soundOn() const;

    // ---- Adverts --------------------------------------------------------------------------------
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void RequestBanner();
    void PakoviVideoReklam();
    void DubleTenAds();
    void AlmazMenuAds();
    void PlacementDubleTen();
    void PlacementAlmazMenu();
    void HandleRewardBasedVideoRewardedTwo(const platform::Reward& reward);
    void HandleRewardBasedVideoRewarded(const platform::Reward& reward);
    Sequence ReklamWait();

    // ---- Helpers shared by the game's components ------------------------------------------------
    platform::Prefs& prefs() const;
    platform::Tweens& tweens() const;
    // The stored level index, read afresh, kept inside the word list.
    int storedLevel() const;
    // The cells of the current grid: 25 while the stored index is 29 or less, else 36.
    int gridCells() const;
    // The upper-cased word of the stored level.
    std::string answerWord() const;
    // Applies the animator rule: trigger "In" when enabled, else enable it.
    static void TriggerIn(Node node);

  private:
    bool advancing = false;  // between the advance press and the next level's set-up
    bool keepStoredProgressPlayable();
    void dropImpossibleOpenCells();
    void doubledPrize();
    void diamondsReward();
};

}  // namespace surati
