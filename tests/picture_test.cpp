#include "editor/picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editor/editor_state.h"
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

}  // namespace
