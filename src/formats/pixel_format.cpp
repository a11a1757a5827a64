/*
 * Builds, for both 16-bit display layouts, per-channel tables that turn a 24-bit colour into a
 * pixel by three lookups joined with OR.
 */
#include "formats/pixel_format.h"

const char* pixelFormatName(PixelFormat format) { return format == PixelFormat::Rgb565 ? "Rgb565" : "Rgb555"; }

namespace {
Rgb888Tables makeTables(PixelFormat format) {
    Rgb888Tables t{};
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<uint8_t>(v);
        t.red[v] = fromRgb888(format, c, 0, 0);
        t.green[v] = fromRgb888(format, 0, c, 0);
        t.blue[v] = fromRgb888(format, 0, 0, c);
    }
    return t;
}
}  // namespace

const Rgb888Tables& rgb888Tables(PixelFormat format) {
    // Both tables are built on the first call, whichever format it asks for.
    static const Rgb888Tables rgb555 = makeTables(PixelFormat::Rgb555);
    static const Rgb888Tables rgb565 = makeTables(PixelFormat::Rgb565);
    return format == PixelFormat::Rgb565 ? rgb565 : rgb555;
}
