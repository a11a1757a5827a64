// sprtool topcx and topng: pictures in, sprites out.
#include "formats/limits.h"
#include "formats/pcx.h"
#include "sprtool/commands.h"
#include "sprtool/image_files.h"
#include "sprtool/output_plan.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reports.h"
#include "sprtool/sprite_pixels.h"
#include "sprtool/tool_files.h"
#include "sprtool/transparency.h"

namespace {

constexpr const char* kToPcxName = "topcx";
// The sizes and defaults in this text are typed out, not taken from the constants, so a changed
// limit has to be changed here as well.
constexpr const char* kToPcxDescription =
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
    "  --large               accepted as before; pictures of up to 8192 x 8192\n"
    "                        are read without it\n"
    "The picture may have up to 8192 x 8192 pixels; one larger than 640 x 480 is\n"
    "said on stderr, as other PCX readers may refuse it.\n";

constexpr const char* kToPngName = "topng";
constexpr const char* kToPngDescription =
    "Converts a sprite file to PNG: zero pixels become fully transparent, the\n"
    "others are widened to 8 bits a channel.\n"
    "  --raw, --run   read SPRITE in that form; without either, in the one form\n"
    "                 that reads the whole file exactly (as info tells)\n"
    "  --555          its pixels are in the Rgb555 layout; Rgb565 otherwise\n";

// Arguments are checked before any file is opened, so a usage error costs no decoding. The picture
// then goes from RGBA through the transparency rule to 24-bit RGB and is encoded as PCX in memory.
int toPcx(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return usageError(err, "topcx takes two arguments", kToPcxName);
    const std::string& input = args.positional[0];
    PictureOptions options;
    if (const std::string problem = readPictureOptions(args, options); !problem.empty())
        return usageError(err, problem, kToPcxName);
    if (args.positional[1].empty())
        return usageError(err, "OUT.PCX must name a file (- for standard output)", kToPcxName);
    // A refusal here ends the run before the picture is read or the output written.
    if (refuseClashes(RunFiles{{input}, {args.positional[1]}}, err)) return kExitFileError;
    image_files::RgbaImage image;
    std::string error;
    // The largest picture the editor shows is the limit, checked before
    // decoding.
    if (!image_files::readImage(input, kMaxToolPicturePixels, image, error)) return fileError(err, input, error);
    // Either side being too long is enough, so 641 x 10 is warned about while 640 x 480 is not.
    // The conversion goes on, and the warning goes to err, which keeps it out of a picture sent to
    // standard output.
    if (image.width > kFrameWidth || image.height > kFrameHeight)
        warningAbout(err, args.positional[1])
            << image.width << " x " << image.height
            << " is larger than 640 x 480: sprcut shows it a screen at a time; other PCX readers may refuse it\n";
    // The rule waits for the decoded picture because its default depends on alpha: with alpha,
    // opaque black is kept visible, and without it black is the transparent colour.
    const TransparencyRule rule = transparencyRuleOf(options, image.hasAlpha);
    std::vector<uint8_t> rgb;
    TransparencyCounts counts;
    // Fills both the pixels and the counts, so the report has to follow it.
    toSpriteRgb(image.rgba, rule, rgb, counts);
    reportTransparency(err, input, rule, counts);
    return writeOutput(args.positional[1], encodePcx(image.width, image.height, rgb.data()), out, err) ? kExitOk
                                                                                                       : kExitFileError;
}

// The reverse path: sprite pixels are widened to RGBA and encoded as PNG in memory, so a failed
// encoding ends the run before writeOutput is called.
int toPng(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 2) return usageError(err, "topng takes two arguments", kToPngName);
    const std::string& input = args.positional[0];
    SpriteOptions options;
    if (const std::string problem = readSpriteOptions(args, options); !problem.empty())
        return usageError(err, problem, kToPngName);
    if (args.positional[1].empty())
        return usageError(err, "OUT.png must name a file (- for standard output)", kToPngName);
    if (refuseClashes(RunFiles{{input}, {args.positional[1]}}, err)) return kExitFileError;
    SpriteImage sprite;
    if (!readSpriteFile(input, options, sprite, err)) return kExitFileError;
    // A sprite may be read successfully and still be empty, for instance with a width of 0. PNG
    // does not allow a side of 0, so this stops before the conversion.
    if (sprite.pixels.empty())
        return fileError(err, input,
                         "the sprite is " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height) +
                             " and has no pixels to write");
    // The sprite's pixels do not tell their own layout; the format comes from the options, where
    // --555 selects it.
    const image_files::RgbaImage image =
        rgbaOfPixels(sprite.pixels.data(), sprite.width, sprite.height, options.format);
    std::string error;
    std::vector<uint8_t> png;
    // The sprite has been read by now, so an encoding failure is reported against the output's
    // name.
    if (!image_files::encodePng(image, png, error)) return fileError(err, args.positional[1], error);
    return writeOutput(args.positional[1], png, out, err) ? kExitOk : kExitFileError;
}

}  // namespace

// The values follow the order of Command's fields. An option with nullptr is a flag that takes no
// value. --large has to stay listed, since the parser knows a command's options from this table
// alone.
const Command kToPcxCommand = {
    "topcx",
    "IMAGE OUT.PCX",
    "topcx IMAGE OUT.PCX [options]                        a PNG, BMP, JPEG ... as a PCX picture",
    kToPcxDescription,
    {{"--key", "RRGGBB"}, {"--black-transparent", nullptr}, {"--alpha", "N"}, {"--large", nullptr}},
    toPcx};
// The `true` after --raw is orNext, which joins it to the entry after it as [--raw | --run];
// putting another option between them would change the usage line.
const Command kToPngCommand = {"topng",
                               "SPRITE OUT.png",
                               "topng SPRITE OUT.png [--raw | --run] [--555]          a sprite file as PNG",
                               kToPngDescription,
                               {{"--raw", nullptr, false, true}, {"--run", nullptr}, {"--555", nullptr}},
                               toPng};
