#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FrameList.h"

namespace surati::window {

// Code points of UTF-8 text (a malformed byte reads as U+FFFD).
std::u32string decodeUtf8(std::string_view utf8);

// The faces the game's texts are drawn in. No single face covers both
// Georgian and Latin letters, so a text is cut into runs, each drawn in the
// first face that has its letters.
class Fonts : public platform::FontMetrics {
  public:
    // The system's font folders.
    static std::vector<std::filesystem::path> systemDirs();
    // Null after saying on `err`, in one line, which font is missing.
    static std::unique_ptr<Fonts> open(
        std::ostream& err, const std::vector<std::filesystem::path>& dirs = systemDirs());
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The code points of `utf8` that no face can draw.
    std::u32string missing(std::string_view utf8, bool bold = false) const;

    // What the frame list fits texts with, in pixels at size px.
    platform::LineMetrics line(int px, bool bold) override;
    float width(std::string_view utf8, int px, bool bold) override;
    platform::Ink ink(std::string_view utf8, int px, bool bold) override;

    // One line of white text at size px, as tall as the face's line and with
    // its baseline the line's ascent below its top. Null for an empty text.
    // The caller frees it.
    SDL_Surface* renderLine(std::string_view utf8, int px, bool bold);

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
    Fonts() = default;
    TTF_Font* at(int face, int size);
    int faceFor(char32_t c, bool bold, int previous) const;
    std::vector<Run> runsOf(std::u32string_view text, bool bold, int size);
    SDL_Surface* drawLine(std::string_view utf8, int px, bool bold);
    static std::string lineKey(std::string_view utf8, int px, bool bold);
    void forgetMeasured();

    // Georgian, Latin, fallback; regular then bold.
    static constexpr int kScripts = 3;
    std::vector<Face> faces_;
    bool ttfStarted_ = false;
    // Lines drawn to measure their ink, by size, weight and text.
    static constexpr std::size_t kKeepMeasured = 256;
    std::map<std::string, SDL_Surface*> measured_;
};

}  // namespace surati::window
