#include "formats/picture_header.h"

#include <cstring>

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

// The frame size of a JPEG: the first start-of-frame marker's fields.
bool jpegSize(const uint8_t* data, std::size_t size, PictureHeader& header) {
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(be16(data + at + 2));
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > size) return false;
            header.height = be16(data + at + 5);
            header.width = be16(data + at + 7);
            return true;
        }
        if (length < 2) return false;
        at += 2 + length;
    }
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
        if (!need(26)) return false;
        header.width = le32s(data + 18);
        header.height = le32s(data + 22);
        if (header.height < 0) header.height = -header.height;  // rows stored top first
    } else if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        header.type = "GIF";
        if (!need(10)) return false;
        header.width = le16(data + 6), header.height = le16(data + 8);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        header.type = "JPG";
        if (!jpegSize(data, size, header)) {
            error = "the JPEG has no frame header";
            return false;
        }
    } else if (size >= 1 && data[0] == 10) {
        header.type = "PCX";
        if (!need(128)) return false;
        header.width = le16(data + 8) - le16(data + 4) + 1;
        header.height = le16(data + 10) - le16(data + 6) + 1;
        // The image library sizes its line buffer from these fields, read as
        // signed numbers; only the forms PCX has are let through.
        const int bits = data[3], planes = data[65];
        const long bytesPerLine = le16(data + 66);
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
    } else {
        error = "not a picture sprtool reads (PNG, BMP, GIF, JPEG, PCX or TGA)";
        return false;
    }
    return true;
}
