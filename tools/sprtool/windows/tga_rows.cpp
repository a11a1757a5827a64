/*
 * Decodes a TGA held in memory into RGBA rows, top row first. The header is checked and reduced to
 * a Form, the colour map or a grey ramp fills one 256-entry table, and the stored pixels are
 * expanded into a buffer of their own before any row is delivered. Failures are all found before
 * begin is called, so a caller that has seen begin gets no error afterwards.
 */
#include "sprtool/windows/tga_rows.h"

#include <array>
#include <cstring>

namespace image_files {
namespace {

unsigned le16(const uint8_t* p) { return p[0] | (unsigned{p[1]} << 8); }

// A 5-bit channel widened to 8 bits as SDL widens it, rounding down.
uint8_t widen5(unsigned value) { return static_cast<uint8_t>(value * 255 / 31); }

// What formOf learns from the header; neither mapped nor grey means true colour. bits is the size
// of a stored pixel, not of a map entry.
struct Form {
    bool mapped = false, grey = false, runs = false;
    unsigned bits = 0;
};

// The form the header names, or "" with the reason it is not read.
std::string formOf(const uint8_t* header, Form& form) {
    const unsigned type = header[2], bits = header[16], flags = header[17];
    form.runs = type >= 9 && type <= 11;
    // Run-length types are the plain ones plus 8, so type 10 becomes kind 2, true colour.
    const unsigned kind = form.runs ? type - 8 : type;
    form.bits = bits;
    form.mapped = kind == 1, form.grey = kind == 3;
    if (kind < 1 || kind > 3) return "a TGA of image type " + std::to_string(type) + " is not read";
    // The limit of 256 entries also keeps readMap inside its 1024-byte table, whose last entry
    // ends at byte 1023.
    if (form.mapped && (header[1] == 0 || bits != 8 || le16(header + 5) > 256))
        return "a colour-mapped TGA is read with 8-bit indices into a map of at most 256 colours";
    if (form.grey && bits != 8) return "a grey TGA is read with 8 bits a pixel";
    if (kind == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return "a true-colour TGA of " + std::to_string(bits) + " bits a pixel is not read";
    if ((flags & 0xC0) != 0 || (flags & 0x10) != 0) return "a TGA stored interleaved or right to left is not read";
    return "";
}

// The colour map as straight RGBA; `key` is the last entry whose alpha
// is below 128 (-1 for none). Entries past the map are white.
bool readMap(const uint8_t* header, const uint8_t* map, std::array<uint8_t, 1024>& colours, int& key,
             std::string& error) {
    const unsigned count = le16(header + 5), bits = header[7];
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) {
        error = "a TGA colour map of " + std::to_string(bits) + " bits an entry is not read";
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        uint8_t* out = &colours[4 * i];
        if (bits <= 16) {
            const unsigned c = le16(map + 2 * i);
            // Map entries are shifted up with their low three bits left zero, unlike the scaling
            // widen5 does for true-colour pixels: a channel of 31 gives 248 here and 255 there.
            out[0] = static_cast<uint8_t>((c >> 7) & 0xF8), out[1] = static_cast<uint8_t>((c >> 2) & 0xF8);
            out[2] = static_cast<uint8_t>(c << 3);
        } else {
            const uint8_t* p = map + (bits / 8) * i;
            out[0] = p[2], out[1] = p[1], out[2] = p[0];
            // The entry's alpha is not copied into the table; it only selects the key, and a later
            // match replaces an earlier one.
            if (bits == 32 && p[3] < 128) key = static_cast<int>(i);
        }
    }
    return true;
}

// Every pixel's bytes in file order, the runs expanded; false when the
// file ends first.
bool readPixels(const uint8_t* at, const uint8_t* end, std::size_t pixels, std::size_t pixelBytes, bool runs,
                std::vector<uint8_t>& out) {
    out.resize(pixels * pixelBytes);
    if (!runs) {
        if (static_cast<std::size_t>(end - at) < out.size()) return false;
        std::memcpy(out.data(), at, out.size());
        return true;
    }
    for (std::size_t done = 0; done < pixels;) {
        if (at == end) return false;
        const uint8_t packet = *at++;
        // The low seven bits hold the count less one: 0x83 repeats one pixel four times, 0x02
        // precedes three literal pixels. Clipping to the pixels still wanted keeps the writes
        // inside out. Packets may cross row ends, as the count runs over the whole picture.
        const std::size_t count = std::min<std::size_t>((packet & 0x7F) + 1u, pixels - done);
        if (packet & 0x80) {
            if (static_cast<std::size_t>(end - at) < pixelBytes) return false;
            for (std::size_t i = 0; i < count; ++i) std::memcpy(&out[(done + i) * pixelBytes], at, pixelBytes);
            at += pixelBytes;
        } else {
            // A packet reaching past the picture is read only as far as it.
            const std::size_t bytes = ((packet & 0x7F) + 1u) * pixelBytes;
            if (static_cast<std::size_t>(end - at) < count * pixelBytes) return false;
            std::memcpy(&out[done * pixelBytes], at, count * pixelBytes);
            at += std::min(bytes, static_cast<std::size_t>(end - at));
        }
        done += count;
    }
    return true;
}

}  // namespace

bool decodeTgaRows(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                   const codec_module::Row& row, std::string& error) {
    constexpr std::size_t kHeaderBytes = 18;
    if (bytes.size() < kHeaderBytes || width < 1 || height < 1) {
        error = "the TGA header is cut short";
        return false;
    }
    const uint8_t* header = bytes.data();
    Form form;
    if (error = formOf(header, form); !error.empty()) return false;
    // A map counts whenever the header has one, even if the pixels do not use it, because it still
    // lies before them. Entries take whole bytes, so 15 bits need 2. With header[0] zero and 256
    // entries of 24 bits, the pixels start at 18 + 768 = 786.
    const std::size_t mapBytes = header[1] != 0 ? std::size_t{le16(header + 5)} * ((header[7] + 7u) / 8) : 0;
    const std::size_t pixelsAt = kHeaderBytes + header[0] + mapBytes;
    if (pixelsAt > bytes.size()) {
        error = "the TGA's colour map is cut short";
        return false;
    }
    std::array<uint8_t, 1024> colours;
    // Filling with 255 also sets every entry's alpha to opaque, which readMap and the grey ramp
    // leave untouched.
    colours.fill(255);
    int key = -1;
    if (form.mapped && !readMap(header, bytes.data() + pixelsAt - mapBytes, colours, key, error)) return false;
    if (form.grey)
        for (unsigned i = 0; i < 256; ++i)
            colours[4 * i] = colours[4 * i + 1] = colours[4 * i + 2] = static_cast<uint8_t>(i);
    const std::size_t pixelBytes = (form.bits + 7) / 8, w = static_cast<std::size_t>(width);
    std::vector<uint8_t> pixels;
    if (!readPixels(bytes.data() + pixelsAt, bytes.data() + bytes.size(), w * static_cast<std::size_t>(height),
                    pixelBytes, form.runs, pixels)) {
        error = "the TGA's pixels are cut short";
        return false;
    }
    // A mapped picture has alpha only if its map yielded a key; 16-bit pixels never do.
    begin(form.bits == 32 || key >= 0);
    const bool topFirst = (header[17] & 0x20) != 0;
    std::vector<uint8_t> rgba(w * 4);
    for (int y = 0; y < height; ++y) {
        // Bottom-first files are read backwards: at height 3, output row 0 comes from stored row
        // 2.
        const std::size_t stored = static_cast<std::size_t>(topFirst ? y : height - 1 - y);
        const uint8_t* in = &pixels[stored * w * pixelBytes];
        for (std::size_t x = 0; x < w; ++x, in += pixelBytes) {
            uint8_t* out = &rgba[4 * x];
            // Mapped and grey pixels share this lookup. For grey, key is still -1, which no byte
            // equals.
            if (pixelBytes == 1) {
                // A keyed index is left clear, as a colour-keyed copy leaves it.
                if (static_cast<int>(*in) == key)
                    std::memset(out, 0, 4);
                else
                    std::memcpy(out, &colours[4 * std::size_t{*in}], 4);
            } else if (pixelBytes == 2) {
                // Five bits each for red, green and blue from bit 10 down; bit 15 is dropped.
                // 0x4000 has red 16, widened to 131.
                const unsigned v = le16(in);
                out[0] = widen5((v >> 10) & 31), out[1] = widen5((v >> 5) & 31), out[2] = widen5(v & 31), out[3] = 255;
            } else {
                out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = pixelBytes == 4 ? in[3] : 255;
            }
        }
        // The receiver stopping early counts as success, not as an error.
        if (!row(y, rgba.data())) return true;
    }
    return true;
}

}  // namespace image_files
