#include "sprtool/built_in_images.h"
#include "sprtool/codec_module/png_writer.h"

namespace image_files {

// The Windows Imaging Component, linked in, decodes every kind.
bool decodesBuiltIn(const std::string&) { return false; }
bool streamsBuiltIn(const std::string&) { return false; }

bool decodeBuiltInRows(const std::vector<uint8_t>&, const std::string& type, int, int, const std::function<void(bool)>&,
                       const std::function<bool(int, const uint8_t*)>&, std::string& error,
                       const std::function<std::size_t(uint8_t*, std::size_t)>&) {
    error = "sprtool does not decode a " + type + " itself";
    return false;
}

// The PNG writer is linked in.
bool encodePngBuiltIn(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    return writeRgbaPng(rgba, width, height, png, error);
}

}  // namespace image_files
