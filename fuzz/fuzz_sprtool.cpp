// sprtool's file paths on any file: the input's first byte says which kind
// of file the rest is (its name's ending, which is how a TGA is told), the
// rest is written to a scratch file and given to each command that reads
// files. Seeds of every kind are in corpus/sprtool (fuzz/make_image_seeds
// makes those of the image formats).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "sprtool/sprtool_commands.h"

namespace {
const std::string& scratchFolder() {
    static const std::string folder = [] {
        char templ[] = "/tmp/sprcut-fuzz-XXXXXX";
        return std::string(mkdtemp(templ));
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kEndings[] = {".pcx", ".spr", ".png", ".gif", ".jpg", ".bmp", ".tga"};
    const std::string input = scratchFolder() + "/input" + kEndings[data[0] % 7], output = scratchFolder() + "/output";
    if (FILE* f = std::fopen(input.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    const std::vector<std::vector<std::string>> commands = {
        {"cut", input, "0", "0", "1", "1", output},
        {"cut", input, "1", "1", "3", "2", output, "--run", "--555"},
        {"grid", input, "3", "2", "--trim", "--skip-empty", "--dir", scratchFolder(), "--force"},
        {"auto", input, "--dir", scratchFolder(), "--force", "--run"},
        {"info", input},
        {"topng", input, output + ".png"},
        {"topng", input, output + ".png", "--run", "--555"},
        {"topcx", input, output + ".pcx"},
    };
    for (const auto& args : commands) {
        std::ostringstream out, err;
        const int code = runSprtool(args, out, err);
        if (code != 0 && code != 1 && code != 2) __builtin_trap();
        if (code != 0 && err.str().empty()) __builtin_trap();  // a failure must say why
    }
    return 0;
}
