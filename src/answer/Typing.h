#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/Scene.h"

namespace surati {

// The physical keyboard. Every key stands for a tap a player could make, and
// is handed to the game as that tap, so it meets the same operations and
// guards (the hit test, `win`, the panels) and can do nothing a tap cannot.
// The front ends report keys through front::Session, which takes Escape as
// the back key and hands the others here.

// The Georgian letter one typed character stands for: a Georgian letter
// stands for itself (an upper-case one for its lower-case form), a Latin one
// for its letter in the Georgian phonetic layout; empty for anything else.
std::string_view letterForKey(std::string_view character);

enum class Key {
    Letter,     // a typed character, with its text
    Backspace,  // gives back the last letter that a slot tap could give back
    Enter,      // the focused control; else the advance button or the menu's play button
    Next,       // Tab: the keyboard focus to the next control a tap could reach
    Previous,   // Shift+Tab: to the one before
    Press,      // Space: the focused control
};

// The keyboard focus: one control of the screen (a button, a cover cell, a
// tile or a slot) that a tap could reach now, in reading order, and the
// ring drawn around it. A control that can no longer be tapped (an opened
// cell, a placed tile) hands it on to the next one after it in reading order
// that still can, so the player goes on from where they were. Each front end
// keeps one and draws its scene over the game's.
class KeyFocus {
  public:
    KeyFocus();

    // Moves the focus by one control (+1 Tab, -1 Shift+Tab). False when it
    // went past the last (or first) control and is now on none, so that a
    // page can let the browser's own focus move on.
    bool move(platform::Engine& engine, int step);
    // The focused control while a tap could still reach it; else the first
    // control after it that a tap reaches.
    std::optional<platform::Node> focused(platform::Engine& engine) const;
    // The focused control is pressed: what follows it is noted now, while
    // it still takes taps.
    void pressed(platform::Engine& engine);
    // Hands the focus on for good once its control takes no taps (after each
    // frame), so that it stays where it went even when that control takes
    // taps again.
    void follow(platform::Engine& engine);
    // Places the ring on the focused control, or hides it.
    void update(platform::Engine& engine);
    const platform::Scene& scene() const { return scene_; }

  private:
    platform::Scene scene_;
    platform::Node ring_;
    std::vector<platform::Node> sides_;
    void focusOn(platform::Engine& engine, const platform::Node& n);

    platform::Node node_;  // a handle into the game's scene: empty once that object is gone
    std::vector<platform::Node> after_;  // the controls after it, in reading order
};

// The controls a tap could reach now, in reading order (top to bottom, left
// to right).
std::vector<platform::Node> focusOrder(platform::Engine& engine);
// What a control says: its text, or its first child's with a text.
std::string labelOf(const platform::Node& control);

// Where the tap a key stands for lands, or nothing when no tap could do what
// the key asks: no tile on the keyboard carries the letter, nothing to give
// back, no banner, or something else (a panel, the menu) lies over the spot.
std::optional<platform::Vec2> tapForKey(platform::Engine& engine, Key key,
                                        std::string_view character = {}, KeyFocus* focus = nullptr);

enum class KeyStep {
    Ignored,     // the key stands for no tap now
    Delivered,   // the next frame sees its tap
    FrameFirst,  // the next frame holds a tap already: run it, then report the key again
};
// Puts the tap a key stands for into the next frame's input. The spot is
// chosen on the scene as it is, so a frame's earlier tap must have run first.
// Next and Previous move `focus` (nothing without one) and are Delivered
// when they did.
KeyStep typeKey(platform::Engine& engine, Key key, std::string_view character = {},
                KeyFocus* focus = nullptr);

}  // namespace surati
