#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace surati::window {

// A message box drawn with the game's own fonts, in the game's name, with one
// button: the desktop's own box draws with the X server's fonts, which may
// have no Georgian letters. Waits until it is answered (the button, Enter,
// Space, Escape or closing it). False when it could not be shown (no
// display, no fonts), so the caller can fall back to SDL's box.
bool showMessageBox(const std::string& text);

// `text` broken into lines no wider than `width` by `measure`: at its line
// breaks, then at spaces, a word wider than a line at its characters. An
// empty line stays, as the gap it stands for.
std::vector<std::string> wrapText(std::string_view text, float width,
                                  const std::function<float(std::string_view)>& measure);

}  // namespace surati::window
