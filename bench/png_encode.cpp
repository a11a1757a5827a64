// sprtool's PNG writer beside libpng's at its defaults (zlib level 6,
// adaptive filters), on the same RGBA pixels: the median of 7 interleaved
// repetitions of each, and the ratios of time and size (bench/png_encode.sh).
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sprtool_codecs/png_writer.h"

namespace {

// A decoded picture: four bytes a pixel in R, G, B, A order, rows packed with no padding between
// them, so pixels holds width x height x 4 bytes.
struct Rgba {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// Each call in the chain runs only if the one before it succeeded, and a file that cannot be
// opened leaves no bytes to decode, so it ends in false too. The context is freed on either path;
// the picture is to be used only when the result is true.
bool readRgba(const char* path, Rgba& picture) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    spng_ctx* ctx = spng_ctx_new(0);
    spng_ihdr header{};
    std::size_t size = 0;
    bool ok = spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &header) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        picture.pixels.resize(size);
        ok = spng_decode_image(ctx, picture.pixels.data(), size, SPNG_FMT_RGBA8, 0) == 0;
        picture.width = static_cast<int>(header.width);
        picture.height = static_cast<int>(header.height);
    }
    spng_ctx_free(ctx);
    return ok;
}

std::size_t writeOurs(const Rgba& picture) {
    std::vector<uint8_t> png;
    std::string error;
    return image_files::writeRgbaPng(picture.pixels.data(), picture.width, picture.height, png, error) ? png.size() : 0;
}

// The image starts zeroed, as libpng's simplified API requires, and the row stride of 0 tells it
// that the rows are tightly packed. The result is the PNG's size, or 0 on failure, as in
// writeOurs.
std::size_t writeLibpng(const Rgba& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr) == 0) return 0;
    std::vector<uint8_t> png(size);
    return png_image_write_to_memory(&image, png.data(), &size, 0, picture.pixels.data(), 0, nullptr) != 0 ? size : 0;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; for 7
// values the index is 3, the fourth smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Every picture is decoded before the first clock starts, so reading is in neither side's
    // time.
    std::vector<Rgba> pictures;
    for (int i = 1; i < argc; ++i) {
        Rgba picture;
        if (!readRgba(argv[i], picture)) {
            std::fprintf(stderr, "png_encode: cannot read %s\n", argv[i]);
            return 1;
        }
        pictures.push_back(std::move(picture));
    }
    std::vector<double> ours, theirs;
    std::size_t ourBytes = 0, theirBytes = 0;
    for (int repetition = 0; repetition < 7; ++repetition) {
        for (int side = 0; side < 2; ++side) {
            const bool oursFirst = repetition % 2 == 0;
            // Even repetitions run sprtool first, odd ones libpng: in repetition 1, side 0 gives
            // true == false, so libpng. Drift in the machine's speed thus falls on both.
            const bool runOurs = (side == 0) == oursFirst;
            const auto start = std::chrono::steady_clock::now();
            // Starts again at zero for each run, so the totals kept are those of one pass over the
            // pictures, not the sum of seven.
            std::size_t bytes = 0;
            for (const Rgba& picture : pictures) bytes += runOurs ? writeOurs(picture) : writeLibpng(picture);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            (runOurs ? ours : theirs).push_back(seconds);
            (runOurs ? ourBytes : theirBytes) = bytes;
        }
    }
    std::printf("sprtool  %.3f s  %zu bytes\nlibpng   %.3f s  %zu bytes\n", median(ours), ourBytes, median(theirs),
                theirBytes);
    std::printf("time %.2fx libpng's, size %.3fx\n", median(ours) / median(theirs),
                static_cast<double>(ourBytes) / static_cast<double>(theirBytes));
    // With no pictures given both totals stay 0, and the exit status is 1.
    return ourBytes > 0 && theirBytes > 0 ? 0 : 1;
}
