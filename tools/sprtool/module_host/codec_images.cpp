/*
 * Picks the codec module's function for a picture's type and turns the outcome of its call into
 * true, false or an exception.
 */
#include "sprtool/module_host/codec_images.h"

#include "sprtool_codecs/jpeg_rows.h"

namespace image_files {

bool codecsDecode(const std::string& type) { return type == "PNG" || type == "JPG"; }
// decodeImageRows refuses `more` for other types, which matters for a JPG: its branch below drops
// `more` and would decode the start alone.
bool codecsStream(const std::string& type) { return type == "PNG"; }

bool decodeWithCodecs(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                      const codec_module::Begin& begin, const codec_module::Row& row, std::string& error,
                      const codec_module::MoreBytes& more) {
    const codec_module::Functions* codecs = codec_module::loadedCodecs(error);
    if (codecs == nullptr) return false;
    // Must outlive the module's call, since the guarded callbacks point to it. If `row` throws,
    // the module sees false, as for a wanted stop, and finish rethrows whatever the outcome.
    module_boundary::HeldFailure held;
    if (type == "PNG")
        return held.finish(codecs->decodePngRows(bytes, width, height, held.guard(begin), held.guard(row, false), error,
                                                 held.guard(more, std::size_t{0})));
    if (type == "JPG")
        return held.finish(codecs->decodeJpegRows(bytes, width, height, kJpegMarginBytes, held.guard(begin),
                                                  held.guard(row, false), error));
    error = "the codecs do not decode a " + type;
    return false;
}

bool encodePngWithCodecs(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    const codec_module::Functions* codecs = codec_module::loadedCodecs(error);
    // With no callbacks to guard, finish only maps the outcome, throwing std::bad_alloc for
    // OutOfMemory.
    return codecs != nullptr &&
           module_boundary::HeldFailure().finish(codecs->encodePng(rgba, width, height, png, error));
}

}  // namespace image_files
