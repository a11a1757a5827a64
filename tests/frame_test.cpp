/*
 * Sets the editor's shared state by hand, draws one frame and compares single screen pixels, and
 * the list of texts drawn, with values worked out beforehand. The fixture starts the editor
 * without its loop and gives it a one-colour tile; a test then places a picture, box, sprite or
 * panel through currentEditor() and calls draw(), which must come before at() is asked for
 * anything. Pixel values are chosen so that each tells which layer, and often which column, it
 * came from. The last tests check the panel's label bytes and the bare background.
 */
#include "editor/frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/display.h"
#include "editor/editor_state.h"
#include "program_run.h"
#include "scratch_folder.h"
#ifdef _WIN32
// Last: its macros have the numbers of the platform's own constants.
#include <windows.h>
#endif

namespace {

// No picture, sprite, panel or ink below has this value, so a screen pixel equal to it shows bare
// background.
constexpr Pixel16 kTile = 0x1111;

// The editor's state is global, so each test relies on SetUp() to start it afresh; what one test
// puts in currentEditor() must not reach the next.
class Frame : public testing::Test {
protected:
    void SetUp() override {
        startEditorWithoutLoop();
        std::vector<Pixel16> tile(32 * 32, kTile);
        createTileSurface(tile.data(), 32, 32);
    }
    // A picture whose pixel (x, y) is the given function, placed as the
    // reader would place it.
    template <typename F>
    void setPicture(int16_t width, int16_t height, F pixel) {
        currentEditor().imageWidth = width;
        currentEditor().imageHeight = height;
        // Centred on the 640 x 480 screen. A picture wider than the screen gets a negative left:
        // width 700 gives (640 - 700) / 2 = -30.
        currentEditor().imageLeft = int16_t((640 - width) / 2);
        currentEditor().imageTop = int16_t((480 - height) / 2);
        // Rows follow one another at the picture's own width, without padding, so pixel (x, y) is
        // at y * width + x.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) imageBuffer()[y * width + x] = pixel(x, y);
    }
    // The box is in screen pixels, not picture pixels: the first column of a picture whose left is
    // -30 is reached with x = -30.
    void setBox(int16_t x, int16_t y, int16_t w, int16_t h) {
        currentEditor().boxX = x, currentEditor().boxY = y, currentEditor().boxWidth = w, currentEditor().boxHeight = h;
    }
    // Both steps are needed: at() reads the frame shown, so a change of state is seen only after
    // another draw().
    void draw() {
        composeFrame();
        present();
    }
    static Pixel16 at(int x, int y) { return shownPixel(x, y); }
};

TEST_F(Frame, AScreenSizedPictureHidesEveryTileAndTheCopyIsTransparentWhereZero) {
    // Zero pixels on every third column: there the picture shows through the copy.
    setPicture(640, 480, [](int x, int y) { return x % 3 == 0 ? Pixel16(0) : Pixel16(0x8000 | (y << 4) | (x & 15)); });
    // 100 leaves 1 when divided by 3, so the zero columns of the copy and of the picture do not
    // coincide. Screen column 2 takes its copy from column 102, which is zero, and must show the
    // picture's own nonzero column 2 instead.
    setBox(100, 50, 64, 40);
    currentEditor().boxColour = 0x0001;
    draw();
    EXPECT_EQ(currentEditor().captureWidth, 64);
    EXPECT_EQ(currentEditor().captureHeight, 40);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The right and bottom edges lie one pixel past the box, at 100 + 64 = 164 and 50 + 40
            // = 90. The ranges stop before those values, which leaves the corner (164, 90) to the
            // picture.
            const bool outline =
                ((y == 50 || y == 90) && x >= 100 && x < 164) || ((x == 100 || x == 164) && y >= 50 && y < 90);
            if (outline) continue;
            const Pixel16 picture = imageBuffer()[y * 640 + x];
            const bool inCopy = x < 64 && y < 40;
            // The copy moves the box's pixels to the screen's top left, so screen (x, y) comes
            // from picture (100 + x, 50 + y); this picture starts at (0, 0), which makes screen
            // and picture coordinates the same.
            const Pixel16 copied = inCopy ? imageBuffer()[(50 + y) * 640 + 100 + x] : Pixel16(0);
            ASSERT_EQ(at(x, y), copied != 0 ? copied : picture) << x << ", " << y;
            ASSERT_NE(at(x, y), kTile);
        }
}

TEST_F(Frame, OutlineOfAOneByOneBoxIsThreePixels) {
    // Lies at (270, 190), so the whole outline and the corner left out fall on the picture.
    setPicture(100, 100, [](int, int) { return Pixel16(0x0002); });
    setBox(300, 200, 1, 1);
    currentEditor().boxColour = 0xFFFF;
    draw();
    EXPECT_EQ(at(300, 200), 0xFFFF);
    EXPECT_EQ(at(300, 201), 0xFFFF);
    EXPECT_EQ(at(301, 200), 0xFFFF);
    EXPECT_EQ(at(301, 201), 0x0002) << "the bottom-right corner is never drawn";
}

TEST_F(Frame, OutlineEdgesOutsideTheScreenAreNotDrawn) {
    setPicture(640, 480, [](int, int) { return Pixel16(0x0002); });
    // Its right edge would be column 640 and its bottom edge row 480, both just off the screen.
    // What is left is the top edge up to column 639 and the left edge down to row 479, so (639,
    // 479) is plain picture.
    setBox(600, 440, 40, 40);  // touches the right and bottom edges
    currentEditor().boxColour = 0xFFFF;
    draw();
    EXPECT_EQ(at(600, 440), 0xFFFF);
    EXPECT_EQ(at(639, 440), 0xFFFF);
    EXPECT_EQ(at(600, 479), 0xFFFF);
    EXPECT_EQ(at(639, 479), 0x0002);
}

TEST_F(Frame, LoadedSpriteSitsOnePixelShortOfTheBottomRightCorner) {
    struct Case {
        int16_t w, h;
        int firstColumnShown;  // of the sprite, at screen column 0 when it does not fit
    };
    for (const Case& c : {Case{1, 1, 0}, Case{639, 2, 0}, Case{640, 2, 1}}) {
        SCOPED_TRACE(c.w);
        currentEditor().loadedSprite.width = c.w;
        currentEditor().loadedSprite.height = c.h;
        currentEditor().loadedSprite.pixels.assign(std::size_t(c.w * c.h), 0);
        // Each pixel holds 0x100 plus its column, so a value read from the screen names the column
        // it came from.
        for (std::size_t i = 0; i < currentEditor().loadedSprite.pixels.size(); ++i)
            currentEditor().loadedSprite.pixels[i] = Pixel16(0x100 + i % std::size_t(c.w));
        currentEditor().spriteLoaded = 1;
        draw();
        EXPECT_EQ(at(638, 478), currentEditor().loadedSprite.pixels.back());
        EXPECT_EQ(at(639, 478), kTile);
        EXPECT_EQ(at(638, 479), kTile);
        // The sprite's left is 639 - w and its top 479 - h. Width 640 gives left -1: column 0 is
        // cut off and column 1, value 0x101, stands at screen column 0.
        EXPECT_EQ(at(639 - c.w + c.firstColumnShown, 479 - c.h), 0x100 + c.firstColumnShown);
    }
    // The 640 x 2 sprite of the last case is still loaded; its top row is at 479 - 2 = 477. Were
    // zero transparent here, as it is in the box's copy, the tile would show.
    currentEditor().loadedSprite.pixels[1] = 0;  // the first column shown of the 640-wide sprite
    draw();
    EXPECT_EQ(at(0, 477), 0) << "zero pixels of the loaded sprite are drawn";
}

TEST_F(Frame, AWidePictureIsClippedAtBothSides) {
    setPicture(700, 400, [](int x, int) { return Pixel16(x + 1); });
    // Covers the picture's full width from its first row, as the top is (480 - 400) / 2 = 40. The
    // copy fills rows 0 to 9, above the picture, so the pixels read there come from the copy
    // alone.
    setBox(-30, 40, 700, 10);
    currentEditor().boxColour = 0xFFFF;
    currentEditor().panelVisible = 1;
    std::strcpy(currentEditor().spriteFileName, "0.SPR");
    std::strcpy(currentEditor().imageFileName, "0.PCX");
    draw();
    EXPECT_EQ(at(0, 100), 31) << "picture column 30 at screen column 0";
    // Screen column 639 is picture column 639 + 30 = 669, whose value is 670.
    EXPECT_EQ(at(639, 100), 670);
    EXPECT_EQ(at(0, 0), 1) << "the copy starts at column 0 with its first column";
    EXPECT_EQ(at(639, 5), 640) << "and is cut after column 639";
    const auto& texts = headless::lastFrameTexts();
    // Six labels come first, then six values in the same order, so index 6 is the box's x and
    // index 8 its width. The values are those of the box itself, not of its part on the screen.
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[6], "-30");
    EXPECT_EQ(texts[8], "700");
}

TEST_F(Frame, PanelTextOverThePanelSprite) {
    // A panel 150 wide at the right of the screen starts at 640 - 150 = 490.
    currentEditor().panelSprite.width = 150;
    currentEditor().panelSprite.height = 120;
    currentEditor().panelSprite.pixels.assign(150 * 120, 0x0003);
    currentEditor().panelVisible = 1;
    std::strcpy(currentEditor().spriteFileName, "12.SPR");
    std::strcpy(currentEditor().imageFileName, "3.PCX");
    // The run form changes only the ink; texts and places stay the same in both passes.
    for (auto [runMode, ink] : {std::pair{0, Pixel16(0xF800)}, {1, Pixel16(0xF81F)}}) {
        currentEditor().runMode = int8_t(runMode);
        draw();
        EXPECT_EQ(at(490, 0), 0x0003) << "the panel sprite at the top right";
        EXPECT_EQ(at(489, 0), kTile);
        // The fake font's first stroke pixel of each row's label and value.
        for (int row = 0; row < 6; ++row) {
            EXPECT_EQ(at(490 + 1, 17 + 16 * row + 2), ink) << "label " << row;
            EXPECT_EQ(at(565 + 1, 17 + 16 * row + 2), ink) << "value " << row;
            // The text is drawn without a background of its own, so the panel sprite stays visible
            // inside a letter.
            EXPECT_EQ(at(490 + 3, 17 + 16 * row + 7), 0x0003) << "between strokes " << row;
        }
        // The box was not set in this test, hence the four zeros.
        const std::vector<std::string> expected = {kPanelLabels[0],
                                                   kPanelLabels[1],
                                                   kPanelLabels[2],
                                                   kPanelLabels[3],
                                                   kPanelLabels[4],
                                                   kPanelLabels[5],
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "0",
                                                   "12.SPR",
                                                   "3.PCX"};
        EXPECT_EQ(headless::lastFrameTexts(), expected);
    }
}

// UTF-8 text in code page 949, by the system's own converter: iconv, or
// Windows' code page tables.
std::string inCodePage949(const char* utf8) {
#ifdef _WIN32
    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 64);
    char bytes[64] = {};
    // The length -1 makes the converter include the ending zero, and n counts it, so the string
    // takes n - 1 bytes. A failed conversion returns 0 and gives an empty string, which matches no
    // label.
    const int n = WideCharToMultiByte(949, 0, wide, -1, bytes, 64, nullptr, nullptr);
    return n > 0 ? std::string(bytes, std::size_t(n - 1)) : std::string();
#else
    // The text stands between single quotes in the shell, so it must not hold one itself; printf
    // with %s adds no newline that would end up in the result.
    const std::string command = std::string("printf '%s' '") + utf8 + "' | iconv -f UTF-8 -t CP949";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char buffer[64] = {};
    const std::size_t n = fread(buffer, 1, sizeof buffer, pipe);
    pclose(pipe);
    return std::string(buffer, n);
#endif
}

TEST_F(Frame, PanelLabelsAreTheKoreanTextsInCodePage949) {
    // The system's converter is the reference: the labels are these words.
    const char* utf8[6] = {"박스     X :", "박스     Y :", "박스    폭 :", "박스높이 :", "SPR 파일 :", "PCX 파일 :"};
    // Bytes, not letters: a Korean syllable takes two in this code page. The first label is 4 for
    // two syllables, 5 spaces, then X, a space and a colon, 12 in all.
    const std::size_t lengths[6] = {12, 12, 12, 10, 10, 10};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(std::strlen(kPanelLabels[i]), lengths[i]);
        EXPECT_EQ(inCodePage949(utf8[i]), kPanelLabels[i]) << i;
    }
}

TEST_F(Frame, WithoutATileTheBackgroundIsBlack) {
    // Starting again drops the tile that SetUp() made.
    startEditorWithoutLoop();
    draw();
    // The display has two buffers, so a second draw checks the other one too.
    draw();
    EXPECT_EQ(headless::lastFrame(), std::vector<uint16_t>(640 * 480, 0));
}

}  // namespace
