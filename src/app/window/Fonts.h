#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Scene.h"

namespace surati::window {

// Code points of UTF-8 text (a malformed byte reads as U+FFFD).
std::u32string decodeUtf8(std::string_view utf8);

// The faces the game's texts are drawn in. No single face covers both
// Georgian and Latin letters, so a text is cut into runs, each drawn in the
// first face that has its letters.
class Fonts {
  public:
    // The system's font folders.
    static std::vector<std::filesystem::path> systemDirs();
    // Null after saying on `err`, in one line, which font is missing.
    static std::unique_ptr<Fonts> open(
        std::ostream& err, const std::vector<std::filesystem::path>& dirs = systemDirs());
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The code points of `utf8` that no face can draw.
    std::u32string missing(std::string_view utf8, bool bold = false) const;

    // White text fitted into a box of boxW x boxH pixels at the largest size
    // up to maxPx, wrapped at spaces when that lets it be larger; lines are
    // aligned as `align` says. Null for an empty text. The caller frees it.
    struct Fitted {
        SDL_Surface* surface = nullptr;
        int size = 0;
        // Rows of the surface that hold ink, first and one past the last: the
        // text is centred on them, so letters sit in the middle of a tile
        // whatever room the face keeps above and below them.
        int inkTop = 0;
        int inkBottom = 0;
    };
    Fitted render(std::string_view utf8, int maxPx, int boxW, int boxH, bool bold,
                  platform::TextAlign align);

  private:
    struct Face {
        TTF_Font* font = nullptr;
        int size = 0;
    };
    // One run of text drawn in one face.
    struct Run {
        int face = 0;
        std::string utf8;
        int width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    Fonts() = default;
    TTF_Font* at(int face, int size);
    int faceFor(char32_t c, bool bold, int previous) const;
    std::vector<Run> runsOf(std::u32string_view text, bool bold, int size);
    bool layout(const std::u32string& text, bool bold, int size, int boxW, int boxH,
                std::vector<Line>& lines, int& lineHeight, int& ascent);

    // Georgian, Latin, fallback; regular then bold.
    static constexpr int kScripts = 3;
    std::vector<Face> faces_;
    bool ttfStarted_ = false;
};

}  // namespace surati::window
