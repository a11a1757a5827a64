// Speed of sprcut's hot paths, each against a yardstick measured in the
// same run: SDL2_image for reading pictures, memcpy of the same pixels for
// drawing and for sprite files. Prints one table at the end: for each
// figure the median time and range of ours and of the yardstick over the
// repetitions, and the median and range of their ratio, repetition by
// repetition (run with --benchmark_repetitions and, on a busy machine,
// --benchmark_enable_random_interleaving, as bench/run does).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "demo/demo_pictures.h"
#include "display/display.h"
#include "editor/blit.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/picture.h"
#include "editor/picture_view.h"
#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "platform/headless/headless.h"
#include "sprtool/carray_words.h"
#include "sprtool/embedded/sprite_blit.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr std::size_t kPixels = kW * kH;

// "flat_4096" and the like: the same kinds of picture, 4096 x 4096.
constexpr int kLargeSide = 4096;
std::vector<uint8_t> pictureFile(const std::string& kind) {
    const bool large = kind.size() > 5 && kind.compare(kind.size() - 5, 5, "_4096") == 0;
    const int w = large ? kLargeSide : kW, h = large ? kLargeSide : kH;
    const RgbPicture p = kind.rfind("flat", 0) == 0    ? makeObjectsPicture(w, h, 1)
                         : kind.rfind("photo", 0) == 0 ? makePhotoPicture(w, h, 1)
                                                       : makeNoisePicture(w, h, 1);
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

// The decode alone into a buffer made for it, as a first read must: its
// pages are touched, and given back, for every picture.
void loadIntoNewBuffer(benchmark::State& state, const std::string& kind) {
    const auto file = pictureFile(kind);
    const std::size_t pixels = std::size_t{kLargeSide} * kLargeSide;
    PcxSize size;
    std::string error;
    for (auto _ : state) {
        const std::unique_ptr<Pixel16[]> buffer(new Pixel16[pixels]);
        if (!decodePcx(file.data(), file.size(), PixelFormat::Rgb565, buffer.get(), pixels, size, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(buffer.get());
    }
}

void loadOurs(benchmark::State& state, const std::string& kind) {
    const auto file = pictureFile(kind);
    static std::vector<Pixel16> pixels;
    pixels.resize(std::size_t{kLargeSide} * kLargeSide);
    PcxSize size;
    std::string error;
    for (auto _ : state) {
        if (!decodePcx(file.data(), file.size(), PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pixels.data());
    }
}

// F3 in the editor with large pictures on: two 4096 x 4096 pictures read
// in turn from their files, as a user stepping between them does, each
// decoded into the spare buffer and swapped in. Its yardstick is the
// decode alone into a buffer that exists (load/KIND_4096/sprcut): what F3
// costs beyond it is the file's read and the buffer's making.
void loadWithF3(benchmark::State& state, const std::string& kind) {
    char folder[] = "/tmp/sprcut-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("cannot make a scratch folder");
        return;
    }
    const auto file = pictureFile(kind);
    const std::string names[2] = {std::string(folder) + "/0.PCX", std::string(folder) + "/1.PCX"};
    for (const std::string& name : names)
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        }
    headless::reset();
    resetProgramState();
    std::string error;
    openDisplay(error);
    editorSettings.largePictures = true;
    int turn = 0;
    for (auto _ : state) {
        loadPicture(names[turn].c_str());
        turn = 1 - turn;
        if (currentEditor().imageWidth != kLargeSide) state.SkipWithError("the picture was not read");
        benchmark::DoNotOptimize(imageBuffer());
    }
    editorSettings.largePictures = false;
    resetProgramState();
    for (const std::string& name : names) std::remove(name.c_str());
    rmdir(folder);
}

// The yardstick for the PCX decoder: a plain decoder that copies each span
// of literal bytes with memcpy and fills each run with memset, into three
// plane lines a row, then converts the row through the lookup tables. No
// checks beyond what keeps it in bounds on the files made here.
void spanCopyingDecode(const std::vector<uint8_t>& file, Pixel16* pixels) {
    const int width = (file[8] | (file[9] << 8)) + 1, height = (file[10] | (file[11] << 8)) + 1;
    const std::size_t lineBytes = std::size_t(file[66] | (file[67] << 8));
    std::vector<uint8_t> row(3 * lineBytes + 64);
    const uint8_t *next = file.data() + 128, *end = file.data() + file.size();
    const Rgb888Tables& tables = rgb888Tables(PixelFormat::Rgb565);
    std::size_t carried = 0;
    for (int y = 0; y < height; ++y) {
        std::size_t at = carried;
        while (at < 3 * lineBytes && next < end) {
            const uint8_t* span = next;
            while (next < end && *next <= 192 && at + std::size_t(next - span) < 3 * lineBytes) ++next;
            std::memcpy(&row[at], span, std::size_t(next - span));
            at += std::size_t(next - span);
            if (next + 1 < end && *next > 192 && at < 3 * lineBytes) {
                std::memset(&row[at], next[1], *next - 192u);
                at += *next - 192u;
                next += 2;
            }
        }
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y * width + x)] =
                Pixel16(tables.red[row[std::size_t(x)]] | tables.green[row[lineBytes + std::size_t(x)]] |
                        tables.blue[row[2 * lineBytes + std::size_t(x)]]);
        carried = at - 3 * lineBytes;
        std::memmove(row.data(), row.data() + 3 * lineBytes, carried);
    }
}

void loadSpanCopying(benchmark::State& state, const std::string& kind) {
    const auto file = pictureFile(kind);
    static std::vector<Pixel16> pixels(kImageCapacity);
    // A yardstick that decodes wrongly measures nothing.
    std::vector<Pixel16> ours(kImageCapacity);
    PcxSize size;
    std::string error;
    spanCopyingDecode(file, pixels.data());
    if (!decodePcx(file.data(), file.size(), PixelFormat::Rgb565, ours.data(), ours.size(), size, error) ||
        ours != pixels)
        state.SkipWithError("the span-copying decoder does not decode as sprcut does");
    for (auto _ : state) {
        spanCopyingDecode(file, pixels.data());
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

// Memory a few times the size of the last-level cache, written and read
// through before each cold measurement, so that neither the frame's inputs
// nor the back buffer are cached: the editor's state after it slept
// between frames while other programs ran.
std::vector<uint8_t>& evictionBuffer() {
    static std::vector<uint8_t> buffer = [] {
        const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
        const std::size_t bytes = std::clamp<std::size_t>(l3 > 0 ? 4 * std::size_t(l3) : 0, 64u << 20, 256u << 20);
        return std::vector<uint8_t>(bytes, 1);
    }();
    return buffer;
}

void evictCaches() {
    std::vector<uint8_t>& buffer = evictionBuffer();
    unsigned sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i]++;
    benchmark::DoNotOptimize(sum);
}

// Times `work` alone, after evicting the caches.
template <typename Work>
void timeCold(benchmark::State& state, Work work) {
    for (auto _ : state) {
        evictCaches();
        const auto start = std::chrono::steady_clock::now();
        work();
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void memcpyFrameCold(benchmark::State& state) {
    timeCold(state, [] { std::memcpy(frameB.data(), frameA.data(), kPixels * sizeof(Pixel16)); });
}

// The heaviest frame: a screen-sized picture, the box over all of it, a
// screen-sized loaded sprite and the panel sprite.
void setUpWorstFrame() {
    headless::reset();
    resetProgramState();
    Editor& editor = currentEditor();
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
    std::snprintf(editor.spriteFileName, sizeof editor.spriteFileName, "0.SPR");
    std::snprintf(editor.imageFileName, sizeof editor.imageFileName, "0.PCX");
}

// Warm caches: `draw` is composeFrameLayers (the pixel layers alone) or
// composeFrame (the whole frame as the editor draws it, the panel's text
// included; the headless backend's glyphs are boxes, costing about what
// the SDL backend's cached text masks cost).
void composeWarm(benchmark::State& state, void (*draw)()) {
    setUpWorstFrame();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
}

// The same frame on a 4096 x 4096 picture (sprcut --large), the view in
// its middle: only what the screen shows is drawn.
void composeLarge(benchmark::State& state) {
    Editor& editor = currentEditor();
    setUpWorstFrame();
    editorSettings.largePictures = true;
    const auto file = pictureFile("flat_4096");
    growSpareImageBuffer(std::size_t{kLargeSide} * kLargeSide);
    PcxSize size;
    std::string error;
    if (!decodePcx(file.data(), file.size(), PixelFormat::Rgb565, spareImageBuffer(),
                   std::size_t{kLargeSide} * kLargeSide, size, error))
        state.SkipWithError(error.c_str());
    swapImageBuffers();
    editor.imageWidth = kLargeSide, editor.imageHeight = kLargeSide;
    editor.imageLeft = int16_t(-(kLargeSide - kW) / 2), editor.imageTop = int16_t(-(kLargeSide - kH) / 2);
    for (auto _ : state) {
        composeFrame();
        benchmark::ClobberMemory();
    }
    editorSettings.largePictures = false;
}

void composeWithPanelCold(benchmark::State& state) {
    setUpWorstFrame();
    timeCold(state, [] { composeFrame(); });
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

// A sprite sheet: 16 x 12 cells of 40 x 40, one small object in each, on
// black (192 objects): many short runs on every row.
std::vector<Pixel16> sheetPixels() {
    constexpr int kCell = 40;
    RgbPicture sheet{kW, kH, std::vector<uint8_t>(kPixels * 3, 0)};
    for (int row = 0; row < kH / kCell; ++row)
        for (int column = 0; column < kW / kCell; ++column) {
            const RgbPicture cell = makeObjectsPicture(kCell, kCell, unsigned(row * 16 + column));
            for (int y = 0; y < kCell; ++y)
                std::memcpy(&sheet.rgb[(std::size_t(row * kCell + y) * kW + std::size_t(column * kCell)) * 3],
                            &cell.rgb[std::size_t(y * kCell) * 3], kCell * 3);
        }
    const auto file = encodePcx(sheet.width, sheet.height, sheet.rgb.data());
    std::vector<Pixel16> pixels(kImageCapacity);
    PcxSize size;
    std::string error;
    decodePcx(file.data(), file.size(), PixelFormat::Rgb565, pixels.data(), pixels.size(), size, error);
    pixels.resize(kPixels);
    return pixels;
}

// "flat": twelve large objects; "sheet": 192 small ones; "salt": half the
// pixels zero at random, runs of two on average, the worst a picture gives.
std::vector<Pixel16> spritePixels(const std::string& kind) {
    if (kind == "sheet") return sheetPixels();
    if (kind == "salt") return pattern("salt");
    auto pixels = picturePixels("flat");
    pixels.resize(kPixels);
    return pixels;
}

void encode(benchmark::State& state, SpriteForm form, const std::string& kind) {
    const auto pixels = spritePixels(kind);
    for (auto _ : state) {
        auto bytes = encodeSprite(form, pixels.data(), kW, kH, PixelFormat::Rgb565);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void decode(benchmark::State& state, SpriteForm form, const std::string& kind) {
    const auto pixels = spritePixels(kind);
    const auto bytes = encodeSprite(form, pixels.data(), kW, kH, PixelFormat::Rgb565);
    SpriteImage sprite;
    std::string error;
    for (auto _ : state) {
        if (!decodeSprite(form, bytes.data(), bytes.size(), PixelFormat::Rgb565, sprite, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(sprite.pixels.data());
    }
}

// --- The microcontroller blitter ------------------------------------------------

// The sheet drawn by sprite_blit.h as carray lays it out: run form skips its
// transparent runs; raw form tests every pixel for the transparent colour,
// as TFT_eSPI's pushImage with a transparent colour does.
void blitSheet(benchmark::State& state, SpriteForm form, const std::string& kind) {
    SpriteImage sheet;
    sheet.width = kW, sheet.height = kH;
    sheet.pixels = spritePixels(kind);
    const std::vector<uint16_t> words = spriteArrayWords(sheet, form, false);
    const sprite_image image{
        uint16_t(kW),           uint16_t(kH), uint8_t(form == SpriteForm::Run ? SPRITE_RUN : SPRITE_RAW), 0,
        uint32_t(words.size()), words.data()};
    std::size_t zeros = 0;
    for (Pixel16 p : sheet.pixels) zeros += p == 0;
    state.counters["transparent"] = double(zeros) / double(sheet.pixels.size());
    for (auto _ : state) {
        sprite_blit(frameB.data(), kW, kH, &image, 0, 0);
        benchmark::ClobberMemory();
    }
}

// Keeps every repetition's time per iteration for the table, and shows
// only the aggregates (mean, median, spread) on the console.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
    std::map<std::string, std::vector<double>> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime() * 1e-9);  // reported in ns
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) shown.push_back(run);
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};

struct Row {
    const char* figure;
    const char* ours;
    const char* baseline;
    bool speedup;  // ratio = baseline / ours (at least target); else ours / baseline (at most)
    double target;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string timeText(const std::vector<double>& v) {
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    char text[64];
    std::snprintf(text, sizeof text, "%8.1f (%.1f-%.1f)", median(v) * 1e6, *low * 1e6, *high * 1e6);
    return text;
}

void printTable(const Collector& collector, const Row* rows, std::size_t count) {
    std::printf("\n%-36s %-26s %-26s %-22s %8s  %s\n", "figure", "ours us: median (range)", "yardstick us",
                "ratio: median (range)", "target", "result");
    for (std::size_t r = 0; r < count; ++r) {
        const Row& row = rows[r];
        const auto ours = collector.seconds.find(row.ours), base = collector.seconds.find(row.baseline);
        if (ours == collector.seconds.end() || base == collector.seconds.end()) continue;  // filtered out
        // Repetition i of one is paired with repetition i of the other: with
        // interleaving they ran in the same round, under the same load.
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(ours->second.size(), base->second.size()); ++i)
            ratios.push_back(row.speedup ? base->second[i] / ours->second[i] : ours->second[i] / base->second[i]);
        const double ratio = median(ratios);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        const bool met = row.speedup ? ratio >= row.target : ratio <= row.target;
        char ratioText[64];
        std::snprintf(ratioText, sizeof ratioText, "%6.2fx (%.2f-%.2f)", ratio, *low, *high);
        std::printf("%-36s %-26s %-26s %-22s %s%5.1fx  %s\n", row.figure, timeText(ours->second).c_str(),
                    timeText(base->second).c_str(), ratioText, row.speedup ? ">=" : "<=", row.target,
                    met ? "met" : "NOT MET");
    }
}

void registerBenchmarks() {
    for (const char* kind : {"flat", "photo", "noise"}) {
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/sprcut").c_str(), loadOurs, std::string(kind));
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/sdl_image").c_str(), loadSdlImage,
                                     std::string(kind));
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/span_copying").c_str(), loadSpanCopying,
                                     std::string(kind));
    }
    for (const char* kind : {"flat_4096", "photo_4096"}) {
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/sprcut").c_str(), loadOurs, std::string(kind));
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/sdl_image").c_str(), loadSdlImage,
                                     std::string(kind));
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/f3").c_str(), loadWithF3, std::string(kind));
        benchmark::RegisterBenchmark((std::string("load/") + kind + "/new_buffer").c_str(), loadIntoNewBuffer,
                                     std::string(kind));
    }
    benchmark::RegisterBenchmark("compose/large", composeLarge);
    benchmark::RegisterBenchmark("memcpy/frame", memcpyFrame);
    benchmark::RegisterBenchmark("memcpy/frame_cold", memcpyFrameCold)->UseManualTime()->Iterations(40);
    benchmark::RegisterBenchmark("compose/worst", composeWarm, composeFrameLayers);
    benchmark::RegisterBenchmark("compose/panel", composeWarm, composeFrame);
    benchmark::RegisterBenchmark("compose/panel_cold", composeWithPanelCold)->UseManualTime()->Iterations(40);
    for (const char* kind : {"disc", "ring", "salt"})
        benchmark::RegisterBenchmark((std::string("transparent/") + kind).c_str(), transparent, std::string(kind));
    for (const char* kind : {"sheet", "flat", "salt"}) {
        benchmark::RegisterBenchmark((std::string("blit/run/") + kind).c_str(), blitSheet, SpriteForm::Run,
                                     std::string(kind));
        benchmark::RegisterBenchmark((std::string("blit/raw_keyed/") + kind).c_str(), blitSheet, SpriteForm::Raw,
                                     std::string(kind));
    }
    benchmark::RegisterBenchmark("encode/raw/flat", encode, SpriteForm::Raw, std::string("flat"));
    benchmark::RegisterBenchmark("decode/raw/flat", decode, SpriteForm::Raw, std::string("flat"));
    for (const char* kind : {"flat", "sheet", "salt"}) {
        benchmark::RegisterBenchmark((std::string("encode/run/") + kind).c_str(), encode, SpriteForm::Run,
                                     std::string(kind));
        benchmark::RegisterBenchmark((std::string("decode/run/") + kind).c_str(), decode, SpriteForm::Run,
                                     std::string(kind));
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    // Targets from what each case reaches on an idle machine, with room for
    // a loaded one; docs/performance.md gives the measurements behind them.
    const Row rows[] = {
        {"loadPicture flat vs SDL2_image", "load/flat/sprcut", "load/flat/sdl_image", true, 9},
        {"loadPicture photo vs SDL2_image", "load/photo/sprcut", "load/photo/sdl_image", true, 4},
        {"loadPicture noise vs SDL2_image", "load/noise/sprcut", "load/noise/sdl_image", true, 3},
        {"loadPicture noise vs span copying", "load/noise/sprcut", "load/noise/span_copying", true, 1},
        {"loadPicture flat vs span copying", "load/flat/sprcut", "load/flat/span_copying", true, 1},
        {"loadPicture flat 4096 x 4096 vs SDL2_image", "load/flat_4096/sprcut", "load/flat_4096/sdl_image", true, 3},
        {"loadPicture photo 4096 x 4096 vs SDL2_image", "load/photo_4096/sprcut", "load/photo_4096/sdl_image", true, 2},
        {"F3 flat 4096 x 4096 vs its decode", "load/flat_4096/f3", "load/flat_4096/new_buffer", false, 1.25},
        {"F3 photo 4096 x 4096 vs its decode", "load/photo_4096/f3", "load/photo_4096/new_buffer", false, 1.25},
        {"F3 flat 4096 x 4096 vs a warm decode", "load/flat_4096/f3", "load/flat_4096/sprcut", false, 2.5},
        {"F3 photo 4096 x 4096 vs a warm decode", "load/photo_4096/f3", "load/photo_4096/sprcut", false, 1.5},
        {"composeFrame 4096 x 4096 vs 640 x 480", "compose/large", "compose/panel", false, 1.1},
        {"composeFrame layers vs memcpy", "compose/worst", "memcpy/frame", false, 8},
        {"composeFrame with panel vs memcpy", "compose/panel", "memcpy/frame", false, 9},
        {"composeFrame cold vs cold memcpy", "compose/panel_cold", "memcpy/frame_cold", false, 5},
        {"transparent disc vs memcpy", "transparent/disc", "memcpy/frame", false, 3},
        {"transparent ring vs memcpy", "transparent/ring", "memcpy/frame", false, 3},
        {"transparent salt vs memcpy", "transparent/salt", "memcpy/frame", false, 3},
        {"saveSprite raw vs memcpy", "encode/raw/flat", "memcpy/frame", false, 2.5},
        {"loadSprite raw vs memcpy", "decode/raw/flat", "memcpy/frame", false, 2.5},
        {"saveSprite run flat vs memcpy", "encode/run/flat", "memcpy/frame", false, 6},
        {"saveSprite run sheet vs memcpy", "encode/run/sheet", "memcpy/frame", false, 8},
        {"saveSprite run salt vs memcpy", "encode/run/salt", "memcpy/frame", false, 80},
        {"loadSprite run flat vs memcpy", "decode/run/flat", "memcpy/frame", false, 2.5},
        {"loadSprite run sheet vs memcpy", "decode/run/sheet", "memcpy/frame", false, 4},
        {"loadSprite run salt vs memcpy", "decode/run/salt", "memcpy/frame", false, 30},
        {"sprite_blit run vs raw keyed, sheet", "blit/run/sheet", "blit/raw_keyed/sheet", true, 2},
        {"sprite_blit run vs raw keyed, flat", "blit/run/flat", "blit/raw_keyed/flat", true, 2},
        {"sprite_blit run vs raw keyed, salt", "blit/run/salt", "blit/raw_keyed/salt", true, 0.5},
        {"sprite_blit run sheet vs memcpy", "blit/run/sheet", "memcpy/frame", false, 4},
    };
    printTable(collector, rows, std::size(rows));
    return 0;
}
