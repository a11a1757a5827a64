// Writes a 24-bit PCX picture of the given size whose every pixel tells
// where it is, for the window tests of large pictures.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/demo_pictures.h"
#include "formats/file_io.h"
#include "formats/pcx.h"

int main(int argc, char** argv) {
    const int width = argc == 4 ? std::atoi(argv[1]) : 0, height = argc == 4 ? std::atoi(argv[2]) : 0;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "usage: located_picture WIDTH HEIGHT OUT.PCX (1 to 8192 a side)\n");
        return 2;
    }
    const RgbPicture picture = makeLocatedPicture(width, height);
    const std::vector<uint8_t> bytes = encodePcx(width, height, picture.rgb.data());
    std::string error;
    if (replaceFile(argv[3], bytes.data(), bytes.size(), error)) return 0;
    std::fprintf(stderr, "located_picture: %s: %s\n", argv[3], error.c_str());
    return 1;
}
