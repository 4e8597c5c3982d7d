#pragma once

// Stand-ins for what a front end measures, so frame lists can be built and
// checked without fonts or picture files.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FrameList.h"

namespace platform::fakes {

// Every letter (code point) is half the size wide; lines are 1.25 sizes apart,
// the baseline one size down, the ink from 0.25 to 1.0 of the size. Letters
// made of spaces have no ink.
struct FakeFonts : FontMetrics {
    int asked = 0;
    static float letters(std::string_view s) {
        float n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    }
    LineMetrics line(int px, bool) override {
        ++asked;
        return {1.25f * static_cast<float>(px), static_cast<float>(px)};
    }
    float width(std::string_view s, int px, bool bold) override {
        ++asked;
        return letters(s) * static_cast<float>(px) / 2.f * (bold ? 1.2f : 1.f);
    }
    Ink ink(std::string_view s, int px, bool) override {
        ++asked;
        if (s.find_first_not_of(' ') == std::string_view::npos) return {};
        return {0.25f * static_cast<float>(px), static_cast<float>(px)};
    }
};

struct FakeSizes : PictureSizes {
    std::map<std::string, PixelSize, std::less<>> known;
    std::optional<PixelSize> size(std::string_view resource) override {
        auto it = known.find(resource);
        if (it == known.end()) return std::nullopt;
        return it->second;
    }
};

}  // namespace platform::fakes
