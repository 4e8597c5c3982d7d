/*
 * Measures and draws single lines of UTF-8 text with several font faces, since one face need not
 * hold both Georgian and Latin letters. Text is decoded, cut by runsOf() into runs of one face,
 * and then either summed for its width or blended onto a white-on-transparent surface. The faces
 * are shared and resized on demand, so a font's metrics hold until at() is asked for that face in
 * another size. ink() leaves its drawn surface in measured_, where renderLine() picks it up
 * instead of drawing again.
 */
#include "app/window/Fonts.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace surati::window {

namespace {

// A font stays open as long as the game: close-on-exec, so that the programs
// the game starts (the link opener) do not inherit it.
TTF_Font* openFont(const std::filesystem::path& file, int size) {
    std::FILE* fp = std::fopen(file.c_str(), "rbe");
    if (!fp) return nullptr;
    // From here the RWops owns the file and closes it, and TTF_OpenFontRW in turn owns the RWops,
    // even when it fails. That is why fclose is needed only when no RWops was made.
    SDL_RWops* rw = SDL_RWFromFP(fp, SDL_TRUE);
    if (!rw) {
        std::fclose(fp);
        return nullptr;
    }
    return TTF_OpenFontRW(rw, 1, size);
}

}  // namespace

namespace {

// Files by preference, per slot: Georgian, Latin, fallback; each regular and bold.
struct Slot {
    const char* what;
    std::vector<const char*> regular;
    std::vector<const char*> bold;
    bool required;
};

// The order is part of the contract: a slot's place here is its script number in faces_, which
// faceFor() relies on. Regular faces come first, and the bold ones follow kScripts later.
const std::vector<Slot>& slots() {
    static const std::vector<Slot> s = {
        {"Noto Sans Georgian",
         {"noto/NotoSansGeorgian-Regular.ttf"},
         {"noto/NotoSansGeorgian-Bold.ttf"},
         true},
        {"Noto Sans or DejaVu Sans",
         {"noto/NotoSans-Regular.ttf", "dejavu/DejaVuSans.ttf"},
         {"noto/NotoSans-Bold.ttf", "dejavu/DejaVuSans-Bold.ttf"},
         true},
        {"DejaVu Sans", {"dejavu/DejaVuSans.ttf"}, {"dejavu/DejaVuSans-Bold.ttf"}, false},
    };
    return s;
}

// The Unicode blocks Georgian, Georgian Extended (the capitals) and Georgian Supplement.
bool georgian(char32_t c) {
    return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF) ||
           (c >= 0x2D00 && c <= 0x2D2F);
}

// Packs six bits into each trailing byte. The letter U+10D0, for example, becomes E1 83 90.
std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Never fails: a malformed byte gives U+FFFD and decoding resumes at the very next byte, so a
// broken sequence cannot swallow a good character. The bytes E1 83 41 give two U+FFFD and then
// "A".
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
        // Neither a stray trailing byte nor a sequence cut off by the end of the text may be read
        // as a full character.
        if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out += ok ? cp : U'\uFFFD';
        i += ok ? static_cast<std::size_t>(len) : 1;
    }
    return out;
}

std::vector<std::filesystem::path> Fonts::systemDirs() {
    return {"/usr/share/fonts/truetype", "/usr/local/share/fonts/truetype"};
}

std::unique_ptr<Fonts> Fonts::open(std::ostream& err,
                                   const std::vector<std::filesystem::path>& dirs) {
    std::unique_ptr<Fonts> f(new Fonts());
    if (TTF_Init() != 0) {
        err << "surati: cannot start the font renderer: " << TTF_GetError() << '\n';
        return nullptr;
    }
    // Set only after TTF_Init succeeds, so that the destructor, which also runs on the early
    // returns, calls TTF_Quit just when it is due.
    f->ttfStarted_ = true;
    auto find = [&](const std::vector<const char*>& names) -> std::filesystem::path {
        std::error_code ec;
        // An earlier name wins over an earlier folder: the second choice of font is tried only
        // when no folder has the first.
        for (const char* name : names)
            for (const auto& dir : dirs)
                if (std::filesystem::is_regular_file(dir / name, ec)) return dir / name;
        return {};
    };
    for (int weight = 0; weight < 2; ++weight) {
        for (const Slot& slot : slots()) {
            std::filesystem::path file = find(weight == 0 ? slot.regular : slot.bold);
            // Without a bold file the regular one stands in, so bold text is still drawn.
            if (file.empty() && weight == 1) file = find(slot.regular);
            TTF_Font* font = file.empty() ? nullptr : openFont(file, 48);
            if (!font && slot.required) {
                err << "surati: font " << slot.what << " not found in "
                    << (dirs.empty() ? std::filesystem::path("(no folder)") : dirs.front())
                    << " (install fonts-noto-core and fonts-dejavu-core)\n";
                return nullptr;
            }
            // A missing optional font is stored as null rather than skipped, which keeps the later
            // faces at their expected index. The 48 must match the size the font was opened with,
            // because at() compares against it.
            f->faces_.push_back({font, 48});
        }
    }
    return f;
}

Fonts::~Fonts() {
    // Fonts are closed before TTF_Quit, which must come last.
    forgetMeasured();
    for (Face& face : faces_)
        if (face.font) TTF_CloseFont(face.font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* Fonts::at(int face, int size) {
    Face& f = faces_[static_cast<std::size_t>(face)];
    // Resizing throws away the font's cached glyphs, so it is done only when the size really
    // changes.
    if (f.font && f.size != size) {
        TTF_SetFontSize(f.font, size);
        f.size = size;
    }
    return f.font;
}

int Fonts::faceFor(char32_t c, bool bold, int previous) const {
    int base = bold ? kScripts : 0;
    auto has = [&](int face) {
        TTF_Font* font = faces_[static_cast<std::size_t>(face)].font;
        return font && TTF_GlyphIsProvided32(font, c);
    };
    // Spaces and marks stay in the run they are in when its face has them.
    if (previous >= 0 && (c == U' ' || c == U'.' || c == U',' || c == U'!' || c == U'?') &&
        has(previous))
        return previous;
    // Latin, fallback, then Georgian; a Georgian character starts with its own face instead. With
    // three scripts, a bold Georgian letter tries faces 3, 4 and 5.
    int order[kScripts] = {1, 2, 0};
    if (georgian(c)) order[0] = 0, order[1] = 1, order[2] = 2;
    for (int script : order)
        if (has(base + script)) return base + script;
    return -1;
}

std::u32string Fonts::missing(std::string_view utf8, bool bold) const {
    std::u32string out;
    for (char32_t c : decodeUtf8(utf8)) {
        if (c == U'\n') continue;
        // No previous face is passed, so each character is judged on its own and not by its
        // neighbours.
        if (faceFor(c, bold, -1) < 0) out += c;
    }
    return out;
}

// Text like "აბ, ok" gives two runs when the Georgian face has the comma and space: "აბ, " and
// "ok". Each run is measured at the given size as it is closed.
std::vector<Fonts::Run> Fonts::runsOf(std::u32string_view text, bool bold, int size) {
    std::vector<Run> runs;
    std::u32string current;
    int face = -1;
    auto flush = [&] {
        if (current.empty()) return;
        Run r{face < 0 ? (bold ? kScripts + 1 : 1) : face, encodeUtf8(current), 0};
        TTF_Font* font = at(r.face, size);
        int h = 0;
        if (font) TTF_SizeUTF8(font, r.utf8.c_str(), &r.width, &h);
        runs.push_back(std::move(r));
        current.clear();
    };
    for (char32_t c : text) {
        int f = faceFor(c, bold, face);
        // A character no face has joins the current run, or the Latin face when it opens the line,
        // so it never splits a run.
        if (f < 0) f = face < 0 ? (bold ? kScripts + 1 : 1) : face;  // drawn as the face's box
        if (f != face) {
            // The finished run must be closed while face still names the font it belongs to.
            flush();
            face = f;
        }
        current += c;
    }
    flush();
    return runs;
}

platform::LineMetrics Fonts::line(int px, bool bold) {
    platform::LineMetrics m;
    // Takes the tallest of the weight's faces whatever the text holds, so lines of one size and
    // weight share height and baseline.
    for (int script = 0; script < kScripts; ++script) {
        TTF_Font* font = at((bold ? kScripts : 0) + script, px);
        if (!font) continue;
        m.height = std::max(m.height, static_cast<float>(TTF_FontHeight(font)));
        m.ascent = std::max(m.ascent, static_cast<float>(TTF_FontAscent(font)));
    }
    return m;
}

float Fonts::width(std::string_view utf8, int px, bool bold) {
    int w = 0;
    for (const Run& r : runsOf(decodeUtf8(utf8), bold, px)) w += r.width;
    return static_cast<float>(w);
}

SDL_Surface* Fonts::renderLine(std::string_view utf8, int px, bool bold) {
    // A line whose ink was just measured is drawn from that very picture.
    if (auto it = measured_.find(lineKey(utf8, px, bold)); it != measured_.end()) {
        SDL_Surface* s = it->second;
        // Erased without being freed: the surface now belongs to the caller, and forgetMeasured()
        // must not free it too.
        measured_.erase(it);
        return s;
    }
    return drawLine(utf8, px, bold);
}

std::string Fonts::lineKey(std::string_view utf8, int px, bool bold) {
    // The letter after the size ends the number, so text starting with a digit cannot be mistaken
    // for part of it: "24b:7" is 24 pixels, bold, "7".
    return std::to_string(px) + (bold ? "b:" : "r:") + std::string(utf8);
}

SDL_Surface* Fonts::drawLine(std::string_view utf8, int px, bool bold) {
    std::vector<Run> runs = runsOf(decodeUtf8(utf8), bold, px);
    if (runs.empty() || px < 1) return nullptr;
    platform::LineMetrics m = line(px, bold);
    int width = 0;
    for (const Run& r : runs) width += r.width;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width),
                                                      std::max(1, static_cast<int>(m.height)), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white, so blending white runs onto it keeps the colour white.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    SDL_Color white{255, 255, 255, 255};
    int x = 0;
    for (const Run& r : runs) {
        TTF_Font* font = at(r.face, px);
        if (!font || r.utf8.empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, r.utf8.c_str(), white);
        if (!s) continue;
        // Runs of different faces share one baseline.
        SDL_Rect dst{x, static_cast<int>(m.ascent) - TTF_FontAscent(font), s->w, s->h};
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(s, nullptr, out, &dst);
        SDL_FreeSurface(s);
        x += r.width;
    }
    return out;
}

platform::Ink Fonts::ink(std::string_view utf8, int px, bool bold) {
    SDL_Surface* s = drawLine(utf8, px, bold);
    if (!s) return {};
    // Rows whose ink is more than faint: the edge of a letter's smoothing is not ink.
    platform::Ink ink{static_cast<float>(s->h), 0.f};
    const auto* p = static_cast<const Uint32*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            // Pitch is in bytes and a pixel is four, hence the division; the top byte of ARGB8888
            // is alpha.
            if ((p[y * (s->pitch / 4) + x] >> 24) > 24) {
                ink.top = std::min(ink.top, static_cast<float>(y));
                // One past the last inked row: ink on rows 10 to 29 gives top 10 and bottom 30.
                ink.bottom = static_cast<float>(y + 1);
                break;
            }
        }
    }
    // Kept for the drawing that usually follows; a few only, should none come.
    if (measured_.size() >= kKeepMeasured) forgetMeasured();
    auto [it, added] = measured_.emplace(lineKey(utf8, px, bold), s);
    // The same line measured twice without being drawn keeps its first surface, so the new one is
    // freed here.
    if (!added) SDL_FreeSurface(s);
    return ink.empty() ? platform::Ink{} : ink;
}

void Fonts::forgetMeasured() {
    for (auto& [key, surface] : measured_) SDL_FreeSurface(surface);
    measured_.clear();
}

}  // namespace surati::window
