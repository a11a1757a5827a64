#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "display/display.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

using namespace platform;

// A frame as a short fingerprint, with the texts drawn into it.
struct Shown {
    uint64_t pixels;
    std::vector<std::string> texts;
    bool operator==(const Shown&) const = default;
};

uint64_t fingerprint(const std::vector<uint16_t>& frame) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size() * sizeof(uint16_t)));
}

// Runs the editor on keys held and let go at random, and returns every
// frame shown. With `wholeFrames`, the display forgets what its buffers hold after each
// frame, so every frame is drawn whole.
std::vector<Shown> run(unsigned seed, bool wholeFrames) {
    const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_DELETE, VK_NEXT, VK_HOME, VK_END,
                        VK_F1,   VK_F2,    VK_F6, VK_F8,   VK_F9,     VK_F10,  VK_F3,   VK_F4};
    std::mt19937 random(seed);
    std::vector<Shown> shown;
    runProgram(300, [&](int) {
        shown.push_back({fingerprint(headless::lastFrame()), headless::lastFrameTexts()});
        if (wholeFrames) forgetBufferKeys();
        // Mostly box keys, held for a while; now and then another key.
        const int key = keys[random() % 8 + (random() % 6 == 0 ? 8 : 0)];
        if (random() % 3 == 0)
            holdKey(key);
        else
            releaseKey(key);
    });
    return shown;
}

// Frames left as they were because their inputs did not change are, pixel
// for pixel and text for text, the frames drawn whole.
TEST(PlainFrames, FramesNotDrawnAgainAreTheFramesDrawnWhole) {
    ScratchFolder folder;
    writePicture("0.pcx", makeObjectsPicture(200, 150, 3));
    writePicture("1.PCX", makeObjectsPicture(640, 480, 4));
    auto pattern = [](int w, int h, std::size_t k) {
        std::vector<Pixel16> p(std::size_t(w * h));
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = Pixel16((i * k) % 7 == 0 ? 0 : i * k + 1);
        return p;
    };
    writeBytes("init_spr.spr", encodeSprite(SpriteForm::Raw, pattern(32, 32, 3).data(), 32, 32, PixelFormat::Rgb565));
    writeBytes("menu.spr", encodeSprite(SpriteForm::Raw, pattern(150, 120, 5).data(), 150, 120, PixelFormat::Rgb565));
    writeBytes("0.SPR", encodeSprite(SpriteForm::Raw, pattern(40, 30, 11).data(), 40, 30, PixelFormat::Rgb565));
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const std::vector<Shown> mended = run(seed, false), whole = run(seed, true);
        ASSERT_EQ(mended.size(), whole.size());
        for (std::size_t i = 0; i < mended.size(); ++i) ASSERT_EQ(mended[i], whole[i]) << "frame " << i;
    }
}

}  // namespace
