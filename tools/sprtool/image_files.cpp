#include "sprtool/image_files.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "formats/file_io.h"
#include "formats/pcx_header.h"
#include "formats/picture_header.h"
#include "sprtool/module_host/codec_images.h"
#include "sprtool/module_host/module_loader.h"
#include "sprtool_images/image_module.h"

namespace image_files {

namespace {

// What the header says, refused unless the picture has a size that may be
// decoded: the image libraries allocate the whole picture at once.
// The most pixels a byte of compressed data can give: deflate makes at
// most 1032 bytes of one, and a PNG row of 1-bit pixels holds 8 a byte;
// one 12-bit LZW code of a GIF gives at most 4096.
constexpr unsigned long kMostPngPixelsAByte = 1032ul * 8;
constexpr unsigned long kMostGifPixelsAByte = 4096ul * 8 / 12 + 1;
// A whole Huffman-coded JPEG codes the DC value of every block of every
// component, at least one bit each (no code is shorter), flat colour or
// not; a block covers at most 8 x 8 samples of a component sampled a
// quarter across and down, 1,024 pixels. An arithmetic-coded JPEG may
// spend much less than a bit on a block, so it has no such bound.
constexpr unsigned long kMostHuffmanJpegPixelsAByte = 1024ul * 8;

bool checkedHeader(const std::vector<uint8_t>& bytes, const std::string& name, std::size_t maxPixels,
                   std::size_t fileBytes, PictureHeader& header, std::string& error) {
    if (!readPictureHeader(bytes.data(), bytes.size(), name, header, error)) return false;
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width < 1 || header.height < 1) {
        error = "the " + header.type + " says it is " + size + ": a picture needs at least one pixel";
        return false;
    }
    if (header.width > 32767 || header.height > 32767) {
        error = "the " + header.type + " is " + size + ": a side of more than 32767 pixels is not allowed";
        return false;
    }
    const unsigned long pixels = static_cast<unsigned long>(header.width) * static_cast<unsigned long>(header.height);
    if (pixels > maxPixels) {
        error = "the " + header.type + " is " + size + ", " + std::to_string(pixels) + " pixels; at most " +
                std::to_string(maxPixels) + " are allowed";
        return false;
    }
    // A later image of a GIF may be larger than the first.
    const unsigned long largest =
        static_cast<unsigned long>(header.largestWidth) * static_cast<unsigned long>(header.largestHeight);
    if (largest > maxPixels) {
        error = "the " + header.type + " holds an image of " + std::to_string(header.largestWidth) + " x " +
                std::to_string(header.largestHeight) + " pixels; at most " + std::to_string(maxPixels) + " are allowed";
        return false;
    }
    // A file too short to hold the pixels its header declares is refused
    // before a decoder takes memory for them all.
    const unsigned long perByte = header.type == "PNG"                              ? kMostPngPixelsAByte
                                  : header.type == "GIF"                            ? kMostGifPixelsAByte
                                  : header.type == "JPG" && !header.arithmeticCoded ? kMostHuffmanJpegPixelsAByte
                                                                                    : 0;
    if (fileBytes > 0 && perByte > 0 && std::max(pixels, largest) / perByte > fileBytes) {
        error = "the " + header.type + " says it is " + size + " but its " + std::to_string(fileBytes) +
                " bytes cannot hold that many pixels";
        return false;
    }
    if (fileBytes > 0 && header.type == "PCX" && bytes.size() >= kPcxHeaderSize) {
        PcxSize declared;
        const bool palette = bytes.size() >= kPcxHeaderSize + 1 + kPcxPaletteBytes &&
                             pcxHasPalette(bytes.data(), bytes[bytes.size() - kPcxPaletteBytes - 1]);
        if (const PcxError fault = checkPcxHeader(readPcxHeader(bytes.data()), fileBytes, palette, maxPixels, declared);
            fault.failed()) {
            error = "the PCX " + fault.text;
            return false;
        }
    }
    return true;
}

}  // namespace

bool decodeImageRows(const std::vector<uint8_t>& start, const codec_module::MoreBytes& more, const std::string& name,
                     std::size_t maxPixels, const std::function<void(int, int, bool)>& begin,
                     const std::function<bool(int, const uint8_t*)>& row, std::string& error) {
    PictureHeader header;
    // Read whole (no more to come), the file's length bounds its pixels.
    if (!checkedHeader(start, name, maxPixels, more ? 0 : start.size(), header, error)) return false;
    if (more && !codecsStream(header.type)) {
        error = "a " + header.type + " is not read as a stream";
        return false;
    }
    if (start.size() > INT_MAX) {
        error = "the file is larger than the image library reads";
        return false;
    }
    // checkedHeader keeps both sides within 32767.
    const int width = static_cast<int>(header.width), height = static_cast<int>(header.height);
    const auto started = [&](bool hasAlpha) { begin(width, height, hasAlpha); };
    if (codecsDecode(header.type))
        return decodeWithCodecs(start, header.type, width, height, started, row, error, more);
    const image_module::Functions* module = image_module::loadedModule(error);
    if (module == nullptr) return false;
    module_boundary::HeldFailure held;
    const std::function<void(bool)> startedCallback = started;
    return held.finish(module->decodeRows(start, header.type, width, height, held.guard(startedCallback),
                                          held.guard(row, false), error));
}

bool decodeImageRows(const std::vector<uint8_t>& bytes, const std::string& name, std::size_t maxPixels,
                     const std::function<void(int, int, bool)>& begin,
                     const std::function<bool(int, const uint8_t*)>& row, std::string& error) {
    return decodeImageRows(bytes, {}, name, maxPixels, begin, row, error);
}

bool streamsFrom(const std::vector<uint8_t>& start, const std::string& name) {
    PictureHeader header;
    std::string ignored;
    return readPictureHeader(start.data(), start.size(), name, header, ignored) && codecsStream(header.type);
}

bool readImage(const std::string& path, std::size_t maxPixels, RgbaImage& image, std::string& error) {
    // Read by the project's own reader: no blocking on special files, a
    // bounded size.
    std::vector<uint8_t> bytes;
    switch (readWholeFile(path, kMaxPictureFileBytes, bytes, error)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing: error = "no such file"; return false;
        case ReadResult::Failed: return false;
    }
    const auto begin = [&](int width, int height, bool hasAlpha) {
        image.width = width, image.height = height, image.hasAlpha = hasAlpha;
        image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    };
    const auto row = [&](int y, const uint8_t* rgba) {
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * rowBytes, rgba, rowBytes);
        return true;
    };
    return decodeImageRows(bytes, path, maxPixels, begin, row, error);
}

bool encodePng(const RgbaImage& image, std::vector<uint8_t>& png, std::string& error) {
    if (image.width < 1 || image.height < 1) {
        error = "a picture without pixels cannot be written as PNG";
        return false;
    }
    if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        error = "the picture's pixels do not fill its size";
        return false;
    }
    return encodePngWithCodecs(image.rgba.data(), image.width, image.height, png, error);
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
    std::vector<uint8_t> png;
    return encodePng(image, png, error) && replaceFile(path, png.data(), png.size(), error);
}

bool renderLabel(const std::string& utf8, int pixelSize, Coverage& label, std::string& error) {
    const image_module::Functions* module = image_module::loadedModule(error);
    return module != nullptr && module_boundary::HeldFailure().finish(module->renderLabel(
                                    utf8, pixelSize, label.width, label.height, label.alpha, error));
}

}  // namespace image_files
