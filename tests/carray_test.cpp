// The C arrays and the blitter, compiled as C99 by the system's compiler and
// run: every sprite drawn at every place, into framebuffers and into bands of
// rows, must show exactly what sprtool topng shows of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "shown_sprite.h"
#include "sprtool/image_files.h"
#include "sprtool/sprite_pixels.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The height is no multiple of the band on purpose of coverage: 17 rows give bands of four rows at
// 0, 4, 8 and 12 and one of a single row at 16, so a short last band is drawn as well as full
// ones. Keep that property when changing either number.
constexpr int kFbWidth = 23, kFbHeight = 17, kBandRows = 4;
constexpr uint16_t kBackground = 0x5A5A;  // the same swapped or not
// Where a sprite's top left corner goes. Unmirrored, {-4, -2} cuts it at the left and top edges,
// {20, 14} leaves room for three columns and three rows, {3, 16} for the last row alone, and {22,
// -1} for the last column without the sprite's first row. {-30, 5} hides sprites up to 30 wide,
// but columns 30 to 39 of the 40 wide one still show.
const std::pair<int, int> kPlaces[] = {{0, 0}, {5, 3}, {-4, -2}, {20, 14}, {-30, 5}, {3, 16}, {22, -1}};

// Each name serves twice: the test writes NAME.SPR and the C program refers to &NAME. A name added
// here must therefore be one that carray keeps unchanged; `int`, for example, would come out as
// sprite_int and the program would not build. The fixed seed makes the noise the same on each run,
// so a failure can be repeated.
std::vector<SpriteCase> spriteCases() {
    std::mt19937 random(7);
    // The engine is captured by reference, so each call goes on where the last one stopped. The
    // braced list below is evaluated from left to right, so a noise case put before another
    // changes the pixels of the later one.
    const auto noise = [&](int w, int h, int transparentOneIn) {
        return noisePixels(random, w, h, unsigned(transparentOneIn));
    };
    return {
        {"one", 1, 1, {0xF800}},
        {"clear", 6, 4, std::vector<Pixel16>(24, 0)},
        {"salt", 9, 7, noise(9, 7, 2)},
        {"larger", 40, 30, noise(40, 30, 3)},  // larger than the framebuffer
        {"solid", 5, 5, std::vector<Pixel16>(25, 0x07E0)},
        {"bars", 37, 6, barPixels(37, 6)},  // runs of one colour coded as fills
    };
}

// The C program: for each sprite, place and way of mirroring (none,
// across, down, both), the framebuffer after sprite_blit_flip, then after
// drawing band by band with sprite_blit_band_flip.
std::string program(const std::vector<SpriteCase>& sprites) {
    // The program's output is bare 16-bit words without any heading, ordered by sprite, place, way
    // of mirroring and pass. The test finds a frame by its position alone, so its loops must nest
    // in the same order as the ones written here. Way 0 goes through sprite_blit and
    // sprite_blit_band and ways 1 to 3 through the _flip functions, so both sets of entry points
    // are run.
    std::ostringstream c;
    // The header has a fixed name, so one main.c serves all the variants: each carray run writes
    // its arrays to sprites.h anew.
    c << "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include \"sprites.h\"\n"
      << "static uint16_t fb[" << kFbWidth * kFbHeight << "];\n"
      << "static void wipe(void) { int i; for (i = 0; i < " << kFbWidth * kFbHeight << "; ++i) fb[i] = 0x" << std::hex
      << kBackground << std::dec << "; }\n"
      << "int main(void) {\n    const sprite_image *all[] = {";
    // The order of `sprites` is kept, as the test walks the same vector when it compares. The
    // comma left after the last entry is allowed in an initialiser in both C and C++.
    for (const SpriteCase& s : sprites) c << "&" << s.name << ", ";
    c << "};\n    const int places[][2] = {";
    for (auto [x, y] : kPlaces) c << "{" << x << ", " << y << "}, ";
    // The framebuffer is wiped again before the bands, or pixels left from the first pass would
    // hide ones that the bands fail to draw. Each band starts as a copy of the wiped rows and is
    // copied back, so the second frame is put together from the bands alone. The result of malloc
    // is cast because the same text is also compiled as C++, which does not convert from void * by
    // itself.
    c << "};\n    size_t s, p; int top, flip;\n"
      << "    for (s = 0; s < sizeof all / sizeof all[0]; ++s)\n"
      << "        for (p = 0; p < sizeof places / sizeof places[0]; ++p)\n"
      << "        for (flip = 0; flip < 4; ++flip) {\n"
      << "            wipe();\n"
      << "            if (flip == 0) sprite_blit(fb, " << kFbWidth << ", " << kFbHeight
      << ", all[s], places[p][0], places[p][1]);\n"
      << "            else sprite_blit_flip(fb, " << kFbWidth << ", " << kFbHeight
      << ", all[s], places[p][0], places[p][1], flip);\n"
      << "            fwrite(fb, 2, sizeof fb / 2, stdout);\n"
      << "            wipe();\n"
      // Each band in a block of its own size, so that a write outside it
      // is caught by the address sanitizer.
      << "            for (top = 0; top < " << kFbHeight << "; top += " << kBandRows << ") {\n"
      << "                const int rows = top + " << kBandRows << " <= " << kFbHeight << " ? " << kBandRows << " : "
      << kFbHeight << " - top;\n"
      << "                uint16_t *band = (uint16_t *)malloc((size_t)rows * " << kFbWidth << " * 2);\n"
      << "                memcpy(band, fb + top * " << kFbWidth << ", (size_t)rows * " << kFbWidth << " * 2);\n"
      << "                if (flip == 0) sprite_blit_band(band, " << kFbWidth
      << ", top, rows, all[s], places[p][0], places[p][1]);\n"
      << "                else sprite_blit_band_flip(band, " << kFbWidth
      << ", top, rows, all[s], places[p][0], places[p][1], flip);\n"
      << "                memcpy(fb + top * " << kFbWidth << ", band, (size_t)rows * " << kFbWidth << " * 2);\n"
      << "                free(band);\n"
      << "            }\n"
      << "            fwrite(fb, 2, sizeof fb / 2, stdout);\n"
      << "        }\n    return 0;\n}\n";
    return c.str();
}

// GoogleTest makes a new fixture object for each test, so each test has a ScratchFolder of its
// own. The tests name their files by relative paths, and several compare the folder's listing
// before and after a run, so files left by another test would make them fail.
class CArray : public testing::Test {
protected:
    ScratchFolder folder;
};

// For each variant the sprites are written as .SPR files, turned into sprites.h by carray, and
// drawn by main.c built for that layout. The frames it prints are then compared with what
// showSprite gives for the same .SPR files, so the expected pixels do not come from the arrays
// under test.
TEST_F(CArray, EveryPixelIsWhatTopngShowsAtEveryPlace) {
    const std::vector<SpriteCase> sprites = spriteCases();
    // The value of --form must stay second in `options`, as options[1] is read below to choose the
    // form of the files and their colours. The two flags repeat what --555 and --swap say in
    // `options`; they set the compiler's defines and the comparison, so they have to agree with
    // the options.
    struct Variant {
        std::vector<std::string> options;
        bool is555, swapped;
    };
    const Variant variants[] = {
        {{"--form", "raw"}, false, false},
        {{"--form", "run"}, false, false},
        {{"--form", "raw", "--swap"}, false, true},
        {{"--form", "run", "--swap", "--555"}, true, true},
        {{"--form", "run", "--555"}, true, false},
        {{"--form", "palette"}, false, false},
        {{"--form", "palette", "--swap", "--555"}, true, true},
    };
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a compiler reads the file. The same idiom is used for the other programs below.
    std::ofstream("main.c") << program(sprites);
    for (const Variant& v : variants) {
        SCOPED_TRACE(testing::PrintToString(v.options));
        const PixelFormat format = v.is555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
        std::vector<std::string> args = {"carray"};
        for (const SpriteCase& s : sprites) {
            // Files in the other form than the arrays, so that --form matters;
            // for the palette form, of colours that its palette holds.
            const bool palette = v.options[1] == "palette";
            // The files are written again for each variant, as their form, pixel format and
            // colours depend on it. showSprite later reads these same files, so for the palette
            // form the expectation already has the reduced colours.
            const std::vector<Pixel16> pixels = palette ? fewColours(s.pixels) : s.pixels;
            writeBytes(s.name + ".SPR", encodeSprite(v.options[1] == "raw" ? SpriteForm::Run : SpriteForm::Raw,
                                                     pixels.data(), int16_t(s.width), int16_t(s.height), format));
            args.push_back(s.name + ".SPR");
        }
        args.insert(args.end(), {"-o", "sprites.h"});
        args.insert(args.end(), v.options.begin(), v.options.end());
        const ToolRun made = sprtool(args);
        ASSERT_EQ(made.code, 0) << made.err;
        // Under the address and undefined-behaviour sanitizers: the blitter
        // must never touch a pixel outside what it was given.
        // The framebuffer's layout is the arrays'.
        const std::string layout =
            std::string(v.swapped ? " -DSPRITE_BLIT_SWAPPED=1" : "") + (v.is555 ? " -DSPRITE_BLIT_555=1" : "") + " ";
        // The && makes the status nonzero when either the build or the run fails, and
        // -fno-sanitize-recover=all turns a sanitizer's finding into a failed run. `layout` begins
        // and ends with a space, so it can be put between the other arguments: for --swap --555 it
        // is " -DSPRITE_BLIT_SWAPPED=1 -DSPRITE_BLIT_555=1 ".
        ASSERT_EQ(std::system(("cc -std=c99 -Wall -Wextra -Wpedantic -Werror -fsanitize=address,undefined "
                               "-fno-sanitize-recover=all" +
                               layout + "main.c -o blit && ASAN_OPTIONS=detect_leaks=0 ./blit >fb.bin")
                                  .c_str()),
                  0);
        // The same program must also be valid C++17. The file ends in .c, so -x c++ is what makes
        // the compiler take it as C++; only the syntax and types are checked here and nothing is
        // linked or run.
        ASSERT_EQ(
            std::system(
                ("c++ -x c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only" + layout + "main.c").c_str()),
            0);
        const Bytes out = readBytes("fb.bin");
        const std::size_t fbBytes = std::size_t(kFbWidth * kFbHeight * 2);
        // Four ways of mirroring times two passes for each sprite and place: 6 sprites x 7 places
        // x 4 x 2 x 782 bytes is 262752. This check also keeps &out[at] below within the buffer.
        ASSERT_EQ(out.size(), sprites.size() * std::size(kPlaces) * 4 * 2 * fbBytes);

        // `at` moves by one frame in the innermost loop's increment, for each pass, and is not
        // reset between sprites. Pass 0 is the frame drawn whole and pass 1 the one drawn in
        // bands; both are held to the same expectation.
        std::size_t at = 0;
        for (const SpriteCase& s : sprites) {
            ShownSprite shown;
            ASSERT_EQ(showSprite(s.name + ".SPR", format, shown), "");
            for (auto [x, y] : kPlaces)
                for (int flip = 0; flip < 4; ++flip)
                    for (int pass = 0; pass < 2; ++pass, at += fbBytes)
                        ASSERT_EQ(
                            frameMismatch(&out[at], kFbWidth, kFbHeight, shown, x, y, v.swapped, kBackground, flip), "")
                            << s.name << " at " << x << "," << y << " flipped " << flip << (pass ? " (bands)" : "");
        }
    }
}

// The first run takes five of the six files; a_b.spr is left out, as its name would meet that of
// "a b.SPR", and comes in with the second run, which has to fail for that reason. Exit code 1 is a
// refusal of the input, as against 2, which the tests below expect for wrong options.
TEST_F(CArray, NamesAreCIdentifiersAndCollisionsAreRefused) {
    const std::vector<Pixel16> red = {0xF800};
    for (const char* name : {"0.SPR", "hero-walk.SPR", "int.SPR", "a b.SPR", "a_b.spr", "uint16_t.SPR"})
        writeBytes(name, encodeSprite(SpriteForm::Raw, red.data(), 1, 1, PixelFormat::Rgb565));
    // The names come out in different ways: 0 cannot begin an identifier and int is a keyword, so
    // both get sprite_ before them, while the hyphen and the space of the others become
    // underscores.
    const ToolRun made = sprtool({"carray", "0.SPR", "hero-walk.SPR", "int.SPR", "a b.SPR", "uint16_t.SPR", "-o", "s.h",
                                  "--source", "s.c", "--section", ".rodata.sprites"});
    ASSERT_EQ(made.code, 0) << made.err;
    // A name ending in _t stays POSIX's even with sprite_ before it.
    for (const char* name : {"sprite_0", "hero_walk", "sprite_int", "a_b", "sprite_uint16t"})
        EXPECT_NE(made.out.find(std::string(name) + "  1 x 1"), std::string::npos) << made.out;
    // The sprite is a single pixel drawn at (1, 1) of a 2 x 2 framebuffer, which is word 1 x 2 + 1
    // = 3. Linking with s.c also shows that the header's declarations and the source's definitions
    // fit each other.
    std::ofstream("use.c") << "#include \"s.h\"\nint main(void) { uint16_t fb[4] = {0};\n"
                              "sprite_blit(fb, 2, 2, &hero_walk, 1, 1); return fb[3] == 0xF800 ? 0 : 1; }\n";
    EXPECT_EQ(std::system("cc -std=c99 -Wall -Wextra -Wpedantic -Werror use.c s.c -o use && ./use"), 0);
    EXPECT_NE(readBytes("s.c").size(), 0u);
    // The section attribute is looked for in the header, even though this run was given a
    // --source.
    const Bytes c = readBytes("s.h");
    EXPECT_NE(std::string(c.begin(), c.end()).find("section(\".rodata.sprites\")"), std::string::npos);

    const ToolRun clash = sprtool({"carray", "a b.SPR", "a_b.spr", "-o", "t.h"});
    EXPECT_EQ(clash.code, 1);
    EXPECT_NE(clash.err.find("would be named a_b, as another file's is"), std::string::npos) << clash.err;
    EXPECT_FALSE(fileExists("t.h"));
}

// The blitter at coordinates and sizes from the whole int range, built as C
// with -O2 alone (where an overflow in the clipping writes far outside) and
// under the sanitizers: every band holds exactly the pixels of the sprite
// that fall in it, and the guard words around it stay as they were.
struct BlitCase {
    // An index into three lists that must stay in step: `all` in extremeProgram, `shown` in the
    // test, and the numbers that extremeCases uses. 0 and 1 are the arrays in raw and run form, 2
    // to 6 the hostile descriptors and 7 is NULL.
    int sprite;  // into the program's `all`: two made by carray, then hostile ones, then NULL
    // `top` is the framebuffer row that the band's first row stands for. It has to be 0 in a case
    // with `whole` set: sprite_blit takes no top, but expectedBand adds it in both kinds of case.
    int width, top, rows, x, y;
    bool whole;  // sprite_blit(fb, width, rows, ...) rather than sprite_blit_band
};

struct Shown {  // what a sprite shows: row-major, 0 transparent
    int width = 0, height = 0;
    std::vector<uint16_t> pixels;
};

// Differs from the background and from the pixel values of the sprites in that program, so a stray
// write of any of these into a guard changes it and is noticed.
constexpr uint16_t kGuard = 0xA5A5;

// Gives 546 cases. Each of the two sprites made by carray has 81 whole framebuffers, 120 bands and
// 18 empty targets, 219 in all; the six hostile entries have nine places each, drawn both whole
// and as a band, which makes 108 more. The order matters, as the program's output is split up
// again by walking this same list.
std::vector<BlitCase> extremeCases() {
    const int values[] = {INT_MIN, INT_MIN + 2, -6, -2, 0, 3, INT_MAX - 4, INT_MAX - 1, INT_MAX};
    // Adds in 64 bits and then clamps, as the sum in int would itself overflow here: near(INT_MAX,
    // 2) is INT_MAX and near(INT_MIN, -5) is INT_MIN.
    const auto near = [](int at, int by) { return int(std::clamp<long long>((long long)at + by, INT_MIN, INT_MAX)); };
    std::vector<BlitCase> cases;
    for (int sprite : {0, 1}) {
        // The sprite is 5 x 4 and the framebuffer 9 x 6. At -6 it lies wholly outside, at -2 its
        // first two columns or rows are cut, and at y = 3 its last row falls below the
        // framebuffer. The values near INT_MIN and INT_MAX are there for the sums made while
        // clipping.
        for (int x : values)  // a whole framebuffer
            for (int y : values) cases.push_back({sprite, 9, 0, 6, x, y, true});
        // With top at INT_MAX - 2 and three rows, top + rows is one more than an int holds. The
        // sprite is placed relative to the band: at by = -3 only its last row shows, in the band's
        // first row, and at by = 2 only its first row, in the band's last. At x = 4 its five
        // columns just fit the nine.
        for (int top : {INT_MIN, INT_MIN + 1, -2, INT_MAX - 5, INT_MAX - 2, INT_MAX})  // bands at either end
            for (int by : {-5, -3, -1, 0, 2})
                for (int x : {INT_MIN, -3, 4, INT_MAX - 2})
                    cases.push_back({sprite, 9, top, 3, x, near(top, by), false});
        // Framebuffers and bands of no pixels, whatever their other side.
        const std::pair<int, int> empty[] = {{0, 5},
                                             {-1, 5},
                                             {INT_MIN, 5},
                                             {9, 0},
                                             {9, -1},
                                             {9, INT_MIN},
                                             {INT_MAX, 0},
                                             {INT_MAX, INT_MIN},
                                             {INT_MIN, INT_MIN}};
        // For these, expectedBand returns no pixels and the program writes none, so what is
        // checked is that the guards stay whole and that the call returns.
        for (auto [width, rows] : empty)
            for (bool whole : {true, false}) cases.push_back({sprite, width, 0, rows, 0, 0, whole});
    }
    // The hostile sprites claim 2 x 2 pixels, or are NULL, so offsets of -1, 0 and 1 cut them at
    // the top left corner, show them whole, or move them in by a pixel.
    for (int sprite = 2; sprite <= 7; ++sprite)
        for (int x : {-1, 0, 1})
            for (int y : {-1, 0, 1}) {
                cases.push_back({sprite, 9, 0, 6, x, y, true});
                // The band's last row would be INT_MAX + 1, so the end of the band cannot be held
                // in an int. near keeps y within range: for y = 1 the sprite starts at INT_MAX.
                cases.push_back({sprite, 9, INT_MAX - 1, 3, x, near(INT_MAX - 1, y), false});
            }
    return cases;
}

std::string extremeProgram(const std::vector<BlitCase>& cases) {
    std::ostringstream c;
    c << "#include <limits.h>\n#include <stdio.h>\n#include <stdlib.h>\n#include \"raw.h\"\n#include \"run.h\"\n"
      << "static const uint16_t long_run[] = {15, 3, 0x1111, 0x2222, 0x3333, 0, 2}; /* no row index */\n"
      << "static const uint16_t short_raw[] = {0x4444, 0x4444, 0x4444};\n"
      << "static const sprite_image hostile[] = {\n"
      << "    {2, 2, SPRITE_RUN, 0, 7, long_run},  /* a run longer than its row */\n"
      << "    {2, 2, SPRITE_RUN, 0, 3, long_run},  /* a run past word_count */\n"
      << "    {2, 2, SPRITE_RAW, 0, 3, short_raw}, /* fewer words than width x height */\n"
      << "    {2, 2, SPRITE_RAW, 0, 4, NULL},      /* no words */\n"
      << "    {2, 2, 7, 0, 3, short_raw},          /* a form it does not know */\n"
      << "};\n"
      << "static const sprite_image *const all[] = {&raw_dots, &run_dots, &hostile[0], &hostile[1], &hostile[2],\n"
      << "                                          &hostile[3], &hostile[4], NULL};\n"
      << "struct blit_case { int sprite, width, top, rows, x, y, whole; };\n"
      << "static const struct blit_case cases[] = {\n";
    // Each line fills a struct blit_case by position: sprite, width, top, rows, x, y, whole. A
    // field added to one side has to be added at the same place on the other.
    for (const BlitCase& k : cases) {
        c << "    {" << k.sprite;
        for (int v : {k.width, k.top, k.rows, k.x, k.y})
            c << ", " << (v == INT_MIN ? "INT_MIN" : std::to_string(v));  // -2147483648 is no int literal in C
        // `whole` is printed as 0 or 1, since the stream is not set to boolalpha; that is what the
        // int field of the C struct takes.
        c << ", " << k.whole << "},\n";
    }
    // The size is worked out only where both sides are positive, so that INT_MAX x INT_MIN does
    // not become a huge allocation; with no pixels the block is just its two guards of 64 words. A
    // changed guard ends the program with status 3, which is how the build without sanitizers
    // reports a stray write close to the band. The guards themselves are not written to stdout.
    c << "};\n"
      << "#define GUARD 64\n"
      << "int main(void) {\n"
      << "    size_t c, i;\n"
      << "    for (c = 0; c < sizeof cases / sizeof cases[0]; ++c) {\n"
      << "        const struct blit_case *k = &cases[c];\n"
      << "        const size_t pixels = k->width > 0 && k->rows > 0 ? (size_t)k->width * (size_t)k->rows : 0;\n"
      << "        uint16_t *block = (uint16_t *)malloc((pixels + 2 * GUARD) * 2), *band = block + GUARD;\n"
      << "        for (i = 0; i < pixels + 2 * GUARD; ++i) block[i] = i < GUARD || i >= GUARD + pixels ? 0x" << std::hex
      << kGuard << " : 0x" << kBackground << std::dec << ";\n"
      << "        if (k->whole) sprite_blit(band, k->width, k->rows, all[k->sprite], k->x, k->y);\n"
      << "        else sprite_blit_band(band, k->width, k->top, k->rows, all[k->sprite], k->x, k->y);\n"
      << "        for (i = 0; i < GUARD; ++i)\n"
      << "            if (block[i] != 0x" << std::hex << kGuard << " || band[pixels + i] != 0x" << kGuard << std::dec
      << ") {\n"
      << "                fprintf(stderr, \"case %u: a guard word was written\\n\", (unsigned)c);\n"
      << "                return 3;\n"
      << "            }\n"
      << "        fwrite(band, 2, pixels, stdout);\n"
      << "        free(block);\n"
      << "    }\n"
      << "    return 0;\n"
      << "}\n";
    return c.str();
}

// The band a case should leave: each pixel the sprite's at that place,
// counted in 64 bits, where it is opaque, the background elsewhere.
std::vector<uint16_t> expectedBand(const BlitCase& k, const Shown& shown) {
    std::vector<uint16_t> band;
    // Must agree with the program's own rule for `pixels`: a band without columns or rows puts
    // nothing in the output, so it may not use up any words here either.
    if (k.width <= 0 || k.rows <= 0) return band;
    for (long long row = 0; row < k.rows; ++row)
        for (long long column = 0; column < k.width; ++column) {
            // `column` and `row` are long long, so both differences are taken in 64 bits. For row
            // 5 of a whole framebuffer with y at INT_MIN, sy is 2147483653, which an int could not
            // hold; it is then simply beyond the sprite's height.
            const long long sx = column - k.x, sy = k.top + row - k.y;
            const bool inside = sx >= 0 && sy >= 0 && sx < shown.width && sy < shown.height;
            // A place outside the sprite gets 0, the same as a transparent pixel, so both leave
            // the background. A Shown of 0 x 0 has no place inside it, so its empty vector is not
            // read.
            const uint16_t p = inside ? shown.pixels[std::size_t(sy * shown.width + sx)] : 0;
            band.push_back(p != 0 ? p : kBackground);
        }
    return band;
}

// Two sprites with the same pixels, one in each form, are drawn along with the hostile
// descriptors. One program is built twice, and each build's output has to match expectedBand for
// the whole list of cases.
TEST_F(CArray, BlitterDrawsAnyIntClippedWithoutOverflowOrStrayWrites) {
    Shown dots{5, 4, {}};
    // Every third pixel is transparent and the others are all different, so a pixel drawn at the
    // wrong place shows as a wrong value: the one in row 1, column 2 is i = 7, thus 0x1007.
    for (int i = 0; i < 20; ++i) dots.pixels.push_back(i % 3 == 0 ? 0 : uint16_t(0x1000 + i));
    // The files are in raw form both times; --form alone makes the arrays differ. The names are
    // fixed by extremeProgram, which includes raw.h and run.h and refers to raw_dots and run_dots.
    for (const char* form : {"raw", "run"}) {
        const std::string name = std::string(form) + "_dots.SPR";
        writeBytes(name, encodeSprite(SpriteForm::Raw, dots.pixels.data(), 5, 4, PixelFormat::Rgb565));
        const ToolRun made = sprtool({"carray", name, "-o", std::string(form) + ".h", "--form", form});
        ASSERT_EQ(made.code, 0) << made.err;
    }
    const std::vector<BlitCase> cases = extremeCases();
    // What the hostile descriptors must show. A run that is longer than its row is cut at the
    // row's end, so its first two words show in the first row and the second row stays clear. The
    // other descriptors and NULL must draw nothing at all.
    const Shown cutRun{2, 2, {0x1111, 0x2222, 0, 0}}, nothing{};
    // Indexed by BlitCase::sprite, so the order is that of `all` in the program: raw_dots,
    // run_dots, the five hostile ones, NULL.
    const Shown shown[] = {dots, dots, cutRun, nothing, nothing, nothing, nothing, nothing};
    std::ofstream("extreme.c") << extremeProgram(cases);
    const std::string compile = "cc -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror extreme.c -o ";
    // The program's own status counts here too: it returns 3 when a guard word was changed, and
    // then no output is compared.
    ASSERT_EQ(std::system((compile + "plain && ./plain >plain.bin").c_str()), 0);
    ASSERT_EQ(std::system((compile + "checked -fsanitize=address,undefined -fno-sanitize-recover=all && "
                                     "ASAN_OPTIONS=detect_leaks=0 ./checked >checked.bin")
                              .c_str()),
              0);
    for (const char* output : {"plain.bin", "checked.bin"}) {
        const Bytes out = readBytes(output);
        std::size_t at = 0;
        for (const BlitCase& k : cases) {
            const std::vector<uint16_t> expected = expectedBand(k, shown[k.sprite]);
            // Stops before the loop below would read past the end of an output that is too short.
            ASSERT_LE(at + expected.size() * 2, out.size()) << output;
            std::vector<uint16_t> got(expected.size());
            // fwrite leaves the words in the machine's own byte order; they are joined low byte
            // first, as a little-endian machine stores them.
            for (std::size_t i = 0; i < got.size(); ++i, at += 2) got[i] = uint16_t(out[at] | out[at + 1] << 8);
            ASSERT_EQ(got, expected) << output << ": sprite " << k.sprite << " width " << k.width << " top " << k.top
                                     << " rows " << k.rows << " at " << k.x << "," << k.y
                                     << (k.whole ? " (sprite_blit)" : " (band)");
        }
        // Pixels left over would mean that the program drew more than the cases account for.
        EXPECT_EQ(at, out.size()) << output;
    }
}

// --- What carray writes must compile, whatever the files are named ---------

std::string textOf(const std::string& file) {
    const Bytes bytes = readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// A 2 x 2 sprite whose first pixel is red.
void writeRedSprite(const std::string& name) {
    // The four pixels are all different and the second is transparent. drawsEveryName looks at the
    // first one only, so it is the red one that must stay at the front.
    const std::vector<Pixel16> pixels = {0xF800, 0, 0x07E0, 0x001F};
    writeBytes(name, encodeSprite(SpriteForm::Raw, pixels.data(), 2, 2, PixelFormat::Rgb565));
}

// The descriptors a carray run named, as it listed them.
std::vector<std::string> namesListed(const std::string& out) {
    std::vector<std::string> names;
    std::istringstream lines(out);
    // A line gives the name, two spaces and the size, as in "hero_walk  1 x 1". A line without two
    // spaces would be taken whole, so callers compare the number or the text of the names to
    // notice anything else that was printed.
    for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find("  ")));
    return names;
}

// In `folder`: a program that includes the standard headers most programs
// do and each header, draws every named sprite and checks its red pixel,
// built as C99 and as C++17 with warnings as errors, linked with the
// sources, and run. The shell's status.
int drawsEveryName(const std::string& folder, const std::vector<std::string>& headers,
                   const std::vector<std::string>& names, const std::string& sources) {
    std::ofstream c(folder + "/use.c");
    // These headers come before the sprites' own, so an array named as something they declare,
    // such as sin or printf, would stop the build.
    c << "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <math.h>\n";
    for (const std::string& header : headers) c << "#include \"" << header << "\"\n";
    c << "int main(void) {\n    const sprite_image *all[] = {";
    for (const std::string& name : names) c << "&" << name << ", ";
    c << "};\n    size_t i;\n"
      << "    for (i = 0; i < sizeof all / sizeof all[0]; ++i) {\n"
      << "        uint16_t fb[4] = {0};\n"
      << "        sprite_blit(fb, 2, 2, all[i], 0, 0);\n"
      << "        if (fb[0] != 0xF800) return 1;\n"
      << "    }\n    return 0;\n}\n";
    // The stream lives on until the function returns, so it is closed by hand: otherwise the
    // compiler could find a file whose last part is still in the buffer.
    c.close();
    // The cd happens in the shell that std::system starts, so the test's own working folder does
    // not change. The quotes allow for spaces, but a folder with a single quote in its name would
    // end them.
    const std::string cd = "cd '" + folder + "' && ";
    // -x c++ holds for all the files after it, so the sources are compiled as C++ as well. The
    // steps are joined by &&, so the status is 0 only when both programs were built and each
    // returned 0.
    return std::system((cd + "cc -std=c99 -Wall -Wextra -Werror -pedantic use.c " + sources +
                        " -o use -lm && ./use && " + "c++ -std=c++17 -Wall -Wextra -Werror -x c++ use.c " + sources +
                        " -o use++ && ./use++")
                           .c_str());
}

// Every name the blitter and the header define at file scope, read from
// what carray wrote, so that a name added to either is in the table below.
std::vector<std::string> namesDefinedIn(const std::string& text) {
    std::vector<std::string> names;
    // The name is the pattern's only capturing group. Functions are found only if they are `static
    // inline` and return void or int, so a helper of another return type would need adding here to
    // be tried as a file name.
    const std::regex defined(R"((?:#define|typedef struct|static inline (?:void|int)) (\w+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), defined); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// Pixels made with and without --swap and --555 against a framebuffer set
// either way: a header builds only against its own layout, and a sprite of
// another (a descriptor made at run time) is skipped, the flags that differ
// reported by sprite_blit_mismatch.
TEST_F(CArray, ArraysOfAnotherLayoutThanTheFramebufferDoNotBuildAndAreSkipped) {
    writeRedSprite("hero.SPR");
    // Indexed by the flag's own value: options[1] is --swap and options[2] is --555, so the loop
    // over {1, 2} uses one number both as the mask and as the index. The entry at 0 only fills the
    // gap.
    const char* const options[] = {"", "--swap", "--555"};  // as the flags: SPRITE_SWAPPED 1, SPRITE_555 2
    // Both macros are given outright, also when they are 0: flags 2 becomes
    // -DSPRITE_BLIT_SWAPPED=0 -DSPRITE_BLIT_555=1.
    const auto settings = [](int flags) {
        return std::string(" -DSPRITE_BLIT_SWAPPED=") + (flags & 1 ? "1" : "0") +
               " -DSPRITE_BLIT_555=" + (flags & 2 ? "1" : "0") + " ";
    };
    // Checks for any pixel at all and not for 0xF800, as the stored word depends on the layout the
    // arrays were made for.
    std::ofstream("use.c") << "#include \"s.h\"\nint main(void) { uint16_t fb[4] = {0};\n"
                              "sprite_blit(fb, 2, 2, &hero, 0, 0); return fb[0] != 0 ? 0 : 1; }\n";
    // Of the sixteen pairs of arrays and framebuffer, the four with equal flags must build and
    // draw.
    for (int made = 0; made < 4; ++made) {
        std::vector<std::string> args = {"carray", "hero.SPR", "-o", "s.h"};
        for (int flag : {1, 2})
            if (made & flag) args.push_back(options[flag]);
        ASSERT_EQ(sprtool(args).code, 0);
        for (int framebuffer = 0; framebuffer < 4; ++framebuffer) {
            const std::string build = "cc -std=c99 -Wall -Wextra -Werror -pedantic" + settings(framebuffer) +
                                      "use.c -o use 2>errors.txt && ./use";
            EXPECT_EQ(std::system(build.c_str()) == 0, made == framebuffer) << build << " made " << made;
            if (made != framebuffer) {
                // The build has to fail with the header's own message; a failure for some other
                // reason, such as a mistake in use.c, would otherwise pass as a refusal.
                EXPECT_NE(textOf("errors.txt").find("these sprites are"), std::string::npos) << textOf("errors.txt");
            }
        }
    }
    // Includes only sprite_blit.h, left in the folder by the runs above, and makes its descriptors
    // itself. The check that a header of arrays makes at compile time is thus not involved, and
    // what is tested is the blitter's own check when it draws.
    std::ofstream("runtime.c")
        << "#include <stdio.h>\n#include \"sprite_blit.h\"\n"
           "static const uint16_t red[] = {0xF800};\n"
           "int main(void) {\n"
           "    int flags, form;\n"
           "    for (form = SPRITE_RAW; form <= SPRITE_RUN; ++form)\n"
           "    for (flags = 0; flags < 4; ++flags) {\n"
           "        static const uint16_t run[] = {15, 1, 0xF800};\n"
           "        const sprite_image s = {1, 1, (uint8_t)form, (uint8_t)flags, form ? 3u : 1u,\n"
           "                                form ? run : red};\n"
           "        uint16_t fb[1] = {0x5A5A};\n"
           "        sprite_blit(fb, 1, 1, &s, 0, 0);\n"
           "        printf(\"%d %d %d\\n\", flags, fb[0] == 0xF800, sprite_blit_mismatch(&s));\n"
           "    }\n"
           "    return 0;\n}\n";
    for (int framebuffer = 0; framebuffer < 4; ++framebuffer) {
        ASSERT_EQ(std::system(("cc -std=c99 -Wall -Wextra -Werror -pedantic" + settings(framebuffer) +
                               "runtime.c -o runtime && ./runtime >drawn.txt")
                                  .c_str()),
                  0);
        // One line for each form and flags, in the order in which the program prints them: the
        // flags, whether the pixel was drawn, and the flags that differ. Flags 3 on framebuffer 1
        // gives "3 0 2", as 3 ^ 1 is 2.
        std::string expected;
        for (int form = 0; form < 2; ++form)
            for (int flags = 0; flags < 4; ++flags)
                expected += std::to_string(flags) + (flags == framebuffer ? " 1 " : " 0 ") +
                            std::to_string(flags ^ framebuffer) + "\n";
        EXPECT_EQ(textOf("drawn.txt"), expected) << "framebuffer " << framebuffer;
    }
}

// An atlas of grid's gives its sprite files in order and, for each
// animation, a table of its frames and their count, in the header alone or
// with --source, as C and as C++; a table whose name another has is refused.
TEST_F(CArray, AnAtlasGivesItsSpritesAndATableForEachAnimation) {
    // Six 4 x 4 cells in two rows, each of its own colour.
    writePicture("sheet.pcx", objects(12, 8,
                                      {{0, 0, 4, 4, 255, 0, 0},
                                       {4, 0, 4, 4, 0, 255, 0},
                                       {8, 0, 4, 4, 0, 0, 255},
                                       {0, 4, 4, 4, 255, 255, 0},
                                       {4, 4, 4, 4, 0, 255, 255},
                                       {8, 4, 4, 4, 255, 0, 255}}));
    // The 12 x 8 sheet is cut into six files, 0 to 5, and --tags rows makes each row of three
    // cells an animation, row_0 and row_1. The atlas in cut/sheet.json is what the carray runs
    // below start from.
    ASSERT_EQ(
        sprtool({"grid", "sheet.pcx", "4", "4", "--dir", "cut", "--json", "cut/sheet.json", "--tags", "rows"}).code, 0);
    writeRedSprite("extra.SPR");
    // The tables are compared by address, so they must point at the very descriptors that use.c
    // sees; with --source this fails if the header and the source each had descriptors of their
    // own. Each return value marks one check, which helps when the status is not 0.
    std::ofstream("use.c")
        << "#include \"s.h\"\n"
           "int main(void) {\n"
           "    static const sprite_image *const want0[] = {&t_0, &t_1, &t_2}, *const want1[] = "
           "{&t_3, &t_4, &t_5};\n"
           "    int i;\n"
           "    if (t_row_0_count != 3 || t_row_1_count != 3) return 1;\n"
           "    if (sizeof t_row_0 / sizeof t_row_0[0] != 3) return 2;\n"
           "    for (i = 0; i < 3; ++i) if (t_row_0[i] != want0[i] || t_row_1[i] != want1[i]) return 3;\n"
           "    return t_extra.width == 2 ? 0 : 4;\n"
           "}\n";
    for (const bool withSource : {false, true}) {
        SCOPED_TRACE(withSource ? "with --source" : "header alone");
        std::vector<std::string> args = {"carray", "extra.SPR", "--atlas",  "cut/sheet.json",
                                         "-o",     "s.h",       "--prefix", "t_"};
        if (withSource) args.insert(args.end(), {"--source", "s.c"});
        const ToolRun made = sprtool(args);
        ASSERT_EQ(made.code, 0) << made.err;
        // The order is part of the check: the file named on the command line first, then the
        // atlas's sprites, then the animations' tables. --prefix goes before all of them, and
        // makes 0 a valid name without sprite_.
        EXPECT_EQ(namesListed(made.out), (std::vector<std::string>{"t_extra", "t_0", "t_1", "t_2", "t_3", "t_4", "t_5",
                                                                   "t_row_0", "t_row_1"}));
        const std::string sources = withSource ? " s.c" : "";
        EXPECT_EQ(
            std::system(("cc -std=c99 -Wall -Wextra -Werror -pedantic use.c" + sources + " -o use && ./use").c_str()),
            0);
        EXPECT_EQ(std::system(
                      ("c++ -std=c++17 -Wall -Wextra -Werror -x c++ use.c" + sources + " -o use++ && ./use++").c_str()),
                  0);
        std::filesystem::remove("s.c");
    }
    // A sprite file named as an animation's table, or as its count.
    for (const char* clashing : {"row_0.SPR", "row_1_count.SPR"}) {
        writeRedSprite(clashing);
        const ToolRun clash = sprtool({"carray", clashing, "--atlas", "cut/sheet.json", "-o", "clash.h"});
        EXPECT_EQ(clash.code, 1);
        EXPECT_NE(clash.err.find("cut/sheet.json: animation "), std::string::npos) << clash.err;
        EXPECT_FALSE(fileExists("clash.h"));
    }
}

// A sprite of more colours than a palette holds keeps the 255 used most;
// each other colour is drawn as the nearest of them. A palette header
// included after sprite_blit.h was, without palette support, does not build.
TEST_F(CArray, ThePaletteFormKeepsTheColoursUsedMostAndMakesTheRestTheNearest) {
    // 32 x 17 is 544 pixels: 510 for the 255 colours used twice, three for the colours used once,
    // and 31 that stay transparent.
    constexpr int kW = 32, kH = 17;
    std::vector<Pixel16> pixels(kW * kH, 0);
    // The values run from 0x0101 to 0xFFFF, so none of them is 0, which would be transparent. As
    // each is used twice and the three below once, there is no tie over which 255 are kept.
    for (int i = 0; i < 255; ++i)  // colours i x 0x0101, twice each
        pixels[std::size_t(2 * i)] = pixels[std::size_t(2 * i + 1)] = Pixel16(0x0101 * (i + 1));
    // Three used once, each a blue step from one of those.
    const std::pair<Pixel16, Pixel16> reduced[] = {{0x0A0B, 0x0A0A}, {0x3233, 0x3232}, {0x7071, 0x7070}};
    for (std::size_t i = 0; i < std::size(reduced); ++i) pixels[510 + i] = reduced[i].first;
    writeBytes("many.SPR", encodeSprite(SpriteForm::Raw, pixels.data(), kW, kH, PixelFormat::Rgb565));
    const ToolRun made = sprtool({"carray", "many.SPR", "-o", "p.h", "--form", "palette"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_NE(made.err.find("many.SPR: 3 pixels given the nearest of the 255 colours used most"), std::string::npos)
        << made.err;
    // The framebuffer is static and so starts as zeros; the transparent pixels, which the blitter
    // leaves alone, then compare equal to the zeros in `expected`.
    std::ofstream("draw.c") << "#include <stdio.h>\n#include \"p.h\"\n"
                               "int main(void) { static uint16_t fb["
                            << kW * kH << "];\n    sprite_blit(fb, " << kW << ", " << kH
                            << ", &many, 0, 0);\n    fwrite(fb, 2, sizeof fb / 2, stdout);\n    return 0;\n}\n";
    ASSERT_EQ(std::system("cc -std=c99 -Wall -Wextra -Werror -pedantic draw.c -o draw && ./draw >fb.bin"), 0);
    const Bytes out = readBytes("fb.bin");
    ASSERT_EQ(out.size(), pixels.size() * 2);
    std::vector<Pixel16> expected = pixels;
    // Only the three pixels at 510 to 512 may change, each to its neighbour: 0x0A0B is drawn as
    // 0x0A0A. All the others must come out exactly as they went in.
    for (std::size_t i = 0; i < std::size(reduced); ++i) expected[510 + i] = reduced[i].second;
    std::vector<Pixel16> drawn(pixels.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) drawn[i] = Pixel16(out[2 * i] | out[2 * i + 1] << 8);
    EXPECT_EQ(drawn, expected);

    // sprite_blit.h comes first here, so p.h can no longer ask it for the palette code. The build
    // must fail with a message that says so, and must succeed once the define is given on the
    // command line, where it holds before either include.
    std::ofstream("late.c")
        << "#include \"sprite_blit.h\"\n#include \"p.h\"\nint main(void) { return many.width == 32 ? 0 : 1; }\n";
    EXPECT_NE(std::system("cc -std=c99 -Wall -Wextra -Werror -pedantic late.c -o late 2>late.txt"), 0);
    EXPECT_NE(textOf("late.txt").find("palette form"), std::string::npos) << textOf("late.txt");
    EXPECT_EQ(
        std::system("cc -std=c99 -Wall -Wextra -Werror -pedantic -DSPRITE_BLIT_PALETTE=1 late.c -o late && ./late"), 0);
}

// Each list of names is one run of carray in a folder of its own, with and without --source. All
// the names listed must then compile, as C and as C++, next to the standard headers and draw the
// right pixel.
TEST_F(CArray, WhatItWritesCompilesForHostileFileNames) {
    writeRedSprite("hero.SPR");
    // An ordinary run, made only so that s.h and sprite_blit.h exist and the names they define can
    // be read further down.
    ASSERT_EQ(sprtool({"carray", "hero.SPR", "-o", "s.h"}).code, 0);
    // A sprite's words are an array named after it with _words added, so hero_words.SPR meets an
    // array of hero.SPR's; both orders are tried. Some literals are split because a hex escape
    // takes in all the hex digits that follow: without the split, \xaf and the b after it would be
    // one escape. tri?\?= is written so that no trigraph forms in this source.
    std::vector<std::vector<std::string>> cases = {
        {"hero.SPR", "hero_words.SPR"},
        {"hero_words.SPR", "hero.SPR", "hero_words_2.SPR"},
        {"uint16_t.SPR", "NULL.SPR", "main.SPR", "size_t.SPR", "int32_t.SPR", "INT16_MAX.SPR", "bool.SPR"},
        {"int.SPR", "class.SPR", "_Bool.SPR", "__x.SPR", "_Hero.SPR", "namespace.SPR", "nullptr.SPR"},
        {"free.SPR", "printf.SPR", "sin.SPR", "stdout.SPR", "errno.SPR", "std.SPR"},
        {"a b.SPR", "히어로.SPR", "\xff\xfe.SPR", "-.SPR", "trail_.SPR"},
        // Names whose words or count would be the C library's: stdc_words ...
        {"stdc.SPR", "atomic.SPR", "tss.SPR", "memory_order.SPR"},
        // Bytes that start no UTF-8 character, and a character cut short.
        {"\x80.SPR",
         "a\xc0\xaf"
         "b.SPR",
         "\xe2\x28.SPR", "\xed\xa0\x80.SPR"},
        {"line\nbreak.SPR", "carriage\rreturn.SPR", "star*.SPR", "tri?\?=graph.SPR", "back\\slash.SPR"},
        // Characters that reorder text, which compilers refuse unpaired.
        {"\xe2\x80\xae"
         "evil.SPR",
         "\xe2\x80\xaa"
         "embed.SPR",
         "\xe2\x81\xa6"
         "iso.SPR"},
    };
    // A set, as a name may be found in both files and two files of one name cannot stand in a
    // folder.
    std::set<std::string> blitterNames;
    for (const std::string& text : {textOf("s.h"), textOf("sprite_blit.h")})
        for (const std::string& name : namesDefinedIn(text)) blitterNames.insert(name + ".SPR");
    // The reference stays valid because nothing is added to `cases` after this; another
    // emplace_back could move the elements.
    const std::vector<std::string>& defined = cases.emplace_back(blitterNames.begin(), blitterNames.end());
    ASSERT_GE(defined.size(), 10u);  // the blitter's names and the guard were found
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (const bool withSource : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(cases[i]) + (withSource ? " with --source" : ""));
            const std::string dir = "case" + std::to_string(i) + (withSource ? "c" : "h");
            ASSERT_TRUE(std::filesystem::create_directory(dir));
            std::vector<std::string> args = {"carray"};
            for (const std::string& file : cases[i]) {
                writeRedSprite(dir + "/" + file);
                args.push_back(dir + "/" + file);
            }
            args.insert(args.end(), {"-o", dir + "/s.h"});
            if (withSource) args.insert(args.end(), {"--source", dir + "/s.c"});
            const ToolRun made = sprtool(args);
            ASSERT_EQ(made.code, 0) << made.err;
            const std::vector<std::string> names = namesListed(made.out);
            // One name for each file: none was dropped, and no other line was listed. Two equal
            // names would not show here, but would fail to compile next.
            ASSERT_EQ(names.size(), cases[i].size()) << made.out;
            EXPECT_EQ(drawsEveryName(dir, {"s.h"}, names, withSource ? "s.c" : ""), 0) << made.out;
            // Names from outside reach comments only, whole on their line
            // and starting no trigraph.
            const std::string written = textOf(dir + (withSource ? "/s.c" : "/s.h"));
            EXPECT_EQ(written.find("??"), std::string::npos);
            EXPECT_EQ(written.find('\r'), std::string::npos);
            for (const std::string& file : cases[i]) {
                if (file.find('\n') != std::string::npos) {
                    // The line break in the file's name has become a space, so the comment stays
                    // on a single line.
                    EXPECT_NE(written.find("/* line break.SPR: "), std::string::npos) << written;
                }
            }
        }
}

// Both folders hold a 0.SPR and a 1.SPR. Without a prefix the two files named 0 would both be
// sprite_0, whatever folder they are in; with a prefix for each sheet their arrays can be linked
// into one program.
TEST_F(CArray, TwoFilesOfOneNameAreRefusedAndPrefixesLetSheetsShareAProgram) {
    for (const char* sheet : {"heli", "tank"}) {
        ASSERT_TRUE(std::filesystem::create_directory(sheet));
        for (const char* file : {"/0.SPR", "/1.SPR"}) writeRedSprite(sheet + std::string(file));
    }
    const ToolRun clash = sprtool({"carray", "heli/0.SPR", "heli/1.SPR", "tank/0.SPR", "-o", "all.h"});
    EXPECT_EQ(clash.code, 1);
    EXPECT_NE(clash.err.find("tank/0.SPR: its array would be named sprite_0, as another file's is (heli/0.SPR)"),
              std::string::npos)
        << clash.err;
    EXPECT_FALSE(fileExists("all.h"));
    EXPECT_FALSE(fileExists("sprite_blit.h"));

    // Both headers in one folder, as one program includes them; the second
    // run finds the blitter it would write already there.
    std::vector<std::string> names;
    // The folder out is not made beforehand, so carray has to create it. Names are gathered over
    // both runs, since the program below draws the sprites of the two sheets together.
    for (const char* sheet : {"heli", "tank"}) {
        const std::string s = sheet;
        const ToolRun made = sprtool({"carray", s + "/0.SPR", s + "/1.SPR", "-o", "out/" + s + ".h", "--source",
                                      "out/" + s + ".c", "--prefix", s + "_"});
        ASSERT_EQ(made.code, 0) << made.err;
        for (const std::string& name : namesListed(made.out)) names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"heli_0", "heli_1", "tank_0", "tank_1"}));
    EXPECT_EQ(drawsEveryName("out", {"heli.h", "tank.h"}, names, "heli.c tank.c"), 0);

    // A source in another folder than its header still builds alone.
    ASSERT_EQ(sprtool({"carray", "heli/0.SPR", "-o", "inc/h.h", "--source", "src/h.c"}).code, 0);
    // Compiled from the folder above and without any -I, so the source's #include must lead to
    // inc/h.h by itself.
    EXPECT_EQ(std::system("cc -std=c99 -Wall -Wextra -Werror -c src/h.c -o h.o"), 0);

    // Headers of two sections in one file: each places its own arrays.
    for (const char* sheet : {"heli", "tank"}) {
        const std::string s = sheet;
        ASSERT_EQ(
            sprtool({"carray", s + "/0.SPR", "-o", "placed/" + s + ".h", "--prefix", s + "_", "--section", "." + s})
                .code,
            0);
    }
    // `kept` refers to a sprite of each header; a compiler may leave out static arrays that
    // nothing uses, and then there would be no symbols to look at.
    const std::string both = "#include \"heli.h\"\n#include \"tank.h\"\nconst void* kept[] = {&heli_0, &tank_0};\n";
    writeBytes("placed/both.c", Bytes(both.begin(), both.end()));
    ASSERT_EQ(std::system("cd placed && cc -std=c99 -Wall -Wextra -Werror -c both.c -o both.o && "
                          "objdump -t both.o > symbols.txt"),
              0);
    const Bytes symbols = readBytes("placed/symbols.txt");
    const std::string table(symbols.begin(), symbols.end());
    // In objdump's symbol table the section's name is followed by a tab, which keeps a match from
    // being part of a longer name. Both sheets have four letters, so substr(1, 4) gets heli or
    // tank out of the section's name.
    for (const char* placed : {".heli\t", ".tank\t"}) {
        const std::string sheet = std::string(placed).substr(1, 4);
        const std::size_t line = table.find(sheet + "_0_words");
        ASSERT_NE(line, std::string::npos) << table;
        // Goes back from the symbol's name to the start of its line. Were it the first line, rfind
        // would give npos and adding 1 would wrap round to 0, the start of the text.
        const std::size_t start = table.rfind('\n', line) + 1;
        EXPECT_NE(table.substr(start, line - start).find(placed), std::string::npos)
            << sheet << "_0_words: " << table.substr(start, line - start);
    }
}

// Aseprite's atlases: each frame tag a table (forward, reverse, ping-pong),
// each frame's duration in a table beside it; durations and tags out of
// range refused, naming the atlas, with nothing written.
TEST_F(CArray, AsepriteTagsGiveTablesAndTheirDurations) {
    for (const char* file : {"a.SPR", "b.SPR", "c.SPR"}) writeRedSprite(file);
    // The duration belongs to frame b and both arguments are pasted in as JSON text, so values
    // like -1 or 1.5 can be tried as they are. Frames a and c stay at 100 and 200.
    const auto atlas = [](const std::string& duration, const std::string& tags) {
        return "{\"frames\": {\n"
               "  \"a.SPR\": {\"frame\": {\"x\": 0, \"y\": 0, \"w\": 2, \"h\": 2}, \"duration\": 100},\n"
               "  \"b.SPR\": {\"frame\": {\"x\": 2, \"y\": 0, \"w\": 2, \"h\": 2}, \"duration\": " +
               duration +
               "},\n"
               "  \"c.SPR\": {\"frame\": {\"x\": 4, \"y\": 0, \"w\": 2, \"h\": 2}, \"duration\": 200}},\n"
               " \"meta\": {\"image\": \"walk.png\", \"frameTags\": [" +
               tags + "]}}\n";
    };
    const std::string tags =
        "{\"name\": \"walk\", \"from\": 0, \"to\": 2, \"direction\": \"forward\"}, "
        "{\"name\": \"back\", \"from\": 1, \"to\": 2, \"direction\": \"reverse\"}, "
        "{\"name\": \"bob\", \"from\": 0, \"to\": 2, \"direction\": \"pingpong\"}";
    std::ofstream("walk.json") << atlas("150", tags);
    const ToolRun made = sprtool({"carray", "--atlas", "walk.json", "-o", "w.h", "--source", "w.c"});
    ASSERT_EQ(made.code, 0) << made.err;
    // Ping-pong over frames 0 to 2 goes there and back without repeating either end: a, b, c, b,
    // hence a count of 4. The durations follow their frames, so reverse over 1 to 2 gives c with
    // 200 and then b with 150.
    std::ofstream("use.c")
        << "#include \"w.h\"\n"
           "int main(void) {\n"
           "    static const sprite_image *const bob_is[] = {&a, &b, &c, &b};\n"
           "    static const uint16_t bob_ms[] = {100, 150, 200, 150};\n"
           "    int i;\n"
           "    if (walk_count != 3 || back_count != 2 || bob_count != 4) return 1;\n"
           "    if (walk[2] != &c || walk_durations[1] != 150) return 2;\n"
           "    if (back[0] != &c || back[1] != &b || back_durations[0] != 200) return 3;\n"
           "    for (i = 0; i < 4; ++i) if (bob[i] != bob_is[i] || bob_durations[i] != bob_ms[i]) return 4;\n"
           "    return 0;\n"
           "}\n";
    EXPECT_EQ(std::system("cc -std=c99 -Wall -Wextra -Werror -pedantic use.c w.c -o use && ./use"), 0);

    // Each atlas is wrong in one thing only, so the word looked for in the message belongs to that
    // fault. 65536 is one more than 16 bits hold; with three frames, a tag that ends at 3 is one
    // too far; and a tag from 2 to 1 runs backwards.
    const std::pair<std::string, std::string> refused[] = {
        {atlas("65536", tags), "duration"},
        {atlas("-1", tags), "duration"},
        {atlas("1.5", tags), "duration"},
        {atlas("150", "{\"name\": \"x\", \"from\": 1, \"to\": 3}"), "frame tag"},
        {atlas("150", "{\"name\": \"x\", \"from\": 2, \"to\": 1}"), "frame tag"},
        {atlas("150", "{\"name\": \"x\", \"from\": 0, \"to\": 1, \"direction\": \"sideways\"}"), "direction"},
    };
    for (const auto& [text, reason] : refused) {
        std::ofstream("bad.json") << text;
        const ToolRun bad = sprtool({"carray", "--atlas", "bad.json", "-o", "bad.h"});
        EXPECT_EQ(bad.code, 1) << text;
        // rfind with position 0 can only match at the very start, so this says that the message
        // begins with the tool's and the atlas's names.
        EXPECT_EQ(bad.err.rfind("sprtool: bad.json: ", 0), 0u) << bad.err;
        EXPECT_NE(bad.err.find(reason), std::string::npos) << bad.err;
        EXPECT_FALSE(fileExists("bad.h"));
    }
}

// --package: the layout each build system documents (their own tools are
// not installable here), and the one CMakeLists.txt built by the host's
// CMake three ways: as a plain library, and as ESP-IDF and Zephyr call it
// (their functions stood in for by ones that make a library of what they
// are given). Files of the package's own that are there already stay.
TEST_F(CArray, APackageIsALibraryForEachBuildSystem) {
    writeRedSprite("hero.SPR");
    writeRedSprite("coin.SPR");
    // The folder's name has a hyphen, which cannot be in an identifier, so the files and the
    // library are called hero_sprites.
    const ToolRun made = sprtool({"carray", "hero.SPR", "coin.SPR", "--package", "lib/hero-sprites", "--form", "run"});
    ASSERT_EQ(made.code, 0) << made.err;
    const std::string lib = "lib/hero-sprites/";
    for (const char* file : {"src/hero_sprites.h", "src/hero_sprites.c", "src/sprite_blit.h", "library.properties",
                             "library.json", "idf_component.yml", "zephyr/module.yml", "CMakeLists.txt"})
        EXPECT_TRUE(fileExists(lib + file)) << file;
    // Arduino's library format 1.5: these keys, the sources in src/.
    const std::string properties = textOf(lib + "library.properties");
    for (const char* key : {"name=hero_sprites\n", "version=", "author=", "maintainer=", "sentence=", "paragraph=",
                            "category=Display\n", "url=", "architectures=*\n"})
        EXPECT_NE(properties.find(key), std::string::npos) << key;
    // PlatformIO's manifest, read as JSON.
    const nlohmann::json manifest = nlohmann::json::parse(textOf(lib + "library.json"));
    EXPECT_EQ(manifest["name"], "hero_sprites");
    EXPECT_EQ(manifest["build"]["srcDir"], "src");
    EXPECT_EQ(manifest["build"]["includeDir"], "src");
    EXPECT_NE(textOf(lib + "zephyr/module.yml").find("build:\n  cmake: .\n"), std::string::npos);
    EXPECT_NE(textOf(lib + "idf_component.yml").find("version: \"1.0.0\"\n"), std::string::npos);

    std::ofstream("use.c") << "#include \"hero_sprites.h\"\n"
                              "int main(void) { uint16_t fb[4] = {0};\n"
                              "    sprite_blit(fb, 2, 2, &coin, 0, 0); return fb[0] == 0xF800 ? 0 : 1; }\n";
    // Put into the consumer's CMakeLists.txt before add_subdirectory, as a function must be
    // defined before the package's own CMakeLists.txt calls it. The first entry is empty, which
    // leaves the package to be built as a plain library.
    const std::string standIns[] = {
        "",
        "set(ESP_PLATFORM 1)\n"
        "function(idf_component_register)\n"
        "  cmake_parse_arguments(C \"\" \"\" \"SRCS;INCLUDE_DIRS\" ${ARGN})\n"
        "  add_library(component STATIC ${C_SRCS})\n"
        "  target_include_directories(component PUBLIC ${C_INCLUDE_DIRS})\n"
        "endfunction()\n",
        "function(zephyr_library)\n  add_library(zephyr_module STATIC)\nendfunction()\n"
        "function(zephyr_library_sources)\n  target_sources(zephyr_module PRIVATE ${ARGN})\nendfunction()\n"
        "function(zephyr_include_directories)\n"
        "  foreach(d ${ARGN})\n"
        "    target_include_directories(zephyr_module PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${d})\n"
        "  endforeach()\n"
        "endfunction()\n",
    };
    // In step with `standIns`: the target that each of the three ways creates and that the program
    // links to.
    const char* const libraries[] = {"hero_sprites", "component", "zephyr_module"};
    for (std::size_t i = 0; i < std::size(standIns); ++i) {
        SCOPED_TRACE(libraries[i]);
        const std::string dir = "consumer" + std::to_string(i);
        ASSERT_TRUE(std::filesystem::create_directory(dir));
        // The package lies outside the consumer's folder, and for that CMake wants a build folder
        // named as well: this is the second argument, `sprites`.
        std::ofstream(dir + "/CMakeLists.txt") << "cmake_minimum_required(VERSION 3.13)\nproject(use C)\n"
                                               << standIns[i] << "add_subdirectory(../" << lib << " sprites)\n"
                                               << "add_executable(use ../use.c)\n"
                                               << "target_link_libraries(use " << libraries[i] << ")\n";
        EXPECT_EQ(std::system(("cmake -S " + dir + " -B " + dir + "/build >/dev/null && cmake --build " + dir +
                               "/build >/dev/null && " + dir + "/build/use")
                                  .c_str()),
                  0);
    }

    // Again, with a version of the user's own: it stays, the arrays do not.
    std::ofstream(lib + "library.properties") << "name=hero_sprites\nversion=2.0.0\n";
    // Another sprite than before, so that finding "gem" in the source shows that the arrays were
    // written again while library.properties was left alone.
    writeRedSprite("gem.SPR");
    const ToolRun again = sprtool({"carray", "gem.SPR", "--package", "lib/hero-sprites"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find(lib + "library.properties  kept as it was"), std::string::npos) << again.out;
    EXPECT_EQ(textOf(lib + "library.properties"), "name=hero_sprites\nversion=2.0.0\n");
    EXPECT_NE(textOf(lib + "src/hero_sprites.c").find("gem"), std::string::npos);
    // It names its own header and source.
    EXPECT_EQ(sprtool({"carray", "gem.SPR", "--package", "p", "-o", "s.h"}).code, 2);
    EXPECT_FALSE(fileExists("p"));
}

TEST_F(CArray, OptionValuesThatCouldBreakTheFilesAreUsageErrors) {
    writeRedSprite("hero.SPR");
    struct Case {
        std::string option, value;
        bool accepted;
    };
    // A section's name ends up inside section("...") in the written files, so characters that
    // could end that string, such as quotes, backslashes and line breaks, must be refused. 64
    // characters are the longest accepted and 65 are too many. A prefix begins an identifier: no
    // digit or underscore at the front, no two underscores in a row, and no spaces or hyphens.
    const Case cases[] = {
        {"--section", ".rodata.sprites", true},
        {"--section", "$x.y_z9", true},
        {"--section", std::string(64, 's'), true},
        {"--section", std::string(65, 's'), false},
        {"--section", "", false},
        {"--section", ".d;.globl injected;injected:;.section .e", false},
        {"--section", ".a\r.b", false},
        {"--section", ".a\n.b", false},
        {"--section", ".a?\?/", false},
        {"--section", ".a\\", false},
        {"--section", ".a\"b", false},
        {"--section", ".a b", false},
        {"--section", ".data,\"aw\"", false},
        {"--prefix", "hero_", true},
        {"--prefix", "Hero9", true},
        {"--prefix", "", false},
        {"--prefix", "0x", false},
        {"--prefix", "_hero", false},
        {"--prefix", "a__b", false},
        {"--prefix", "a b", false},
        {"--prefix", "a-b", false},
        {"--prefix", std::string(65, 'p'), false},
        {"--form", "runs", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.option + " " + testing::PrintToString(k.value));
        const ToolRun made = sprtool({"carray", "hero.SPR", "-o", "s.h", "--source", "s.c", k.option, k.value});
        if (k.accepted) {
            EXPECT_EQ(made.code, 0) << made.err;
            EXPECT_EQ(drawsEveryName(".", {"s.h"}, namesListed(made.out), "s.c"), 0);
            if (k.option == "--section") {
                EXPECT_NE(textOf("s.h").find("section(\"" + k.value + "\")"), std::string::npos);
            }
        } else {
            EXPECT_EQ(made.code, 2);
            // Just one line of message, which also points to the help.
            EXPECT_EQ(std::count(made.err.begin(), made.err.end(), '\n'), 1) << made.err;
            EXPECT_NE(made.err.find("sprtool carray --help"), std::string::npos) << made.err;
        }
        // Takes away what carray and drawsEveryName may have made, so that each case starts with
        // hero.SPR alone; the listing checked after the loop relies on this too. Files that are
        // not there are no error for remove.
        for (const char* file : {"s.h", "s.c", "sprite_blit.h", "use.c", "use", "use++"}) std::filesystem::remove(file);
    }
    // SPRITES.c names the header in an #include, where a quote would end it.
    const ToolRun quoted = sprtool({"carray", "hero.SPR", "-o", "a\"b.h", "--source", "s.c"});
    EXPECT_EQ(quoted.code, 2) << quoted.err;
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"hero.SPR"});
}

TEST_F(CArray, OutputsOverInputsOrEachOtherAreRefusedBeforeAnythingIsWritten) {
    writeRedSprite("hero.SPR");
    ASSERT_TRUE(std::filesystem::create_directory("o"));
    writeRedSprite("o/sprite_blit.h");  // an input that happens to have the blitter's name
    struct Case {
        std::vector<std::string> outputs;
        std::string named, other;  // the two names the refusal gives
    };
    // Names that differ only in case count as the same file, as some file systems treat them, and
    // so do different spellings of one path, even through a folder p that does not exist. In the
    // last case the clash is indirect: the blitter goes next to the header, which is where one of
    // the inputs lies.
    const Case cases[] = {
        {{"-o", "o/sprite_blit.h"}, "o/sprite_blit.h", "o/sprite_blit.h"},
        {{"-o", "p/SPRITE_BLIT.H"}, "p/SPRITE_BLIT.H", "p/sprite_blit.h"},
        {{"-o", "s.h", "--source", "sprite_blit.h"}, "sprite_blit.h", "sprite_blit.h"},
        {{"-o", "s.h", "--source", "s.h"}, "s.h", "s.h"},
        {{"-o", "s.h", "--source", "S.H"}, "S.H", "s.h"},
        {{"-o", "./p/../s.h", "--source", "S.h"}, "S.h", "./p/../s.h"},
        {{"-o", "HERO.spr"}, "HERO.spr", "hero.SPR"},
        {{"-o", "s.h", "--source", "./hero.SPR"}, "./hero.SPR", "hero.SPR"},
        {{"-o", "o/s.h"}, "o/sprite_blit.h", "o/sprite_blit.h"},
    };
    const std::vector<std::string> before = folderEntries();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(k.outputs));
        std::vector<std::string> args = {"carray", "hero.SPR", "o/sprite_blit.h", "--raw"};
        args.insert(args.end(), k.outputs.begin(), k.outputs.end());
        const ToolRun made = sprtool(args);
        EXPECT_EQ(made.code, 1);
        const std::string start = "sprtool: " + k.named + ": ";
        EXPECT_EQ(made.err.rfind(start, 0), 0u) << made.err;
        // The search starts after the first name. Where both names are equal this asks for a
        // second mention, which the first would otherwise satisfy.
        EXPECT_NE(made.err.find(k.other, start.size()), std::string::npos) << made.err;
        EXPECT_NE(made.err.find("nothing was written"), std::string::npos) << made.err;
        EXPECT_EQ(folderEntries(), before);
        EXPECT_FALSE(fileExists("p"));
    }
}

// Links to one large sprite would make gigabytes of text: the arrays a run
// writes are bounded by the largest flash, and refused before anything is
// written.
TEST_F(CArray, ArraysBeyondAnyFlashAreRefusedBeforeAnythingIsWritten) {
    // The largest sprite, 1280 x 960: 2.34 MiB of words; the seventh link to
    // it passes 16 MiB.
    std::mt19937 random(3);
    // 1280 x 960 x 2 is 2457600 bytes. Six of them make 14745600, still under the limit of
    // 16777216, and the seventh brings the total to 17203200, so the message has to name s6.SPR.
    const std::vector<Pixel16> pixels = noisePixels(random, 1280, 960, 4);
    writeBytes("s0.SPR", encodeSprite(SpriteForm::Raw, pixels.data(), 1280, 960, PixelFormat::Rgb565));
    std::vector<std::string> args = {"carray", "s0.SPR"};
    for (int i = 1; i < 7; ++i) {
        // Hard links give carray seven input names while the disk holds the pixels only once.
        std::filesystem::create_hard_link("s0.SPR", "s" + std::to_string(i) + ".SPR");
        args.push_back("s" + std::to_string(i) + ".SPR");
    }
    args.insert(args.end(), {"--raw", "-o", "out/s.h"});
    const std::vector<std::string> before = folderEntries();
    const ToolRun refused = sprtool(args);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "sprtool: s6.SPR: takes the arrays past 16 MiB, more than a microcontroller's flash holds; nothing "
              "was written\n");
    EXPECT_EQ(folderEntries(), before);
}

// Goes through the states of sprite_blit.h one after another: unchanged, edited by the user,
// missing while writes fail, and missing while they work. Each part starts from the files that the
// last one left, so their order matters.
TEST_F(CArray, AnEditedBlitterStopsTheRunWithoutForceAndTheFolderStaysAsItWas) {
    writeRedSprite("hero.SPR");
    ASSERT_EQ(sprtool({"carray", "hero.SPR", "-o", "s.h"}).code, 0);
    const std::string blitter = textOf("sprite_blit.h");
    // The same bytes: left as they are, the very file, read-only too.
    std::filesystem::create_hard_link("sprite_blit.h", "kept");
    std::filesystem::permissions("sprite_blit.h", std::filesystem::perms::owner_read);
    for (const char* force : {"--raw", "--force"}) {
        const ToolRun again = sprtool({"carray", "hero.SPR", "-o", "t.h", "--source", "t.c", force});
        ASSERT_EQ(again.code, 0) << again.err;
        EXPECT_TRUE(std::filesystem::equivalent("sprite_blit.h", "kept"));
    }
    // Write permission is needed again for the line appended below.
    std::filesystem::permissions("sprite_blit.h", std::filesystem::perms::owner_all);
    std::filesystem::remove("kept");

    std::ofstream("sprite_blit.h", std::ios::app) << "/* the user's own line */\n";
    const std::string edited = textOf("sprite_blit.h");
    // A known old content for the header, to show that a stopped run leaves alone even an output
    // that it would have been allowed to replace.
    writeBytes("s.h", {'o', 'l', 'd'});
    const std::vector<std::string> before = folderEntries();
    const ToolRun stopped = sprtool({"carray", "hero.SPR", "-o", "s.h", "--source", "new.c"});
    EXPECT_EQ(stopped.code, 1);
    EXPECT_NE(stopped.err.find("sprite_blit.h: exists with other bytes"), std::string::npos) << stopped.err;
    EXPECT_NE(stopped.err.find("--force"), std::string::npos) << stopped.err;
    EXPECT_EQ(textOf("sprite_blit.h"), edited);
    EXPECT_EQ(textOf("s.h"), "old");
    EXPECT_EQ(folderEntries(), before);

    // A write that fails (a full disk) leaves every file as it was.
    std::filesystem::remove("sprite_blit.h");
    const std::vector<std::string> without = folderEntries();
    ToolRun full{};
    // Half the blitter's size is too little for sprite_blit.h, which has to be written since it
    // was just removed. The result of the run is kept outside the lambda so that its code and
    // files can be checked once the limit is gone.
    EXPECT_FALSE(whileFilesAreLimitedTo(blitter.size() / 2, [&] {
        full = sprtool({"carray", "hero.SPR", "-o", "s.h", "--source", "new.c"});
        return full.code == 0;
    }));
    EXPECT_EQ(full.code, 1) << full.err;
    EXPECT_EQ(textOf("s.h"), "old");
    EXPECT_EQ(folderEntries(), without);

    // sprite_blit.h is still missing at this point, so the run writes it anew, and its bytes must
    // be those saved at the start. s.h must no longer hold the old content.
    ASSERT_EQ(sprtool({"carray", "hero.SPR", "-o", "s.h", "--force"}).code, 0);
    EXPECT_EQ(textOf("sprite_blit.h"), blitter);
    ASSERT_NE(textOf("s.h"), "old");
}

}  // namespace
