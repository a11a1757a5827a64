// sprtool cut: one box of a picture as a sprite file, as the editor's F5.
#include "sprtool/commands.h"
#include "sprtool/output_plan.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

namespace {

// Checks the arguments, then lets readPictureRows drive two callbacks that share the box buffer:
// begin accepts or refuses the box once the picture's size is known, and row copies the wanted
// rows and ends the reading. The box is encoded in memory and handed to writeOutput after the
// reading has succeeded, so a failed read never gets as far as the output.
constexpr const char* kName = "cut";
constexpr const char* kDescription =
    "Writes the WIDTH x HEIGHT box whose top-left pixel is (X, Y) of PICTURE to\n"
    "OUT.SPR (- for standard output) with the bytes the editor's F5 writes for\n"
    "that box.\n"
    "  --run   run form (runs of zero pixels coded as counts); raw form otherwise\n"
    "  --555   pixels in the Rgb555 layout; Rgb565 otherwise\n" PICTURE_HELP;

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.size() != 6) return usageError(err, "cut takes six arguments", kName);
    // A negative X or Y passes the checks here; begin refuses it, where the message can also give
    // the picture's size.
    const auto x = parseInt(args.positional[1]), y = parseInt(args.positional[2]);
    const auto width = parseInt(args.positional[3]), height = parseInt(args.positional[4]);
    if (!x || !y || !width || !height) return usageError(err, "X, Y, WIDTH and HEIGHT must be whole numbers", kName);
    if (*width < 1 || *height < 1) return usageError(err, "WIDTH and HEIGHT must be at least 1", kName);
    // A sprite file holds sides of up to 32767.
    if (*width > 32767 || *height > 32767) return usageError(err, "WIDTH and HEIGHT must be at most 32767", kName);
    PictureOptions pictureOptions;
    SpriteOptions spriteOptions;
    for (const std::string& problem :
         {readPictureOptions(args, pictureOptions), readSpriteOptions(args, spriteOptions)})
        if (!problem.empty()) return usageError(err, problem, kName);
    // Has to follow the loop above, which fills in pictureOptions; encodeSprite is given this
    // format below.
    spriteOptions.format = pictureOptions.format;

    if (args.positional[5].empty()) return usageError(err, "OUT.SPR must name a file (- for standard output)", kName);
    if (refuseClashes(RunFiles{{args.positional[0]}, {args.positional[5]}}, err)) return kExitFileError;
    // Only the box is kept, taken once the picture's header shows that it
    // lies inside; only its columns are converted, and decoding stops after
    // its last row.
    std::vector<Pixel16> box;
    bool outside = false;
    PictureRows reader;
    reader.left = *x, reader.columns = *width, reader.top = *y;
    reader.begin = [&](int pictureWidth, int pictureHeight, const std::string&) {
        // Subtracting on the picture's side avoids an overflow in x + width. In a picture 320
        // wide, a box 100 wide fits up to x = 220, and 221 is outside. A box wider than the
        // picture makes the difference negative, so no x passes.
        outside = *x < 0 || *y < 0 || *x > pictureWidth - *width || *y > pictureHeight - *height;
        if (!outside) box.assign(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height), 0);
        if (outside)
            usageError(err,
                       "the box " + std::to_string(*width) + " x " + std::to_string(*height) + " at (" +
                           std::to_string(*x) + ", " + std::to_string(*y) + ") does not lie inside the " +
                           std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight) + " picture",
                       kName);
        return !outside;
    };
    reader.row = [&](int row, const Pixel16* pixels) {
        // With Y 10 and HEIGHT 4, rows 10 to 13 land in box rows 0 to 3, and row 13 returns false
        // (14 < 14) after it is copied. There is no upper test, so the copy relies on the reader
        // stopping at that false.
        if (row >= *y)
            std::copy_n(pixels + *x, *width,
                        box.data() + static_cast<std::size_t>(row - *y) * static_cast<std::size_t>(*width));
        return row + 1 < *y + *height;
    };
    // A refused box and a failed read both come back as false; `outside` tells them apart for the
    // exit code, and begin has already printed the message for the first.
    if (!readPictureRows(args.positional[0], pictureOptions, reader, err)) return outside ? kExitUsage : kExitFileError;
    const auto bytes = encodeSprite(spriteOptions.writtenForm(), box.data(), static_cast<int16_t>(*width),
                                    static_cast<int16_t>(*height), spriteOptions.format);
    return writeOutput(args.positional[5], bytes, out, err) ? kExitOk : kExitFileError;
}

}  // namespace

const Command kCutCommand = {
    "cut",
    "PICTURE X Y WIDTH HEIGHT OUT.SPR",
    "cut PICTURE X Y WIDTH HEIGHT OUT.SPR [--run] [--555]   one box as a sprite file",
    kDescription,
    {{"--run", nullptr}, {"--555", nullptr}, {"--key", "RRGGBB"}, {"--black-transparent", nullptr}, {"--alpha", "N"}},
    run};
