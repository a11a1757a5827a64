#include "formats/picture_header.h"

#include <algorithm>
#include <cstring>

#include "formats/pcx_header.h"

namespace {

long le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
long be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }
long be32(const uint8_t* p) {
    const unsigned long value = (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
                                (static_cast<unsigned long>(p[2]) << 8) | p[3];
    return static_cast<long>(value);
}
long le32s(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

bool endsWithIgnoringCase(const std::string& name, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    if (name.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != suffix[i]) return false;
    }
    return true;
}

// The frame size of a JPEG, found as libjpeg finds it: bytes that are no
// marker are skipped, markers without a length (RSTn, TEM) stand alone, and
// the first start-of-frame marker gives the size.
bool jpegSize(const uint8_t* data, std::size_t size, PictureHeader& header) {
    std::size_t at = 2;
    while (at + 1 < size) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF || marker == 0x00) {  // fill, or a stuffed byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || at + 4 > size) return false;  // no frame before the data
        const std::size_t length = static_cast<std::size_t>(be16(data + at + 2));
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > size) return false;
            header.height = be16(data + at + 5);
            header.width = be16(data + at + 7);
            header.arithmeticCoded = marker >= 0xC9;
            return true;
        }
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

// Skips a GIF's chain of data sub-blocks from `at`; false when cut short.
bool skipGifSubBlocks(const uint8_t* data, std::size_t size, std::size_t& at) {
    while (at < size) {
        const std::size_t length = data[at];
        at += 1 + length;
        if (length == 0) return true;
    }
    return false;
}

// A GIF's first image gives the picture; every image is measured, since a
// decoder sizes its buffer by each image's own descriptor, not by the
// logical screen.
bool gifSize(const uint8_t* data, std::size_t size, PictureHeader& header, std::string& error) {
    std::size_t at = 13;
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);  // the global colour table
    bool first = true;
    while (at < size && data[at] != 0x3B) {
        if (data[at] == 0x21) {  // an extension: its label, then sub-blocks
            at += 2;
            if (!skipGifSubBlocks(data, size, at)) break;
        } else if (data[at] == 0x2C) {
            if (at + 10 > size) break;
            const long width = le16(data + at + 5), height = le16(data + at + 7);
            if (first) header.width = width, header.height = height;
            first = false;
            header.largestWidth = std::max(header.largestWidth, width);
            header.largestHeight = std::max(header.largestHeight, height);
            const uint8_t flags = data[at + 9];
            at += 10;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // a local colour table
            at += 1;                                          // the LZW code size
            if (!skipGifSubBlocks(data, size, at)) break;
        } else {
            break;  // decoders stop at what is no block
        }
    }
    if (first) {
        error = "the GIF holds no image";
        return false;
    }
    if (header.type != "GIF") header.largestWidth = header.width, header.largestHeight = header.height;
    return true;
}

bool tooShort(std::size_t size, std::size_t start, unsigned long long needed) {
    return start > size || needed > size - start;
}

// TGA pixels start after the header, the image id and the colour map;
// uncompressed they take width x height x bytes a pixel, run-coded at
// least one packet byte and one pixel for each 128 pixels.
bool tgaHolds(const uint8_t* data, std::size_t size, const PictureHeader& header, std::string& error) {
    const unsigned type = data[2], depth = data[16];
    const unsigned long long bytesPerPixel = (depth + 7) / 8;
    const std::size_t mapBytes = data[1] != 0 ? static_cast<std::size_t>(le16(data + 5)) * ((data[7] + 7u) / 8) : 0;
    const std::size_t start = 18 + std::size_t{data[0]} + mapBytes;
    const unsigned long long pixels =
        static_cast<unsigned long long>(header.width) * static_cast<unsigned long long>(header.height);
    unsigned long long needed = 0;
    if (type >= 1 && type <= 3) needed = pixels * bytesPerPixel;
    if (type >= 9 && type <= 11) needed = (pixels + 127) / 128 * (1 + bytesPerPixel);
    if (!tooShort(size, start, needed)) return true;
    error = "the TGA says it is " + std::to_string(header.width) + " x " + std::to_string(header.height) + " but its " +
            std::to_string(size) + " bytes cannot hold that many pixels";
    return false;
}

// A BMP's header: the 12-byte core header of OS/2 1.x with 16-bit sides, or
// the longer ones with 32-bit sides; uncompressed rows are checked against
// the file's length.
bool bmpSize(const uint8_t* data, std::size_t size, PictureHeader& header, std::string& error) {
    const unsigned long headerBytes = static_cast<unsigned long>(le32s(data + 14));
    unsigned bits = 0;
    unsigned long compression = 0;
    if (headerBytes == 12) {
        header.width = le16(data + 18), header.height = le16(data + 20);
        bits = static_cast<unsigned>(le16(data + 24));
    } else {
        if (size < 34) {
            error = "the BMP header is cut short";
            return false;
        }
        header.width = le32s(data + 18);
        header.height = le32s(data + 22);
        if (header.height < 0) header.height = -header.height;  // rows stored top first
        bits = static_cast<unsigned>(le16(data + 28));
        compression = static_cast<unsigned long>(le32s(data + 30));
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed || header.width < 1 || header.height < 1 || bits == 0) return true;
    const unsigned long long rowBytes = (static_cast<unsigned long long>(header.width) * bits + 31) / 32 * 4;
    const std::size_t offset = static_cast<std::size_t>(static_cast<unsigned long>(le32s(data + 10)));
    const std::size_t start = std::max<std::size_t>(offset, 14 + headerBytes);
    if (!tooShort(size, start, rowBytes * static_cast<unsigned long long>(header.height))) return true;
    error = "the BMP says it is " + std::to_string(header.width) + " x " + std::to_string(header.height) + " but its " +
            std::to_string(size) + " bytes cannot hold its rows";
    return false;
}

}  // namespace

bool readPictureHeader(const uint8_t* data, std::size_t size, const std::string& fileName, PictureHeader& header,
                       std::string& error) {
    header = PictureHeader{};
    auto need = [&](std::size_t bytes) {
        if (size >= bytes) return true;
        error = "the " + header.type + " header is cut short";
        return false;
    };
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        header.type = "PNG";
        if (!need(24)) return false;
        header.width = be32(data + 16), header.height = be32(data + 20);
    } else if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        header.type = "BMP";
        if (!need(26) || !bmpSize(data, size, header, error)) return false;
    } else if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        header.type = "GIF";
        if (!need(13) || !gifSize(data, size, header, error)) return false;
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        header.type = "JPG";
        if (!jpegSize(data, size, header)) {
            error = "the JPEG has no frame header";
            return false;
        }
    } else if (size >= 1 && data[0] == kPcxManufacturer) {
        header.type = "PCX";
        if (!need(kPcxHeaderSize)) return false;
        // As an image library reads it, from Xmin to Xmax.
        const PcxHeader pcx = readPcxHeader(data);
        header.width = long{pcx.xMax} - pcx.xMin + 1;
        header.height = long{pcx.yMax} - pcx.yMin + 1;
        // The image library sizes its line buffer from these fields, read as
        // signed numbers; only the forms PCX has are let through.
        const int bits = pcx.bitsPerPixel, planes = pcx.planes;
        const long bytesPerLine = pcx.bytesPerLine;
        const bool knownForm = (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1 && planes <= 4;
        if (!knownForm || bytesPerLine < 1 || bytesPerLine > 32767) {
            error = "the PCX header is not one of a picture (" + std::to_string(planes) + " planes of " +
                    std::to_string(bits) + " bits, " + std::to_string(bytesPerLine) + " bytes a line)";
            return false;
        }
    } else if (endsWithIgnoringCase(fileName, ".tga")) {
        header.type = "TGA";
        if (!need(18)) return false;
        header.width = le16(data + 12), header.height = le16(data + 14);
        if (!tgaHolds(data, size, header, error)) return false;
    } else {
        error = "not a picture sprtool reads (PNG, BMP, GIF, JPEG, PCX or TGA)";
        return false;
    }
    if (header.type != "GIF") header.largestWidth = header.width, header.largestHeight = header.height;
    return true;
}
