// sprtool info: what a sprite file holds, read in each form.
#include <cstdio>

#include "commands.h"
#include "tool_io.h"

namespace {

constexpr const char* kHelp =
    "usage: sprtool info SPRITE... [--555]\n"
    "Tells for each sprite file whether it reads as raw form and as run form\n"
    "(and if not, why), its width and height, the size that form expects\n"
    "against the file's size, and the share of transparent pixels. The files do\n"
    "not record their form: a file that reads whole in exactly one form is in it.\n"
    "  --555   read pixels in the Rgb555 layout; Rgb565 otherwise\n";

std::string percent(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
    return text;
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    if (args.positional.empty()) return usageError(err, "info needs at least one sprite file", kHelp);
    int code = kExitOk;
    for (const std::string& path : args.positional) {
        std::vector<uint8_t> bytes;
        if (!readFile(path, bytes, err)) {
            code = kExitFileError;
            continue;
        }
        out << path << ": " << bytes.size() << " bytes\n";
        std::vector<const char*> fitting;
        for (SpriteForm form : {SpriteForm::Raw, SpriteForm::Run}) {
            SpriteImage sprite;
            std::string error;
            std::size_t used = 0;
            out << "  " << spriteFormName(form) << " form: ";
            if (!decodeSprite(form, bytes.data(), bytes.size(), formatOf(args), sprite, error, &used)) {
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
        if (fitting.size() == 1) out << "  => " << fitting[0] << " form\n";
        else if (fitting.empty()) out << "  => fits neither form exactly\n";
        else out << "  => fits both forms; the form cannot be told from the file\n";
    }
    return code;
}

}  // namespace

const Command kInfoCommand = {"info", "info SPRITE... [--555]                                which form each sprite file is in",
                              kHelp, {{"--555"}, {}}, run};
