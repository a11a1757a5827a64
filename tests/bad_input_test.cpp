/*
 * Feeds cut, oversized and contradictory files to the editor's picture and sprite loaders and
 * checks that a refused file leaves what was loaded before, while a readable one gives the
 * expected size. The cases come from tables built by cutting or patching small valid files. The
 * editor's state is shared between cases, so each loop puts a known picture or sprite back. The
 * last test runs the whole program on files that are not regular ones.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "editor/editor_state.h"
#include "editor/picture.h"
#include "editor/sprites.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Patches the little-endian header fields: last column at 8, last row at 10, bytes per line at 66.
// The first two hold the last index, not the size, so a width of 3 is passed as 2. A negative
// bytesPerLine leaves that field alone. The file must be at least 68 bytes long.
Bytes withSize(Bytes pcx, int xmax, int ymax, int bytesPerLine = -1) {
    pcx[8] = uint8_t(xmax & 0xFF), pcx[9] = uint8_t((xmax >> 8) & 0xFF);
    pcx[10] = uint8_t(ymax & 0xFF), pcx[11] = uint8_t((ymax >> 8) & 0xFF);
    if (bytesPerLine >= 0) pcx[66] = uint8_t(bytesPerLine & 0xFF), pcx[67] = uint8_t((bytesPerLine >> 8) & 0xFF);
    return pcx;
}

// width x height of one grey value, each plane line a single run.
Bytes runPicture(int width, int height) {
    Bytes file = withSize(Bytes(128, 0), width - 1, height - 1, width);
    // Each row has three plane lines. A run is a count byte, 192 plus at most 63, and a value:
    // width 100 becomes 255, 90, 229, 90, for 63 + 37 pixels.
    for (int i = 0; i < 3 * height; ++i)
        for (int left = width; left > 0; left -= 63) file.insert(file.end(), {uint8_t(192 + std::min(left, 63)), 90});
    return file;
}

struct PictureCase {
    std::string what;
    Bytes file;
    int width, height;  // 0: refused
};

std::vector<PictureCase> pictureCases() {
    const Bytes small = encodePcx(3, 2, makeNoisePicture(3, 2, 4).rgb.data());
    std::vector<PictureCase> cases;
    // Each shorter prefix must be refused, from the empty file to the one that lacks only its last
    // byte.
    for (std::size_t n = 0; n < small.size(); ++n)
        cases.push_back({"3 x 2 cut at " + std::to_string(n), Bytes(small.begin(), small.begin() + long(n)), 0, 0});
    cases.push_back({"3 x 2 whole", small, 3, 2});
    // The field gets size - 1 in 16 bits, so size 0 is stored as 65535, and both -1 and 65535 as
    // 65534.
    for (int size : {0, -1, 32767, 65535}) {
        cases.push_back({"width field " + std::to_string(size), withSize(small, size - 1, 1), 0, 0});
        cases.push_back({"height field " + std::to_string(size), withSize(small, 2, size - 1), 0, 0});
    }
    cases.push_back({"641 x 480", withSize(small, 640, 479), 0, 0});
    // The buffer holds 10 * 30720 = 307200 pixels, the same as 640 x 480. One more row is refused,
    // though the file is otherwise well formed.
    cases.push_back({"10 x 30721, just above the buffer", withSize(runPicture(10, 30720), 9, 30720), 0, 0});
    cases.push_back({"10 x 30720, the buffer exactly", runPicture(10, 30720), 10, 30720});
    // A line length below the width of 3 is tolerated and the picture still read; 65535 is not.
    for (int bytesPerLine : {0, 1})
        cases.push_back({"BytesPerLine " + std::to_string(bytesPerLine), withSize(small, 2, 1, bytesPerLine), 3, 2});
    cases.push_back({"BytesPerLine 65535", withSize(small, 2, 1, 65535), 0, 0});
    Bytes crossing = withSize(Bytes(128, 0), 2, 1, 3);
    // Runs of 9 and 12 bytes, where 3 planes of 3 bytes in 2 rows need 18. The first run spans all
    // the planes of row 0, and the second goes 3 bytes past the end of the picture.
    crossing.insert(crossing.end(), {201, 40, 204, 200});
    cases.push_back({"runs crossing lines and rows", crossing, 3, 2});
    return cases;
}

TEST(BadInput, Pictures) {
    ScratchFolder folder;
    startEditorWithoutLoop();
    writePicture("0.pcx", solidPicture(20, 10, 200, 100, 50));
    loadPicture("0.pcx");
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.what);
        const EditorState before = currentEditor();
        // 200 is the 20 x 10 pixels of 0.pcx, the picture loaded whenever a case starts.
        const std::vector<Pixel16> pixelsBefore(imageBuffer(), imageBuffer() + 200);
        writeBytes("1.PCX", c.file);
        currentEditor().imageNumber = 1;
        testing::internal::CaptureStderr();
        loadPicture(currentEditor().imageFileName);
        testing::internal::GetCapturedStderr();
        // The name moves on to the new file even when the file is refused; only the picture and
        // box stay.
        EXPECT_STREQ(currentEditor().imageFileName, "1.PCX");
        if (c.width == 0) {
            // Compares just the bytes before spriteNumber, so the order of fields in EditorState
            // decides what is checked. Moving a field across spriteNumber takes it out of this
            // check or brings it in.
            EXPECT_EQ(std::memcmp(static_cast<const EditorState*>(&currentEditor()), &before,
                                  offsetof(EditorState, spriteNumber)),
                      0)
                << "picture and box kept";
            EXPECT_EQ(std::vector<Pixel16>(imageBuffer(), imageBuffer() + 200), pixelsBefore);
        } else {
            EXPECT_EQ(currentEditor().imageWidth, c.width);
            EXPECT_EQ(currentEditor().imageHeight, c.height);
            currentEditor().imageNumber = 0;
            loadPicture("0.pcx");  // back to the first picture for the next case
        }
    }
}

// Refusal is marked by -99 because 0 and -1 are sizes that a sprite can really be read with.
struct SpriteCase {
    std::string what;
    int8_t runMode;
    Bytes file;
    int width, height;  // of the sprite read; -99: refused
};

std::vector<SpriteCase> spriteCases() {
    const std::vector<Pixel16> pixels = {0, 5, 6, 0, 0, 7};
    const Bytes raw = encodeSprite(SpriteForm::Raw, pixels.data(), 3, 2, PixelFormat::Rgb565);
    const Bytes run = encodeSprite(SpriteForm::Run, pixels.data(), 3, 2, PixelFormat::Rgb565);
    std::vector<SpriteCase> cases;
    for (std::size_t n = 0; n < raw.size(); ++n)
        cases.push_back({"raw cut at " + std::to_string(n), 0, Bytes(raw.begin(), raw.begin() + long(n)), -99, 0});
    for (std::size_t n = 0; n < run.size(); ++n)
        cases.push_back({"run cut at " + std::to_string(n), 1, Bytes(run.begin(), run.begin() + long(n)), -99, 0});
    cases.push_back({"raw whole", 0, raw, 3, 2});
    cases.push_back({"run whole", 1, run, 3, 2});
    for (int size : {0, -1, 32767, 65535}) {
        const auto lo = uint8_t(size & 0xFF), hi = uint8_t((size >> 8) & 0xFF);
        // Sizes are signed 16-bit, so 65535 counts as -1. Zero and negative sizes are read as
        // sprites without pixels; 32767 is refused, as these few bytes cannot hold that many.
        const bool empty = int16_t(size) <= 0;
        const int w = empty ? int16_t(size) : -99;
        cases.push_back({"raw width " + std::to_string(size), 0, Bytes{lo, hi, 2, 0, 1, 0, 2, 0}, w, empty ? 2 : 0});
        // The run form puts a flag byte of 1 before the width and height, so here the height is at
        // bytes 3 and 4.
        cases.push_back({"run height " + std::to_string(size), 1, Bytes{1, 2, 0, lo, hi, 1, 0, 9, 0}, empty ? 2 : -99,
                         empty ? int16_t(size) : 0});
    }
    cases.push_back({"run-form flag 0", 1, Bytes{0} + Bytes(run.begin() + 1, run.end()), -99, 0});
    cases.push_back({"raw file read in run form", 1, raw, -99, 0});
    // Read as raw, the bytes 1, 3, 0, 2 give a width of 769 and a height of 512, far more pixels
    // than the file has. The other way round, the raw file's first byte is 3, not the flag 1.
    cases.push_back({"run file read in raw form", 0, run, -99, 0});
    return cases;
}

TEST(BadInput, Sprites) {
    ScratchFolder folder;
    startEditorWithoutLoop();
    std::strcpy(currentEditor().spriteFileName, "4.SPR");
    const std::vector<Pixel16> shown = {1, 2, 3, 4};
    for (const SpriteCase& c : spriteCases()) {
        SCOPED_TRACE(c.what);
        // Set again for each case, so that a sprite accepted earlier cannot pass for the one that
        // should have been kept.
        currentEditor().loadedSprite = SpriteImage{2, 2, shown};
        writeBytes("4.SPR", c.file);
        currentEditor().runMode = c.runMode;
        testing::internal::CaptureStderr();
        loadSprite();
        testing::internal::GetCapturedStderr();
        if (c.width == -99) {
            EXPECT_EQ(currentEditor().loadedSprite.width, 2);
            EXPECT_EQ(currentEditor().loadedSprite.pixels, shown) << "a refused file keeps the sprite shown";
        } else {
            EXPECT_EQ(currentEditor().loadedSprite.width, c.width);
            EXPECT_EQ(currentEditor().loadedSprite.height, c.height);
            // Without the test for positive sizes, -1 x 2 would turn into a huge unsigned count.
            const std::size_t count = (c.width > 0 && c.height > 0) ? std::size_t(c.width * c.height) : 0;
            EXPECT_EQ(currentEditor().loadedSprite.pixels.size(), count);
        }
    }
}

}  // namespace

#ifndef _WIN32
namespace {

// A FIFO where a picture or a sprite should be would block an open for
// reading until a writer came; the editor refuses it and runs on.
TEST(BadInput, SpecialFilesAreRefusedAndTheEditorRunsOn) {
    ScratchFolder folder;
    // Nobody ever writes to these FIFOs, so a loader that simply opened them would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo("0.pcx", 0600), 0);
    ASSERT_EQ(mkfifo("0.SPR", 0600), 0);
    testing::internal::CaptureStderr();
    // The picture is tried at the start and F6, held from frame 0, brings the sprite load. Exit
    // code 0 shows that the loop went on to its normal end after both refusals.
    const int code = runProgram(3, [](int frame) {
        if (frame == 0) holdKey(platform::VK_F6);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0);
    EXPECT_NE(err.find("0.pcx: picture not read: not a regular file (a FIFO)"), std::string::npos) << err;
    EXPECT_NE(err.find("0.SPR: sprite not read as raw form: not a regular file (a FIFO)"), std::string::npos) << err;
}

}  // namespace
#endif
