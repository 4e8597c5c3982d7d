/*
 * Lets the keyboard play by turning each key into a tap at the spot a finger would use, so the
 * game's own tap handling does the rest. typeKey() asks tapForKey() for a spot and puts a press
 * and release into the input, which the next frame consumes. Spots are given only for targets that
 * a hit test really reaches. KeyFocus adds a movable focus with a drawn ring: it remembers the
 * focused control and those after it, and passes on when that control stops taking taps.
 */
#include "answer/Typing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "answer/AllSymbolsScr.h"
#include "game/GameController.h"

namespace surati {

using platform::Node;

namespace {

// The Georgian phonetic layout: a..z, then the seven shifted keys that have
// letters of their own.
constexpr std::array<std::string_view, 26> kLatin = {
    "ა", "ბ", "ც", "დ", "ე", "ფ", "გ", "ჰ", "ი", "ჯ", "კ", "ლ", "მ",
    "ნ", "ო", "პ", "ქ", "რ", "ს", "ტ", "უ", "ვ", "წ", "ხ", "ყ", "ზ",
};
// A capital not listed in this table falls back to its lower-case letter in letterForKey().
struct Shifted {
    char key;
    std::string_view letter;
};
constexpr std::array<Shifted, 7> kShifted = {{
    {'W', "ჭ"},
    {'R', "ღ"},
    {'T', "თ"},
    {'S', "შ"},
    {'J', "ჟ"},
    {'Z', "ძ"},
    {'C', "ჩ"},
}};

// The code point of one UTF-8 character, or 0 when it is not exactly one.
char32_t codePoint(std::string_view s) {
    if (s.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    // The lead byte gives the length: one byte for ASCII, two or three for higher characters.
    // Four-byte forms and stray continuation bytes get 0 and are refused, as is a string with
    // bytes left over.
    const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 0;
    if (len == 0 || s.size() != len) return 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : (c & 0x0F);
    for (std::size_t i = 1; i < len; ++i) {
        const unsigned char d = static_cast<unsigned char>(s[i]);
        if ((d >> 6) != 0x2) return 0;
        // Each continuation byte adds six bits. For "ა", bytes E1 83 90, the value goes from 0x1
        // to 0x43 to 0x10D0.
        cp = (cp << 6) | (d & 0x3F);
    }
    // An over-long form is no character.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800)) return 0;
    return cp;
}

// A code point of the Basic Multilingual Plane in UTF-8.
std::string encode3(char32_t cp) {
    // Writes three bytes whatever the value, so cp must lie in U+0800..U+FFFF; a smaller one would
    // come out over-long. 0x10D0 gives E1 83 90.
    std::string s(3, '\0');
    s[0] = static_cast<char>(0xE0 | (cp >> 12));
    s[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

// Georgian letters live in U+10D0..U+10FF, their upper-case forms in
// U+1C90..U+1CBF, in the same order.
std::string_view letterOfGeorgian(char32_t cp) {
    // Built once and kept for the life of the program, because the function returns views into
    // these strings; a local string would leave the view dangling.
    static const std::array<std::string, 0x30> letters = [] {
        std::array<std::string, 0x30> a;
        for (char32_t i = 0; i < a.size(); ++i) a[i] = encode3(0x10D0 + i);
        return a;
    }();
    if (cp >= 0x10D0 && cp <= 0x10FF) return letters[cp - 0x10D0];
    // Both ranges hold 0x30 code points in step, so U+1C90 and U+10D0 both give index 0, the
    // letter "ა".
    if (cp >= 0x1C90 && cp <= 0x1CBF) return letters[cp - 0x1C90];
    return {};
}

// The spot of a tap on `target`, if a tap there reaches it: it is on the
// canvas and nothing lies over it.
std::optional<platform::Vec2> tapOn(platform::Engine& engine, const Node& target) {
    const platform::Vec2 p = target.worldRect().center();
    // A covering panel makes the hit test return another node, and then there is no tap. This
    // keeps keys from reaching what a finger could not.
    if (!platform::onCanvas(p) || !(engine.scene().hitTest(p) == target)) return std::nullopt;
    return p;
}

std::optional<platform::Vec2> tapForLetter(platform::Engine& engine, GameController& gc,
                                           std::string_view letter) {
    if (letter.empty()) return std::nullopt;
    for (const Node& tile : gc.Klavyaturan) {
        // Both tests are needed: a used tile has its hits off, while the hint that removes letters
        // hides tiles without changing their hit flag. The first match decides, even if it is
        // covered.
        if (tile.shown() && tile.hitEnabled() && letterOf(tile) == letter)
            return tapOn(engine, tile);
    }
    return std::nullopt;
}

std::optional<platform::Vec2> tapForBackspace(platform::Engine& engine, GameController& gc) {
    // A slot filled by the letter hint takes no taps; the last letter the
    // player placed is the one that goes.
    for (auto it = gc.CurrSymbols.rbegin(); it != gc.CurrSymbols.rend(); ++it) {
        if (it->hitEnabled() && !letterOf(*it).empty()) return tapOn(engine, *it);
    }
    return std::nullopt;
}

std::optional<platform::Vec2> tapForButton(platform::Engine& engine, std::string_view operation) {
    for (const Node& n : engine.scene().drawOrder()) {
        const platform::ButtonElement* b = n.button();
        if (b && b->operation == operation && n.visible()) return tapOn(engine, n);
    }
    return std::nullopt;
}

std::optional<platform::Vec2> tapForEnter(platform::Engine& engine, GameController& gc) {
    // After a win Enter goes on to the next level; before it, Enter presses Play where that button
    // is in view. With no such button the key does nothing.
    if (gc.win) return tapForButton(engine, "NextTeam");
    return tapForButton(engine, "Play");
}

bool contains(const std::vector<Node>& nodes, const Node& n) {
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
}

constexpr float kRingWidth = 10.f;

}  // namespace

std::string_view letterForKey(std::string_view character) {
    // The plain and shifted keys can differ: 'w' gives "წ" and 'W' gives "ჭ", while 'B' has no
    // entry of its own and gives "ბ" like 'b'. Other input is tried as Georgian, and anything else
    // yields an empty view, which tapForLetter() turns down.
    const char32_t cp = codePoint(character);
    if (cp >= 'a' && cp <= 'z') return kLatin[cp - 'a'];
    if (cp >= 'A' && cp <= 'Z') {
        for (const Shifted& s : kShifted)
            if (s.key == static_cast<char>(cp)) return s.letter;
        return kLatin[cp - 'A'];
    }
    return letterOfGeorgian(cp);
}

namespace {
// A control a tap could reach now.
bool takesTaps(platform::Engine& engine, GameController* gc, const Node& n) {
    // The cheap tests come first; the hit test in tapOn() runs only for nodes that pass as
    // controls. gc may be null, and then only buttons count.
    if (!n || !n.visible() || !n.hitEnabled()) return false;
    // A slot is a control while it holds a letter to give back.
    const bool control =
        n.button() || (gc && (contains(gc->Klavyaturan, n) || contains(gc->Vandak2, n) ||
                              (contains(gc->CurrSymbols, n) && !letterOf(n).empty())));
    return control && tapOn(engine, n);
}

bool takesTaps(platform::Engine& engine, const Node& n) {
    platform::Ref<GameController> gc = engine.scene().findComponent<GameController>();
    return takesTaps(engine, gc.get(), n);
}
}  // namespace

std::vector<Node> focusOrder(platform::Engine& engine) {
    std::vector<Node> order;
    platform::Ref<GameController> gc = engine.scene().findComponent<GameController>();
    for (const Node& n : engine.scene().drawOrder())
        if (takesTaps(engine, gc.get(), n)) order.push_back(n);
    // Rows first (y up), a few units apart counting as one row.
    std::stable_sort(order.begin(), order.end(), [](const Node& a, const Node& b) {
        const platform::Vec2 p = a.worldRect().center(), q = b.worldRect().center();
        if (std::abs(p.y - q.y) > 20.f) return p.y > q.y;
        return p.x < q.x;
    });
    return order;
}

std::string labelOf(const Node& control) {
    // The control's own text wins; otherwise the first direct child with text gives the label.
    // Deeper descendants are not searched.
    if (const std::string own = control.getText(); !own.empty()) return own;
    for (const Node& child : control.children())
        if (const std::string text = child.getText(); !text.empty()) return text;
    return {};
}

KeyFocus::KeyFocus() {
    // The ring lives in a scene of its own, so the hit tests and draw order read from the engine's
    // scene do not meet it. update() relies on the sides being made in this order.
    ring_ = scene_.create("KeyFocus", scene_.root());
    for (const char* name : {"Top", "Bottom", "Left", "Right"}) {
        Node side = scene_.create(name, ring_);
        side.addImage({{}, platform::Color::bytes(255, 214, 92), 1.f});
        sides_.push_back(side);
    }
    ring_.hide();
}

bool KeyFocus::move(platform::Engine& engine, int step) {
    const std::vector<Node> order = focusOrder(engine);
    const Node from = focused(engine).value_or(Node{});
    const auto at = std::find(order.begin(), order.end(), from);
    long next = 0;
    if (at == order.end()) {
        // With nothing focused, a forward step enters at the first control and a backward one at
        // the last. Of 5 controls, that is index 0 or 4.
        next = step > 0 ? 0 : static_cast<long>(order.size()) - 1;
    } else {
        next = (at - order.begin()) + step;
    }
    // Stepping past either end does not wrap: the focus is dropped and false returned, and the
    // next step enters afresh. An empty order lands here too, with next at 0 or -1.
    if (next < 0 || next >= static_cast<long>(order.size())) {
        node_ = {};
        after_.clear();
        update(engine);
        return false;
    }
    node_ = order[static_cast<std::size_t>(next)];
    // Keeps the controls that follow, in order, as the candidates for taking over the focus.
    after_.assign(order.begin() + next + 1, order.end());
    update(engine);
    return true;
}

namespace {
// Once the word is right the board takes no taps: a focus that goes then goes
// for good, so that Enter goes on to the next level.
bool won(platform::Engine& engine) {
    platform::Ref<GameController> gc = engine.scene().findComponent<GameController>();
    return gc && gc->win;
}
}  // namespace

// Answers without changing anything: when the remembered control takes no taps, the first live one
// after it stands in. follow() is what makes that change lasting.
std::optional<Node> KeyFocus::focused(platform::Engine& engine) const {
    if (!node_) return std::nullopt;
    if (takesTaps(engine, node_)) return node_;
    if (won(engine)) return std::nullopt;
    for (const Node& n : after_)
        if (takesTaps(engine, n)) return n;
    return std::nullopt;
}

void KeyFocus::focusOn(platform::Engine& engine, const Node& n) {
    const std::vector<Node> order = focusOrder(engine);
    const auto at = std::find(order.begin(), order.end(), n);
    node_ = n;
    // When n takes no taps now it is not in the order, and the earlier list of followers is kept.
    if (at != order.end()) after_.assign(at + 1, order.end());
}

void KeyFocus::pressed(platform::Engine& engine) {
    if (takesTaps(engine, node_)) focusOn(engine, node_);
}

void KeyFocus::follow(platform::Engine& engine) {
    if (!node_ || takesTaps(engine, node_)) return;
    if (won(engine)) {
        node_ = {};
        after_.clear();
        return;
    }
    // Only ever on to what followed the control when it was pressed: a
    // panel sliding away hands nothing to the screen under it.
    const auto next = std::find_if(after_.begin(), after_.end(),
                                   [&](const Node& n) { return takesTaps(engine, n); });
    // With no live follower, node_ is kept, so the focus returns if the control takes taps again.
    if (next == after_.end()) return;
    node_ = *next;
    // The new control and those skipped before it leave the list. From A, B, C with A dead and B
    // live, B gets the focus and C remains.
    after_.erase(after_.begin(), next + 1);
}

void KeyFocus::update(platform::Engine& engine) {
    std::optional<Node> n = focused(engine);
    if (!n) {
        ring_.hide();
        return;
    }
    const platform::Rect r = n->worldRect();
    // The ring lies just outside the control. For one of 100 by 60, w is 120 and h is 80; the top
    // strip is centred 35 above the middle and covers 30 to 40, beginning at the control's edge.
    const float w = r.width + 2 * kRingWidth, h = r.height + 2 * kRingWidth;
    ring_.setLocalPosition(r.center());
    // Both arrays follow the order of sides_: top, bottom, left, right.
    const platform::Vec2 at[] = {{0.f, (h - kRingWidth) / 2},
                                 {0.f, -(h - kRingWidth) / 2},
                                 {-(w - kRingWidth) / 2, 0.f},
                                 {(w - kRingWidth) / 2, 0.f}};
    const platform::Vec2 size[] = {
        {w, kRingWidth}, {w, kRingWidth}, {kRingWidth, h}, {kRingWidth, h}};
    for (std::size_t i = 0; i < sides_.size(); ++i) {
        sides_[i].setLocalPosition(at[i]);
        sides_[i].setSize(size[i]);
    }
    ring_.show();
}

std::optional<platform::Vec2> tapForKey(platform::Engine& engine, Key key,
                                        std::string_view character, KeyFocus* focus) {
    if (engine.paused()) return std::nullopt;
    platform::Ref<GameController> gc = engine.scene().findComponent<GameController>();
    if (!gc) return std::nullopt;
    if (focus && (key == Key::Enter || key == Key::Press)) {
        if (std::optional<Node> n = focus->focused(engine)) {
            focus->follow(engine);
            focus->pressed(engine);
            return n->worldRect().center();
        }
    }
    // Reached by Enter only when no control has the focus; Press has no meaning without one.
    switch (key) {
        case Key::Letter:
            return tapForLetter(engine, *gc, letterForKey(character));
        case Key::Backspace:
            return tapForBackspace(engine, *gc);
        case Key::Enter:
            return tapForEnter(engine, *gc);
        case Key::Next:
        case Key::Previous:
        case Key::Press:
            return std::nullopt;
    }
    return std::nullopt;
}

KeyStep typeKey(platform::Engine& engine, Key key, std::string_view character, KeyFocus* focus) {
    // Moving the focus puts nothing into the input, so it need not wait for a frame.
    if (key == Key::Next || key == Key::Previous) {
        if (!focus || engine.paused()) return KeyStep::Ignored;
        return focus->move(engine, key == Key::Next ? 1 : -1) ? KeyStep::Delivered
                                                              : KeyStep::Ignored;
    }
    platform::Input& in = engine.input();
    // The input holds one tap until a frame has taken it, and a second would overwrite it. The
    // caller is to run a frame and offer the key again. This comes before tapForKey(), which can
    // move the focus, so a key put off leaves the focus unchanged.
    if (in.pressed || in.released) return KeyStep::FrameFirst;
    std::optional<platform::Vec2> p = tapForKey(engine, key, character, focus);
    if (!p) return KeyStep::Ignored;
    in.press(*p);
    in.release(*p);
    return KeyStep::Delivered;
}

}  // namespace surati
