// sprtool topcx and topng: pictures in, sprites out.
#include "formats/limits.h"
#include "formats/pcx.h"
#include "sprtool/commands.h"
#include "sprtool/image_files.h"
#include "sprtool/tool_io.h"
#include "sprtool/transparency.h"

namespace {

constexpr const char* kToPcxHelp =
    "usage: sprtool topcx IMAGE OUT.PCX [--key RRGGBB] [--black-transparent]\n"
    "Converts a PNG, BMP, JPEG, TGA, GIF or PCX picture to the 24-bit run-length\n"
    "coded PCX that the editor reads, where pure black (0, 0, 0) is transparent.\n"
    "In a picture with alpha, alpha below 128 becomes transparent and every\n"
    "opaque pixel stays visible: opaque black becomes (1, 1, 1). A picture\n"
    "without alpha keeps pure black as its transparent colour.\n"
    "  --key RRGGBB          that colour becomes transparent instead of black\n"
    "  --black-transparent   opaque black becomes transparent in pictures with\n"
    "                        alpha too\n"
    "  --alpha N             alpha below N (1 to 255, 128 by default) becomes\n"
    "                        transparent, the rest opaque; how many pixels of\n"
    "                        partial alpha that touched is said on stderr\n"
    "  --large               pictures of up to 8192 x 8192, which the editor reads\n"
    "                        as sprcut --large (other PCX readers may refuse\n"
    "                        more than 640 x 480)\n"
    "The picture may have at most 307200 pixels (640 x 480 or any other shape\n"
    "of that size) without --large.\n";

constexpr const char* kToPngHelp =
    "usage: sprtool topng SPRITE OUT.png [--raw | --run] [--555]\n"
    "Converts a sprite file to PNG: zero pixels become fully transparent, the\n"
    "others are widened to 8 bits a channel.\n"
    "  --raw, --run   read SPRITE in that form; without either, in the one form\n"
    "                 that reads the whole file exactly (as info tells)\n"
    "  --555          its pixels are in the Rgb555 layout; Rgb565 otherwise\n";

int toPcx(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return usageError(err, "topcx takes two arguments", kToPcxHelp);
    const std::string& input = args.positional[0];
    if (refuseSameFile(args.positional[1], input, err)) return kExitFileError;
    image_files::RgbaImage image;
    std::string error;
    // The editor's picture buffer is the limit, checked before decoding.
    const bool large = args.has("--large");
    if (!image_files::readImage(input, large ? std::size_t{8192} * 8192 : kImageCapacity, image, error))
        return fileError(err, input, error);
    if (large && (image.width > kFrameWidth || image.height > kFrameHeight))
        err << "sprtool: " << args.positional[1] << ": " << image.width << " x " << image.height
            << " is larger than 640 x 480: sprcut reads it with --large; other PCX readers may refuse it\n";
    TransparencyRule rule;
    rule.pictureHasAlpha = image.hasAlpha;
    rule.blackTransparent = args.has("--black-transparent");
    if (const std::string* key = args.value("--key")) {
        rule.key = parseKeyColour(*key);
        if (!rule.key) return usageError(err, "--key takes a colour as RRGGBB in hexadecimal", kToPcxHelp);
    }
    if (const std::string* alpha = args.value("--alpha")) {
        const auto threshold = parseAlphaThreshold(*alpha);
        if (!threshold) return usageError(err, "--alpha takes a number from 1 to 255", kToPcxHelp);
        rule.alphaThreshold = *threshold;
    }
    std::vector<uint8_t> rgb;
    TransparencyCounts counts;
    toSpriteRgb(image.rgba, rule, rgb, counts);
    reportTransparency(err, input, rule, counts);
    return writeOutput(args.positional[1], encodePcx(image.width, image.height, rgb.data()), out, err) ? kExitOk
                                                                                                       : kExitFileError;
}

int toPng(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return usageError(err, "topng takes two arguments", kToPngHelp);
    const std::string& input = args.positional[0];
    if (refuseSameFile(args.positional[1], input, err)) return kExitFileError;
    SpriteImage sprite;
    if (!readSpriteFile(input, args, sprite, err)) return kExitFileError;
    if (sprite.pixels.empty())
        return fileError(err, input,
                         "the sprite is " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height) +
                             " and has no pixels to write");
    image_files::RgbaImage image{sprite.width, sprite.height, std::vector<uint8_t>(sprite.pixels.size() * 4, 0)};
    for (std::size_t i = 0; i < sprite.pixels.size(); ++i) {
        if (sprite.pixels[i] == 0) continue;  // fully transparent
        uint8_t* p = &image.rgba[i * 4];
        expandPixel(formatOf(args), sprite.pixels[i], p[0], p[1], p[2]);
        p[3] = 255;
    }
    std::string error;
    std::vector<uint8_t> png;
    if (!image_files::encodePng(image, png, error)) return fileError(err, args.positional[1], error);
    return writeOutput(args.positional[1], png, out, err) ? kExitOk : kExitFileError;
}

}  // namespace

const Command kToPcxCommand = {
    "topcx",
    "topcx IMAGE OUT.PCX [--key RRGGBB]                   a PNG, BMP, JPEG ... as a PCX picture",
    kToPcxHelp,
    {{"--black-transparent", "--large"}, {"--key", "--alpha"}},
    toPcx};
const Command kToPngCommand = {"topng",
                               "topng SPRITE OUT.png [--raw | --run] [--555]          a sprite file as PNG",
                               kToPngHelp,
                               {{"--raw", "--run", "--555"}, {}},
                               toPng};
