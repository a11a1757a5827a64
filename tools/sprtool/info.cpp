// sprtool info: what a sprite file holds, read in each form, or what a
// picture is.
#include <cstdio>
#include <sstream>

#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/pcx_header.h"
#include "formats/picture_header.h"
#include "formats/sprite_file.h"
#include "sprtool/commands.h"
#include "sprtool/image_files.h"
#include "sprtool/options.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

namespace {

constexpr const char* kName = "info";
constexpr const char* kDescription =
    "Tells for each sprite file whether it reads as raw form and as run form\n"
    "(and if not, why), its width and height, the size that form expects\n"
    "against the file's size, and the share of transparent pixels. The files do\n"
    "not record their form: a file that reads whole in exactly one form is in it.\n"
    "For a picture (PCX, PNG, BMP, JPEG, TGA, GIF) that is no sprite, tells its\n"
    "kind and size as its header gives them, and whether the editor reads it.\n"
    "  --555   read pixels in the Rgb555 layout; Rgb565 otherwise\n";

std::string percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
    return text;
}

// Each form's reading of the file and the verdict; true when exactly one
// form or both read the whole file.
bool describeSprite(const std::vector<uint8_t>& bytes, PixelFormat format, std::ostream& out) {
    std::vector<const char*> fitting;
    for (SpriteForm form : {SpriteForm::Raw, SpriteForm::Run}) {
        SpriteImage sprite;
        std::string error;
        std::size_t used = 0;
        out << "  " << spriteFormName(form) << " form: ";
        if (!decodeSprite(form, bytes.data(), bytes.size(), format, sprite, error, &used)) {
            out << "does not read: " << error << "\n";
            continue;
        }
        std::size_t zeros = 0;
        for (Pixel16 p : sprite.pixels) zeros += p == 0;
        out << sprite.width << " x " << sprite.height << ", " << used << " bytes expected, " << bytes.size()
            << " actual";
        if (used != bytes.size()) out << " (" << bytes.size() - used << " left over)";
        if (!sprite.pixels.empty())
            out << ", " << percent(double(zeros) / double(sprite.pixels.size())) << " transparent";
        out << "\n";
        if (used == bytes.size()) fitting.push_back(spriteFormName(form));
    }
    if (fitting.size() == 1)
        out << "  => " << fitting[0] << " form\n";
    else if (fitting.empty())
        out << "  => fits neither form exactly\n";
    else
        out << "  => fits both forms; the form cannot be told from the file\n";
    return !fitting.empty();
}

// What a picture's header says, and whether the editor reads the picture
// (a PCX it decodes within its 640 x 480 buffer); false if it is none.
bool describePicture(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& out) {
    PictureHeader header;
    std::string error;
    if (!readPictureHeader(bytes.data(), bytes.size(), path, header, error)) return false;
    out << "  picture: " << header.type << ", " << header.width << " x " << header.height << "\n";
    if (header.type != "PCX") {
        out << "  the editor reads it: no, only PCX; sprtool topcx converts it\n";
        return true;
    }
    // The editor shows pictures of up to 8192 x 8192, one larger than its
    // screen buffer a screen at a time.
    const long pixelsDeclared = long{header.width} * header.height;
    if (pixelsDeclared > long(kLargestPicturePixels)) {
        out << "  the editor reads it: no, it is larger than " << kLargestPictureSide << " x " << kLargestPictureSide
            << "\n";
        return true;
    }
    // The header against the file's length before memory is taken for it.
    PcxSize size;
    const bool palette = bytes.size() >= kPcxHeaderSize + 1 + kPcxPaletteBytes &&
                         pcxHasPalette(bytes.data(), bytes[bytes.size() - kPcxPaletteBytes - 1]);
    if (const PcxError fault =
            checkPcxHeader(readPcxHeader(bytes.data()), bytes.size(), palette, kLargestPicturePixels, size);
        fault.failed()) {
        out << "  the editor reads it: no, " << fault.text << "\n";
        return true;
    }
    std::vector<Pixel16> pixels(static_cast<std::size_t>(std::max(pixelsDeclared, long(kImageCapacity))));
    if (!decodePcx(bytes.data(), bytes.size(), PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error)) {
        out << "  the editor reads it: no, " << error << "\n";
        return true;
    }
    out << "  the editor reads it: yes" << (pixelsDeclared > long(kImageCapacity) ? ", a screen at a time" : "")
        << "\n";
    return true;
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.empty()) return usageError(err, "info needs at least one file", kName);
    SpriteOptions options;
    if (const std::string problem = readSpriteOptions(args, options); !problem.empty())
        return usageError(err, problem, kName);
    int code = kExitOk;
    for (const std::string& path : args.positional) {
        std::vector<uint8_t> bytes;
        if (!readFile(path, bytes, err, image_files::kMaxPictureFileBytes)) {
            code = kExitFileError;
            continue;
        }
        out << shownPath(path) << ": " << bytes.size() << " bytes\n";
        std::ostringstream asSprite;
        if (describeSprite(bytes, options.format, asSprite) || !describePicture(path, bytes, out))
            out << asSprite.str();
    }
    // What info prints is all it makes: output it could not write is a failure.
    out.flush();
    if (!out) return fileError(err, "standard output", "cannot write");
    return code;
}

}  // namespace

const Command kInfoCommand = {"info",
                              "FILE...",
                              "info FILE... [--555]                                  which form each sprite file is in",
                              kDescription,
                              {{"--555", nullptr}},
                              run};
