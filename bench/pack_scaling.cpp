// What sprtool pack costs as its work grows: N tiny frames of one atlas
// (1,000 / 10,000 / 100,000 by default) packed onto pages of 2048, and N
// frames of 16 x 16 written as N pages (--max-size 16). Each time is the
// whole command, run in this process; the ratios are against the smallest
// N of the same run, beside what n log n would give.
// `packer` times the packer alone on the frames' rectangles.
//   pack_scaling frames N...   pack_scaling pages N...   pack_scaling packer N...
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sprtool/atlas.h"
#include "sprtool/image_files.h"
#include "sprtool/packer.h"
#include "sprtool/sprtool_commands.h"

namespace {

namespace fs = std::filesystem;

// A sheet of `count` cells of `cell` x `cell`, each holding one opaque
// rectangle of its own size (from 3 to `cell` on each side, the same for
// every run), and its atlas, hash layout, frames named f0, f1 ...
void makeAtlas(const std::string& folder, int count, int cell, bool varied) {
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    image_files::RgbaImage sheet{columns * cell, rows * cell,
                                 std::vector<uint8_t>(std::size_t(columns * cell) * std::size_t(rows * cell) * 4, 0)};
    Atlas atlas;
    atlas.image = "sheet.png";
    atlas.imageWidth = sheet.width, atlas.imageHeight = sheet.height;
    uint32_t seed = 12345;
    const auto next = [&seed](int span) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(span));
    };
    for (int i = 0; i < count; ++i) {
        const int w = varied ? 3 + next(cell - 2) : cell, h = varied ? 3 + next(cell - 2) : cell;
        const int x0 = (i % columns) * cell, y0 = (i / columns) * cell;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &sheet.rgba[(std::size_t(y0 + y) * std::size_t(sheet.width) + std::size_t(x0 + x)) * 4];
                p[0] = uint8_t(i * 37), p[1] = uint8_t(i * 11 + x), p[2] = uint8_t(200 - y), p[3] = 255;
            }
        AtlasFrame frame;
        frame.name = "f" + std::to_string(i);
        frame.x = x0, frame.y = y0, frame.width = w, frame.height = h;
        frame.sourceWidth = w, frame.sourceHeight = h;
        atlas.frames.push_back(frame);
    }
    std::string error;
    if (!image_files::writePng(folder + "/sheet.png", sheet, error)) {
        std::fprintf(stderr, "pack_scaling: %s\n", error.c_str());
        std::exit(1);
    }
    const std::string text = atlasJson(atlas, AtlasLayout::Hash);
    if (FILE* f = std::fopen((folder + "/sheet.json").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// Seconds the command takes, the best of `runs`, each into a fresh folder.
double packSeconds(const std::string& folder, const std::vector<std::string>& extra, int runs, std::string& said) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const std::string outFolder = folder + "/out" + std::to_string(run);
        fs::create_directories(outFolder);
        std::vector<std::string> args = {"pack",   folder + "/sheet.json",   "-o", outFolder + "/atlas.png",
                                         "--json", outFolder + "/atlas.json"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        const int code = runSprtool(args, out, err);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) {
            std::fprintf(stderr, "pack_scaling: pack failed: %s", err.str().c_str());
            std::exit(1);
        }
        const std::string text = out.str();
        said = text.substr(text.rfind("density"));
        if (!said.empty() && said.back() == '\n') said.pop_back();
        best = std::min(best, seconds);
        fs::remove_all(outFolder);
    }
    return best;
}

// The packer alone on the rectangles of the frames above (padding 2, pages
// of 2048), without reading or writing a file: its cost as it grows.
void packerAlone(const std::vector<int>& counts) {
    double first = 0;
    for (const int count : counts) {
        uint32_t seed = 12345;
        const auto next = [&seed](int span) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % unsigned(span));
        };
        std::vector<PackSize> sizes;
        for (int i = 0; i < count; ++i) {
            const int w = 3 + next(8), h = 3 + next(8);
            sizes.push_back({w + 2, h + 2});
        }
        std::vector<PackPlace> places;
        std::vector<PackSize> pages;
        const auto start = std::chrono::steady_clock::now();
        packMaxRects(sizes, 2050, places, pages, {}, PackPageRule{2, false});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (first == 0) first = seconds;
        const double nlogn =
            double(count) * std::log(double(count)) / (double(counts[0]) * std::log(double(counts[0])));
        std::printf("%7d rects:  %9.3f s  %7.1fx the first (n log n: %.1fx, n: %.1fx)  %zu pages\n", count, seconds,
                    seconds / first, nlogn, double(count) / counts[0], pages.size());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "frames";
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (kind == "packer") {
        packerAlone(counts.empty() ? std::vector<int>{1000, 10000, 100000} : counts);
        return 0;
    }
    const bool pages = kind == "pages";
    if (counts.empty()) counts = pages ? std::vector<int>{250, 4000} : std::vector<int>{1000, 10000, 100000};
    char templ[] = "/tmp/pack-scaling-XXXXXX";
    const std::string root = mkdtemp(templ);
    double first = 0;
    for (const int count : counts) {
        const std::string folder = root + "/" + std::to_string(count);
        fs::create_directories(folder);
        makeAtlas(folder, count, pages ? 16 : 10, !pages);
        std::string said;
        const std::vector<std::string> extra =
            pages ? std::vector<std::string>{"--max-size", "16", "--padding", "0"} : std::vector<std::string>{};
        const double seconds = packSeconds(folder, extra, count <= 1000 ? 3 : 1, said);
        if (first == 0) first = seconds;
        const double nlogn =
            double(count) * std::log(double(count)) / (double(counts[0]) * std::log(double(counts[0])));
        std::printf("%7d %s: %9.3f s  %7.1fx the first (n log n: %.1fx, n: %.1fx)  %s\n", count,
                    pages ? "pages " : "frames", seconds, seconds / first, nlogn, double(count) / counts[0],
                    pages ? "" : said.c_str());
        std::fflush(stdout);
        fs::remove_all(folder);
    }
    fs::remove_all(root);
    return 0;
}
