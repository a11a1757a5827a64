#include "sprtool/codec_module/png_rows.h"

#include <spng.h>

#include <algorithm>
#include <memory>

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// Text and other ancillary chunks are not kept beyond this much.
constexpr std::size_t kChunkLimit = std::size_t{4} << 20;

// The file as libspng reads a stream: exactly the bytes it asks for, the
// start that was read already first.
struct Stream {
    const std::vector<uint8_t>& start;
    const codec_module::MoreBytes& more;
    std::size_t used = 0;
};

int readStream(spng_ctx*, void* user, void* destination, std::size_t length) {
    Stream& stream = *static_cast<Stream*>(user);
    auto* out = static_cast<uint8_t*>(destination);
    const std::size_t fromStart = std::min(length, stream.start.size() - stream.used);
    std::copy_n(stream.start.data() + stream.used, fromStart, out);
    stream.used += fromStart;
    for (std::size_t done = fromStart; done < length;) {
        const std::size_t n = stream.more(out + done, length - done);
        if (n == 0) return SPNG_IO_EOF;
        done += n;
    }
    return 0;
}

}  // namespace

bool decodePngRows(const std::vector<uint8_t>& bytes, int width, int height, const codec_module::Begin& begin,
                   const codec_module::Row& row, std::string& error, const codec_module::MoreBytes& more) {
    // The zlib stream's own checksum is not computed: every IDAT chunk's CRC
    // already covers the same bytes, and cut stops before the stream ends.
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
    spng_ctx* png = context.get();
    const auto failed = [&](int code) {
        error = std::string("the PNG cannot be decoded: ") + spng_strerror(code);
        return false;
    };
    if (png == nullptr) return failed(SPNG_EMEM);
    spng_set_image_limits(png, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    spng_set_chunk_limits(png, kChunkLimit, kChunkLimit);
    // A critical chunk with a wrong checksum is an error; an ancillary one
    // is dropped, as libpng does.
    spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    Stream stream{bytes, more};
    if (const int code =
            more ? spng_set_png_stream(png, readStream, &stream) : spng_set_png_buffer(png, bytes.data(), bytes.size()))
        return failed(code);
    spng_ihdr header{};
    if (const int code = spng_get_ihdr(png, &header)) return failed(code);
    if (header.width != static_cast<uint32_t>(width) || header.height != static_cast<uint32_t>(height)) {
        error = "the PNG header says " + std::to_string(width) + " x " + std::to_string(height) +
                " but it decodes as " + std::to_string(header.width) + " x " + std::to_string(header.height);
        return false;
    }
    spng_trns transparency{};
    const bool hasAlpha = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                          header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                          spng_get_trns(png, &transparency) == 0;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<uint8_t> line;
    if (header.interlace_method != SPNG_INTERLACE_NONE) {
        // Interlaced rows come in seven passes: the picture is put together
        // whole first.
        std::size_t size = 0;
        if (const int code = spng_decoded_image_size(png, SPNG_FMT_RGBA8, &size)) return failed(code);
        line.resize(size);
        if (const int code = spng_decode_image(png, line.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
            return failed(code);
        begin(hasAlpha);
        for (int y = 0; y < height; ++y)
            if (!row(y, line.data() + static_cast<std::size_t>(y) * rowBytes)) break;
        return true;
    }
    if (const int code = spng_decode_image(png, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return failed(code);
    begin(hasAlpha);
    line.resize(rowBytes);
    for (int y = 0; y < height; ++y) {
        const int code = spng_decode_row(png, line.data(), rowBytes);
        if (code != 0 && code != SPNG_EOI) return failed(code);
        if (!row(y, line.data())) break;
        if (code == SPNG_EOI && y + 1 < height) return failed(code);
    }
    return true;
}
