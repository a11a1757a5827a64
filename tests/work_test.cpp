// What the editor keeps of the user's work, driven through the whole
// program: the cut list F5 keeps, names and pivots, undoing an overwrite,
// the animation preview and the files watched.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/editor_state.h"
#include "editor/report.h"
#include "editor/work_state.h"
#include "formats/cut_list.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

// Records as the failures show them.
void PrintTo(const CutRecord& r, std::ostream* out) {
    *out << spriteFileOf(r.spriteNumber) << " " << r.picture << " " << r.x << "," << r.y << " " << r.width << "x"
         << r.height << " " << spriteFormName(r.form) << " " << pixelFormatName(r.layout) << " name " << r.name
         << (r.hasPivot ? " pivot " + std::to_string(r.pivotX) + "," + std::to_string(r.pivotY) : "");
}

namespace {

using namespace platform;

// "0.pcx" is 100 x 80, placed at (270, 200), with the box 50 x 40 at
// (295, 220): (25, 20) in the picture.
const RgbPicture kPicture = makePhotoPicture(100, 80, 3);
constexpr int kLeft = 270, kTop = 200;

void tap(int vk) {
    headless::keyDown(vk);
    headless::keyUp(vk);
}
void typeKeys(std::initializer_list<int> keys) {
    for (int vk : keys) tap(vk);
}

// The options of one test, put back after it.
struct Settings {
    explicit Settings(bool keep, bool watch = false) { workSettings = {keep, watch}; }
    ~Settings() { workSettings = {}; }
};

CutList readList() {
    CutList list;
    std::string error;
    const std::vector<uint8_t> bytes = readBytes(kCutListFileName);
    EXPECT_TRUE(parseCutList(bytes.data(), bytes.size(), list, error)) << error;
    return list;
}

void writeList(const CutList& list) {
    const std::string text = cutListText(list);
    writeBytes(kCutListFileName, std::vector<uint8_t>(text.begin(), text.end()));
}

CutRecord record(int number, int x, int y, int w, int h) {
    CutRecord r;
    r.spriteNumber = number, r.picture = "0.pcx", r.x = x, r.y = y, r.width = w, r.height = h;
    return r;
}

// The sprite F5 writes of that box of the picture.
std::vector<uint8_t> spriteOf(const RgbPicture& picture, int x, int y, int w, int h, SpriteForm form) {
    const std::vector<Pixel16> all = toPixels(picture, PixelFormat::Rgb565);
    std::vector<Pixel16> box;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) box.push_back(all[std::size_t((y + r) * picture.width + x + c)]);
    return encodeSprite(form, box.data(), int16_t(w), int16_t(h), PixelFormat::Rgb565);
}

bool textHolds(const std::string& part) {
    const std::vector<std::string>& texts = headless::lastFrameTexts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

bool textShown(const std::string& start) {
    const std::vector<std::string>& texts = headless::lastFrameTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
}

// Each F5 records the box it saved (the capture's, not the box as this
// frame's keys moved it), its picture as named on disk, form and layout;
// a second F5 of a number replaces its record and keeps its name and pivot.
TEST(CutListKeeping, EachSaveRecordsItsBoxReplacingTheRecordOfItsNumber) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    CutList before;
    CutRecord hero = record(0, 1, 2, 3, 4);
    hero.name = "hero", hero.hasPivot = true, hero.pivotX = 5, hero.pivotY = 39;
    putRecord(before, hero);
    writeList(before);  // a folder with a list records without the option
    runProgram(10, [](int f) {
        if (f == 0) holdKey(VK_F5);
        if (f == 1) releaseKey(VK_F5), holdKey(VK_RIGHT);
        if (f == 2) holdKey(VK_F5);  // this frame's Right moves the box past what was captured
        if (f == 3) releaseKey(VK_F5), releaseKey(VK_RIGHT);
        if (f == 4) holdKey(VK_F1);
        if (f == 5) releaseKey(VK_F1), holdKey(VK_F9);
        if (f == 6) releaseKey(VK_F9), holdKey(VK_F5);
        if (f == 7) releaseKey(VK_F5);
    });
    const CutList list = readList();
    CutRecord first = record(0, 26, 20, 50, 40);
    first.name = "hero", first.hasPivot = true, first.pivotX = 5, first.pivotY = 39;
    CutRecord second = record(1, 27, 20, 50, 40);  // Right was held for two frames
    second.form = SpriteForm::Run;
    EXPECT_EQ(list.records, (std::vector<CutRecord>{first, second}));
    EXPECT_EQ(readBytes("0.SPR"), spriteOf(kPicture, 26, 20, 50, 40, SpriteForm::Raw));
    EXPECT_EQ(readBytes("1.SPR"), spriteOf(kPicture, 27, 20, 50, 40, SpriteForm::Run));
}

// A press of F5 that makes or changes a record says so once, however
// long it is held, with the name the record took: the line that the name
// waits for an F5 is not left as the last word. A press that changes
// nothing says nothing.
TEST(CutListKeeping, EachPressThatMakesOrChangesARecordSaysSoOnce) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    std::string lastAfterFirstPress;
    testing::internal::CaptureStderr();
    runProgram(11, [&](int f) {
        if (f == 0) tap(VK_N);
        if (f == 1) typeKeys({'H', 'E', 'R', 'O', VK_RETURN});
        if (f == 2) holdKey(VK_F5);
        if (f == 4) releaseKey(VK_F5), lastAfterFirstPress = lastReport();
        if (f == 5) holdKey(VK_F5);  // the same box again
        if (f == 6) releaseKey(VK_F5), holdKey(VK_RIGHT);
        if (f == 7) releaseKey(VK_RIGHT), holdKey(VK_F5);
        if (f == 8) releaseKey(VK_F5);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string first = "0.SPR recorded in cutlist.json: 0.pcx x 25, y 20, 50 x 40, name hero";
    EXPECT_EQ(lastAfterFirstPress, first);
    std::vector<std::string> said;
    for (std::size_t at = err.find("recorded in"); at != std::string::npos; at = err.find("recorded in", at + 1)) {
        const std::size_t start = err.rfind("sprcut: ", at) + 8;
        said.push_back(err.substr(start, err.find('\n', at) - start));
    }
    EXPECT_EQ(said,
              (std::vector<std::string>{first, "0.SPR recorded in cutlist.json: 0.pcx x 26, y 20, 50 x 40, name hero"}))
        << err;
}

TEST(CutListKeeping, OnlyWithTheOptionOrAListTheFolderGetsOne) {
    for (const bool option : {false, true}) {
        ScratchFolder folder;
        writePicture("0.pcx", kPicture);
        Settings settings(option);
        runProgram(3, [](int f) {
            if (f == 0) holdKey(VK_F5);
        });
        const std::vector<std::string> plain = {"0.SPR", "0.pcx"}, kept = {"0.SPR", "0.pcx", "cutlist.json"};
        EXPECT_EQ(folderEntries(), option ? kept : plain);
    }
}

// A list that cannot be read is never written over: F5 saves the sprite,
// says why the list was not updated, and its record joins the list once
// the list reads again.
TEST(CutListKeeping, ADamagedListIsLeftAsItIsAndGetsTheRecordOnceItReads) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    const std::vector<uint8_t> damaged = {'{', '"', 'f', 'r', 'a', 'm'};
    writeBytes(kCutListFileName, damaged);
    std::vector<uint8_t> listWhileDamaged;
    testing::internal::CaptureStderr();
    runProgram(6, [&](int f) {
        if (f == 0) holdKey(VK_F5);
        if (f == 1) releaseKey(VK_F5);
        if (f == 2) listWhileDamaged = readBytes(kCutListFileName), writeList(CutList{});
        if (f == 3) headless::advanceClock(300);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listWhileDamaged, damaged);
    EXPECT_EQ(readBytes("0.SPR"), spriteOf(kPicture, 25, 20, 50, 40, SpriteForm::Raw));
    EXPECT_NE(err.find("0.SPR saved; cutlist.json not updated: it cannot be read (line 1: "), std::string::npos) << err;
    EXPECT_NE(err.find("cutlist.json reads again"), std::string::npos) << err;
    EXPECT_EQ(readList().records, (std::vector<CutRecord>{record(0, 25, 20, 50, 40)}));
}

// N types a name: letters are the name's, never commands; Backspace
// erases, Enter keeps, Tab leaves it as it was. A name waits for the F5
// that makes its record, and names STEM_N make an animation.
TEST(SpriteNames, TypedNamesJoinTheRecordAndNeverActAsCommands) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    bool fieldShown = false;
    EditorView viewWhileTyping;
    testing::internal::CaptureStderr();
    runProgram(12, [&](int f) {
        if (f == 0) tap(VK_N);
        if (f == 1) {
            holdKey(VK_SHIFT), tap('W'), releaseKey(VK_SHIFT);
            typeKeys({'A', 'L', 'K'});
            holdKey(VK_SHIFT), tap(VK_OEM_MINUS), releaseKey(VK_SHIFT);
            typeKeys({'0', 'Z', 'H', 'O', VK_BACK, VK_BACK, VK_BACK});
        }
        if (f == 2)
            fieldShown = textShown("Name of 0.SPR: Walk_0_"), viewWhileTyping = currentEditor().view, tap(VK_RETURN);
        if (f == 3) holdKey(VK_F5);
        if (f == 4) releaseKey(VK_F5), tap(VK_N);
        if (f == 5) typeKeys({'X', VK_TAB});  // left as it was
        if (f == 6) holdKey(VK_F1);
        if (f == 7) releaseKey(VK_F1), tap(VK_N);
        if (f == 8) {  // the name of 0.SPR, refused for 1.SPR
            holdKey(VK_SHIFT), tap('W'), releaseKey(VK_SHIFT);
            typeKeys({'A', 'L', 'K'});
            holdKey(VK_SHIFT), tap(VK_OEM_MINUS), releaseKey(VK_SHIFT);
            typeKeys({'0', VK_RETURN});
        }
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fieldShown);
    EXPECT_FALSE(viewWhileTyping.zoom || viewWhileTyping.help || viewWhileTyping.overview);
    EXPECT_NE(err.find("0.SPR is named Walk_0; kept for the record the next F5 of 0.SPR makes"), std::string::npos)
        << err;
    const CutList list = readList();
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0].name, "Walk_0");
    EXPECT_EQ(cutListTags(list).at(0).name, "Walk");
    EXPECT_EQ(readBytes("0.SPR"), spriteOf(kPicture, 25, 20, 50, 40, SpriteForm::Raw));
    EXPECT_NE(err.find("name not kept for 1.SPR: Walk_0 already names 0.SPR"), std::string::npos) << err;
}

// P places the pivot: the box keys move it, not the box; a click inside
// the box puts it there; Enter keeps it; Backspace takes it away. The
// cross is drawn on it, the pivot pixel itself left in sight.
TEST(SpritePivots, ArrowsAndClicksPlaceItTheBoxStaysAndACrossMarksIt) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    Settings settings(true);
    const std::vector<Pixel16> picture = toPixels(kPicture, PixelFormat::Rgb565);
    const Pixel16 yellow = 0xFFE0, cyan = 0x07FF;
    struct Seen {
        Pixel16 arm = 0, centre = 0;
    };
    Seen placing, kept, clicked;
    EditorState boxWhilePlacing;
    CutList afterEnter, afterClick, afterBackspace;
    const auto look = [](int x, int y) { return Seen{shownPixel(x + 1, y), shownPixel(x, y)}; };
    runProgram(14, [&](int f) {
        if (f == 0) holdKey(VK_F5);
        if (f == 1) releaseKey(VK_F5), tap(VK_P);
        if (f == 2) holdKey(VK_SHIFT), typeKeys({VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN});
        if (f == 3) releaseKey(VK_SHIFT);
        if (f == 4) placing = look(295 + 28, 220 + 22), boxWhilePlacing = currentEditor(), tap(VK_RETURN);
        if (f == 5) kept = look(295 + 28, 220 + 22), afterEnter = readList(), tap(VK_P);
        if (f == 6)
            headless::queue(WM_LBUTTONDOWN, 0, pointerParam(300, 230)),
                headless::queue(WM_LBUTTONUP, 0, pointerParam(300, 230));
        if (f == 8) clicked = look(300, 230), tap(VK_P);
        if (f == 9) afterClick = readList(), tap(VK_P);
        if (f == 10) tap(VK_BACK);
        if (f == 12) afterBackspace = readList();
    });
    EXPECT_EQ(placing.arm, cyan);
    EXPECT_EQ(kept.arm, yellow);
    EXPECT_EQ(clicked.arm, cyan);
    EXPECT_EQ(kept.centre, picture[std::size_t((20 + 22) * 100 + 25 + 28)]) << "the pivot pixel stays in sight";
    EXPECT_EQ((std::vector<int>{boxWhilePlacing.boxX, boxWhilePlacing.boxY, boxWhilePlacing.boxWidth,
                                boxWhilePlacing.boxHeight}),
              (std::vector<int>{295, 220, 50, 40}));
    ASSERT_EQ(afterEnter.records.size(), 1u);
    EXPECT_TRUE(afterEnter.records[0].hasPivot);
    EXPECT_EQ(afterEnter.records[0].pivotX, 28);
    EXPECT_EQ(afterEnter.records[0].pivotY, 22);
    ASSERT_EQ(afterClick.records.size(), 1u);
    EXPECT_EQ(afterClick.records[0].pivotX, 5);
    EXPECT_EQ(afterClick.records[0].pivotY, 10);
    ASSERT_EQ(afterBackspace.records.size(), 1u);
    EXPECT_FALSE(afterBackspace.records[0].hasPivot);
    EXPECT_NE(shownPixel(300 + 1, 230), yellow) << "no cross without a pivot";
}

// A pivot is a point of the box it was placed in: placed while a record
// of the number holds another box, it waits for the F5 that records this
// box, and the record keeps its own until then.
TEST(SpritePivots, APivotInAnotherBoxThanTheRecordsWaitsForItsF5) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    CutList before;
    putRecord(before, record(0, 1, 2, 3, 4));
    writeList(before);
    CutList afterEnter;
    testing::internal::CaptureStderr();
    runProgram(8, [&](int f) {
        if (f == 0) tap(VK_P);
        if (f == 1) tap(VK_RETURN);
        if (f == 3) afterEnter = readList(), holdKey(VK_F5);
        if (f == 4) releaseKey(VK_F5);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(afterEnter.records, before.records);
    EXPECT_NE(err.find("0.SPR's pivot is 25, 20 in the box shown; kept for the next F5 of 0.SPR, since its record is "
                       "of 0.pcx x 1, y 2, 3 x 4"),
              std::string::npos)
        << err;
    CutRecord saved = record(0, 25, 20, 50, 40);
    saved.hasPivot = true, saved.pivotX = 25, saved.pivotY = 20;
    EXPECT_EQ(readList().records, (std::vector<CutRecord>{saved}));
}

}  // namespace

namespace {

// U puts back the bytes the last F5 over a file replaced, and its record;
// a press of F5 held over several frames is one overwrite; a file changed
// by another program since is left alone.
TEST(UndoOverwrite, PutsBackTheBytesAndTheRecordFromBeforeTheLastF5) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    const std::vector<uint8_t> old = spriteOf(kPicture, 0, 0, 10, 10, SpriteForm::Raw);
    writeBytes("0.SPR", old);
    CutList before;
    CutRecord oldRecord = record(0, 0, 0, 10, 10);
    oldRecord.name = "old";
    putRecord(before, oldRecord);
    writeList(before);
    std::vector<uint8_t> saved, afterUndo, strangers;
    CutList listAfterUndo;
    bool cardSaysIt = false;
    testing::internal::CaptureStderr();
    runProgram(16, [&](int f) {
        if (f == 0) holdKey(VK_F5), holdKey(VK_RIGHT);  // three frames of saves, each of another box
        if (f == 3) releaseKey(VK_F5), releaseKey(VK_RIGHT), saved = readBytes("0.SPR"), tap(VK_H);
        if (f == 4) tap(VK_U);
        if (f == 5)
            afterUndo = readBytes("0.SPR"), listAfterUndo = readList(),
            cardSaysIt = textShown("Last message: undone: 0.SPR");
        if (f == 6) tap(VK_U);  // nothing left to undo
        if (f == 7) holdKey(VK_F5);
        if (f == 8) releaseKey(VK_F5);
        if (f == 9) strangers = {1, 2, 3}, writeBytes("0.SPR", strangers), tap(VK_U);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(saved, old);
    EXPECT_EQ(afterUndo, old) << "the bytes from before the press, not from its previous frame";
    EXPECT_EQ(listAfterUndo.records, before.records);
    EXPECT_TRUE(cardSaysIt);
    EXPECT_NE(err.find("nothing to undo"), std::string::npos) << err;
    EXPECT_NE(err.find("not undone: 0.SPR changed since the last F5 over it"), std::string::npos) << err;
    EXPECT_EQ(readBytes("0.SPR"), strangers);
}

// Without a record before, undoing takes the record F5 made away again.
// U with nothing to undo says why: no F5 has replaced a file yet, or the
// last one that did is undone already or was given up.
TEST(UndoOverwrite, NothingToUndoSaysWhatBecameOfTheLastOverwrite) {
    struct Step {
        const char* what;
        bool overwrite, strangerWrites;
        const char* says;
    };
    const Step steps[] = {
        {"no F5 yet", false, false, "nothing to undo: F5 has not replaced a sprite file since the editor started"},
        {"undone already", true, false,
         "nothing to undo: the last F5 that replaced a sprite file (0.SPR) is undone already; only the last one is "
         "kept"},
        {"given up", true, true,
         "nothing to undo: the last F5 that replaced a sprite file (0.SPR) was not undone: the file changed since; "
         "only the last one is kept"},
    };
    for (const Step& step : steps) {
        ScratchFolder folder;
        writePicture("0.pcx", kPicture);
        writeBytes("0.SPR", {9, 9});
        std::string said;
        runProgram(7, [&](int f) {
            if (f == 0 && step.overwrite) holdKey(VK_F5);
            if (f == 1) releaseKey(VK_F5);
            if (f == 2 && step.strangerWrites) writeBytes("0.SPR", {1, 2, 3});
            if (f == 2 && step.overwrite) tap(VK_U);
            if (f == 4) tap(VK_U);
            if (f == 5) said = lastReport();
        });
        EXPECT_EQ(said, step.says) << step.what;
    }
}

TEST(UndoOverwrite, AFileWithoutARecordLosesTheOneF5Made) {
    ScratchFolder folder;
    writePicture("0.pcx", kPicture);
    const std::vector<uint8_t> old = {4, 0, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0};
    writeBytes("0.SPR", old);
    Settings settings(true);
    CutList made;
    runProgram(5, [&](int f) {
        if (f == 0) holdKey(VK_F5);
        if (f == 1) releaseKey(VK_F5), made = readList();
        if (f == 2) tap(VK_U);
    });
    EXPECT_EQ(made.records.size(), 1u);
    EXPECT_EQ(readBytes("0.SPR"), old);
    EXPECT_TRUE(readList().records.empty());
}

}  // namespace

namespace {

// A plays the box's row of cells in F6's corner at the rate set, then each
// tag of the cut list from its sprite files, then stops and gives the
// corner back to F6's sprite; Escape quits while it plays.
TEST(AnimationPreview, PlaysTheRowThenATagAtTheRateSetAndGivesTheCornerBack) {
    ScratchFolder folder;
    // Four cells of 20 x 20, placed at (280, 230).
    writePicture("0.pcx", objects(80, 20,
                                  {{0, 0, 20, 20, 255, 0, 0},
                                   {20, 0, 20, 20, 0, 255, 0},
                                   {40, 0, 20, 20, 0, 0, 255},
                                   {60, 0, 20, 20, 255, 255, 255}}));
    const std::vector<Pixel16> green(16, 0x07E0), yellow(64, 0xFFE0), magenta(72, 0xF81F);
    writeBytes("0.SPR", encodeSprite(SpriteForm::Raw, green.data(), 4, 4, PixelFormat::Rgb565));
    writeBytes("5.SPR", encodeSprite(SpriteForm::Raw, yellow.data(), 8, 8, PixelFormat::Rgb565));
    writeBytes("6.SPR", encodeSprite(SpriteForm::Run, magenta.data(), 12, 6, PixelFormat::Rgb565));
    CutList list;
    CutRecord walk0 = record(5, 0, 0, 8, 8), walk1 = record(6, 0, 0, 12, 6);
    walk0.name = "walk_0", walk1.name = "walk_1", walk1.form = SpriteForm::Run;
    putRecord(list, walk1);
    putRecord(list, walk0);
    writeList(list);
    std::vector<Pixel16> corner;
    bool rateShown = false;
    const int code = runProgram(16, [&](int f) {
        corner.push_back(shownPixel(636, 476));
        if (f == 0) holdKey(VK_F6);
        if (f == 1) {
            releaseKey(VK_F6);
            Editor& editor = currentEditor();
            editor.boxX = 300, editor.boxY = 230, editor.boxWidth = 20, editor.boxHeight = 20;
            tap(VK_A);
        }
        if (f == 6) typeKeys({VK_OEM_PLUS, VK_OEM_PLUS, VK_ADD, VK_OEM_MINUS}), tap(VK_H);
        if (f == 7) rateShown = textShown("row: ") && textHolds(" of 4, 12 fps"), tap(VK_H);
        if (f == 9) tap(VK_A);
        if (f == 12) tap(VK_A);
        headless::advanceClock(84);  // a frame is 100 ms
    });
    EXPECT_EQ(code, 0);
    const Pixel16 red = 0xF800, cellGreen = 0x07E0, blue = 0x001F, white = 0xFFFF;
    EXPECT_EQ(std::vector<Pixel16>(corner.begin(), corner.begin() + 7),
              (std::vector<Pixel16>{0, green[0], red, cellGreen, blue, white, red}));
    EXPECT_TRUE(rateShown);
    EXPECT_EQ(corner[10], yellow[0]) << "the tag's first frame";
    EXPECT_EQ(corner[11], magenta[0]) << "its second";
    EXPECT_EQ(corner[13], green[0]) << "F6's sprite again";
}

// A tag whose frames have pivots plays on one point: each frame's pivot
// pixel lands on the same pixel of the corner whatever the frame's size,
// and a frame without a pivot stands on its bottom-right corner there.
TEST(AnimationPreview, ATagsFramesLineUpOnTheirPivots) {
    ScratchFolder folder;
    writePicture("0.pcx", objects(80, 20, {{0, 0, 20, 20, 255, 0, 0}}));
    struct Frame {
        int number, width, height;
        bool hasPivot;
        int pivotX, pivotY;  // without a pivot, the pixel marked is the bottom-right one
    };
    const Frame frames[] = {{5, 8, 8, true, 4, 7}, {6, 12, 6, true, 2, 5}, {7, 4, 4, false, 3, 3}};
    const Pixel16 body = 0x07E0, mark = 0xFFFF;
    CutList list;
    for (const Frame& f : frames) {
        std::vector<Pixel16> pixels(std::size_t(f.width * f.height), body);
        pixels[std::size_t(f.pivotY * f.width + f.pivotX)] = mark;
        writeBytes(spriteFileOf(f.number), encodeSprite(SpriteForm::Raw, pixels.data(), int16_t(f.width),
                                                        int16_t(f.height), PixelFormat::Rgb565));
        CutRecord r = record(f.number, 0, 0, f.width, f.height);
        r.name = "walk_" + std::to_string(f.number - 5);
        r.hasPivot = f.hasPivot, r.pivotX = f.pivotX, r.pivotY = f.pivotY;
        putRecord(list, r);
    }
    writeList(list);
    // The frames reach 4 left of the point, 7 up, 10 right and 1 down: a
    // stage of 14 x 8 ending where F6's sprite ends puts the point at
    // (625 + 4, 471 + 7).
    constexpr int kPointX = 629, kPointY = 478;
    // At the point and up-left of it, from the frame after the presses: the
    // first A plays the box's row, the second the tag.
    std::vector<std::pair<Pixel16, Pixel16>> shown;
    const int code = runProgram(8, [&](int f) {
        if (f >= 1) shown.emplace_back(shownPixel(kPointX, kPointY), shownPixel(kPointX - 1, kPointY - 1));
        if (f == 0) tap(VK_A), tap(VK_A);
        headless::advanceClock(84);  // a frame is 100 ms, one of the preview's at 10 a second
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(shown.size(), 7u);
    // walk_0, walk_1, walk_2, then walk_0 again.
    EXPECT_EQ(shown[0].first, mark) << "walk_0's pivot pixel";
    EXPECT_EQ(shown[1].first, mark) << "walk_1's pivot pixel, on the same point";
    EXPECT_EQ(shown[2].second, mark) << "walk_2, without a pivot, ends at the point";
    EXPECT_EQ(shown[2].first, Pixel16{0}) << "the stage is black beyond walk_2";
    EXPECT_EQ(shown[3].first, mark) << "walk_0's again";
}

// A tag that plays shows its frames as they are saved: an F5 over one of
// its sprite files, and U putting the old bytes back, are seen at once.
TEST(AnimationPreview, ATagPlayingShowsItsFramesAsF5AndUSaveThem) {
    ScratchFolder folder;
    writePicture("0.pcx", objects(80, 20, {{0, 0, 20, 20, 255, 0, 0}}));  // placed at (280, 230)
    const std::vector<Pixel16> yellow(64, 0xFFE0), magenta(72, 0xF81F);
    writeBytes("5.SPR", encodeSprite(SpriteForm::Raw, yellow.data(), 8, 8, PixelFormat::Rgb565));
    writeBytes("6.SPR", encodeSprite(SpriteForm::Raw, magenta.data(), 12, 6, PixelFormat::Rgb565));
    CutList list;
    CutRecord walk0 = record(5, 0, 0, 8, 8), walk1 = record(6, 0, 0, 12, 6);
    walk0.name = "walk_0", walk1.name = "walk_1";
    putRecord(list, walk0);
    putRecord(list, walk1);
    writeList(list);
    // walk_0's pixel in the corner, in the frames that show walk_0.
    std::vector<std::pair<int, Pixel16>> walk0Shown;
    const int code = runProgram(16, [&](int f) {
        Editor& editor = currentEditor();
        if (editor.work.preview.frameIndex == 0) walk0Shown.emplace_back(f, shownPixel(636, 476));
        if (f == 0) {
            editor.spriteNumber = 5;
            editor.boxX = 280, editor.boxY = 230, editor.boxWidth = 8, editor.boxHeight = 8;  // the red cell
            tap(VK_A), tap(VK_A);
        }
        if (f == 4) holdKey(VK_F5);
        if (f == 5) releaseKey(VK_F5);
        if (f == 10) tap(VK_U);
        headless::advanceClock(84);
    });
    EXPECT_EQ(code, 0);
    const Pixel16 red = 0xF800;
    std::vector<std::pair<int, Pixel16>> wanted;
    for (const auto& [f, shown] : walk0Shown) {
        if (f >= 2) wanted.emplace_back(f, f < 6 ? yellow[0] : f < 11 ? red : yellow[0]);
    }
    std::erase_if(walk0Shown, [](const auto& shown) { return shown.first < 2; });
    EXPECT_EQ(walk0Shown, wanted) << "frame: walk_0's pixel";
    EXPECT_GE(walk0Shown.size(), 6u);
}

}  // namespace

namespace {

std::vector<Pixel16> shownPicture() {
    Editor& editor = currentEditor();
    return std::vector<Pixel16>(imageBuffer(), imageBuffer() + editor.imageWidth * editor.imageHeight);
}

// While watching, a picture or sprite another program saves is read again
// within a second (looks every 250 ms, once a change has held still for
// one): the box keeps its place in the picture, the view its place; a half
// written picture leaves the one shown. Without watching nothing changes.
// While watching, a tag playing is read again when another program
// rewrites one of its frames (a recut from another shell), once the file
// has held still for a look; without watching it stays as it was read.
TEST(FileWatch, ATagPlayingIsReadAgainWhenItsFramesChange) {
    const std::vector<Pixel16> yellow(64, 0xFFE0), cyan(64, 0x07FF);
    for (const bool watching : {true, false}) {
        ScratchFolder folder;
        writePicture("0.pcx", kPicture);
        writeBytes("5.SPR", encodeSprite(SpriteForm::Raw, yellow.data(), 8, 8, PixelFormat::Rgb565));
        CutList list;
        CutRecord walk0 = record(5, 0, 0, 8, 8);
        walk0.name = "walk_0";
        putRecord(list, walk0);
        writeList(list);
        Settings settings(false, watching);
        Pixel16 before = 0, after = 0;
        testing::internal::CaptureStderr();
        runProgram(12, [&](int f) {
            if (f == 0) tap(VK_A), tap(VK_A);  // the box's row, then the tag
            if (f == 3) {
                before = shownPixel(636, 476);
                writeBytes("5.SPR", encodeSprite(SpriteForm::Raw, cyan.data(), 8, 8, PixelFormat::Rgb565));
            }
            if (f == 10) after = shownPixel(636, 476);
            headless::advanceClock(300);
        });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(before, yellow[0]);
        EXPECT_EQ(after, watching ? cyan[0] : yellow[0]) << err;
        EXPECT_EQ(err.find("the frames of walk changed on disk: read again") != std::string::npos, watching) << err;
    }
}

TEST(FileWatch, ThePictureAndF6sSpriteAreReadAgainWhenTheyChange) {
    const RgbPicture second = makePhotoPicture(100, 80, 7), third = makePhotoPicture(100, 80, 8);
    const RgbPicture larger = makePhotoPicture(120, 90, 9);
    const std::vector<uint8_t> thirdBytes = encodePcx(third.width, third.height, third.rgb.data());
    const std::vector<Pixel16> pixels = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (const bool watching : {true, false}) {
        ScratchFolder folder;
        writePicture("0.pcx", kPicture);
        writeBytes("0.SPR", encodeSprite(SpriteForm::Raw, pixels.data(), 2, 2, PixelFormat::Rgb565));
        Settings settings(false, watching);
        std::vector<Pixel16> afterSecond, afterHalf, afterThird;
        EditorState stateAfterSecond, stateAfterLarger;
        std::vector<Pixel16> spriteAfter;
        int spriteWidthAfter = 0;
        testing::internal::CaptureStderr();
        runProgram(24, [&](int f) {
            if (f == 0) holdKey(VK_RIGHT), holdKey(VK_F6);
            if (f == 1) releaseKey(VK_RIGHT), releaseKey(VK_F6);
            if (f == 2) {
                writePicture("0.pcx", second);
                writeBytes("0.SPR", encodeSprite(SpriteForm::Raw, pixels.data(), 4, 1, PixelFormat::Rgb565));
            }
            if (f == 6) afterSecond = shownPicture(), stateAfterSecond = currentEditor();
            if (f == 6) writeBytes("0.pcx", std::vector<uint8_t>(thirdBytes.begin(), thirdBytes.begin() + 3000));
            if (f == 10) afterHalf = shownPicture(), writeBytes("0.pcx", thirdBytes);
            if (f == 14) afterThird = shownPicture(), writePicture("0.pcx", larger);
            if (f == 18) {
                stateAfterLarger = currentEditor();
                spriteAfter = currentEditor().loadedSprite.pixels;
                spriteWidthAfter = currentEditor().loadedSprite.width;
            }
            headless::advanceClock(300);
        });
        const std::string err = testing::internal::GetCapturedStderr();
        const std::vector<Pixel16> first = toPixels(kPicture, PixelFormat::Rgb565);
        if (!watching) {
            EXPECT_EQ(afterThird, first) << "nothing is read again without watching";
            EXPECT_EQ(spriteWidthAfter, 2);
            continue;
        }
        EXPECT_EQ(afterSecond, toPixels(second, PixelFormat::Rgb565));
        EXPECT_EQ((std::vector<int>{stateAfterSecond.boxX, stateAfterSecond.boxY, stateAfterSecond.boxWidth,
                                    stateAfterSecond.boxHeight, stateAfterSecond.imageLeft}),
                  (std::vector<int>{296, 220, 50, 40, 270}));
        EXPECT_EQ(afterHalf, afterSecond) << "a half-written picture leaves the one shown";
        EXPECT_EQ(afterThird, toPixels(third, PixelFormat::Rgb565));
        EXPECT_EQ((std::vector<int>{stateAfterLarger.imageLeft, stateAfterLarger.boxX, stateAfterLarger.boxY}),
                  (std::vector<int>{260, 260 + 26, 195 + 20}))
            << "the box keeps its place in a picture of another size";
        EXPECT_EQ(spriteAfter, pixels);
        EXPECT_EQ(spriteWidthAfter, 4) << "F6's sprite, 4 x 1 now, read again in its form";
        EXPECT_NE(err.find("0.pcx changed on disk: read again, box and view kept"), std::string::npos) << err;
        EXPECT_NE(err.find("0.pcx changed on disk but cannot be read yet; the picture shown stays"), std::string::npos)
            << err;
        EXPECT_NE(err.find("0.SPR changed on disk: read again"), std::string::npos) << err;
    }
}

}  // namespace
