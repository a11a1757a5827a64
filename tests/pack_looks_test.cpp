// What pack's pages show: the artwork's own RGBA where an input has it,
// the sprites' 16-bit look where only that exists or is asked for, frames
// re-cut from a picture with the transparency options given, and the
// pages an earlier run left.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "sprtool/sprite_pixels.h"
#include "tool_run.h"

namespace {

using nlohmann::json;
using Rgba = std::array<uint8_t, 4>;

json readJson(const std::string& name) {
    const auto bytes = readBytes(name);
    return json::parse(bytes.begin(), bytes.end());
}

void writeText(const std::string& name, const std::string& text) {
    writeBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

class PackLooks : public testing::Test {
protected:
    ScratchFolder folder;
};

// 8 x 4: two frames of 4 x 4 whose colours 16 bits cannot hold, each with
// every alpha from 0 up in steps of 17, a magenta pixel in the second,
// and a fully transparent column on the left of each.
image_files::RgbaImage artwork() {
    image_files::RgbaImage art{8, 4, std::vector<uint8_t>(8 * 4 * 4, 0), true};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &art.rgba[std::size_t(y * 8 + x) * 4];
            const int k = y * 4 + x % 4;
            p[0] = uint8_t(13 + 9 * k), p[1] = uint8_t(77 + x), p[2] = uint8_t(201 - 5 * k);
            p[3] = x % 4 == 0 ? 0 : uint8_t(17 * k);
        }
    uint8_t* magenta = &art.rgba[std::size_t(2 * 8 + 6) * 4];
    magenta[0] = 255, magenta[1] = 0, magenta[2] = 255, magenta[3] = 255;
    return art;
}

Rgba pixelOf(const image_files::RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.rgba[std::size_t(y * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The sprites' look of a pixel: transparent below the threshold or at the
// key, else its 565 colour widened.
Rgba spriteLook(Rgba p, int threshold, bool magentaKey) {
    if (p[3] < threshold || (magentaKey && p[0] == 255 && p[1] == 0 && p[2] == 255)) return {0, 0, 0, 0};
    Rgba out{0, 0, 0, 255};
    expandPixel(PixelFormat::Rgb565, fromRgb888(PixelFormat::Rgb565, p[0], p[1], p[2]), out[0], out[1], out[2]);
    return out;
}

// How many pixels of each named frame (its untrimmed rectangle at x0, 0 in
// the artwork) differ from `want`; outside its trimmed box a frame is
// fully transparent.
int differingPixels(const std::string& pageJson, const std::vector<std::pair<std::string, int>>& frames,
                    const std::function<Rgba(int, int)>& want) {
    const json atlas = readJson(pageJson);
    image_files::RgbaImage page;
    std::string error;
    EXPECT_TRUE(image_files::readImage(atlas["meta"]["image"], 1 << 20, page, error)) << error;
    int differing = 0;
    for (const auto& [name, x0] : frames) {
        const json& f = atlas["frames"][name];
        const int fx = f["frame"]["x"], fy = f["frame"]["y"], w = f["frame"]["w"], h = f["frame"]["h"];
        const int ox = f["spriteSourceSize"]["x"], oy = f["spriteSourceSize"]["y"];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool inside = x >= ox && y >= oy && x < ox + w && y < oy + h;
                const Rgba wanted = want(x0 + x, y);
                const Rgba got = inside ? pixelOf(page, fx + x - ox, fy + y - oy) : Rgba{0, 0, 0, 0};
                // Where both are fully transparent the colour is moot.
                differing += got[3] != wanted[3] || (wanted[3] != 0 && got != wanted);
            }
    }
    return differing;
}

const std::string kFrames = R"({"a": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}},
                                "b": {"frame": {"x": 4, "y": 0, "w": 4, "h": 4}}})";

TEST_F(PackLooks, PagesShowTheArtworksOwnColoursWhereAnInputHasThem) {
    const image_files::RgbaImage art = artwork();
    std::string error;
    ASSERT_TRUE(image_files::writePng("art.png", art, error)) << error;
    writeText("art.json", R"({"frames": )" + kFrames + R"(, "meta": {"image": "art.png"}})");
    writeText("look.json", R"({"frames": )" + kFrames + R"(, "meta": {"image": "art.png", "format": "RGB565"}})");
    const auto own = [&](int x, int y) { return pixelOf(art, x, y); };
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* input;
        const char* format;
        std::function<Rgba(int, int)> want;
    };
    const Case cases[] = {
        {"an atlas that says nothing of its image: the artwork's", {}, "art.json", "RGBA8888", own},
        {"an atlas of the sprites' look keeps it",
         {},
         "look.json",
         "RGB565",
         [&](int x, int y) { return spriteLook(own(x, y), 128, false); }},
        {"the sprites' look asked for",
         {"--atlas-pixels", "sprites"},
         "art.json",
         "RGB565",
         [&](int x, int y) { return spriteLook(own(x, y), 128, false); }},
        {"--alpha and --key re-cut the sprites' look",
         {"--atlas-pixels", "sprites", "--alpha", "40", "--key", "ff00ff"},
         "art.json",
         "RGB565",
         [&](int x, int y) { return spriteLook(own(x, y), 40, true); }},
        {"--key in the artwork's colours: transparent there, the rest as it is",
         {"--key", "ff00ff"},
         "art.json",
         "RGBA8888",
         [&](int x, int y) {
             const Rgba p = own(x, y);
             return spriteLook(p, 128, true)[3] == 0 ? Rgba{0, 0, 0, 0} : Rgba{p[0], p[1], p[2], 255};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"pack", c.input, "-o", "p.png", "--json", "p.json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun r = sprtool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readJson("p.json")["meta"]["format"], c.format);
        EXPECT_EQ(differingPixels("p.json", {{"a", 0}, {"b", 4}}, c.want), 0);
    }

    // The transparent column is trimmed away, every faint pixel kept; with
    // --alpha N, trimmed to pixels of alpha N or more.
    ASSERT_EQ(sprtool({"pack", "art.json", "-o", "p.png", "--json", "p.json"}).code, 0);
    EXPECT_EQ(readJson("p.json")["frames"]["a"]["spriteSourceSize"], (json{{"x", 1}, {"y", 0}, {"w", 3}, {"h", 4}}));
    ASSERT_EQ(sprtool({"pack", "art.json", "-o", "p.png", "--json", "p.json", "--alpha", "136"}).code, 0);
    EXPECT_EQ(readJson("p.json")["frames"]["a"]["spriteSourceSize"], (json{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 2}}));

    // A sprite file beside them keeps its 16-bit look, and a line says so.
    const std::vector<Pixel16> sprite(16, fromRgb888(PixelFormat::Rgb565, 13, 77, 201));
    writeBytes("s.spr", encodeSprite(SpriteForm::Raw, sprite.data(), 4, 4, PixelFormat::Rgb565));
    const ToolRun mixed = sprtool({"pack", "art.json", "s.spr", "-o", "m.png", "--json", "m.json"});
    ASSERT_EQ(mixed.code, 0) << mixed.err;
    EXPECT_NE(mixed.err.find("s.spr holds only the sprites' 16-bit look"), std::string::npos) << mixed.err;
    EXPECT_EQ(readJson("m.json")["meta"]["format"], "RGBA8888");
    EXPECT_EQ(differingPixels("m.json", {{"a", 0}, {"b", 4}}, own), 0);
    EXPECT_EQ(differingPixels("m.json", {{"s.spr", 0}},
                              [](int, int) {
                                  return spriteLook({13, 77, 201, 255}, 1, false);
                              }),
              0);
}

// A page an earlier run wrote under a name this run no longer writes stops
// the run until --force removes it with the run; a file of such a name
// that is no page this atlas wrote stays.
TEST_F(PackLooks, PagesOfAnEarlierRunGoOnlyWhenTheyAreThisAtlassOwn) {
    std::string error;
    ASSERT_TRUE(image_files::writePng("art.png", artwork(), error)) << error;
    writeText("art.json", R"({"frames": )" + kFrames + R"(, "meta": {"image": "art.png"}})");
    ASSERT_EQ(sprtool({"pack", "art.json", "-o", "p.png", "--json", "p.json", "--max-size", "16"}).code, 0);
    ASSERT_EQ(sprtool({"pack", "art.json", "-o", "q.png", "--json", "q.json", "--max-size", "16"}).code, 0);
    // Three pages of p: the new one and two left by a run of more pages.
    for (const char* page : {"0", "1"}) {
        json atlas = readJson("p.json");
        atlas["meta"]["image"] = std::string("p-") + page + ".png";
        writeText(std::string("p-") + page + ".json", atlas.dump());
        writeBytes(std::string("p-") + page + ".png", readBytes("p.png"));
    }
    writeText("p-2.json", R"({"a user's": "file"})");
    writeText("p-3.png", "not a page");
    const auto before = readBytes("p-1.json");
    const ToolRun refused = sprtool({"pack", "art.json", "-o", "p.png", "--json", "p.json"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("p-0.json: is a page an earlier run of this atlas wrote"), std::string::npos)
        << refused.err;
    EXPECT_TRUE(fileExists("p-0.png") && readBytes("p-1.json") == before);

    const ToolRun forced = sprtool({"pack", "art.json", "-o", "p.png", "--json", "p.json", "--force"});
    ASSERT_EQ(forced.code, 0) << forced.err;
    for (const char* gone : {"p-0.json", "p-0.png", "p-1.json", "p-1.png"}) EXPECT_FALSE(fileExists(gone)) << gone;
    for (const char* kept : {"p-2.json", "p-3.png", "q.json", "q.png"}) EXPECT_TRUE(fileExists(kept)) << kept;
    EXPECT_NE(forced.err.find("p-2.json has the name of a page of this atlas but is none"), std::string::npos)
        << forced.err;
    EXPECT_NE(forced.out.find("p-1.png  removed: a page of an earlier run"), std::string::npos) << forced.out;

    // A page given as an input is never taken away.
    json page = readJson("q.json");
    page["meta"]["image"] = "q-1.png";
    writeText("q-1.json", page.dump());
    writeBytes("q-1.png", readBytes("q.png"));
    ASSERT_EQ(sprtool({"pack", "q-1.json", "-o", "q.png", "--json", "q.json", "--force"}).code, 0);
    EXPECT_TRUE(fileExists("q-1.json") && fileExists("q-1.png"));
}

// Pictures whose first 4 KiB do not give their size: an uncompressed BMP
// and TGA (their length is checked against the pixels) and a JPEG whose
// frame follows 20 KB of Exif. An atlas naming one packs its pixels.
TEST_F(PackLooks, AnAtlasImageOfAnyKindAndLengthIsCut) {
    constexpr int kW = 64, kH = 48;
    const auto colour = [](int x, int y) {
        return Rgba{uint8_t(4 * x + 1), uint8_t(5 * y + 1), uint8_t((x ^ y) | 64), 255};
    };
    std::vector<uint8_t> bmp = {'B', 'M'}, tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kW, 0, kH, 0, 24, 0x20};
    const auto put32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) b.push_back(uint8_t(v >> shift));
    };
    put32(bmp, 54 + kW * kH * 3), put32(bmp, 0), put32(bmp, 54), put32(bmp, 40), put32(bmp, kW), put32(bmp, kH);
    put32(bmp, 1 | 24 << 16), put32(bmp, 0), put32(bmp, kW * kH * 3);
    for (int i = 0; i < 4; ++i) put32(bmp, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba top = colour(x, y), bottom = colour(x, kH - 1 - y);
            tga.insert(tga.end(), {top[2], top[1], top[0]});
            bmp.insert(bmp.end(), {bottom[2], bottom[1], bottom[0]});
        }
    writeBytes("art.bmp", bmp);
    writeBytes("art.tga", tga);
    ASSERT_EQ(std::system("convert -size 64x48 gradient:red-blue -quality 95 plain.jpg"), 0);
    std::vector<uint8_t> jpeg = readBytes("plain.jpg"),
                         exif = {0xFF, 0xE1, 20002 >> 8, 20002 & 0xFF, 'E', 'x', 'i', 'f', 0, 0};
    exif.resize(20004);
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    writeBytes("art.jpg", jpeg);
    for (const char* image : {"art.bmp", "art.tga", "art.jpg"}) {
        writeText("in.json",
                  R"({"frames": {"all": {"frame": {"x": 0, "y": 0, "w": 64, "h": 48}}}, "meta": {"image": ")" +
                      std::string(image) + R"("}})");
        const ToolRun run = sprtool({"pack", "in.json", "-o", "out.png", "--json", "out.json", "--force"});
        ASSERT_EQ(run.code, 0) << image << ": " << run.err;
        const json frame = readJson("out.json")["frames"]["all"]["frame"];
        EXPECT_EQ(frame["w"], kW) << image;
        EXPECT_EQ(frame["h"], kH) << image;
        if (std::string(image) == "art.jpg") continue;  // lossy
        image_files::RgbaImage page;
        std::string error;
        ASSERT_TRUE(image_files::readImage("out.png", 1 << 20, page, error)) << error;
        int differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                differing += pixelOf(page, frame["x"].get<int>() + x, frame["y"].get<int>() + y) != colour(x, y);
        EXPECT_EQ(differing, 0) << image;
    }
}

// A file this run writes is never taken away as an earlier run's page,
// even when what is there now reads as one: an earlier run's JSON had the
// name of a texture this run writes.
TEST_F(PackLooks, AnEarlierPageOfTheNameOfThisRunsOutputIsWrittenNotRemoved) {
    struct Case {
        std::vector<std::string> earlier, now;
        std::vector<std::string> textures, atlases;  // what `now` writes
    };
    const Case cases[] = {
        {{"-o", "a-0-0.json", "--json", "a-0.json"}, {"-o", "a-0.json", "--json", "a.json"}, {"a-0.json"}, {"a.json"}},
        {{"-o", "b.png", "--json", "b-0.png"},
         {"-o", "b.png", "--json", "b-0.png", "--max-size", "16", "--padding", "64"},
         {"b-0.png", "b-1.png"},
         {"b-0-0.png", "b-0-1.png"}},
    };
    std::string error;
    ASSERT_TRUE(image_files::writePng("art.png", artwork(), error)) << error;
    writeText("art.json", R"({"frames": )" + kFrames + R"(, "meta": {"image": "art.png"}})");
    for (const Case& c : cases) {
        std::vector<std::string> earlier{"pack", "art.json"}, now{"pack", "art.json", "--force"};
        earlier.insert(earlier.end(), c.earlier.begin(), c.earlier.end());
        now.insert(now.end(), c.now.begin(), c.now.end());
        ASSERT_EQ(sprtool(earlier).code, 0);
        const ToolRun run = sprtool(now);
        ASSERT_EQ(run.code, 0) << c.now[1] << ": " << run.err;
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            ASSERT_TRUE(fileExists(c.atlases[i])) << c.atlases[i];
            EXPECT_EQ(readJson(c.atlases[i])["meta"]["image"], c.textures[i]);
            image_files::RgbaImage texture;
            EXPECT_TRUE(image_files::readImage(c.textures[i], 1 << 20, texture, error))
                << c.textures[i] << ": " << error;
            EXPECT_EQ(run.out.find(c.textures[i] + "  removed"), std::string::npos) << run.out;
        }
    }
}

}  // namespace
