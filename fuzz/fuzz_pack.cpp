// sprtool pack's atlas reader on any text: the input's first byte picks the
// options (layout, extrusion, page size), the rest is the atlas JSON, given
// to pack beside a small sheet and a sprite file that it may name
// ("sheet.png", "s.SPR"). Seeds are in corpus/pack.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "formats/sprite_file.h"
#include "sprtool/image_files.h"
#include "sprtool/sprtool_commands.h"

namespace {

void writeWhole(const std::string& path, const uint8_t* data, std::size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// A folder holding a 16 x 8 sheet (half opaque colours, half clear) and
// a 4 x 4 sprite file, made once.
const std::string& scratchFolder() {
    static const std::string folder = [] {
        char templ[] = "/tmp/sprcut-fuzz-pack-XXXXXX";
        const std::string made = mkdtemp(templ);
        image_files::RgbaImage sheet{16, 8, std::vector<uint8_t>(16 * 8 * 4, 0)};
        for (std::size_t i = 0; i < 16 * 8; ++i)
            if (i % 16 < 8) sheet.rgba[i * 4] = uint8_t(i * 7), sheet.rgba[i * 4 + 1] = 90, sheet.rgba[i * 4 + 3] = 255;
        std::string error;
        image_files::writePng(made + "/sheet.png", sheet, error);
        const std::vector<Pixel16> pixels(16, 0x1234);
        const std::vector<uint8_t> sprite = encodeSprite(SpriteForm::Raw, pixels.data(), 4, 4, PixelFormat::Rgb565);
        writeWhole(made + "/s.SPR", sprite.data(), sprite.size());
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string& folder = scratchFolder();
    const std::string input = folder + "/input.json";
    writeWhole(input, data + 1, size - 1);
    static const std::vector<std::vector<std::string>> kOptions = {
        {},
        {"--json-layout", "array", "--padding", "0"},
        {"--extrude", "2", "--pot"},
        {"--max-size", "16", "--padding", "1"},
    };
    std::vector<std::string> args = {"pack",   input, "-o", folder + "/out.png", "--json", folder + "/out.json",
                                     "--force"};
    const std::vector<std::string>& options = kOptions[data[0] % kOptions.size()];
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out, err;
    const int code = runSprtool(args, out, err);
    if (code != 0 && code != 1 && code != 2) __builtin_trap();
    if (code != 0 && err.str().empty()) __builtin_trap();  // a failure must say why
    return 0;
}
