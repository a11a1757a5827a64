// Atlases as engines read them, the packer, and the reading order of auto,
// checked through the files sprtool writes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "tool_run.h"

namespace {

using nlohmann::json;

// Malformed JSON makes parse throw, so a broken atlas fails the test through an exception and not
// through an EXPECT.
json readJson(const std::string& name) {
    const auto bytes = readBytes(name);
    return json::parse(bytes.begin(), bytes.end());
}

// GoogleTest builds a new fixture object for each TEST_F, so each test has its own ScratchFolder
// and can reuse names such as sheet.png or a.json.
class Atlas : public testing::Test {
protected:
    ScratchFolder folder;
};

// A 3 x 2 sheet of 8 x 8 cells in art/, each cell one object of its own
// colour, the top-left 2 x 2 of each cell black.
void writeSheetPng(const std::string& name) {
    // The buffer starts as zeros, alpha included, so pixels the loop skips stay fully transparent
    // as well as black.
    image_files::RgbaImage sheet{24, 16, std::vector<uint8_t>(24 * 16 * 4, 0)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // Taken within the cell: x = 9, y = 8 gives 1 and 0, so that pixel belongs to the
            // empty corner of cell 4.
            if (x % 8 < 2 && y % 8 < 2) continue;
            uint8_t* p = &sheet.rgba[std::size_t(y * 24 + x) * 4];
            // Cells count in reading order, 0 to 5: x = 9, y = 8 gives 1 * 3 + 1 = 4.
            const int cell = (y / 8) * 3 + x / 8;
            // Red runs from 20 to 220 and green from 200 down to 50, so the values fit a byte and
            // no two cells share a colour. Cell 4 is 180, 80, 90.
            p[0] = uint8_t(40 * cell + 20), p[1] = uint8_t(200 - 30 * cell), p[2] = 90, p[3] = 255;
        }
    // A failed ASSERT returns from this helper only; the calling test goes on and fails again
    // where it needs the picture.
    std::string error;
    ASSERT_TRUE(image_files::writePng(name, sheet, error)) << error;
}

TEST_F(Atlas, NamesAndTheImageAreRelativeToTheJsonAndRowsBecomeAnimations) {
    ASSERT_EQ(system("mkdir -p art out"), 0);
    writeSheetPng("art/sheet.png");
    const ToolRun r = sprtool({"grid", "art/sheet.png", "8", "8", "--trim", "--dir", "out/cells", "--json",
                               "out/sheet.json", "--tags", "rows", "--tag-name", "walk_{n}"});
    ASSERT_EQ(r.code, 0) << r.err;
    const json atlas = readJson("out/sheet.json");
    EXPECT_EQ(atlas["meta"]["image"], "sheet.png") << "the picture as the atlas shows it, beside the JSON";
    EXPECT_TRUE(fileExists("out/sheet.png"));
    // nlohmann turns a list of pairs that each begin with a string into an object, so this
    // compares against {"w": 24, "h": 16}. A flat list of strings, as used for the animations
    // below, becomes an array.
    EXPECT_EQ(atlas["meta"]["size"], (json{{"w", 24}, {"h", 16}}));
    EXPECT_EQ(atlas["meta"]["format"], "RGBA8888");
    EXPECT_EQ(atlas["meta"]["scale"], "1");
    ASSERT_TRUE(atlas["frames"].is_object()) << "the hash layout by default";
    const json& frame = atlas["frames"]["cells/4.SPR"];
    // Cell 4 is column 1 of row 1, hence x 8, y 8. --trim can only take off whole empty rows or
    // columns at the edges, and the 2 x 2 corner leaves each of them partly filled.
    EXPECT_EQ(frame["frame"], (json{{"x", 8}, {"y", 8}, {"w", 8}, {"h", 8}})) << "untrimmed: the corner is not a row";
    // With three cells a row, row 1 holds sprites 3 to 5, and {n} in the tag name is the row
    // number counted from 0.
    EXPECT_EQ(atlas["animations"]["walk_1"], (json{"cells/3.SPR", "cells/4.SPR", "cells/5.SPR"}));
    // Both ends of a tag are included: from 0 to 2 covers three frames.
    EXPECT_EQ(atlas["meta"]["frameTags"][0],
              (json{{"name", "walk_0"}, {"from", 0}, {"to", 2}, {"direction", "forward"}}));

    const ToolRun named = sprtool({"grid", "art/sheet.png", "8", "8", "--dir", "n", "--json", "n.json", "--name",
                                   "hero_{n:02}", "--json-layout", "array", "--first", "7"});
    ASSERT_EQ(named.code, 0) << named.err;
    // Numbering starts at 7, so the second entry is number 8, and :02 pads it to two digits. In
    // the array layout an entry carries its name in "filename", where the hash layout has it as
    // the key.
    EXPECT_EQ(readJson("n.json")["frames"][1]["filename"], "hero_08");

    // {m} is no known placeholder. The run has to end as a usage error, code 2, before it writes a
    // single sprite.
    const ToolRun bad =
        sprtool({"grid", "art/sheet.png", "8", "8", "--dir", "b", "--json", "b.json", "--name", "x{m}"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_FALSE(fileExists("b/0.SPR"));
}

TEST_F(Atlas, PartialCellsAreSaidAndKeptOnRequest) {
    // 10 x 7 in cells of 4 holds two whole columns and one whole row, so two sprites; 10 - 8 = 2
    // columns and 7 - 4 = 3 rows are left over.
    writePicture("p.pcx", solidPicture(10, 7, 200, 0, 0));
    const ToolRun whole = sprtool({"grid", "p.pcx", "4", "4", "--dir", "w"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    // One line of output is printed per sprite, so newlines count the sprites.
    EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 2);
    EXPECT_NE(whole.err.find("2 columns at the right and 3 rows at the bottom lie in no whole cell"), std::string::npos)
        << whole.err;
    // Counting the cut cells gives 3 x 2 = 6. The last, number 5, starts at 8, 4 and keeps the 2 x
    // 3 pixels that exist there. Nothing is left out, so no warning is expected.
    const ToolRun partial = sprtool({"grid", "p.pcx", "4", "4", "--dir", "k", "--partial"});
    ASSERT_EQ(partial.code, 0) << partial.err;
    EXPECT_NE(partial.out.find("5.SPR  x 8  y 4  2 x 3"), std::string::npos) << partial.out;
    EXPECT_EQ(partial.err, "");
}

// A packed sheet whose tiles touch: rows are the rows of tiles, the top-left
// tile is number 0, and --cells keeps a tile with a gap inside as one.
TEST_F(Atlas, AutoNumbersPackedSheetsInReadingOrder) {
    RgbPicture sheet = solidPicture(12, 8, 0, 0, 0);
    const auto put = [&](int x, int y, uint8_t v) {
        uint8_t* p = &sheet.rgb[std::size_t(y * 12 + x) * 3];
        p[0] = v, p[1] = 100, p[2] = 100;
    };
    // Tiles of 4 x 4, each a frame of one colour with a hole in its middle,
    // touching their neighbours diagonally at the corners only by colour.
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 3; ++tx)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const bool rim = x == 0 || y == 0 || x == 3 || y == 3;
                    // Only the top row of the middle tiles is dropped, so their boxes begin at y 1
                    // and y 5 and are 3 high. Ordering by y alone would number the tile at x 8
                    // before the one at x 4; the expected output keeps the row from left to right.
                    const bool lowered = tx == 1 && y == 0;  // the middle tile starts one row lower
                    // Red is 10, 50, 90, 130, 170 and 210 for tiles 0 to 5, so neighbouring tiles
                    // differ in colour although they touch.
                    if (rim && !lowered) put(tx * 4 + x, ty * 4 + y, uint8_t(10 + 40 * (ty * 3 + tx)));
                }
    writePicture("tiles.pcx", sheet);
    const ToolRun cells = sprtool({"auto", "tiles.pcx", "--cells", "4,4", "--dir", "c"});
    ASSERT_EQ(cells.code, 0) << cells.err;
    EXPECT_EQ(cells.out,
              "c/0.SPR  x 0  y 0  4 x 4\nc/1.SPR  x 4  y 1  4 x 3\nc/2.SPR  x 8  y 0  4 x 4\n"
              "c/3.SPR  x 0  y 4  4 x 4\nc/4.SPR  x 4  y 5  4 x 3\nc/5.SPR  x 8  y 4  4 x 4\n");
}

// Packs the six cells, then checks the result from the JSON alone: each frame is looked up by
// name, and its rectangle in the texture is compared with the PNG topng makes of the sprite file.
TEST_F(Atlas, PackKeepsEveryPixelSizeOffsetAndAnimation) {
    writeSheetPng("sheet.png");
    ASSERT_EQ(sprtool({"grid", "sheet.png", "8", "8", "--dir", "cells", "--json", "cells.json", "--tags", "rows"}).code,
              0);
    // The sprites' look, asked for: each frame from its own sprite file.
    const ToolRun packed = sprtool({"pack", "cells.json", "-o", "atlas.png", "--json", "atlas.json", "--padding", "1",
                                    "--extrude", "1", "--pot", "--atlas-pixels", "sprites"});
    ASSERT_EQ(packed.code, 0) << packed.err;
    const json atlas = readJson("atlas.json");
    EXPECT_EQ(atlas["animations"]["row_0"], (json{"cells/0.SPR", "cells/1.SPR", "cells/2.SPR"}));
    image_files::RgbaImage texture;
    std::string error;
    ASSERT_TRUE(image_files::readImage("atlas.png", 1u << 20, texture, error)) << error;
    // A power of two has a single bit set, so n & (n - 1) is 0: 64 & 63 is 0, while 48 & 47 is 32.
    EXPECT_EQ(texture.width & (texture.width - 1), 0) << "--pot";
    // Top-left corners, for the overlap check after the loop. An 8-pixel frame with one extruded
    // pixel on either side and one of padding takes 8 + 2 + 1 = 11, so two frames must be at least
    // 11 apart in x or in y.
    std::vector<std::vector<int>> rects;
    for (int n = 0; n < 6; ++n) {
        const std::string name = "cells/" + std::to_string(n) + ".SPR";
        const json& f = atlas["frames"][name];
        EXPECT_EQ(f["sourceSize"], (json{{"w", 8}, {"h", 8}})) << name;
        EXPECT_EQ(f["spriteSourceSize"]["w"], 8);
        EXPECT_EQ(f["trimmed"], false) << "the corner's black rows are inside the cell";
        const int fx = f["frame"]["x"], fy = f["frame"]["y"];
        rects.push_back({fx, fy});
        // Each pixel of the texture is the sprite's, as topng shows it.
        ASSERT_EQ(sprtool({"topng", name, "s.png"}).code, 0);
        // s.png is made anew for each sprite. Its pixels are indexed with a row of 8, the
        // texture's with a row of texture.width, shifted by the frame's corner.
        image_files::RgbaImage sprite;
        ASSERT_TRUE(image_files::readImage("s.png", 1u << 20, sprite, error)) << error;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(texture.rgba[std::size_t(((fy + y) * texture.width + fx + x) * 4 + c)],
                              sprite.rgba[std::size_t((y * 8 + x) * 4 + c)])
                        << name << " " << x << "," << y;
    }
    // No two frames, with their extruded edge and padding, overlap.
    for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_TRUE(std::abs(rects[a][0] - rects[b][0]) >= 11 || std::abs(rects[a][1] - rects[b][1]) >= 11);

    // The whole file is compared, so the placement of frames and the PNG encoding must both be
    // repeatable.
    const auto first = readBytes("atlas.png");
    ASSERT_EQ(sprtool({"pack", "cells.json", "-o", "atlas.png", "--json", "atlas.json", "--padding", "1", "--extrude",
                       "1", "--pot", "--atlas-pixels", "sprites"})
                  .code,
              0);
    EXPECT_EQ(readBytes("atlas.png"), first) << "the same inputs give the same texture";

    // When the sprites need more than one page, a page number goes into the names of both the PNG
    // and the JSON, the plain name is not written, and each JSON points to its own page's picture.
    const ToolRun pages = sprtool(
        {"pack", "cells/0.SPR", "cells/1.SPR", "cells/2.SPR", "-o", "pg.png", "--json", "pg.json", "--max-size", "16"});
    ASSERT_EQ(pages.code, 0) << pages.err;
    EXPECT_TRUE(fileExists("pg-0.png") && fileExists("pg-1.json") && !fileExists("pg.png"));
    EXPECT_EQ(readJson("pg-1.json")["meta"]["image"], "pg-1.png");
}

TEST_F(Atlas, PartialAlphaIsThresholdedWhereAlphaSaysAndCounted) {
    image_files::RgbaImage soft{10, 10, std::vector<uint8_t>(400, 0)};
    // Alpha is 2 * i, from 0 to 198. Pixel 0 is already fully transparent and none reaches 255, so
    // 99 pixels are partial whatever the threshold.
    for (int i = 0; i < 100; ++i)
        soft.rgba[std::size_t(i) * 4] = 200, soft.rgba[std::size_t(i) * 4 + 3] = uint8_t(i * 2);
    std::string error;
    ASSERT_TRUE(image_files::writePng("soft.png", soft, error)) << error;
    // A pixel is opaque from the threshold up: 2 * i >= 128 holds from i = 64, leaving 36 pixels,
    // and 2 * i >= 30 from i = 15, leaving 85.
    for (const auto& [alpha, opaque] : {std::pair{"128", 36}, std::pair{"30", 85}}) {
        const ToolRun r = sprtool({"cut", "soft.png", "0", "0", "10", "10", "o.spr", "--alpha", alpha});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("99 pixels of partial alpha made opaque or transparent at alpha " + std::string(alpha)),
                  std::string::npos)
            << r.err;
        const auto bytes = readBytes("o.spr");
        int visible = 0;
        // Skips the four bytes of width and height, then takes two bytes a pixel; a pixel whose
        // bytes are both 0 is transparent.
        for (std::size_t i = 4; i + 1 < bytes.size(); i += 2) visible += (bytes[i] | bytes[i + 1]) != 0;
        EXPECT_EQ(visible, opaque) << alpha;
    }
    EXPECT_EQ(sprtool({"cut", "soft.png", "0", "0", "1", "1", "o.spr", "--alpha", "0"}).code, 2) << "a usage error";
}

// The atlas image shows the picture's own colours and every level of its
// alpha unless the sprites' 16-bit look is asked for, and meta.format says
// which it is.
TEST_F(Atlas, TheAtlasImageKeepsThePicturesOwnColoursUnlessAskedForTheSpritesLook) {
    // 24 bits a pixel that 16 bits cannot hold, beside black (transparent).
    writePicture("deep.pcx", objects(4, 2, {{0, 0, 2, 2, 13, 77, 201}}));
    image_files::RgbaImage soft{4, 2, std::vector<uint8_t>(4 * 2 * 4, 0)};
    for (int i = 0; i < 8; ++i)
        soft.rgba[std::size_t(i) * 4] = 200, soft.rgba[std::size_t(i) * 4 + 3] = uint8_t(30 * i);
    std::string error;
    ASSERT_TRUE(image_files::writePng("soft.png", soft, error)) << error;
    // The JSON's name must stay at index 7 of args, because the loop reads the atlas from there.
    struct Case {
        std::vector<std::string> args;
        const char* image;                   // what meta.image names
        const char* format;                  // meta.format
        std::vector<uint8_t> first, second;  // RGBA of pixels (0, 0) and (2, 0)
    };
    // In 5, 6 and 5 bits, 13, 77, 201 becomes 1, 19, 25. Widened back by repeating the top bits,
    // that is 8, 77, 206. For soft.png the picture's own look keeps red 200 even at alpha 0, while
    // the sprites' look clears the whole pixel.
    const Case cases[] = {
        {{"grid", "deep.pcx", "2", "2", "--dir", "a", "--json", "a.json"},
         "a.png",
         "RGBA8888",
         {13, 77, 201, 255},
         {0, 0, 0, 0}},
        {{"grid", "deep.pcx", "2", "2", "--dir", "b", "--json", "b.json", "--atlas-pixels", "sprites"},
         "b.png",
         "RGB565",
         {8, 77, 206, 255},
         {0, 0, 0, 0}},
        {{"grid", "soft.png", "2", "2", "--dir", "c", "--json", "c.json"},
         "c.png",
         "RGBA8888",
         {200, 0, 0, 0},
         {200, 0, 0, 60}},
        {{"grid", "soft.png", "2", "2", "--dir", "d", "--json", "d.json", "--atlas-pixels", "sprites"},
         "d.png",
         "RGB565",
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun r = sprtool(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        const json atlas = readJson(c.args[7]);
        EXPECT_EQ(atlas["meta"]["image"], c.image);
        EXPECT_EQ(atlas["meta"]["format"], c.format);
        image_files::RgbaImage image;
        ASSERT_TRUE(image_files::readImage(c.image, 64, image, error)) << error;
        EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin(), image.rgba.begin() + 4), c.first);
        // Bytes 8 to 11 are pixel (2, 0), the first one of the second cell.
        EXPECT_EQ(std::vector<uint8_t>(image.rgba.begin() + 8, image.rgba.begin() + 12), c.second);
    }
    // Alpha of 0 to 210 in the PNG: below 128 the sprites' look is transparent.
    image_files::RgbaImage look;
    // d.png is left from the last case. Pixel 4 has alpha 120 and turns transparent; pixel 5 has
    // 150 and turns opaque.
    ASSERT_TRUE(image_files::readImage("d.png", 64, look, error)) << error;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(look.rgba[std::size_t(i) * 4 + 3], 30 * i >= 128 ? 255 : 0) << i;
}

}  // namespace
