#include "sprtool/built_in_images.h"

#include "sprtool/jpeg_rows.h"
#include "sprtool/png_rows.h"

namespace image_files {

bool decodesBuiltIn(const std::string& type) { return type == "PNG" || type == "JPG"; }
bool streamsBuiltIn(const std::string& type) { return type == "PNG"; }

bool decodeBuiltInRows(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                       const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                       std::string& error, const std::function<std::size_t(uint8_t*, std::size_t)>& more) {
    if (type == "PNG") return decodePngRows(bytes, width, height, begin, row, error, more);
    if (more) {
        error = "sprtool does not read a " + type + " as a stream";
        return false;
    }
    if (type == "JPG") return decodeJpegRows(bytes, width, height, kJpegMarginBytes, begin, row, error);
    error = "sprtool does not decode a " + type + " itself";
    return false;
}

}  // namespace image_files
