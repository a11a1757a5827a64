// The codec module's one exported function.
#include "sprtool_codecs/codec_module.h"
#include "sprtool_codecs/jpeg_rows.h"
#include "sprtool_codecs/png_rows.h"
#include "sprtool_codecs/png_writer.h"

namespace {

constexpr codec_module::Functions kFunctions = {codec_module::kVersion, decodePngRows, decodeJpegRows,
                                                image_files::writeRgbaPng};

}  // namespace

extern "C" __attribute__((visibility("default"))) const codec_module::Functions* sprtoolCodecModule() {
    return &kFunctions;
}
