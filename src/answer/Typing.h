#pragma once

#include <optional>
#include <string_view>

#include "platform/Engine.h"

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
    Enter,      // the advance button, while the success banner is up
};

// Where the tap a key stands for lands, or nothing when no tap could do what
// the key asks: no tile on the keyboard carries the letter, nothing to give
// back, no banner, or something else (a panel, the menu) lies over the spot.
std::optional<platform::Vec2> tapForKey(platform::Engine& engine, Key key,
                                        std::string_view character = {});

enum class KeyStep {
    Ignored,     // the key stands for no tap now
    Delivered,   // the next frame sees its tap
    FrameFirst,  // the next frame holds a tap already: run it, then report the key again
};
// Puts the tap a key stands for into the next frame's input. The spot is
// chosen on the scene as it is, so a frame's earlier tap must have run first.
KeyStep typeKey(platform::Engine& engine, Key key, std::string_view character = {});

}  // namespace surati
