// The C arrays and the blitter, compiled as C99 by the system's compiler and
// run: every sprite drawn at every place, into framebuffers and into bands of
// rows, must show exactly what sprtool topng shows of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "sprtool/tool_io.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFbWidth = 23, kFbHeight = 17, kBandRows = 4;
constexpr uint16_t kBackground = 0x5A5A;  // the same swapped or not
const std::pair<int, int> kPlaces[] = {{0, 0}, {5, 3}, {-4, -2}, {20, 14}, {-30, 5}, {3, 16}, {22, -1}};

struct SpriteCase {
    std::string name;
    int width, height;
    std::vector<Pixel16> pixels;
};

std::vector<SpriteCase> spriteCases() {
    std::mt19937 random(7);
    const auto noise = [&](int w, int h, int transparentOneIn) {
        std::vector<Pixel16> p(std::size_t(w * h));
        for (auto& v : p) v = random() % unsigned(transparentOneIn) == 0 ? 0 : Pixel16(1 + random() % 0xFFFE);
        return p;
    };
    return {
        {"one", 1, 1, {0xF800}},
        {"clear", 6, 4, std::vector<Pixel16>(24, 0)},
        {"salt", 9, 7, noise(9, 7, 2)},
        {"larger", 40, 30, noise(40, 30, 3)},  // larger than the framebuffer
        {"solid", 5, 5, std::vector<Pixel16>(25, 0x07E0)},
    };
}

// The C program: for each sprite and place, the framebuffer after
// sprite_blit, then after drawing band by band with sprite_blit_band.
std::string program(const std::vector<SpriteCase>& sprites) {
    std::ostringstream c;
    c << "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include \"sprites.h\"\n"
      << "static uint16_t fb[" << kFbWidth * kFbHeight << "];\n"
      << "static void wipe(void) { int i; for (i = 0; i < " << kFbWidth * kFbHeight << "; ++i) fb[i] = 0x" << std::hex
      << kBackground << std::dec << "; }\n"
      << "int main(void) {\n    const sprite_image *all[] = {";
    for (const SpriteCase& s : sprites) c << "&" << s.name << ", ";
    c << "};\n    const int places[][2] = {";
    for (auto [x, y] : kPlaces) c << "{" << x << ", " << y << "}, ";
    c << "};\n    size_t s, p; int top;\n"
      << "    for (s = 0; s < sizeof all / sizeof all[0]; ++s)\n"
      << "        for (p = 0; p < sizeof places / sizeof places[0]; ++p) {\n"
      << "            wipe();\n"
      << "            sprite_blit(fb, " << kFbWidth << ", " << kFbHeight << ", all[s], places[p][0], places[p][1]);\n"
      << "            fwrite(fb, 2, sizeof fb / 2, stdout);\n"
      << "            wipe();\n"
      // Each band in a block of its own size, so that a write outside it
      // is caught by the address sanitizer.
      << "            for (top = 0; top < " << kFbHeight << "; top += " << kBandRows << ") {\n"
      << "                const int rows = top + " << kBandRows << " <= " << kFbHeight << " ? " << kBandRows << " : "
      << kFbHeight << " - top;\n"
      << "                uint16_t *band = (uint16_t *)malloc((size_t)rows * " << kFbWidth << " * 2);\n"
      << "                memcpy(band, fb + top * " << kFbWidth << ", (size_t)rows * " << kFbWidth << " * 2);\n"
      << "                sprite_blit_band(band, " << kFbWidth << ", top, rows, all[s], places[p][0], places[p][1]);\n"
      << "                memcpy(fb + top * " << kFbWidth << ", band, (size_t)rows * " << kFbWidth << " * 2);\n"
      << "                free(band);\n"
      << "            }\n"
      << "            fwrite(fb, 2, sizeof fb / 2, stdout);\n"
      << "        }\n    return 0;\n}\n";
    return c.str();
}

class CArray : public testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(CArray, EveryPixelIsWhatTopngShowsAtEveryPlace) {
    const std::vector<SpriteCase> sprites = spriteCases();
    struct Variant {
        std::vector<std::string> options;
        bool is555, swapped;
    };
    const Variant variants[] = {
        {{"--form", "raw"}, false, false},          {{"--form", "run"}, false, false},
        {{"--form", "raw", "--swap"}, false, true}, {{"--form", "run", "--swap", "--555"}, true, true},
        {{"--form", "run", "--555"}, true, false},
    };
    std::ofstream("main.c") << program(sprites);
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::PrintToString(v.options));
        const PixelFormat format = v.is555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
        std::vector<std::string> args = {"carray"};
        for (const SpriteCase& s : sprites) {
            // Files in the other form than the arrays, so that --form matters.
            writeBytes(s.name + ".SPR", encodeSprite(v.options[1] == "raw" ? SpriteForm::Run : SpriteForm::Raw,
                                                     s.pixels.data(), int16_t(s.width), int16_t(s.height), format));
            args.push_back(s.name + ".SPR");
        }
        args.insert(args.end(), {"-o", "sprites.h"});
        args.insert(args.end(), v.options.begin(), v.options.end());
        const ToolRun made = sprtool(args);
        ASSERT_EQ(made.code, 0) << made.err;
        // Under the address and undefined-behaviour sanitizers: the blitter
        // must never touch a pixel outside what it was given.
        ASSERT_EQ(std::system("cc -std=c99 -Wall -Wextra -Wpedantic -Werror -fsanitize=address,undefined "
                              "-fno-sanitize-recover=all main.c -o blit && ASAN_OPTIONS=detect_leaks=0 ./blit >fb.bin"),
                  0);
        ASSERT_EQ(std::system("c++ -x c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only main.c"), 0);
        const Bytes out = readBytes("fb.bin");
        const std::size_t fbBytes = std::size_t(kFbWidth * kFbHeight * 2);
        ASSERT_EQ(out.size(), sprites.size() * std::size(kPlaces) * 2 * fbBytes);

        std::size_t at = 0;
        for (const SpriteCase& s : sprites) {
            // What topng shows of the sprite file.
            std::vector<std::string> topng = {"topng", s.name + ".SPR", s.name + ".png"};
            if (v.is555) topng.push_back("--555");
            const ToolRun shown = sprtool(topng);
            image_files::RgbaImage png;
            std::string error;
            const bool hasPixels = shown.code == 0;
            if (hasPixels) {
                ASSERT_TRUE(image_files::readImage(s.name + ".png", 1u << 20, png, error)) << error;
            }
            for (auto [x, y] : kPlaces)
                for (int pass = 0; pass < 2; ++pass, at += fbBytes)
                    for (int fy = 0; fy < kFbHeight; ++fy)
                        for (int fx = 0; fx < kFbWidth; ++fx) {
                            const std::size_t i = at + std::size_t(fy * kFbWidth + fx) * 2;
                            uint16_t word = uint16_t(out[i] | (out[i + 1] << 8));
                            if (v.swapped) word = uint16_t((word >> 8) | (word << 8));
                            const int sx = fx - x, sy = fy - y;
                            const bool inside = hasPixels && sx >= 0 && sy >= 0 && sx < png.width && sy < png.height;
                            const uint8_t* p = inside ? &png.rgba[std::size_t(sy * png.width + sx) * 4] : nullptr;
                            if (p == nullptr || p[3] == 0) {
                                ASSERT_EQ(word, kBackground) << s.name << " at " << x << "," << y << " pixel " << fx
                                                             << "," << fy << (pass ? " (bands)" : "");
                                continue;
                            }
                            uint8_t r, g, b;
                            expandPixel(format, word, r, g, b);
                            ASSERT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{p[0], p[1], p[2]}))
                                << s.name << " at " << x << "," << y << " pixel " << fx << "," << fy
                                << (pass ? " (bands)" : "");
                        }
        }
    }
}

TEST_F(CArray, NamesAreCIdentifiersAndCollisionsAreRefused) {
    const std::vector<Pixel16> red = {0xF800};
    for (const char* name : {"0.SPR", "hero-walk.SPR", "int.SPR", "a b.SPR", "a_b.spr"})
        writeBytes(name, encodeSprite(SpriteForm::Raw, red.data(), 1, 1, PixelFormat::Rgb565));
    const ToolRun made = sprtool({"carray", "0.SPR", "hero-walk.SPR", "int.SPR", "a b.SPR", "-o", "s.h", "--source",
                                  "s.c", "--section", ".rodata.sprites"});
    ASSERT_EQ(made.code, 0) << made.err;
    for (const char* name : {"sprite_0", "hero_walk", "sprite_int", "a_b"})
        EXPECT_NE(made.out.find(std::string(name) + "  1 x 1"), std::string::npos) << made.out;
    std::ofstream("use.c") << "#include \"s.h\"\nint main(void) { uint16_t fb[4] = {0};\n"
                              "sprite_blit(fb, 2, 2, &hero_walk, 1, 1); return fb[3] == 0xF800 ? 0 : 1; }\n";
    EXPECT_EQ(std::system("cc -std=c99 -Wall -Wextra -Wpedantic -Werror use.c s.c -o use && ./use"), 0);
    EXPECT_NE(readBytes("s.c").size(), 0u);
    const Bytes c = readBytes("s.h");
    EXPECT_NE(std::string(c.begin(), c.end()).find("section(\".rodata.sprites\")"), std::string::npos);

    const ToolRun clash = sprtool({"carray", "a b.SPR", "a_b.spr", "-o", "t.h"});
    EXPECT_EQ(clash.code, 1);
    EXPECT_NE(clash.err.find("would be named a_b, as another file's is"), std::string::npos) << clash.err;
    EXPECT_FALSE(fileExists("t.h"));
}

}  // namespace
