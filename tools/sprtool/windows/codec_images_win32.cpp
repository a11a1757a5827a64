// sprtool's own decoders on Windows: PCX and TGA, which the Windows
// Imaging Component of Windows 10 and 11 does not decode (Wine's has a
// TGA decoder that real Windows lacks, so leaning on it would pass the
// tests and fail users). Every other kind goes to the WIC's built-in
// decoders (wic_images.cpp).
#include "formats/pcx.h"
#include "sprtool/module_host/codec_images.h"
#include "sprtool/windows/tga_rows.h"
#include "sprtool_codecs/png_writer.h"

namespace image_files {

bool codecsDecode(const std::string& type) { return type == "PCX" || type == "TGA"; }
bool codecsStream(const std::string&) { return false; }

bool decodeWithCodecs(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                      const codec_module::Begin& begin, const codec_module::Row& row, std::string& error,
                      const codec_module::MoreBytes&) {
    if (type == "TGA") return decodeTgaRows(bytes, width, height, begin, row, error);
    if (type != "PCX") {
        error = "sprtool does not decode a " + type + " itself";
        return false;
    }
    // The header the caller checked gives the size; a PCX has no alpha.
    const auto started = [&](int, int) {
        begin(false);
        return true;
    };
    return decodePcxRgbaRows(bytes.data(), bytes.size(),
                             static_cast<std::size_t>(width) * static_cast<std::size_t>(height), started, row, error);
}

// The PNG writer is linked in.
bool encodePngWithCodecs(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& png, std::string& error) {
    return writeRgbaPng(rgba, width, height, png, error);
}

}  // namespace image_files
