/*
 * Passes PNG and JPEG work to the codec module, which each decode or encode call gets from
 * loadedCodecs; a null result makes that call return false.
 */
#include "sprtool/built_in_images.h"

#include "sprtool/codec_module/codec_module.h"
#include "sprtool/codec_module/jpeg_rows.h"

namespace image_files {

// Each type accepted here needs its own branch in decodeBuiltInRows, or decoding it ends in the
// final error.
bool decodesBuiltIn(const std::string& type) { return type == "PNG" || type == "JPG"; }
bool streamsBuiltIn(const std::string& type) { return type == "PNG"; }

bool decodeBuiltInRows(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                       const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                       std::string& error, const std::function<std::size_t(uint8_t*, std::size_t)>& more) {
    // An empty `more` tests false, so whole files pass. With one, `bytes` is only the file's
    // start, and the JPEG call below has no parameter for fetching the rest.
    if (more && type != "PNG") {
        error = "sprtool does not read a " + type + " as a stream";
        return false;
    }
    const codec_module::Functions* codecs = codec_module::loadedCodecs(error);
    if (codecs == nullptr) return false;
    if (type == "PNG") return codecs->decodePngRows(bytes, width, height, begin, row, error, more);
    if (type == "JPG") return codecs->decodeJpegRows(bytes, width, height, kJpegMarginBytes, begin, row, error);
    error = "sprtool does not decode a " + type + " itself";
    return false;
}

bool encodePngBuiltIn(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    const codec_module::Functions* codecs = codec_module::loadedCodecs(error);
    // The && stops before encodePng is reached through a null pointer.
    return codecs != nullptr && codecs->encodePng(rgba, width, height, png, error);
}

}  // namespace image_files
