// The window's PNG reading and writing through libpng, checked against
// SDL_image as an independent decoder.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "RunScript.h"
#include "app/Program.h"
#include "app/window/Png.h"
#include "platform/Pictures.h"

namespace surati::testing {
namespace {

// Owns one surface and frees it when the scope ends, so an ASSERT that returns early leaks
// nothing. Null is allowed. It is not for copying: both copies would free the same surface.
struct Surface {
    SDL_Surface* s;
    explicit Surface(SDL_Surface* surface) : s(surface) {}
    ~Surface() {
        if (s) SDL_FreeSurface(s);
    }
};

// The pixels as ARGB8888 words, row by row, whatever the pitch.
std::vector<Uint32> argbPixels(SDL_Surface* surface) {
    Surface argb(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    std::vector<Uint32> out;
    if (!argb.s) return out;
    for (int y = 0; y < argb.s->h; ++y) {
        // The pitch counts bytes and may exceed 4 * w, so the row's address is worked out on a
        // byte pointer before the cast, and only w words are taken from it.
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(argb.s->pixels) + y * argb.s->pitch);
        out.insert(out.end(), row, row + argb.s->w);
    }
    return out;
}

TEST(Png, ReadsThePicturesAsSdlImageDoes) {
    const platform::Pictures pictures(findAssets());
    // Opaque, art with straight alpha, a level picture, the icons' white plate.
    for (const char* resource : {"Sprites/mainfon", "ui/button", "ui/sound-on", "ui/cell",
                                 "Sprites/Teams/0", "Sprites/Teams/414"}) {
        const std::filesystem::path file = pictures.file(resource);
        ASSERT_FALSE(file.empty()) << resource;
        Surface ours(window::loadPng(file));
        Surface theirs(IMG_Load(file.c_str()));
        ASSERT_TRUE(ours.s) << resource << ": " << SDL_GetError();
        ASSERT_TRUE(theirs.s) << resource;
        // Checked on the loaded surface itself, since argbPixels converts its input and would hide
        // another format.
        EXPECT_EQ(ours.s->format->format, SDL_PIXELFORMAT_ARGB8888) << resource;
        // The sizes must agree before the pixels are compared, because argbPixels returns one flat
        // list: 2 x 6 and 3 x 4 both give 12 words.
        ASSERT_EQ(ours.s->w, theirs.s->w) << resource;
        ASSERT_EQ(ours.s->h, theirs.s->h) << resource;
        EXPECT_TRUE(argbPixels(ours.s) == argbPixels(theirs.s)) << resource;
    }
}

TEST(Png, WritesWhatReadsBackPixelForPixelAndRefusesABrokenFile) {
    std::filesystem::path dir = makeTempDir();
    // Translucent, odd-sized, in another byte order than the one written.
    Surface src(SDL_CreateRGBSurfaceWithFormat(0, 7, 3, 32, SDL_PIXELFORMAT_ABGR8888));
    ASSERT_TRUE(src.s);
    auto* px = static_cast<Uint32*>(src.s->pixels);
    // With a pitch of 28 bytes this fills 7 * 3 = 21 pixels. Alpha runs from 3 to 243, so none is
    // fully clear or opaque, while red wraps past 255 (i = 7 gives 259, stored as 3).
    for (int i = 0; i < src.s->pitch / 4 * src.s->h; ++i)
        px[i] = SDL_MapRGBA(src.s->format, static_cast<Uint8>(i * 37), static_cast<Uint8>(255 - i),
                            static_cast<Uint8>(i * 11), static_cast<Uint8>(i * 12 + 3));
    std::string png;
    ASSERT_TRUE(window::encodePng(src.s, png)) << SDL_GetError();
    ASSERT_GT(png.size(), 8u);
    const std::filesystem::path file = dir / "round.png";
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before either decoder opens it.
    std::ofstream(file, std::ios::binary)
        .write(png.data(), static_cast<std::streamsize>(png.size()));
    Surface ours(window::loadPng(file));
    Surface theirs(IMG_Load(file.c_str()));
    ASSERT_TRUE(ours.s) << SDL_GetError();
    ASSERT_TRUE(theirs.s);
    EXPECT_TRUE(argbPixels(ours.s) == argbPixels(src.s));
    EXPECT_TRUE(argbPixels(theirs.s) == argbPixels(src.s));

    // Cut short, or not a PNG at all: no surface, and an error naming the file.
    for (const std::string& bytes : {png.substr(0, png.size() / 2), std::string("not a picture")}) {
        const std::filesystem::path bad = dir / "bad.png";
        std::ofstream(bad, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Cleared so that the name found below must come from this load and not from an earlier
        // error.
        SDL_ClearError();
        EXPECT_EQ(window::loadPng(bad), nullptr);
        EXPECT_NE(std::string(SDL_GetError()).find("bad.png"), std::string::npos) << SDL_GetError();
    }
    EXPECT_EQ(window::loadPng(dir / "missing.png"), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace surati::testing
