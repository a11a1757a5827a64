// The PCX decoder on any bytes, into a buffer of exactly the picture
// capacity, under both pixel layouts.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/limits.h"
#include "formats/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static std::vector<Pixel16> pixels(kImageCapacity);
    PcxSize picture;
    std::string error;
    for (PixelFormat format : {PixelFormat::Rgb555, PixelFormat::Rgb565})
        if (decodePcx(data, size, format, pixels.data(), pixels.size(), picture, error) &&
            (picture.width < 1 || picture.height < 1 ||
             std::size_t(picture.width) * std::size_t(picture.height) > kImageCapacity))
            __builtin_trap();  // a picture the buffer cannot hold was accepted
    return 0;
}
