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

bool georgian(char32_t c) {
    return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF) ||
           (c >= 0x2D00 && c <= 0x2D2F);
}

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

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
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
    f->ttfStarted_ = true;
    auto find = [&](const std::vector<const char*>& names) -> std::filesystem::path {
        std::error_code ec;
        for (const char* name : names)
            for (const auto& dir : dirs)
                if (std::filesystem::is_regular_file(dir / name, ec)) return dir / name;
        return {};
    };
    for (int weight = 0; weight < 2; ++weight) {
        for (const Slot& slot : slots()) {
            std::filesystem::path file = find(weight == 0 ? slot.regular : slot.bold);
            if (file.empty() && weight == 1) file = find(slot.regular);
            TTF_Font* font = file.empty() ? nullptr : openFont(file, 48);
            if (!font && slot.required) {
                err << "surati: font " << slot.what << " not found in "
                    << (dirs.empty() ? std::filesystem::path("(no folder)") : dirs.front())
                    << " (install fonts-noto-core and fonts-dejavu-core)\n";
                return nullptr;
            }
            f->faces_.push_back({font, 48});
        }
    }
    return f;
}

Fonts::~Fonts() {
    for (Face& face : faces_)
        if (face.font) TTF_CloseFont(face.font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* Fonts::at(int face, int size) {
    Face& f = faces_[static_cast<std::size_t>(face)];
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
        if (faceFor(c, bold, -1) < 0) out += c;
    }
    return out;
}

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
        if (f < 0) f = face < 0 ? (bold ? kScripts + 1 : 1) : face;  // drawn as the face's box
        if (f != face) {
            flush();
            face = f;
        }
        current += c;
    }
    flush();
    return runs;
}

bool Fonts::layout(const std::u32string& text, bool bold, int size, int boxW, int boxH,
                   std::vector<Line>& lines, int& lineHeight, int& ascent) {
    lines.clear();
    lineHeight = 0;
    ascent = 0;
    for (int script = 0; script < kScripts; ++script) {
        TTF_Font* font = at((bold ? kScripts : 0) + script, size);
        if (!font) continue;
        lineHeight = std::max(lineHeight, TTF_FontHeight(font));
        ascent = std::max(ascent, TTF_FontAscent(font));
    }
    // Words are separated by spaces; a line break in the text is kept.
    std::vector<std::u32string> paragraphs(1);
    for (char32_t c : text) {
        if (c == U'\n')
            paragraphs.emplace_back();
        else
            paragraphs.back() += c;
    }
    for (const std::u32string& para : paragraphs) {
        std::u32string line;
        std::size_t start = 0;
        bool first = true;
        auto widthOf = [&](const std::u32string& s) {
            int w = 0;
            for (const Run& r : runsOf(s, bold, size)) w += r.width;
            return w;
        };
        auto emit = [&](const std::u32string& s) {
            Line l;
            l.runs = runsOf(s, bold, size);
            for (const Run& r : l.runs) l.width += r.width;
            lines.push_back(std::move(l));
        };
        while (start <= para.size()) {
            std::size_t end = para.find(U' ', start);
            if (end == std::u32string::npos) end = para.size();
            std::u32string word = para.substr(start, end - start);
            std::u32string candidate = first ? word : line + U' ' + word;
            if (!first && widthOf(candidate) > boxW) {
                emit(line);
                line = word;
            } else {
                line = candidate;
            }
            first = false;
            start = end + 1;
        }
        emit(line);
    }
    if (static_cast<int>(lines.size()) * lineHeight > boxH) return false;
    for (const Line& l : lines)
        if (l.width > boxW) return false;
    return true;
}

Fonts::Fitted Fonts::render(std::string_view utf8, int maxPx, int boxW, int boxH, bool bold,
                            platform::TextAlign align) {
    std::u32string text = decodeUtf8(utf8);
    if (text.empty() || maxPx < 1 || boxW < 1 || boxH < 1) return {};
    std::vector<Line> lines;
    int lineHeight = 0, ascent = 0;
    // The largest size that fits: fitting is monotonic in the size, so halve the range.
    int lo = 1, hi = maxPx, best = 1;
    if (layout(text, bold, hi, boxW, boxH, lines, lineHeight, ascent)) {
        best = hi;
    } else {
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (layout(text, bold, mid, boxW, boxH, lines, lineHeight, ascent)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    layout(text, bold, best, boxW, boxH, lines, lineHeight, ascent);

    int width = 1;
    for (const Line& l : lines) width = std::max(width, l.width);
    int height = std::max(1, static_cast<int>(lines.size()) * lineHeight);
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return {};
    // Transparent white, so blending white runs onto it keeps the colour white.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int x = align == platform::TextAlign::Left    ? 0
                : align == platform::TextAlign::Right ? width - l.width
                                                      : (width - l.width) / 2;
        int top = static_cast<int>(i) * lineHeight;
        for (const Run& r : l.runs) {
            TTF_Font* font = at(r.face, best);
            if (!font || r.utf8.empty()) continue;
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, r.utf8.c_str(), white);
            if (!s) continue;
            // Runs of different faces share one baseline.
            SDL_Rect dst{x, top + ascent - TTF_FontAscent(font), s->w, s->h};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(s, nullptr, out, &dst);
            SDL_FreeSurface(s);
            x += r.width;
        }
    }
    int inkTop = height, inkBottom = 0;
    const auto* px = static_cast<const Uint32*>(out->pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((px[y * (out->pitch / 4) + x] >> 24) > 24) {
                inkTop = std::min(inkTop, y);
                inkBottom = y + 1;
                break;
            }
        }
    }
    if (inkBottom <= inkTop) inkTop = 0, inkBottom = height;  // spaces only
    return {out, best, inkTop, inkBottom};
}

}  // namespace surati::window
