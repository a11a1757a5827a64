#include "sprtool/codec_images.h"
#include "sprtool/codec_module/png_writer.h"

namespace image_files {

// The Windows Imaging Component, linked in, decodes every kind.
bool codecsDecode(const std::string&) { return false; }
bool codecsStream(const std::string&) { return false; }

bool decodeWithCodecs(const std::vector<uint8_t>&, const std::string& type, int, int, const codec_module::Begin&,
                      const codec_module::Row&, std::string& error, const codec_module::MoreBytes&) {
    error = "the codecs do not decode a " + type;
    return false;
}

// The PNG writer is linked in.
bool encodePngWithCodecs(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    return writeRgbaPng(rgba, width, height, png, error);
}

}  // namespace image_files
