// Speed of sprcut's hot paths, each against a yardstick measured in the
// same run: SDL2_image for reading pictures, memcpy of the same pixels for
// drawing and for sprite files. Prints one table of ratios at the end.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "demo/demo_pictures.h"
#include "display/display.h"
#include "editor/blit.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "platform/headless/headless.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr std::size_t kPixels = kW * kH;

std::vector<uint8_t> pictureFile(const std::string& kind) {
    const RgbPicture p = kind == "flat"    ? makeObjectsPicture(kW, kH, 1)
                         : kind == "photo" ? makePhotoPicture(kW, kH, 1)
                                           : makeNoisePicture(kW, kH, 1);
    return encodePcx(p.width, p.height, p.rgb.data());
}

std::vector<Pixel16> picturePixels(const std::string& kind) {
    const auto file = pictureFile(kind);
    std::vector<Pixel16> pixels(kImageCapacity);
    PcxSize size;
    std::string error;
    decodePcx(file.data(), file.size(), PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error);
    return pixels;
}

// --- Reading pictures -------------------------------------------------------

void loadOurs(benchmark::State& state, const std::string& kind) {
    const auto file = pictureFile(kind);
    static std::vector<Pixel16> pixels(kImageCapacity);
    PcxSize size;
    std::string error;
    for (auto _ : state) {
        if (!decodePcx(file.data(), file.size(), PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pixels.data());
    }
}

void loadSdlImage(benchmark::State& state, const std::string& kind) {
    const auto file = pictureFile(kind);
    for (auto _ : state) {
        SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(file.data(), int(file.size())), 1);
        if (decoded == nullptr) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGB565, 0);
        benchmark::DoNotOptimize(converted->pixels);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(decoded);
    }
}

// --- Drawing ------------------------------------------------------------------

std::vector<Pixel16> frameA(kPixels, 1), frameB(kPixels, 2);

void memcpyFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(frameB.data(), frameA.data(), kPixels * sizeof(Pixel16));
        benchmark::ClobberMemory();
    }
}

// The heaviest frame: a screen-sized picture, the box over all of it, a
// screen-sized loaded sprite and the panel sprite.
void composeWorst(benchmark::State& state) {
    headless::reset();
    resetProgramState();
    std::string error;
    openDisplay(error);
    std::vector<Pixel16> tile(32 * 32, 0x1234);
    createTileSurface(tile.data(), 32, 32);
    const auto picture = picturePixels("flat");
    std::copy(picture.begin(), picture.begin() + long(kPixels), imageBuffer());
    editor.imageWidth = kW, editor.imageHeight = kH;
    editor.boxX = 0, editor.boxY = 0, editor.boxWidth = kW, editor.boxHeight = kH;
    editor.loadedSprite = SpriteImage{kW, kH, picturePixels("photo")};
    editor.loadedSprite.pixels.resize(kPixels);
    editor.panelSprite = SpriteImage{150, 120, std::vector<Pixel16>(150 * 120, 0x4321)};
    editor.spriteLoaded = 1;
    editor.panelVisible = 1;
    for (auto _ : state) {
        composeFrameLayers();
        benchmark::ClobberMemory();
    }
}

std::vector<Pixel16> pattern(const std::string& kind) {
    std::vector<Pixel16> p(kPixels, 0);
    std::mt19937 random(7);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double d = std::hypot(x - kW / 2.0, y - kH / 2.0);
            bool on = false;
            if (kind == "disc")
                on = d < 220;
            else if (kind == "ring")
                on = d < 230 && d > 150;
            else
                on = (random() & 1) != 0;  // salt: half the pixels zero at random
            if (on) p[std::size_t(y * kW + x)] = Pixel16(0x8000 | (x & 0xFFF));
        }
    return p;
}

void transparent(benchmark::State& state, const std::string& kind) {
    const auto source = pattern(kind);
    for (auto _ : state) {
        copyTransparent(frameB.data(), source.data(), kW, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
}

// --- Sprite files ---------------------------------------------------------------

void encode(benchmark::State& state, SpriteForm form) {
    const auto pixels = picturePixels("flat");
    for (auto _ : state) {
        auto bytes = encodeSprite(form, pixels.data(), kW, kH, PixelFormat::Rgb565);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void decode(benchmark::State& state, SpriteForm form) {
    const auto pixels = picturePixels("flat");
    const auto bytes = encodeSprite(form, pixels.data(), kW, kH, PixelFormat::Rgb565);
    SpriteImage sprite;
    std::string error;
    for (auto _ : state) {
        if (!decodeSprite(form, bytes.data(), bytes.size(), PixelFormat::Rgb565, sprite, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(sprite.pixels.data());
    }
}

// Collects the time per iteration of every benchmark for the table.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Row {
    const char* figure;
    const char* ours;
    const char* baseline;
    bool speedup;  // ratio = baseline / ours (at least target); else ours / baseline (at most)
    double target;
};

}  // namespace

int main(int argc, char** argv) {
    for (const char* kind : {"flat", "photo", "noise"}) {
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/sprcut").c_str(), loadOurs, std::string(kind));
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/sdl_image").c_str(), loadSdlImage,
                                     std::string(kind));
    }
    benchmark::RegisterBenchmark("memcpy/frame", memcpyFrame);
    benchmark::RegisterBenchmark("compose/worst", composeWorst);
    for (const char* kind : {"disc", "ring", "salt"})
        benchmark::RegisterBenchmark((std::string("transparent/") + kind).c_str(), transparent, std::string(kind));
    benchmark::RegisterBenchmark("encode/raw", encode, SpriteForm::Raw);
    benchmark::RegisterBenchmark("encode/run", encode, SpriteForm::Run);
    benchmark::RegisterBenchmark("decode/raw", decode, SpriteForm::Raw);
    benchmark::RegisterBenchmark("decode/run", decode, SpriteForm::Run);

    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const Row rows[] = {
        {"loadPicture flat vs SDL2_image", "load/flat/sprcut", "load/flat/sdl_image", true, 9},
        {"loadPicture photo vs SDL2_image", "load/photo/sprcut", "load/photo/sdl_image", true, 4},
        {"loadPicture noise vs SDL2_image", "load/noise/sprcut", "load/noise/sdl_image", true, 3},
        {"composeFrame worst vs memcpy", "compose/worst", "memcpy/frame", false, 12},
        {"transparent disc vs memcpy", "transparent/disc", "memcpy/frame", false, 3},
        {"transparent ring vs memcpy", "transparent/ring", "memcpy/frame", false, 3},
        {"transparent salt vs memcpy", "transparent/salt", "memcpy/frame", false, 3},
        {"saveSprite raw encode vs memcpy", "encode/raw", "memcpy/frame", false, 6},
        {"saveSprite run encode vs memcpy", "encode/run", "memcpy/frame", false, 6},
        {"loadSprite raw decode vs memcpy", "decode/raw", "memcpy/frame", false, 2},
        {"loadSprite run decode vs memcpy", "decode/run", "memcpy/frame", false, 2},
    };
    std::printf("\n%-34s %9s %9s  %s\n", "figure", "ratio", "target", "result");
    for (const Row& row : rows) {
        const auto ours = collector.seconds.find(row.ours), base = collector.seconds.find(row.baseline);
        if (ours == collector.seconds.end() || base == collector.seconds.end()) continue;  // filtered out
        const double ratio = row.speedup ? base->second / ours->second : ours->second / base->second;
        const bool met = row.speedup ? ratio >= row.target : ratio <= row.target;
        std::printf("%-34s %8.2fx %s%7.0fx  %s\n", row.figure, ratio, row.speedup ? ">=" : "<=", row.target,
                    met ? "met" : "NOT MET");
    }
    return 0;
}
