/*
 * Runs the sprtool command line: picks the command named by the first argument, and for cut turns
 * a box of a PCX picture into a sprite file. Control passes from runSprtool to cutCommand, which
 * checks the arguments, decodes the whole picture, copies the box out and encodes it before
 * anything is written. Helpers that fail print their own message to err, so callers only pass on
 * an exit code. Nothing is kept between calls.
 */
#include "sprtool_commands.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"

namespace {

constexpr const char* kOverview =
    "usage: sprtool COMMAND [ARGS]\n"
    "Companion to the sprcut editor, using the same picture and sprite files.\n"
    "\n"
    "commands:\n"
    "  cut PICTURE X Y WIDTH HEIGHT OUT.SPR [--run] [--555]\n"
    "      write the box of PICTURE (a 24-bit PCX) as a sprite file, exactly as\n"
    "      the editor's F5 writes it\n"
    "\n"
    "Run 'sprtool COMMAND --help' for the details of a command.\n";

constexpr const char* kCutHelp =
    "usage: sprtool cut PICTURE X Y WIDTH HEIGHT OUT.SPR [--run] [--555]\n"
    "Writes the WIDTH x HEIGHT box whose top-left pixel is (X, Y) of PICTURE, a\n"
    "24-bit PCX, to OUT.SPR with the bytes the editor's F5 writes for that box.\n"
    "  --run   run form (runs of zero pixels coded as counts); raw form otherwise\n"
    "  --555   pixels in the Rgb555 layout; Rgb565 otherwise\n";


// Reports one problem and gives the exit code to return.
int usageError(std::ostream& err, const std::string& message, const char* help) {
    err << "sprtool: " << message << "\n" << help;
    return kExitUsage;
}

int fileError(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "sprtool: " << file << ": " << reason << "\n";
    return kExitFileError;
}

// Accepts a decimal number only if it fills the whole text: "12px", "+5", " 5" and "" give
// nullopt, as does a value too large for int. A leading minus is allowed.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

struct Picture {
    PcxSize size;
    std::vector<Pixel16> pixels;
};

// Reads and decodes a PCX picture; false after reporting why.
bool readPicture(const std::string& path, PixelFormat format, Picture& picture, std::ostream& err) {
    std::vector<uint8_t> bytes;
    std::string error;
    switch (readWholeFile(path, kMaxFileBytes, bytes, error)) {
        case ReadResult::Missing: fileError(err, path, "no such file"); return false;
        case ReadResult::Failed: fileError(err, path, error); return false;
        case ReadResult::Ok: break;
    }
    // The size is known only after decoding, so the buffer starts at the full capacity the decoder
    // is told it may fill, and is cut down to width x height afterwards.
    picture.pixels.assign(kImageCapacity, 0);
    if (!decodePcx(bytes.data(), bytes.size(), format, picture.pixels.data(), kImageCapacity, picture.size, error)) {
        fileError(err, path, error);
        return false;
    }
    picture.pixels.resize(static_cast<std::size_t>(picture.size.width) * static_cast<std::size_t>(picture.size.height));
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& err) {
    std::string error;
    if (replaceFile(path, bytes.data(), bytes.size(), error)) return true;
    fileError(err, path, error);
    return false;
}

// Splits arguments into positional ones and the flags it knows; an unknown
// option is a usage error.
struct Arguments {
    std::vector<std::string> positional;
    bool run = false;
    bool rgb555 = false;
    // Empty means that no unknown option was seen; with several, the last one is kept.
    std::string unknown;
};

Arguments splitArguments(const std::vector<std::string>& args) {
    Arguments a;
    // An argument starting with a dash is still positional if it parses as a number, so "-5"
    // reaches the box check as a coordinate, while "-5x" is an unknown option. A lone "-" is
    // positional too.
    for (const std::string& arg : args) {
        if (arg == "--run") a.run = true;
        else if (arg == "--555") a.rgb555 = true;
        else if (arg.size() > 1 && arg[0] == '-' && !parseInt(arg)) a.unknown = arg;
        else a.positional.push_back(arg);
    }
    return a;
}

int cutCommand(const std::vector<std::string>& args, std::ostream& err) {
    const Arguments a = splitArguments(args);
    if (!a.unknown.empty()) return usageError(err, "unknown option " + a.unknown, kCutHelp);
    if (a.positional.size() != 6) return usageError(err, "cut takes six arguments", kCutHelp);
    const auto x = parseInt(a.positional[1]), y = parseInt(a.positional[2]);
    const auto width = parseInt(a.positional[3]), height = parseInt(a.positional[4]);
    if (!x || !y || !width || !height) return usageError(err, "X, Y, WIDTH and HEIGHT must be whole numbers", kCutHelp);
    // Must come before the box check, which relies on sizes of at least 1 when it subtracts them.
    if (*width < 1 || *height < 1) return usageError(err, "WIDTH and HEIGHT must be at least 1", kCutHelp);

    // The same format goes to the decoder and the encoder, so the pixels are copied between them
    // unconverted.
    const PixelFormat format = a.rgb555 ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
    Picture picture;
    if (!readPicture(a.positional[0], format, picture, err)) return kExitFileError;
    const int pictureWidth = picture.size.width, pictureHeight = picture.size.height;
    // Subtracts instead of adding *x + *width, which could overflow int. In a picture 640 wide, a
    // box 100 wide may start at X 540 at most; one 700 wide gives a limit of -60, which refuses
    // every X left after the test for negatives.
    if (*x < 0 || *y < 0 || *x > pictureWidth - *width || *y > pictureHeight - *height)
        return usageError(err,
                          "the box " + std::to_string(*width) + " x " + std::to_string(*height) + " at (" +
                              std::to_string(*x) + ", " + std::to_string(*y) + ") does not lie inside the " +
                              std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight) + " picture",
                          kCutHelp);

    std::vector<Pixel16> box(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height));
    // Both buffers hold rows end to end without padding. With a picture 10 wide and a box at (2,
    // 3), row 1, column 4 is read from (3 + 1) * 10 + 2 + 4 = 46.
    for (int row = 0; row < *height; ++row)
        for (int column = 0; column < *width; ++column)
            box[static_cast<std::size_t>(row * *width + column)] =
                picture.pixels[static_cast<std::size_t>((*y + row) * pictureWidth + *x + column)];
    const auto bytes = encodeSprite(a.run ? SpriteForm::Run : SpriteForm::Raw, box.data(),
                                    static_cast<int16_t>(*width), static_cast<int16_t>(*height), format);
    return writeBytes(a.positional[5], bytes, err) ? kExitOk : kExitFileError;
}

bool wantsHelp(const std::vector<std::string>& args) {
    for (const auto& arg : args)
        if (arg == "--help" || arg == "-h") return true;
    return false;
}

}  // namespace

int runSprtool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kOverview;
        return kExitUsage;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h" || command == "help") {
        out << kOverview;
        return kExitOk;
    }
    if (command == "cut") {
        // Looked for before the arguments are split, since splitArguments would report --help as
        // an unknown option. It wins wherever it stands, even among otherwise wrong arguments.
        if (wantsHelp(rest)) {
            out << kCutHelp;
            return kExitOk;
        }
        return cutCommand(rest, err);
    }
    err << "sprtool: unknown command " << command << "\n" << kOverview;
    return kExitUsage;
}
