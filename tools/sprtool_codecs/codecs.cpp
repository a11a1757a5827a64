// The codec module's one exported function.
#include "sprtool_codecs/codec_module.h"
#include "sprtool_codecs/jpeg_rows.h"
#include "sprtool_codecs/png_rows.h"
#include "sprtool_codecs/png_writer.h"

namespace {

using codec_module::Outcome;
using module_boundary::caught;

Outcome decodePng(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                  const codec_module::Row& row, std::string& error, const codec_module::MoreBytes& more) {
    // The caller's callbacks run inside the lambda too, so what they throw ends in caught, not
    // across the module boundary.
    return caught(error, [&] { return decodePngRows(bytes, width, height, begin, row, error, more); });
}

Outcome decodeJpeg(const std::vector<uint8_t>& bytes, int width, int height, std::size_t marginBytes,
                   const codec_module::Begin& begin, const codec_module::Row& row, std::string& error) {
    // marginBytes comes on top of 8 bytes a pixel: for 100 x 100, libjpeg's limit is marginBytes +
    // 80000.
    return caught(error, [&] { return decodeJpegRows(bytes, width, height, marginBytes, begin, row, error); });
}

Outcome encodePng(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    return caught(error, [&] { return image_files::writeRgbaPng(rgba, width, height, png, error); });
}

// Filled by position, so the order must stay that of the fields in Functions.
constexpr codec_module::Functions kFunctions = {codec_module::kVersion, decodePng, decodeJpeg, encodePng};

}  // namespace

// Unmangled, so that the name matches kEntryName; the two must change together.
extern "C" __attribute__((visibility("default"))) const codec_module::Functions* sprtoolCodecModule() {
    // Static storage: the pointer holds while the module stays loaded.
    return &kFunctions;
}
