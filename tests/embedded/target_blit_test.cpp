// sprite_blit.h on the processors it is made for: one program, built by
// arm-none-eabi-gcc for a Cortex-M0 (QEMU's micro:bit, -Os) and a Cortex-M3
// (QEMU's MPS2 AN385, -O2), draws a table of sprites made by carray (both
// forms and the palette form, swapped, 555, clipped on every side, whole and in bands of 1 and
// 16 rows, mirrored each way) from flash into a framebuffer and hands every frame to the host
// through semihosting. Each frame must be byte for byte the one the same
// program draws on the host, and show what sprtool topng shows.
// Exits 77 (skipped) where the cross compiler, newlib or QEMU is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "shown_sprite.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kFbWidth = 32, kFbHeight = 20;
constexpr uint16_t kBackground = 0x5A5A;  // the same swapped or not
// Inside, over each edge and corner, wholly outside; the large sprite at
// (-4, -3) is clipped on all four sides at once.
const std::pair<int, int> kPlaces[] = {{12, 6},  {-3, 6},  {29, 6}, {12, -2}, {12, 17}, {-3, -2}, {29, 17},
                                       {-4, -3}, {-50, 4}, {40, 0}, {0, 25},  {0, -30}, {31, 19}};
const int kBands[] = {0, 1, 16};  // rows a band: 0 for the whole framebuffer at once

std::vector<SpriteCase> spriteCases() {
    std::mt19937 random(30);
    const auto noise = [&](int w, int h, unsigned transparentOneIn) {
        return noisePixels(random, w, h, transparentOneIn);
    };
    // An ellipse in bands of one colour, as drawn art has, with odd pixels.
    std::vector<Pixel16> blob;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x) {
            const int dx = 2 * x - 13, dy = 2 * y - 9;
            const bool inside = dx * dx * 100 + dy * dy * 196 <= 100 * 196;
            blob.push_back(static_cast<Pixel16>(!inside ? 0 : (x * y) % 7 == 3 ? 0xFFFF : 0x1234 * (1 + y / 3)));
        }
    return {
        {"dot", 1, 1, {0xF800}},
        {"salt", 9, 7, noise(9, 7, 2)},
        {"blob", 14, 10, blob},
        {"wide", 40, 26, noise(40, 26, 3)},  // larger than the framebuffer
        {"clear", 5, 3, std::vector<Pixel16>(15, 0)},
        {"solid", 6, 6, std::vector<Pixel16>(36, 0x07E0)},
        {"bars", 37, 6, barPixels(37, 6)},  // runs of one colour coded as fills
    };
}

struct Variant {
    std::string prefix;
    std::vector<std::string> options;
    bool swapped, is555;
};

const Variant kVariants[] = {
    {"raw", {"--form", "raw"}, false, false},
    {"run", {"--form", "run"}, false, false},
    {"rawsw", {"--form", "raw", "--swap"}, true, false},
    {"runsw", {"--form", "run", "--swap"}, true, false},
    {"run555", {"--form", "run", "--555"}, false, true},
    {"pal", {"--form", "palette"}, false, false},
    {"palsw", {"--form", "palette", "--swap"}, true, false},
};

// A translation unit of its own for each variant's sprites.
std::string variantSource(const Variant& v, const std::vector<SpriteCase>& sprites) {
    std::ostringstream c;
    // The framebuffer's layout is the arrays'.
    c << "#define SPRITE_BLIT_SWAPPED " << v.swapped << "\n#define SPRITE_BLIT_555 " << v.is555 << "\n"
      << "#include \"" << v.prefix << ".h\"\n#include \"variants.h\"\n"
      << "static const sprite_image *const sprites[] = {";
    for (const SpriteCase& s : sprites) c << "&" << v.prefix << "_" << s.name << ", ";
    c << "};\n"
      << "void draw_" << v.prefix
      << "(uint16_t *to, int width, int top, int rows, int sprite, int x, int y, int flip) {\n"
      << "    if (top < 0 && flip == 0) sprite_blit(to, width, rows, sprites[sprite], x, y);\n"
      << "    else if (top < 0) sprite_blit_flip(to, width, rows, sprites[sprite], x, y, flip);\n"
      << "    else if (flip == 0) sprite_blit_band(to, width, top, rows, sprites[sprite], x, y);\n"
      << "    else sprite_blit_band_flip(to, width, top, rows, sprites[sprite], x, y, flip);\n"
      << "}\n";
    return c.str();
}

// The cases in order: each variant, sprite, place and band size; for each
// a frame: the background, the sprite drawn whole (sprite_blit) or band by
// band (sprite_blit_band into a buffer of its own, copied back). Guard
// words around the framebuffer and the band must stay as they were.
std::string driverSource(std::size_t spriteCount) {
    std::ostringstream c, variants;
    c << "#include <string.h>\n#include \"target.h\"\n#include \"variants.h\"\n"
      << "#define W " << kFbWidth << "\n#define H " << kFbHeight << "\n#define GUARD 8\n#define GUARD_WORD 0xA5A5u\n"
      << "static uint16_t fb_block[W * H + 2 * GUARD], band_block[16 * W + 2 * GUARD];\n"
      << "static const int places[][2] = {";
    for (auto [x, y] : kPlaces) c << "{" << x << ", " << y << "}, ";
    c << "};\nstatic const int bands[] = {";
    for (int b : kBands) c << b << ", ";
    c << "};\nstatic void (*const variants[])(uint16_t *, int, int, int, int, int, int, int) = {";
    for (const Variant& v : kVariants) c << "draw_" << v.prefix << ", ";
    c << "};\n"
      << "static void guard(uint16_t *block, size_t from, size_t to) { while (from < to) block[from++] = GUARD_WORD; "
         "}\n"
      << "static int guarded(const uint16_t *block, size_t from, size_t to) {\n"
      << "    for (; from < to; ++from) if (block[from] != GUARD_WORD) return 0;\n"
      << "    return 1;\n}\n"
      << "int main(void) {\n"
      << "    uint16_t *fb = fb_block + GUARD, *band = band_block + GUARD;\n"
      << "    size_t v, s, p, b, i;\n"
      << "    int top, flip, out = target_open(\"frames.bin\");\n"
      << "    if (out < 0) return 1;\n"
      << "    guard(fb_block, 0, GUARD), guard(fb_block, GUARD + W * H, W * H + 2 * GUARD), guard(band_block, 0, "
         "GUARD);\n"
      << "    for (v = 0; v < sizeof variants / sizeof variants[0]; ++v)\n"
      << "    for (s = 0; s < " << spriteCount << "; ++s)\n"
      << "    for (p = 0; p < sizeof places / sizeof places[0]; ++p)\n"
      << "    for (b = 0; b < sizeof bands / sizeof bands[0]; ++b)\n"
      << "    for (flip = 0; flip < 4; ++flip) {\n"
      << "        for (i = 0; i < W * H; ++i) fb[i] = 0x" << std::hex << kBackground << std::dec << ";\n"
      << "        if (bands[b] == 0) variants[v](fb, W, -1, H, (int)s, places[p][0], places[p][1], flip);\n"
      << "        for (top = 0; bands[b] != 0 && top < H; top += bands[b]) {\n"
      << "            const int rows = top + bands[b] <= H ? bands[b] : H - top;\n"
      << "            memcpy(band, fb + top * W, (size_t)rows * W * 2);\n"
      << "            guard(band_block, GUARD + (size_t)rows * W, 16 * W + 2 * GUARD);\n"
      << "            variants[v](band, W, top, rows, (int)s, places[p][0], places[p][1], flip);\n"
      << "            if (!guarded(band_block, 0, GUARD) ||\n"
      << "                !guarded(band_block, GUARD + (size_t)rows * W, 16 * W + 2 * GUARD)) return 2;\n"
      << "            memcpy(fb + top * W, band, (size_t)rows * W * 2);\n"
      << "        }\n"
      << "        if (!guarded(fb_block, 0, GUARD) || !guarded(fb_block, GUARD + W * H, W * H + 2 * GUARD)) return 3;\n"
      << "        if (target_write(out, fb, sizeof fb_block - 4 * GUARD) != 0) return 4;\n"
      << "    }\n"
      << "    target_close(out);\n"
      << "    return 0;\n}\n";
    return c.str();
}

std::string variantsHeader() {
    std::ostringstream h;
    h << "#include <stdint.h>\n";
    for (const Variant& v : kVariants)
        h << "void draw_" << v.prefix
          << "(uint16_t *to, int width, int top, int rows, int sprite, int x, int y, int flip);\n";
    return h.str();
}

struct Board {
    std::string machine, cpu, script, optimization;
};

const Board kBoards[] = {
    {"microbit", "cortex-m0", "microbit.ld", "-Os"},
    {"mps2-an385", "cortex-m3", "mps2.ld", "-O2"},
};

std::string sourcesOf(const std::string& first) {
    std::string sources = first + " driver.c";
    for (const Variant& v : kVariants) sources += " " + v.prefix + ".c";
    return sources;
}

class TargetBlit : public testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(TargetBlit, FramesOnCortexM0AndM3AreTheHostsAndWhatTopngShows) {
    const std::vector<SpriteCase> sprites = spriteCases();
    for (const Variant& v : kVariants) {
        const PixelFormat format = v.is555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
        ASSERT_TRUE(std::filesystem::create_directory(v.prefix));
        std::vector<std::string> args = {"carray"};
        for (const SpriteCase& s : sprites) {
            const std::string file = v.prefix + "/" + s.name + ".SPR";
            // For the palette form, of colours that its palette holds.
            const std::vector<Pixel16> pixels = v.options[1] == "palette" ? fewColours(s.pixels) : s.pixels;
            writeBytes(file, encodeSprite(v.options[1] == "raw" ? SpriteForm::Run : SpriteForm::Raw, pixels.data(),
                                          int16_t(s.width), int16_t(s.height), format));
            args.push_back(file);
        }
        args.insert(args.end(), {"-o", v.prefix + ".h", "--prefix", v.prefix + "_"});
        args.insert(args.end(), v.options.begin(), v.options.end());
        const ToolRun made = sprtool(args);
        ASSERT_EQ(made.code, 0) << made.err;
        std::ofstream(v.prefix + ".c") << variantSource(v, sprites);
    }
    std::ofstream("variants.h") << variantsHeader();
    std::ofstream("driver.c") << driverSource(sprites.size());
    const std::string embedded = EMBEDDED_DIR;
    const std::string warnings = " -std=c99 -Wall -Wextra -Werror -pedantic -I. -I" + embedded + " ";

    // The host's frames, under the sanitizers.
    ASSERT_EQ(std::system(("cc -O1 -fsanitize=address,undefined -fno-sanitize-recover=all" + warnings +
                           sourcesOf(embedded + "/host.c") + " -o host && ASAN_OPTIONS=detect_leaks=0 ./host")
                              .c_str()),
              0);
    const Bytes host = readBytes("frames.bin");
    const std::size_t fbBytes = std::size_t(kFbWidth * kFbHeight * 2);
    const std::size_t perVariant = sprites.size() * std::size(kPlaces) * std::size(kBands) * 4;
    ASSERT_EQ(host.size(), std::size(kVariants) * perVariant * fbBytes);

    for (const Board& board : kBoards) {
        SCOPED_TRACE(board.machine);
        const std::string elf = board.machine + ".elf";
        const std::string build = "arm-none-eabi-gcc -mcpu=" + board.cpu + " -mthumb " + board.optimization + warnings +
                                  "-nostartfiles --specs=nano.specs -L" + embedded + " -T " + embedded + "/" +
                                  board.script + " " + sourcesOf(embedded + "/startup.c") + " -o " + elf + " -lgcc";
        ASSERT_EQ(std::system(build.c_str()), 0) << build;
        ASSERT_TRUE(std::filesystem::create_directory(board.machine));
        const std::string run = "cd " + board.machine + " && timeout 120 qemu-system-arm -M " + board.machine +
                                " -nographic -monitor none -serial none -semihosting-config enable=on,target=native"
                                " -kernel ../" +
                                elf;
        ASSERT_EQ(std::system(run.c_str()), 0) << run;
        const Bytes target = readBytes(board.machine + "/frames.bin");
        ASSERT_EQ(target.size(), host.size());
        for (std::size_t at = 0; at < host.size(); at += fbBytes)
            ASSERT_TRUE(
                std::equal(host.begin() + long(at), host.begin() + long(at + fbBytes), target.begin() + long(at)))
                << "frame " << at / fbBytes << " differs from the host's";
    }

    // And the host's frames are what topng shows.
    std::size_t at = 0;
    for (const Variant& v : kVariants)
        for (const SpriteCase& s : sprites) {
            ShownSprite shown;
            ASSERT_EQ(showSprite(v.prefix + "/" + s.name + ".SPR", v.is555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565,
                                 shown),
                      "");
            for (auto [x, y] : kPlaces)
                for (int rows : kBands)
                    for (int flip = 0; flip < 4; ++flip, at += fbBytes)
                        EXPECT_EQ(
                            frameMismatch(&host[at], kFbWidth, kFbHeight, shown, x, y, v.swapped, kBackground, flip),
                            "")
                            << v.prefix << "_" << s.name << " at " << x << "," << y << ", bands of " << rows
                            << ", flipped " << flip;
        }
}

// What the test needs that may not be installed, or "".
std::string missingTool() {
    for (const char* tool : {"arm-none-eabi-gcc", "qemu-system-arm"})
        if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0) return tool;
    // newlib: the compiler names a file it has with its path, one it lacks bare.
    if (std::system("arm-none-eabi-gcc -print-file-name=libc_nano.a | grep -q /") != 0) return "newlib";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (const std::string missing = missingTool(); !missing.empty()) {
        std::printf("skipped: %s is not installed (script/bootstrap --tests installs it)\n", missing.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
