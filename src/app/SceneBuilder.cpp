#include "app/SceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "answer/AllSymbolsScr.h"
#include "app/SoundBank.h"
#include "app/Theme.h"
#include "app/motion/Motion.h"
#include "cover/Vandakner.h"
#include "game/GameController.h"
#include "game/Layers.h"
#include "game/StartTheGame.h"
#include "game/Words.h"
#include "screens/AdviceAndOther.h"
#include "screens/MainMenu.h"
#include "screens/ProgressScreen.h"

namespace surati {

using platform::Color;
using platform::kCanvasHeight;
using platform::kOffScreen;
using platform::Node;
using platform::Scene;
using platform::Vec2;

namespace {

constexpr float kAnswerScale = 1.45f;
// Close and back buttons: 48 dp on a phone 412 dp across, where the canvas's
// 1080 units span the screen.
constexpr float kCloseSide = 130.f;
constexpr float kBannerHeight = kCanvasHeight / 2 + GameController::kBannerUp;

Node make(Scene& s, Node parent, std::string_view name, Vec2 position, Vec2 size) {
    Node n = s.create(name, parent);
    n.setLocalPosition(position);
    n.setSize(size);
    return n;
}

Node panelImage(Scene& s, Node parent, std::string_view name, Vec2 position, Vec2 size, Color color,
                std::string picture = {}) {
    Node n = make(s, parent, name, position, size);
    n.addImage({std::move(picture), color, 1.f});
    return n;
}

// Bold unless told otherwise: thin strokes do not read on a phone.
Node label(Scene& s, Node parent, std::string_view name, Vec2 position, Vec2 size,
           std::string_view text, float fontSize, Color color = theme::kText, bool bold = true) {
    Node n = make(s, parent, name, position, size);
    platform::TextElement t;
    t.text = std::string(text);
    t.maxSize = fontSize;
    t.color = color;
    t.bold = bold;
    n.addText(t);
    return n;
}

// A button: a coloured plate with a centred label, calling one operation.
Node button(Scene& s, Node parent, std::string_view name, Vec2 position, Vec2 size,
            std::string_view text, std::string operation, std::function<void()> action,
            Color plate = theme::kButton, float fontSize = 48.f) {
    Node b = panelImage(s, parent, name, position, size, plate, "ui/button");
    b.addButton(std::move(operation), std::move(action));
    if (!text.empty())
        label(s, b, "Label", {0.f, 0.f}, {size.x - 24.f, size.y - 16.f}, text, fontSize,
              theme::labelOn(plate));
    return b;
}

// A button's binding to the public operation `Op` of the component `ref`
// refers to: the operation's one spelling gives both the name the runner's
// `click` finds and the call (two arguments of button()).
#define OPERATION(ref, Op)        \
    std::string(#Op), [c = ref] { \
        if (c) c->Op();           \
    }

// An animator whose default state "In" plays the effect and then rests, so
// the first enabling plays it as the trigger "In" does later.
platform::AnimatorElement effectAnimator(float inLength, platform::AnimationLook look) {
    platform::AnimatorElement a;
    a.states = {{"In", inLength, "Idle"}, {"Idle", 0.f, ""}};
    a.look = std::move(look);
    return a;
}

// Progress through the state "In", 0 to 1; 1 at rest.
float progress(const platform::AnimState& s, float t) {
    if (s.name != "In" || s.length <= 0.f) return 1.f;
    return std::clamp(t / s.length, 0.f, 1.f);
}

// Rises (or, going down, falls) from where it was built and fades out, for
// the coin effects.
platform::AnimationLook riseAndFade(Vec2 home, float rise) {
    return [home, rise](Node n, const platform::AnimState& s, float t) {
        float k = progress(s, t);
        float eased = s.name == "In" ? 1.f - (1.f - k) * (1.f - k) : 0.f;
        n.setLocalPosition({home.x, home.y + rise * eased});
        float alpha = k < 0.25f ? k / 0.25f : 1.f - (k - 0.25f) / 0.75f;
        if (s.name != "In") alpha = 0.f;
        if (platform::ImageElement* i = n.image()) i->alpha = alpha;
        if (platform::TextElement* x = n.text()) x->alpha = alpha;
    };
}

// Grows past its size and settles back; children that fill it grow along.
platform::AnimationLook pop(float from, std::vector<std::pair<std::string, Vec2>> sizes) {
    return [from, sizes](Node n, const platform::AnimState& s, float t) {
        float k = progress(s, t);
        // Ease out with an overshoot of about a tenth.
        float c = 1.7f, u = k - 1.f;
        float scale = from + (1.f - from) * (1.f + (c + 1.f) * u * u * u + c * u * u);
        for (const auto& [path, size] : sizes) {
            Node target = path.empty() ? n : n.child(path);
            target.setSize(size * scale);
        }
    };
}

// Shakes sideways, dying down, for a refusal.
platform::AnimationLook shake(Vec2 home) {
    return [home](Node n, const platform::AnimState& s, float t) {
        float k = progress(s, t);
        float dx = std::sin(k * 6.f * 2.f * 3.14159265f) * 18.f * (1.f - k);
        n.setLocalPosition({home.x + dx, home.y});
    };
}

// ---- The game screen ----------------------------------------------------------------------------

struct Refs {
    platform::Ref<GameController> gc;
    platform::Ref<AdviceAndOther> aao;
    platform::Ref<AllSymbolsScr> letters;
    platform::Ref<MainMenu> menu;
    platform::Ref<ProgressScreen> progress;
};

// Back, level label, balance and the add-diamonds button.
void buildTopBar(Scene& s, Node bgGame, GameController& gc, const Refs& r) {
    Node bar = panelImage(s, bgGame, "TopBar", {0.f, 870.f}, {1080.f, 180.f}, theme::kBar);
    bar.image()->extends = true;  // on up to a tall screen's top edge
    button(s, bar, "BackButton", {-460.f, 0.f}, {kCloseSide, kCloseSide}, "<",
           OPERATION(r.menu, BackToMenu), theme::kButtonDark, 64.f);
    gc.NumberQ = label(s, bar, "NumberQ", {-215.f, 0.f}, {330.f, 110.f}, levelLabel(0), 60.f);
    panelImage(s, bar, "Diamond", {150.f, 0.f}, {80.f, 80.f}, theme::kDiamond, "ui/diamond");
    gc.ScoreText = label(s, bar, "ScoreText", {285.f, 0.f}, {180.f, 110.f}, "0", 60.f);
    gc.ScoreText.text()->align = platform::TextAlign::Left;
    button(s, bar, "AddAlmazButton", {455.f, 0.f}, {120.f, 120.f}, "+", OPERATION(r.aao, AddAlmaz),
           theme::kButtonGreen, 72.f);
}

// What the balance gains and pays, shown where the player looks.
void buildCoinEffects(Scene& s, Node bgGame, GameController& gc) {
    // Diamonds won by a video rise over the board, where the player looks when
    // the advert ends, with what they are worth.
    gc.InCoinEffect = panelImage(s, bgGame, "InCoinEffect", {0.f, 200.f}, {300.f, 130.f},
                                 theme::kButtonDark, "ui/button");
    gc.InCoinEffect.image()->alpha = 0.f;
    gc.InCoinEffect.setOrder(layers::kCoinEffects);
    panelImage(s, gc.InCoinEffect, "Diamond", {-75.f, 0.f}, {90.f, 90.f}, theme::kDiamond,
               "ui/diamond");
    label(s, gc.InCoinEffect, "Amount", {45.f, 0.f}, {150.f, 110.f},
          GameController::prizeLabel(GameController::kRaisedPrize), 80.f, theme::kGold);
    gc.InCoinEffect.addAnimator(
        effectAnimator(0.8f, riseAndFade(gc.InCoinEffect.localPosition(), 160.f)));

    // The price paid rises on a red pill over the board, where the player's
    // eye is when a hint is bought, not up at the balance.
    gc.OutCoinEffect = panelImage(s, bgGame, "OutCoinEffect", {0.f, -120.f}, {240.f, 110.f},
                                  theme::kCostPlate, "ui/button");
    platform::TextElement cost;
    cost.maxSize = 64.f;
    cost.color = theme::kCost;
    cost.bold = true;
    gc.OutCoinEffect.addText(cost);
    gc.OutCoinEffect.image()->alpha = 0.f;
    gc.OutCoinEffect.setOrder(layers::kCoinEffects);
    gc.OutCoinEffect.addAnimator(
        effectAnimator(1.0f, riseAndFade(gc.OutCoinEffect.localPosition(), 140.f)));
}

// The picture, its frame and the cover grid over it; under them the
// openings indicator and the hint button.
void buildPictureAndCover(Scene& s, Node bgGame, GameController& gc, Vandakner& cover,
                          const Refs& r) {
    gc.PicsGameObj = make(s, bgGame, "PicsGameObj", {0.f, 270.f}, {880.f, 880.f});
    gc.Ramka = panelImage(s, gc.PicsGameObj, "Ramka", {0.f, 0.f}, {880.f, 880.f}, theme::kFrame,
                          "ui/frame");
    gc.Nkary = panelImage(s, gc.PicsGameObj, "Nkary", {0.f, 0.f}, {800.f, 800.f}, theme::kPicture);
    gc.VandakOpshi2 = make(s, gc.PicsGameObj, "VandakOpshi2", {0.f, 0.f}, {800.f, 800.f});
    gc.VandakOpshi2.addGrid({160.f, 160.f, platform::GridAlign::TopLeft});
    for (int i = 0; i < kCellCount; ++i) {
        Node cell = panelImage(s, gc.VandakOpshi2, "Kletka" + std::to_string(i), {0.f, 0.f},
                               {160.f, 160.f}, theme::coverCell(i), "ui/cell");
        cell.addHit({true, 160.f, 160.f});
        if (i >= 25) cell.hide();  // a 5 x 5 level shows cells 0 to 24 only
        gc.Vandak2.push_back(cell);
    }

    cover.CountVandak = panelImage(s, bgGame, "CountVandak", {-370.f, -250.f}, {260.f, 110.f},
                                   theme::kButtonDark, "ui/button");
    cover.CountVandak.addAnimator(effectAnimator(0.5f, shake(cover.CountVandak.localPosition())));
    panelImage(s, cover.CountVandak, "Eye", {-60.f, 0.f}, {80.f, 80.f}, theme::kText, "ui/eye");
    gc.VandakBaceluqanakyText = label(s, cover.CountVandak, "VandakBaceluqanakyText", {50.f, 0.f},
                                      {110.f, 90.f}, "5", 60.f);
    button(s, bgGame, "AdviceButton", {370.f, -250.f}, {300.f, 110.f}, "მინიშნება",
           OPERATION(r.aao, Advice), theme::kButtonGold, 44.f);
}

// The answer slots, laid out by the grid of "CurrSymbols", and the 14 letter
// tiles in two rows of seven under them.
void buildAnswerAndKeyboard(Scene& s, Node bgGame, GameController& gc) {
    gc.AddPustVandak = make(s, bgGame, "CurrSymbols", {0.f, -400.f}, {1000.f, 100.f});
    gc.AddPustVandak.addGrid({75.f, 75.f, platform::GridAlign::Center});
    // The game sizes slots in the grid's own units; on screen they are drawn
    // larger, 75 units becoming about 41 dp on a phone, and eleven of the
    // smallest still fit inside the margins.
    gc.AddPustVandak.setScale(kAnswerScale);
    gc.PustVandakPrefab = [](Scene& scene, Node parent) {
        std::string name = "CurrSymbolsObj" + std::to_string(parent.children().size());
        Node slot =
            panelImage(scene, parent, name, {0.f, 0.f}, {75.f, 75.f}, theme::kSlot, "ui/slot");
        slot.addHit({true, 75.f, 75.f});
        platform::TextElement t;
        t.maxSize = 56.f;
        t.color = theme::kSlotText;
        t.bold = true;
        Node text = make(scene, slot, "Text", {0.f, 0.f}, {70.f, 70.f});
        text.addText(t);
        return slot;
    };

    // Placed by hand, not by a grid: a tile that leaves the keyboard keeps its place.
    // Low enough that the success banner, up where it rests, covers the top row whole.
    Node keyboard = make(s, bgGame, "Keyboard", {0.f, -632.f}, {1000.f, 290.f});
    for (int i = 0; i < kTileCount; ++i) {
        float x = static_cast<float>(i % 7 - 3) * 140.f;
        float y = i < 7 ? 72.f : -72.f;
        Node tile = panelImage(s, keyboard, "SymbolObj" + std::to_string(i), {x, y}, {130.f, 130.f},
                               theme::kTile, "ui/tile");
        tile.addHit({true, 130.f, 130.f});
        // A little above the middle: the tile's lip takes the bottom of its plate.
        label(s, tile, "Text", {0.f, 5.f}, {120.f, 110.f}, "-", 76.f, theme::kTileText);
        gc.Klavyaturan.push_back(tile);
    }
}

// The success image over the board and the success banner below it.
void buildSuccess(Scene& s, Node bgGame, GameController& gc, const Refs& r) {
    // Under the picture's frame, between the openings count and the hint
    // button, so the picture just uncovered stays in view.
    r.aao->RightImage = panelImage(s, bgGame, "RightImage", {0.f, -250.f}, {432.f, 162.f},
                                   theme::kSuccess, "ui/ribbon");
    label(s, r.aao->RightImage, "Text", {0.f, 2.f}, {300.f, 92.f}, "სწორია!", 72.f,
          theme::kButtonText);
    r.aao->RightImage.addAnimator(
        effectAnimator(0.6f, pop(0.5f, {{"", {432.f, 162.f}}, {"Text", {300.f, 92.f}}})));
    r.aao->RightImage.hide();

    // Resting up it reaches the canvas's bottom edge, and from there on
    // down to a taller screen's.
    Node right = panelImage(s, bgGame, "Right", {0.f, GameController::kBannerDown},
                            {1080.f, kBannerHeight}, theme::kBanner, "ui/banner");
    right.setPivot({0.5f, 1.f});  // placed by its top edge
    right.addHit({true, 1080.f, kBannerHeight});
    right.image()->reachesBottom = true;
    // All of it above the bottom advert banner (150 high), which Play shows
    // while this banner may still be in: the advance button ends 23 above it.
    gc.PrizeN = label(s, right, "Prize", {-250.f, -85.f}, {300.f, 120.f},
                      GameController::prizeLabel(GameController::kPrize), 88.f, theme::kGold);
    gc.PrizeText = gc.PrizeN;
    panelImage(s, gc.PrizeN, "Diamond", {115.f, 0.f}, {72.f, 72.f}, theme::kDiamond, "ui/diamond");
    gc.PrizeN.addAnimator(effectAnimator(0.5f, pop(0.6f, {{"", {300.f, 120.f}}})));
    make(s, right, "Double10", {0.f, -85.f}, {300.f, 120.f});
    gc.DublTen = button(s, right, "DublTen", {250.f, -85.f}, {400.f, 120.f}, "ვიდეო ×10",
                        OPERATION(r.gc, DubleTenAds), theme::kButtonGreen, 48.f);
    button(s, right, "NextButton", {0.f, -235.f}, {560.f, 140.f}, "შემდეგი",
           OPERATION(r.gc, NextTeam), theme::kButtonGold, 60.f);
}

// The game screen's board. Siblings of one order draw as they were made, so
// this order is the order on screen, the coin effects' raised order aside.
void buildBoard(Scene& s, Node bgGame, GameController& gc, Vandakner& cover, const Refs& r) {
    buildTopBar(s, bgGame, gc, r);
    buildCoinEffects(s, bgGame, gc);
    buildPictureAndCover(s, bgGame, gc, cover, r);
    buildAnswerAndKeyboard(s, bgGame, gc);
    buildSuccess(s, bgGame, gc, r);
}

void buildVictory(Scene& s, Node game, GameController&, const Refs& r) {
    Node victory =
        panelImage(s, game, "Victory", {-kOffScreen, 0.f}, {1080.f, 1920.f}, theme::kVictoryBg);
    victory.addHit({true, 1080.f, 1920.f});
    victory.image()->extends = true;
    panelImage(s, victory, "ChempionImage", {0.f, 260.f}, {720.f, 720.f}, theme::kTrophy);
    label(s, victory, "VictoryTitle", {0.f, 760.f}, {960.f, 180.f}, "გილოცავთ!", 110.f,
          theme::kGold);
    label(s, victory, "VictoryText", {0.f, -240.f}, {960.f, 200.f}, "ყველა სურათი გამოიცანით", 56.f,
          theme::kText, false);
    button(s, victory, "VictoryMenuButton", {0.f, -520.f}, {560.f, 160.f}, "მენიუ",
           OPERATION(r.menu, BackToMenu), theme::kButtonGold, 60.f);
}

void buildMenu(Scene& s, Node menu, GameController& gc, const Refs& r) {
    Node bg = panelImage(s, menu, "BgMenu", {0.f, 0.f}, {1080.f, 1920.f}, theme::kMenuBg);
    bg.addHit({true, 1080.f, 1920.f});
    bg.image()->extends = true;
    label(s, bg, "Title", {0.f, 560.f}, {960.f, 240.f}, "სურათი", 170.f, theme::kGold);
    label(s, bg, "Subtitle", {0.f, 400.f}, {960.f, 90.f}, "გამოიცანი სიტყვა სურათით", 48.f);
    button(s, bg, "PlayButton", {0.f, 100.f}, {600.f, 180.f}, "თამაში", OPERATION(r.menu, Play),
           theme::kButtonGold, 76.f);
    button(s, bg, "RateButton", {0.f, -120.f}, {600.f, 140.f}, "შეფასება",
           OPERATION(r.menu, Rating));
    button(s, bg, "OtherGamesButton", {0.f, -290.f}, {600.f, 140.f}, "სხვა თამაშები",
           OPERATION(r.menu, OtherGames));
    button(s, bg, "ExitButton", {0.f, -460.f}, {600.f, 140.f}, "გასვლა",
           OPERATION(r.menu, ExitButton), theme::kButtonDark);
    Node sound = button(s, bg, "SoundButton", {410.f, 830.f}, {140.f, 140.f}, "",
                        OPERATION(r.gc, Mute), theme::kButtonDark);
    gc.SoundOn =
        panelImage(s, sound, "SoundOn", {0.f, 0.f}, {96.f, 96.f}, theme::kText, "ui/sound-on");
    gc.SoundOff =
        panelImage(s, sound, "SoundOff", {0.f, 0.f}, {96.f, 96.f}, theme::kText, "ui/sound-off");
    // Beside the sound toggle: the progress screen, drawn as a rising bar chart.
    Node progress = button(s, bg, "ProgressButton", {250.f, 830.f}, {140.f, 140.f}, "",
                           OPERATION(r.progress, OpenProgress), theme::kButtonDark);
    for (int i = 0; i < 3; ++i) {
        const float h = 34.f + 24.f * static_cast<float>(i);
        Node bar = panelImage(s, progress, "Bar" + std::to_string(i),
                              {-30.f + 30.f * static_cast<float>(i), -40.f}, {22.f, h},
                              i == 2 ? theme::kGold : theme::kText);
        bar.setPivot({0.5f, 0.f});  // standing on one line
    }
}

// A panel: a plate with a title, a message and its buttons, off screen at x.
Node panel(Scene& s, Node parent, std::string_view name, float x, float height,
           std::string_view title, std::string_view message) {
    Node p = panelImage(s, parent, name, {x, 0.f}, {920.f, height}, theme::kPanel, "ui/panel");
    p.addHit({true, 920.f, height});
    label(s, p, "Title", {0.f, height / 2.f - 100.f}, {760.f, 110.f}, title, 64.f, theme::kGold);
    if (!message.empty())
        label(s, p, "Message", {0.f, height / 2.f - 250.f}, {800.f, 160.f}, message, 44.f,
              theme::kText, false);
    return p;
}

void closeButton(Scene& s, Node p, float height, std::string operation, std::function<void()> f) {
    button(s, p, "CloseButton", {375.f, height / 2.f - 70.f}, {kCloseSide, kCloseSide}, "×",
           std::move(operation), std::move(f), theme::kButtonDark, 64.f);
}

void buildPanels(Scene& s, Node panels, const Refs& r) {
    Node dark = panelImage(s, panels, "BackgraundDark", {-kOffScreen, 0.f}, {1080.f, 1920.f},
                           theme::kBackdrop);
    dark.addHit({true, 1080.f, 1920.f});
    dark.image()->extends = true;

    // Each row with an icon of what it gives.
    auto hint = [&](Node p, std::string_view name, float y, std::string_view text, int price,
                    std::string_view icon, std::string op, std::function<void()> f) {
        Node b = button(s, p, name, {0.f, y}, {760.f, 150.f}, "", std::move(op), std::move(f));
        if (icon == "eye") {
            panelImage(s, b, "Icon", {-315.f, 0.f}, {80.f, 80.f}, theme::kText, "ui/eye");
        } else {
            Node tile = panelImage(s, b, "Icon", {-315.f, 0.f}, {84.f, 84.f},
                                   icon == "×" ? theme::kCostPlate : theme::kTile, "ui/tile");
            label(s, tile, "Text", {0.f, 3.f}, {74.f, 70.f}, icon, 44.f,
                  icon == "×" ? theme::kCost : theme::kTileText);
        }
        // One line: a long name shrinks rather than wrap beside its icon.
        label(s, b, "Label", {-40.f, 0.f}, {450.f, 70.f}, text, 44.f, theme::kButtonText);
        label(s, b, "Price", {245.f, 0.f}, {110.f, 110.f}, std::to_string(price), 52.f,
              theme::kGold);
        panelImage(s, b, "PriceDiamond", {330.f, 0.f}, {56.f, 56.f}, theme::kDiamond, "ui/diamond");
    };
    constexpr float kHintsHeight = 900.f;
    Node hints = panel(s, panels, "HushumMenu", -kOffScreen, kHintsHeight, "მინიშნებები", "");
    // What the player has to spend, beside the title; its number is the
    // balance as drawn, filled in by the motion.
    panelImage(s, hints, "BalanceDiamond", {-375.f, kHintsHeight / 2.f - 100.f}, {56.f, 56.f},
               theme::kDiamond, "ui/diamond");
    Node balance = label(s, hints, "Balance", {-275.f, kHintsHeight / 2.f - 100.f}, {140.f, 90.f},
                         "", 48.f, theme::kText);
    balance.text()->align = platform::TextAlign::Left;
    hint(hints, "HelpAddLetterButton", 190.f, "ასოს გახსნა", AllSymbolsScr::kPriceLetter, "ა",
         OPERATION(r.letters, HelpAddLetter));
    hint(hints, "HelpSolveWordButton", 20.f, "სიტყვის გახსნა", AllSymbolsScr::kPriceWord, "აბგ",
         OPERATION(r.letters, HelpSolveWord));
    hint(hints, "DellWrLetterButton", -150.f, "ზედმეტის წაშლა", AllSymbolsScr::kPriceRemoval, "×",
         OPERATION(r.letters, DellWrLetter));
    hint(hints, "GetWindowButton", -320.f, "ერთი უჯრის გახსნა", AllSymbolsScr::kPriceOpening, "eye",
         OPERATION(r.letters, GetWindow));
    closeButton(s, hints, kHintsHeight, OPERATION(r.aao, ExitAdvice));

    Node diamonds = panel(s, panels, "AvelacnelAlmazner", kOffScreen, 800.f, "ალმასები",
                          "ნახე ვიდეო და მიიღე 20 ალმასი");
    // The band above the button: what the video brings.
    panelImage(s, diamonds, "DiamondLeft", {-135.f, -25.f}, {90.f, 90.f}, theme::kDiamond,
               "ui/diamond");
    panelImage(s, diamonds, "DiamondRight", {135.f, -25.f}, {90.f, 90.f}, theme::kDiamond,
               "ui/diamond");
    panelImage(s, diamonds, "DiamondArt", {0.f, -5.f}, {150.f, 150.f}, theme::kDiamond,
               "ui/diamond");
    button(s, diamonds, "VideoButton", {0.f, -170.f}, {600.f, 160.f},
           "ვიდეო " + GameController::prizeLabel(GameController::kRaisedPrize),
           OPERATION(r.gc, AlmazMenuAds), theme::kButtonGreen, 56.f);
    closeButton(s, diamonds, 800.f, OPERATION(r.aao, ExitAddAlmaz));

    Node offline = panel(s, panels, "NoInternet", kOffScreen, 700.f, "ინტერნეტი არ არის",
                         "შეამოწმე კავშირი\nდა სცადე ხელახლა");
    button(s, offline, "OkButton", {0.f, -180.f}, {420.f, 140.f}, "კარგი",
           OPERATION(r.aao, ExitNoInternet));

    Node notReady = panel(s, panels, "AdsNotLoaded", kOffScreen, 700.f, "ვიდეო არ არის",
                          "ვიდეო ჯერ არ ჩაიტვირთა,\nსცადე მოგვიანებით");
    button(s, notReady, "OkButton", {0.f, -180.f}, {420.f, 140.f}, "კარგი",
           OPERATION(r.aao, ExitAdsNotLoaded));

    Node rate = panel(s, panels, "ReytingPlease", kOffScreen, 760.f, "მოგწონს თამაში?",
                      "შეგვაფასე,\nეს ძალიან დაგვეხმარება");
    button(s, rate, "RateButton", {0.f, -120.f}, {560.f, 150.f}, "შეფასება",
           OPERATION(r.menu, RatingPlease), theme::kButtonGold, 56.f);
    closeButton(s, rate, 760.f, OPERATION(r.aao, ExitReytingPlease));
}

// The progress screen, over the menu: the level reached, the pictures solved,
// the progress code and its entry, and the progress a code replaced.
void buildProgress(Scene& s, Node parent, const Refs& r) {
    ProgressScreen& p = *r.progress;
    p.Screen = panelImage(s, parent, "ProgressScreen", {kOffScreen, 0.f}, {1080.f, 1920.f},
                          theme::kMenuBg);
    p.Screen.addHit({true, 1080.f, 1920.f});
    p.Screen.image()->extends = true;
    Node sc = p.Screen;
    label(s, sc, "Title", {0.f, 830.f}, {640.f, 120.f}, "პროგრესი", 72.f, theme::kGold);
    button(s, sc, "ProgressBackButton", {-440.f, 830.f}, {kCloseSide, kCloseSide}, "<",
           OPERATION(r.progress, ExitProgress), theme::kButtonDark, 64.f);

    p.LevelText = label(s, sc, "LevelText", {-150.f, 690.f}, {360.f, 100.f}, levelLabel(0), 64.f,
                        theme::kGold);
    p.LevelText.text()->align = platform::TextAlign::Right;
    Node of = label(s, sc, "LevelOf", {190.f, 686.f}, {300.f, 80.f},
                    std::to_string(kLevelCount) + "-დან", 44.f, theme::kText, false);
    of.text()->align = platform::TextAlign::Left;
    Node bar = panelImage(s, sc, "LevelBar", {0.f, 595.f}, {900.f, 36.f}, theme::kBar);
    p.LevelBarFill = panelImage(s, bar, "LevelBarFill", {-450.f, 0.f}, {0.f, 36.f}, theme::kGold);
    p.LevelBarFill.setPivot({0.f, 0.5f});  // grows from the left

    label(s, sc, "SolvedTitle", {0.f, 515.f}, {900.f, 70.f}, "გამოცნობილი სურათები", 44.f);
    for (int i = 0; i < ProgressScreen::kSolvedShown; ++i) {
        const float x = -290.f + 290.f * static_cast<float>(i % 3);
        const float y = i < 3 ? 360.f : 60.f;
        Node thumb = button(
            s, sc, "Solved" + std::to_string(i), {x, y}, {230.f, 230.f}, "",
            "ShowSolved" + std::to_string(i),
            [c = r.progress, i] {
                if (c) c->ShowSolved(i);
            },
            theme::kFrame);
        panelImage(s, thumb, "Picture", {0.f, 0.f}, {204.f, 204.f}, theme::kPicture);
        label(s, thumb, "Word", {0.f, -146.f}, {270.f, 56.f}, "", 36.f);
        thumb.hide();
        p.Solved.push_back(thumb);
    }
    p.SolvedEmpty = label(s, sc, "SolvedEmpty", {0.f, 240.f}, {860.f, 120.f},
                          "ჯერ არცერთი სურათი არ გამოგიცნია", 44.f, theme::kText, false);
    p.SolvedBack = button(s, sc, "SolvedBackButton", {-475.f, 210.f}, {100.f, 200.f}, "<",
                          OPERATION(r.progress, SolvedPageBack), theme::kButtonDark, 72.f);
    p.SolvedOn = button(s, sc, "SolvedOnButton", {475.f, 210.f}, {100.f, 200.f}, ">",
                        OPERATION(r.progress, SolvedPageOn), theme::kButtonDark, 72.f);
    p.SolvedPage =
        label(s, sc, "SolvedPage", {0.f, -135.f}, {300.f, 56.f}, "", 36.f, theme::kText, false);

    label(s, sc, "CodeTitle", {0.f, -210.f}, {900.f, 64.f}, "პროგრესის კოდი", 44.f);
    p.CodeText = label(s, sc, "CodeText", {0.f, -310.f}, {980.f, 130.f}, "", 52.f, theme::kGold);
    p.CopyButton = button(s, sc, "CopyCodeButton", {-225.f, -455.f}, {420.f, 120.f}, "კოპირება",
                          OPERATION(r.progress, CopyCode), theme::kButton, 44.f);
    p.ShareButton = button(s, sc, "ShareCodeButton", {0.f, -455.f}, {300.f, 120.f}, "გაზიარება",
                           OPERATION(r.progress, ShareCode), theme::kButton, 44.f);
    p.EnterButton = button(s, sc, "EnterCodeButton", {225.f, -455.f}, {420.f, 120.f},
                           "კოდის შეყვანა", OPERATION(r.progress, EnterCode), theme::kButton, 44.f);
    p.StorageText =
        label(s, sc, "StorageText", {0.f, -585.f}, {960.f, 120.f}, "", 42.f, theme::kText, false);
    p.InstallButton =
        button(s, sc, "InstallButton", {0.f, -712.f}, {640.f, 120.f}, "თამაშის დაყენება",
               OPERATION(r.progress, InstallGame), theme::kButtonGreen, 44.f);
    p.RestoreButton =
        button(s, sc, "RestoreButton", {0.f, -838.f}, {760.f, 110.f}, "წინა პროგრესის დაბრუნება",
               OPERATION(r.progress, RestoreProgress), theme::kButtonDark, 40.f);
    p.Notice = label(s, sc, "ProgressNotice", {0.f, -925.f}, {980.f, 60.f}, "", 38.f, theme::kGold);
    p.ShareButton.hide();
    p.StorageText.hide();
    p.InstallButton.hide();
    p.RestoreButton.hide();

    // Over the screen: a picture seen large.
    p.Large = panelImage(s, sc, "SolvedLarge", {0.f, 0.f}, {1080.f, 1920.f}, theme::kGameBg);
    p.Large.addHit({true, 1080.f, 1920.f});
    p.Large.image()->extends = true;
    Node frame = panelImage(s, p.Large, "LargeFrame", {0.f, 120.f}, {960.f, 960.f}, theme::kFrame,
                            "ui/frame");
    p.LargePicture =
        panelImage(s, frame, "LargePicture", {0.f, 0.f}, {880.f, 880.f}, theme::kPicture);
    p.LargeWord =
        label(s, p.Large, "LargeWord", {0.f, -500.f}, {960.f, 150.f}, "", 96.f, theme::kGold);
    button(s, p.Large, "LargeBackButton", {-440.f, 830.f}, {kCloseSide, kCloseSide}, "<",
           OPERATION(r.progress, ExitLarge), theme::kButtonDark, 64.f);
    p.Large.hide();

    // The entry of a code, then what it holds, asked before anything changes.
    Node dim = panelImage(s, sc, "EntryBackdrop", {0.f, 0.f}, {1080.f, 1920.f}, theme::kBackdrop);
    dim.image()->extends = true;
    p.Entry = dim;
    p.Entry.addHit({true, 1080.f, 1920.f});
    Node entry = panel(s, dim, "CodeEntry", 0.f, 720.f, "კოდის შეყვანა", "");
    closeButton(s, entry, 720.f, OPERATION(r.progress, ExitEntry));
    Node field =
        panelImage(s, entry, "EntryField", {0.f, 90.f}, {840.f, 170.f}, theme::kSlot, "ui/slot");
    p.EntryText = label(s, field, "EntryText", {0.f, 0.f}, {800.f, 150.f}, "", 48.f, theme::kGold);
    p.EntryNotice =
        label(s, entry, "EntryNotice", {0.f, -60.f}, {840.f, 90.f}, "", 38.f, theme::kGold, false);
    button(s, entry, "ReadCodeButton", {0.f, -220.f}, {480.f, 130.f}, "წაკითხვა",
           OPERATION(r.progress, ReadCode), theme::kButtonGold, 52.f);
    p.Entry.hide();

    Node dim2 =
        panelImage(s, sc, "ConfirmBackdrop", {0.f, 0.f}, {1080.f, 1920.f}, theme::kBackdrop);
    dim2.image()->extends = true;
    dim2.addHit({true, 1080.f, 1920.f});
    p.Confirm = dim2;
    Node confirm = panel(s, dim2, "CodeConfirm", 0.f, 800.f, "პროგრესის ჩანაცვლება?", "");
    p.ConfirmText = label(s, confirm, "ConfirmText", {0.f, 90.f}, {820.f, 260.f}, "", 42.f,
                          theme::kText, false);
    button(s, confirm, "ConfirmImportButton", {0.f, -160.f}, {560.f, 130.f}, "ჩანაცვლება",
           OPERATION(r.progress, ConfirmImport), theme::kButtonGold, 52.f);
    button(s, confirm, "CancelImportButton", {0.f, -310.f}, {560.f, 120.f}, "გაუქმება",
           OPERATION(r.progress, CancelImport), theme::kButtonDark, 48.f);
    p.Confirm.hide();
}

// The template of the game: everything the player sees, and the components.
Node buildGame(Scene& s, Node parent) {
    Node canvas = make(s, parent, "Canvas", {0.f, 0.f}, {1080.f, 1920.f});

    // Creation order is the order of start and of the per-frame calls.
    GameController& gc = s.addComponent<GameController>(canvas);
    AdviceAndOther& aao = s.addComponent<AdviceAndOther>(canvas);
    AllSymbolsScr& letters = s.addComponent<AllSymbolsScr>(canvas);
    Vandakner& cover = s.addComponent<Vandakner>(canvas);
    // Before the menu: the back key is the screen's while it is up.
    ProgressScreen& progress = s.addComponent<ProgressScreen>(canvas);
    MainMenu& menu = s.addComponent<MainMenu>(canvas);
    s.addComponent<Motion>(canvas);  // last: it sees what the others did this frame
    Refs r{s.refTo(gc), s.refTo(aao), s.refTo(letters), s.refTo(menu), s.refTo(progress)};

    gc.Click = clipNamed("Click");
    gc.Coin = clipNamed("Coin");
    gc.Write = clipNamed("Write");
    gc.DelLetter = clipNamed("DelLetter");
    gc.Wrong = clipNamed("Wrong");
    gc.Right = clipNamed("Right");
    gc.Victory = clipNamed("Victory");
    gc.Bacelvandak = clipNamed("Bacelvandak");
    gc.NoCountOkno = clipNamed("NoCountOkno");

    gc.Opshi = make(s, canvas, "Opshi", {0.f, 0.f}, {1080.f, 1920.f});
    Node game = make(s, gc.Opshi, "Game", {0.f, 0.f}, {1080.f, 1920.f});
    Node bgGame =
        panelImage(s, game, "BgGame", {kOffScreen, 0.f}, {1080.f, 1920.f}, theme::kGameBg);
    bgGame.addHit({true, 1080.f, 1920.f});
    bgGame.image()->extends = true;
    buildBoard(s, bgGame, gc, cover, r);
    buildVictory(s, game, gc, r);
    // The menu draws above the game, so it covers even the victory screen.
    buildMenu(s, make(s, gc.Opshi, "Menu", {0.f, 0.f}, {1080.f, 1920.f}), gc, r);
    // Panels draw above everything: a notice left open stays closable.
    Node panels = make(s, gc.Opshi, "Panels", {0.f, 0.f}, {1080.f, 1920.f});
    buildPanels(s, panels, r);
    buildProgress(s, panels, r);
    return canvas;
}

}  // namespace

void buildScene(platform::Engine& engine) {
    Scene& s = engine.scene();
    Node entry = s.create("StartTheGame");
    s.addComponent<StartTheGame>(entry).Game = buildGame;
    Node sound = s.create("SoundSource");
    sound.setTag("Sound");
    s.awakePending();
}

}  // namespace surati

#undef OPERATION
