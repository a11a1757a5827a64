#include "editor/picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/editor_state.h"
#include "editor/keys.h"
#include "editor/picture_view.h"
#include "editor/report.h"
#include "formats/pcx.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

std::vector<int> placement() {
    return {currentEditor().imageLeft,   currentEditor().imageTop, currentEditor().imageWidth,
            currentEditor().imageHeight, currentEditor().boxX,     currentEditor().boxY,
            currentEditor().boxWidth,    currentEditor().boxHeight};
}

class Picture : public testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override { startEditorWithoutLoop(); }
};

TEST_F(Picture, PlacedCentredWithTheInitialBox) {
    struct Case {
        int width, height;
        std::vector<int> expected;  // left, top, width, height, box x, y, width, height
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480, 160, 120, 320, 240}},     {300, 200, {170, 140, 300, 200, 245, 190, 150, 100}},
        {301, 201, {169, 139, 301, 201, 244, 189, 150, 100}}, {1, 1, {319, 239, 1, 1, 319, 239, 0, 0}},
        {641, 479, {0, 0, 641, 479, 160, 119, 320, 239}},     {700, 400, {-30, 40, 700, 400, 145, 140, 350, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        writePicture("0.pcx", solidPicture(c.width, c.height, 50, 60, 70));
        loadPicture("0.pcx");
        EXPECT_EQ(placement(), c.expected);
        EXPECT_EQ(imageBuffer()[c.width * c.height - 1], fromRgb888(PixelFormat::Rgb565, 50, 60, 70));
    }
}

TEST_F(Picture, NamesTheFileAfterTheNumberFirstAndFindsItIgnoringCase) {
    writePicture("0.pcx", solidPicture(4, 2, 200, 0, 0));
    currentEditor().imageNumber = 0;
    std::strcpy(currentEditor().imageFileName, "junk");
    loadPicture(currentEditor().imageFileName);  // the editor's F4 path: "0.PCX"
    EXPECT_STREQ(currentEditor().imageFileName, "0.PCX");
    EXPECT_EQ(currentEditor().imageWidth, 4);
    EXPECT_EQ(imageBuffer()[0], fromRgb888(PixelFormat::Rgb565, 200, 0, 0));
}

// Each bad file leaves the picture, its place and the box as they were;
// only the name changes.
TEST_F(Picture, MissingAndRefusedFilesChangeOnlyTheName) {
    const RgbPicture good = solidPicture(20, 10, 10, 200, 10);
    writePicture("0.pcx", good);
    loadPicture("0.pcx");
    const auto before = placement();
    const std::vector<Pixel16> pixelsBefore(imageBuffer(), imageBuffer() + 200);

    const auto valid = encodePcx(8, 8, solidPicture(8, 8, 1, 2, 3).rgb.data());
    auto sized = [&](int xmax, int ymax) {
        auto f = valid;
        f[8] = uint8_t(xmax & 0xFF), f[9] = uint8_t((xmax >> 8) & 0xFF);
        f[10] = uint8_t(ymax & 0xFF), f[11] = uint8_t((ymax >> 8) & 0xFF);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;  // empty: no file at all
    };
    const Case cases[] = {
        {"missing", {}},
        {"truncated in the data", std::vector<uint8_t>(valid.begin(), valid.end() - 3)},
        {"shorter than the header", std::vector<uint8_t>(valid.begin(), valid.begin() + 60)},
        {"641 x 480, more than the buffer holds", sized(640, 479)},
        {"width 0", sized(-1, 7)},
        {"height 0 by 16-bit wrap", sized(7, 0xFFFF)},
    };
    currentEditor().imageNumber = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("7.PCX");
        if (!c.file.empty()) writeBytes("7.PCX", c.file);
        std::strcpy(currentEditor().imageFileName, "x");
        testing::internal::CaptureStderr();
        loadPicture(currentEditor().imageFileName);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(currentEditor().imageFileName, "7.PCX");
        EXPECT_EQ(placement(), before);
        EXPECT_EQ(std::vector<Pixel16>(imageBuffer(), imageBuffer() + 200), pixelsBefore);
        EXPECT_EQ(err.empty(), c.file.empty()) << "a refused file is reported, a missing one is not: " << err;
    }
}

TEST_F(Picture, BytesAfterTheLastRowChangeNothing) {
    auto file = encodePcx(3, 3, makeNoisePicture(3, 3, 1).rgb.data());
    writeBytes("0.pcx", file);
    loadPicture("0.pcx");
    const std::vector<Pixel16> plain(imageBuffer(), imageBuffer() + 9);
    file.insert(file.end(), 500, 0xC5);
    writeBytes("0.pcx", file);
    loadPicture("0.pcx");
    EXPECT_EQ(std::vector<Pixel16>(imageBuffer(), imageBuffer() + 9), plain);
}

// What the two picture buffers hold: a screen's worth each at most while
// no large picture is shown.
std::size_t heldPixels() {
    return currentEditor().imageBuffers[0].capacity() + currentEditor().imageBuffers[1].capacity();
}

// A picture that is refused, by its header or after it was decoded in
// part, keeps the picture shown and gives back what was taken for it, with
// and without --large; so does a large picture once a smaller one is shown.
TEST_F(Picture, ARefusedPictureGivesBackItsMemory) {
    const auto sized = [](std::vector<uint8_t> file, int width, int height) {
        file[8] = uint8_t((width - 1) & 0xFF), file[9] = uint8_t((width - 1) >> 8);
        file[10] = uint8_t((height - 1) & 0xFF), file[11] = uint8_t((height - 1) >> 8);
        return file;
    };
    const std::vector<uint8_t> large = encodePcx(2000, 1000, solidPicture(2000, 1000, 90, 80, 70).rgb.data());
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* says;
    };
    const Case cases[] = {
        {"a 128-byte header of 8192 x 8192",
         sized(std::vector<uint8_t>(large.begin(), large.begin() + 128), 8192, 8192),
         "too short for the 8192 x 8192 picture its header declares"},
        {"2000 x 1000 cut short by 100 bytes", std::vector<uint8_t>(large.begin(), large.end() - 100),
         "picture data ends in row 999 of 1000"},
        {"10000 x 10000", sized(large, 10000, 10000), "more than the 67108864 that fit (8192 x 8192 at most"},
    };
    writePicture("0.pcx", solidPicture(20, 10, 10, 200, 10));
    loadPicture("0.pcx");
    const auto before = placement();
    currentEditor().imageNumber = 1;
    for (bool largeOn : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (largeOn ? " with --large" : ""));
            editorSettings.largePictures = largeOn;
            writeBytes("1.PCX", c.file);
            testing::internal::CaptureStderr();
            loadPicture(currentEditor().imageFileName);
            const std::string err = testing::internal::GetCapturedStderr();
            editorSettings.largePictures = false;
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(placement(), before);
            EXPECT_EQ(imageBuffer()[199], fromRgb888(PixelFormat::Rgb565, 10, 200, 10));
            EXPECT_LE(heldPixels(), 2 * kImageCapacity);
        }
    writeBytes("1.PCX", large);
    testing::internal::CaptureStderr();
    loadPicture(currentEditor().imageFileName);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(currentEditor().imageWidth, 2000);
    EXPECT_EQ(heldPixels(), 2000u * 1000u + kImageCapacity) << "the picture and the screen's worth before it";
    loadPicture("0.pcx");
    EXPECT_EQ(currentEditor().imageWidth, 20);
    EXPECT_LE(heldPixels(), 2 * kImageCapacity);
}

// The header check made before memory is taken refuses no file that can
// be decoded: pictures at their densest, every code a run of 63 that goes
// on across plane lines and rows, open (24 bits and palette, with --large
// and without); one code fewer is refused.
TEST_F(Picture, PicturesAtTheirDensestOpen) {
    const auto densest = [](int width, int height, int planes) {
        std::vector<uint8_t> file = encodePcx(1, 1, solidPicture(1, 1, 0, 0, 0).rgb.data());
        file.resize(128);
        file[8] = uint8_t((width - 1) & 0xFF), file[9] = uint8_t((width - 1) >> 8);
        file[10] = uint8_t((height - 1) & 0xFF), file[11] = uint8_t((height - 1) >> 8);
        file[65] = uint8_t(planes), file[66] = uint8_t(width & 0xFF), file[67] = uint8_t(width >> 8);
        for (long left = long(planes) * width * height; left > 0; left -= 63)
            file.insert(file.end(), {uint8_t(192 + std::min(left, 63L)), 100});
        if (planes == 1) {
            file.push_back(12);
            for (int i = 0; i < 256; ++i) file.insert(file.end(), {uint8_t(i), 7, 9});
        }
        return file;
    };
    struct Case {
        int width, height, planes;
        Pixel16 pixel;
    };
    const Case cases[] = {{1000, 1000, 3, fromRgb888(PixelFormat::Rgb565, 100, 100, 100)},
                          {1009, 701, 1, fromRgb888(PixelFormat::Rgb565, 100, 7, 9)},
                          {640, 480, 3, fromRgb888(PixelFormat::Rgb565, 100, 100, 100)}};
    currentEditor().imageNumber = 1;
    for (bool largeOn : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.planes << " planes"
                                            << (largeOn ? ", --large" : ""));
            editorSettings.largePictures = largeOn;
            const std::vector<uint8_t> file = densest(c.width, c.height, c.planes);
            writeBytes("1.PCX", file);
            testing::internal::CaptureStderr();
            loadPicture(currentEditor().imageFileName);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(currentEditor().imageWidth, c.width);
            EXPECT_EQ(currentEditor().imageHeight, c.height);
            EXPECT_EQ(imageBuffer()[c.width * c.height - 1], c.pixel);
            std::vector<uint8_t> short_ = file;
            short_.erase(short_.begin() + 128, short_.begin() + 130);  // the first code
            writeBytes("1.PCX", short_);
            testing::internal::CaptureStderr();
            loadPicture(currentEditor().imageFileName);
            const std::string err = testing::internal::GetCapturedStderr();
            editorSettings.largePictures = false;
            EXPECT_NE(err.find("1.PCX: picture not read"), std::string::npos) << err;
        }
}

// When the memory for a new picture cannot be had (here the picture
// buffers' bound, lowered to 6 MB: 2000 x 1000 takes 4 MB beside the
// 3.3 MB of 1500 x 1100), F3 keeps the picture shown and says so on one
// line with the way out, and the editor goes on: a smaller picture gives
// the memory back, after which the refused one opens.
TEST(PictureMemory, APictureWithoutMemoryKeepsTheOneShownAndSaysWhy) {
    ScratchFolder folder;
    writePicture("0.pcx", makeLocatedPicture(1500, 1100));
    writePicture("1.PCX", solidPicture(2000, 1000, 90, 80, 70));
    writePicture("2.PCX", solidPicture(64, 64, 1, 2, 3));
    editorSettings.pictureMemoryLimit = 6'000'000;
    std::vector<int> widths;
    std::vector<int8_t> numbers;
    std::string refusal;
    Pixel16 shownAfterRefusal = 0;
    testing::internal::CaptureStderr();
    runProgram(6, [&](int frame) {
        using namespace platform;
        widths.push_back(currentEditor().imageWidth);
        numbers.push_back(currentEditor().imageNumber);
        if (frame == 0) holdKey(VK_SHIFT);  // F3 and F4 once a press
        if (frame == 1) refusal = lastReport(), shownAfterRefusal = shownPixel(0, 0);
        if (frame <= 1) headless::keyDown(VK_F3), headless::keyUp(VK_F3);  // to 1, then 2
        if (frame == 3) headless::keyDown(VK_F4), headless::keyUp(VK_F4);  // 1 again
    });
    const std::string err = testing::internal::GetCapturedStderr();
    editorSettings.pictureMemoryLimit = EditorSettings{}.pictureMemoryLimit;
    EXPECT_EQ(widths, (std::vector<int>{1500, 1500, 64, 64, 2000, 2000}));
    EXPECT_EQ(numbers, (std::vector<int8_t>{0, 1, 2, 2, 1, 1}));
    EXPECT_EQ(
        refusal.rfind("1.PCX: picture not read: not enough memory for its 2000 x 1000 pixels (4 MiB beside the 4 MiB "
                      "of the picture shown); the picture shown stays; a smaller picture read first gives its "
                      "memory back",
                      0),
        0u)
        << refusal;
    EXPECT_NE(err.find("sprcut: " + refusal + "\n"), std::string::npos) << "one line on stderr: " << err;
    EXPECT_EQ(shownAfterRefusal, toPixels(makeLocatedPicture(1500, 1100), PixelFormat::Rgb565)[430 * 1500 + 590])
        << "the box's copy in the corner is still the first picture's";
}

}  // namespace
