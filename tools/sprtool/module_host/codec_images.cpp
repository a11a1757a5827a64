#include "sprtool/module_host/codec_images.h"

#include "sprtool_codecs/jpeg_rows.h"

namespace image_files {

bool codecsDecode(const std::string& type) { return type == "PNG" || type == "JPG"; }
bool codecsStream(const std::string& type) { return type == "PNG"; }

bool decodeWithCodecs(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                      const codec_module::Begin& begin, const codec_module::Row& row, std::string& error,
                      const codec_module::MoreBytes& more) {
    const codec_module::Functions* codecs = codec_module::loadedCodecs(error);
    if (codecs == nullptr) return false;
    if (type == "PNG") return codecs->decodePngRows(bytes, width, height, begin, row, error, more);
    if (type == "JPG") return codecs->decodeJpegRows(bytes, width, height, kJpegMarginBytes, begin, row, error);
    error = "the codecs do not decode a " + type;
    return false;
}

bool encodePngWithCodecs(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    const codec_module::Functions* codecs = codec_module::loadedCodecs(error);
    return codecs != nullptr && codecs->encodePng(rgba, width, height, png, error);
}

}  // namespace image_files
