#include "display/display.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"

namespace {

constexpr int W = kFrameWidth;

class Display : public testing::Test {
protected:
    void open(headless::ScreenLayout layout = headless::ScreenLayout::Rgb565) {
        headless::Options options;
        options.layout = layout;
        headless::reset(options);
        resetDisplay();
        std::string error;
        ASSERT_TRUE(openDisplay(error)) << error;
    }
    void SetUp() override { open(); }

    // Fills the back buffer with one value.
    void fill(Pixel16 value) {
        Pixel16* p = lockBackBuffer();
        ASSERT_NE(p, nullptr);
        std::fill(p, p + W * kFrameHeight, value);
        unlockBackBuffer();
    }
    std::vector<Pixel16> snapshot() {
        Pixel16* p = lockBackBuffer();
        std::vector<Pixel16> copy(p, p + W * kFrameHeight);
        unlockBackBuffer();
        return copy;
    }
};

TEST_F(Display, ProbeFindsTheScreensLayout) {
    open(headless::ScreenLayout::Rgb565);
    EXPECT_EQ(probePixelFormat(), PixelFormat::Rgb565);
    EXPECT_EQ(snapshot()[0], 0xFFFF) << "the probe leaves (0, 0) white";
    open(headless::ScreenLayout::Rgb555);
    EXPECT_EQ(probePixelFormat(), PixelFormat::Rgb555);
    EXPECT_EQ(snapshot()[0], 0x7FFF);
}

TEST_F(Display, BlitTile) {
    // A 64 x 40 tile whose pixel (x, y) is 1000 + y * 64 + x, except for a
    // zero pixel at (5, 5) that must be drawn too.
    std::vector<Pixel16> tile(64 * 40);
    for (std::size_t i = 0; i < tile.size(); ++i) tile[i] = Pixel16(1000 + i);
    tile[5 * 64 + 5] = 0;
    createTileSurface(tile.data(), 64, 40);
    ASSERT_TRUE(tileSurfaceReady());

    struct Case {
        int x, y;
        int drawnLeft, drawnTop, drawnRight, drawnBottom;  // screen rectangle expected drawn
    };
    const Case cases[] = {
        {608, 448, 608, 448, 640, 480},                        // exactly the bottom-right block
        {0, 0, 0, 0, 32, 32},           {640, 0, 0, 0, 0, 0},  // past the right edge: nothing
        {0, 480, 0, 0, 0, 0},                                  // past the bottom: nothing
        {-32, 100, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "blitTile(" << c.x << ", " << c.y << ")");
        fill(0x1111);
        blitTile(c.x, c.y);
        const auto screen = snapshot();
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= c.drawnLeft && x < c.drawnRight && y >= c.drawnTop && y < c.drawnBottom;
                const Pixel16 expected = inside ? tile[std::size_t((y - c.y) * 64 + (x - c.x))] : Pixel16(0x1111);
                ASSERT_EQ(screen[std::size_t(y * W + x)], expected) << x << ", " << y;
            }
    }
}

TEST_F(Display, TileSmallerThan32DrawsNothing) {
    for (auto [w, h] : {std::pair<int16_t, int16_t>{31, 32}, {32, 31}}) {
        open();
        std::vector<Pixel16> tile(std::size_t(w * h), 0x2222);
        createTileSurface(tile.data(), w, h);
        fill(0x1111);
        blitTile(0, 0);
        EXPECT_EQ(snapshot(), std::vector<Pixel16>(W * kFrameHeight, 0x1111));
    }
}

TEST_F(Display, DrawText) {
    struct Case {
        uint32_t r, g, b;
        Pixel16 ink;
    };
    const Case cases[] = {{255, 0, 255, 0xF81F}, {255, 0, 0, 0xF800}, {256, 0, 0x1FF, 0x001F}};
    for (const auto& c : cases) {
        fill(0x0421);
        acquireTextDc();
        drawText(10, 20, "AB", c.r, c.g, c.b);
        releaseTextDc();
        const auto s = snapshot();
        // The fake font's first glyph: outline from (1, 2) to (6, 13).
        EXPECT_EQ(s[(20 + 2) * W + 10 + 1], c.ink) << "stroke";
        EXPECT_EQ(s[(20 + 13) * W + 10 + 6], c.ink) << "stroke";
        EXPECT_EQ(s[(20 + 7) * W + 10 + 3], 0x0421) << "between the strokes";
        EXPECT_EQ(s[(20 + 0) * W + 10 + 0], 0x0421) << "around the glyph";
    }
}

TEST_F(Display, DrawTextIsCutOffAtTheEdgesAndEmptyTextDrawsNothing) {
    fill(0);
    acquireTextDc();
    drawText(636, 470, "XY", 255, 255, 255);  // only the first glyph's left part fits
    drawText(-7, -3, "Z", 255, 255, 255);
    drawText(100, 100, "", 255, 255, 255);
    releaseTextDc();
    const auto s = snapshot();
    int ink = 0;
    for (Pixel16 p : s) ink += p != 0;
    // Glyph X at (636, 470): columns 637..639, rows 472..479: the left stroke
    // (8 rows) and the top stroke (2 more pixels at 638, 639).
    EXPECT_EQ(s[472 * W + 637], 0xFFFF);
    EXPECT_EQ(s[472 * W + 639], 0xFFFF);
    // Glyph Z at (-7, -3): its strokes lie on columns -6 to -1, all off
    // screen, so nothing of it shows.
    EXPECT_EQ(s[10 * W + 0], 0x0000);
    EXPECT_EQ(ink, 8 + 2);
}

TEST_F(Display, PresentSwapsTheFlipChain) {
    fill(0xAAAA);
    present();
    fill(0xBBBB);
    present();
    EXPECT_EQ(headless::lastFrame()[0], 0xBBBB);
    EXPECT_EQ(snapshot()[0], 0xAAAA) << "the back buffer is the frame shown before";
    EXPECT_EQ(headless::framesPresented(), 2);
}

TEST_F(Display, LockAndTextContextExcludeEachOther) {
#ifdef NDEBUG
    acquireTextDc();
    EXPECT_EQ(lockBackBuffer(), nullptr);
    releaseTextDc();
    Pixel16* p = lockBackBuffer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(lockBackBuffer(), nullptr) << "a second lock is refused";
    acquireTextDc();  // refused: the buffer is locked
    unlockBackBuffer();
    EXPECT_NE(lockBackBuffer(), nullptr) << "the refused context was never lent out";
    unlockBackBuffer();
#else
    acquireTextDc();
    EXPECT_DEATH(lockBackBuffer(), "in use");
    releaseTextDc();
#endif
}

}  // namespace
