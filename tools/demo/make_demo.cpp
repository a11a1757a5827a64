// Writes the demo folder: pictures with shaded objects over black, the
// background tile and the panel background, all made here in code.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/demo_pictures.h"
#include "formats/file_io.h"
#include "formats/pcx.h"
#include "formats/program_text.h"
#include "formats/sprite_file.h"
#include "formats/utf8_paths.h"

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (replaceFile(path, bytes.data(), bytes.size(), error)) return true;
    std::fprintf(stderr, "make_demo: %s: %s\n", path.c_str(), error.c_str());
    return false;
}

bool writePicture(const std::string& path, const RgbPicture& picture) {
    return writeFile(path, encodePcx(picture.width, picture.height, picture.rgb.data()));
}

// Resource files do not record the pixel layout they were written in: a
// 565 word read on a 555 screen moves green's lowest bit into blue. With
// green a multiple of 8 that bit is 0, and the colours read alike on both.
Pixel16 portableColour(uint8_t r, uint8_t g, uint8_t b) {
    return fromRgb888(PixelFormat::Rgb565, r, static_cast<uint8_t>(g & 0xF8), b);
}

// A quiet two-tone tile with a bevel, so the background reads as tiles.
std::vector<Pixel16> makeTile() {
    std::vector<Pixel16> tile(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            int level = ((x / 16) + (y / 16)) % 2 == 0 ? 40 : 56;
            if (x == 0 || y == 0) level += 24;
            if (x == 31 || y == 31) level -= 20;
            tile[static_cast<std::size_t>(y * 32 + x)] = portableColour(
                static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(level + 24));
        }
    return tile;
}

// The panel: 150 x 120 at the top right, under the six rows of text from
// x 490, with a light frame.
std::vector<Pixel16> makePanel(int width, int height) {
    std::vector<Pixel16> panel(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 2 || y >= height - 2;
            const auto level = static_cast<uint8_t>(frame ? 200 : 24 + y / 8);
            panel[static_cast<std::size_t>(y * width + x)] =
                portableColour(level, level, frame ? 220 : static_cast<uint8_t>(level + 16));
        }
    return panel;
}

// With --resources, only the background tile and the panel background,
// for a folder of the user's own pictures; files already there are kept.
bool writeResources(const std::string& folder, const std::vector<Pixel16>& tile, const std::vector<Pixel16>& panel) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"init_spr.spr", encodeSprite(SpriteForm::Raw, tile.data(), 32, 32, PixelFormat::Rgb565)},
        {"menu.spr", encodeSprite(SpriteForm::Raw, panel.data(), 150, 120, PixelFormat::Rgb565)},
    };
    bool ok = true;
    for (const auto& file : files) {
        const std::string path = folder + "/" + file.name;
        // Any case counts as there: the editor reads names ignoring case.
        const std::string there = resolveNameIgnoringCase(path);
        std::error_code unused;
        bool existed = std::filesystem::exists(pathOfUtf8(there), unused);
        std::string error;
        const bool written = !existed && createNewFile(path, file.bytes.data(), file.bytes.size(), existed, error);
        if (existed) {
            std::fprintf(stderr, "make_demo: %s is there already; kept as it is\n", there.c_str());
        } else if (!written) {
            std::fprintf(stderr, "make_demo: %s: %s\n", path.c_str(), error.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = programArguments(argc, argv);
    const bool resourcesOnly = args.size() == 2 && args[0] == "--resources";
    if ((args.size() != 1 && !resourcesOnly) || args[0] == "--help") {
        std::fprintf(stderr,
                     "usage: make_demo FOLDER\n       make_demo --resources FOLDER\n"
                     "Writes demo pictures and the two resource sprites into FOLDER; with\n"
                     "--resources only init_spr.spr and menu.spr, keeping any already there.\n");
        return 2;
    }
    const std::string folder = args.back();
    std::error_code failure;
    std::filesystem::create_directory(pathOfUtf8(folder), failure);
    if (failure) {
        std::fprintf(stderr, "make_demo: %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }
    const std::vector<Pixel16> tile = makeTile();
    const std::vector<Pixel16> panel = makePanel(150, 120);
    if (resourcesOnly) return writeResources(folder, tile, panel) ? 0 : 1;
    const bool ok =
        writePicture(folder + "/0.pcx", makeObjectsPicture(640, 480, 1)) &&
        writePicture(folder + "/1.PCX", makeObjectsPicture(800, 360, 2)) &&
        writePicture(folder + "/2.PCX", makeObjectsPicture(160, 120, 3)) &&
        writePicture(folder + "/3.PCX", makeObjectsPicture(400, 300, 4)) &&
        writeFile(folder + "/init_spr.spr", encodeSprite(SpriteForm::Raw, tile.data(), 32, 32, PixelFormat::Rgb565)) &&
        writeFile(folder + "/menu.spr", encodeSprite(SpriteForm::Raw, panel.data(), 150, 120, PixelFormat::Rgb565));
    return ok ? 0 : 1;
}
