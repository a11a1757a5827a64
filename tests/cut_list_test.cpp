// The cut list's text: what the writer writes reads back the same, hand
// edits of what the user owns are read, and anything else is refused with
// where it lies.
#include "formats/cut_list.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/json_text.h"

namespace {

// Form, layout and pivot stay at CutRecord's defaults. The writer prints these as raw and Rgb565
// with no pivot, and edits further down search for that very text, so a changed default breaks
// them too.
CutRecord record(int number, const std::string& picture, int x, int y, int w, int h, const std::string& name = "") {
    CutRecord r;
    r.spriteNumber = number, r.picture = picture, r.x = x, r.y = y, r.width = w, r.height = h, r.name = name;
    return r;
}

// The records go in as 7, 3, 5, so sprite order has to come from putRecord and not from the order
// of the calls. The two named frames make the animation walk, the unnamed one has to be keyed by
// its file, and walk_1 alone carries a pivot. Its numbers appear again as literal text in the
// edits below, so change both together.
CutList sampleList() {
    CutList list;
    CutRecord walk1 = record(7, "1.PCX", 40, 0, 30, 24, "walk_1");
    walk1.form = SpriteForm::Run, walk1.layout = PixelFormat::Rgb555;
    walk1.hasPivot = true, walk1.pivotX = 10, walk1.pivotY = 23;
    putRecord(list, walk1);
    putRecord(list, record(3, "0.pcx", 10, 20, 32, 48));
    putRecord(list, record(5, "1.PCX", 0, 0, 30, 24, "walk_0"));
    return list;
}

bool parse(const std::string& text, CutList& list, std::string& error) {
    return parseCutList(reinterpret_cast<const uint8_t*>(text.data()), text.size(), list, error);
}

// Changes the first match only. Records are kept in sprite order, so text that each record has,
// such as the rotated member, is changed in 3.SPR, the record the expectations name. Text that is
// not found is reported as a failure, as otherwise a case would run on the unedited list once the
// writer's format changes.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(CutList, ReadsBackWhatItWritesAsAnAtlasWithPivotsAndAnimations) {
    const CutList list = sampleList();
    const std::string text = cutListText(list);
    CutList again;
    std::string error;
    ASSERT_TRUE(parse(text, again, error)) << error << "\n" << text;
    EXPECT_EQ(again.records, list.records);
    ASSERT_EQ(list.records.size(), 3u);
    EXPECT_EQ(list.records.front().spriteNumber, 3) << "kept in sprite order";

    // What engines and packers read of it.
    JsonValue document;
    ASSERT_TRUE(parseJson(reinterpret_cast<const uint8_t*>(text.data()), text.size(), document, error)) << error;
    const JsonValue* frames = document.find("frames");
    ASSERT_NE(frames, nullptr);
    EXPECT_NE(frames->find("3.SPR"), nullptr) << "an unnamed frame is keyed by its sprite file";
    const JsonValue* walk = frames->find("walk_1");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->find("frame")->find("x")->number, 40);
    EXPECT_EQ(walk->find("sourceSize")->find("w")->number, 30);
    // Fractions of the box, not pixels: 10 of 30 across is 0.333..., 23 of 24 down is 0.958...
    EXPECT_DOUBLE_EQ(walk->find("anchor")->find("x")->number, 10.0 / 30);
    EXPECT_DOUBLE_EQ(walk->find("pivot")->find("y")->number, 23.0 / 24);
    EXPECT_EQ(frames->find("3.SPR")->find("pivot"), nullptr) << "no pivot where none is set";
    // walk_1 with 1.PCX was put in first, so this also shows that the first record is the one with
    // the lowest sprite number.
    EXPECT_EQ(document.find("meta")->find("image")->text, "0.pcx") << "the first record's picture";
    const JsonValue* animation = document.find("animations")->find("walk");
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->items.size(), 2u);
    EXPECT_EQ(animation->items[0].text, "walk_0");
    EXPECT_EQ(animation->items[1].text, "walk_1");
}

TEST(CutList, ReadsHandEditsOfWhatTheUserOwns) {
    const std::string text = cutListText(sampleList());
    struct Edit {
        const char* what;
        std::string text;
        int number;  // the record looked at
        CutRecord expected;
    };
    CutRecord renamed = record(3, "0.pcx", 10, 20, 32, 48, "hero");
    CutRecord moved = record(3, "0.pcx", 11, 20, 32, 48);
    CutRecord pivoted = record(3, "0.pcx", 10, 20, 32, 48);
    // A pivot may lie outside the box. The fractions that belong to (-4, 50) are -4 / 32 = -0.125
    // and 50 / 48 = 1.0416666666666667. The edit adds the pixels and both fraction pairs together,
    // since a fraction that disagrees with the pixels is refused, as the next test shows.
    pivoted.hasPivot = true, pivoted.pivotX = -4, pivoted.pivotY = 50;
    // Values count and not their spelling: 11.0 is taken as the whole number 11, and members may
    // change their order and spacing.
    const Edit edits[] = {
        {"a name given", replaced(text, "\"3.SPR\": {", "\"hero\": {"), 3, renamed},
        {"the box moved, written 11.0", replaced(text, "\"x\": 10,", "\"x\": 11.0,"), 3, moved},
        {"a pivot added outside the box",
         replaced(
             replaced(text, "\"pixels\": \"Rgb565\"}", "\"pixels\": \"Rgb565\", \"pivot\": {\"y\": 50, \"x\": -4}}"),
             "\"sourceSize\": {\"w\": 32, \"h\": 48},",
             "\"sourceSize\": {\"w\": 32, \"h\": 48}, \"anchor\": {\"x\": -0.125, \"y\": 1.0416666666666667},"
             " \"pivot\": {\"x\": -0.125, \"y\": 1.0416666666666667},"),
         3, pivoted},
        {"members reordered and spaced out",
         replaced(text, "\"rotated\": false,\n      \"trimmed\": false,", "\"trimmed\" :false , \"rotated\":false,"), 3,
         record(3, "0.pcx", 10, 20, 32, 48)},
    };
    for (const Edit& e : edits) {
        CutList list;
        std::string error;
        ASSERT_TRUE(parse(e.text, list, error)) << e.what << ": " << error << "\n" << e.text;
        // Stops on a missing record, because the comparison below dereferences the pointer.
        ASSERT_NE(findRecord(list, e.number), nullptr) << e.what;
        EXPECT_EQ(*findRecord(list, e.number), e.expected) << e.what;
    }
}

TEST(CutList, RefusesWhatItWouldNotWriteBackSayingWhere) {
    const std::string text = cutListText(sampleList());
    struct Bad {
        const char* what;
        std::string text;
        // A fragment of the expected message: the place, or the rule that was broken.
        const char* says;
    };
    // The edited cases each make one change to a text that otherwise reads back, so the refusal
    // can be put down to that change. Values derived from others are checked against their source:
    // a pivot at 10 in a width of 30 allows only 0.3333333333333333, and sourceSize has to repeat
    // the box's 32.
    const Bad cases[] = {
        {"cut short", text.substr(0, text.size() / 2), "line "},
        {"not JSON", "frames: {}", "line 1: not JSON"},
        {"another program's atlas", "{\"frames\": {}, \"meta\": {\"app\": \"sprtool\", \"image\": \"a.png\"}}",
         "not a cut list of sprcut"},
        {"a member the writer does not know", replaced(text, "\"rotated\": false,", "\"rotated\": false, \"note\": 1,"),
         "\"3.SPR\".note is not one of the members kept"},
        {"a size that disagrees with the box",
         replaced(text, "\"sourceSize\": {\"w\": 32", "\"sourceSize\": {\"w\": 30"),
         "sourceSize.w is 30 where 32 belongs"},
        {"an engine pivot edited alone", replaced(text, "\"x\": 0.3333333333333333", "\"x\": 0.5"),
         "walk_1.pivot.x is 0.5 where 0.3333333333333333 belongs"},
        {"an animation made by hand",
         replaced(text, "\"animations\": {", "\"animations\": {\n    \"idle\": [\"3.SPR\"],"),
         "animations.idle is not one of the members kept"},
        {"a sprite file in another folder", replaced(text, "\"sprite\": \"3.SPR\"", "\"sprite\": \"../3.SPR\""),
         "is not one of 0.SPR to 100.SPR"},
        {"sprite 101", replaced(text, "\"sprite\": \"3.SPR\"", "\"sprite\": \"101.SPR\""), "is not one of 0.SPR"},
        {"a picture in another folder", replaced(text, "\"picture\": \"0.pcx\"", "\"picture\": \"/etc/0.pcx\""),
         "is not a .pcx file of the list's own folder"},
        {"a box larger than a sprite holds",
         replaced(text, "\"w\": 32, \"h\": 48},\n      \"rotated\"", "\"w\": 700, \"h\": 480},\n      \"rotated\""),
         "larger than the 640 x 480 pixels"},
        {"a negative box", replaced(text, "\"x\": 10,", "\"x\": -1,"), "frame.x must be a whole number from 0 to 8191"},
        {"a fraction", replaced(text, "\"x\": 10,", "\"x\": 10.5,"), "frame.x must be a whole number"},
        {"two records of one sprite", replaced(text, "\"sprite\": \"5.SPR\"", "\"sprite\": \"7.SPR\""),
         "7.SPR has two records"},
        {"a key given twice", replaced(text, "\"rotated\": false,", "\"rotated\": false, \"rotated\": false,"),
         "\"rotated\" is given twice"},
        {"a frame named like another sprite file", replaced(text, "\"3.SPR\": {", "\"4.SPR\": {"),
         "may not end in .SPR"},
        {"a name with a space", replaced(text, "\"walk_0\": {", "\"walk 0\": {"), "only letters, digits"},
        {"a form it does not know", replaced(text, "\"form\": \"raw\"", "\"form\": \"rle\""), "sprcut.form must be"},
        {"bytes that are not UTF-8", replaced(text, "\"0.pcx\"", "\"0\xC3.pcx\""), "not UTF-8"},
        {"an unpaired surrogate", replaced(text, "\"0.pcx\"", "\"\\ud800.pcx\""), "half a character"},
        {"nested beyond reason", std::string(100, '[') + std::string(100, ']'), "nested too deeply"},
        {"text after the end", text + "{}", "text after the end"},
    };
    for (const Bad& b : cases) {
        // Starts from a filled list, so a parser that cleared it or added records before meeting
        // the error would be caught by the last comparison.
        CutList list = sampleList();
        const std::vector<CutRecord> before = list.records;
        std::string error;
        EXPECT_FALSE(parse(b.text, list, error)) << b.what;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << b.what << ": one line";
        EXPECT_EQ(list.records, before) << b.what << ": the list given is left as it was";
    }
}

TEST(CutList, NamesAreCheckedAndMakeAnimationsInTheOrderOfTheirNumbers) {
    CutList list;
    putRecord(list, record(0, "0.pcx", 0, 0, 8, 8, "run_10"));
    putRecord(list, record(1, "0.pcx", 8, 0, 8, 8, "run_2"));
    putRecord(list, record(2, "0.pcx", 16, 0, 8, 8, "jump"));
    // Nothing stands before the underscore, so there is no animation name to file this under; jump
    // lacks the number instead.
    putRecord(list, record(4, "0.pcx", 24, 0, 8, 8, "_3"));
    const std::vector<CutTag> tags = cutListTags(list);
    ASSERT_EQ(tags.size(), 1u) << "jump and _3 make none";
    EXPECT_EQ(tags[0].name, "run");
    // run_10 is record 0 and run_2 is record 1. Sprite order and sorting the names as text would
    // both put run_10 first, so only comparing 2 and 10 as numbers gives {1, 0}.
    EXPECT_EQ(tags[0].records, (std::vector<std::size_t>{1, 0})) << "2 before 10";

    // The search for duplicates has to pass over the record being named, or keeping a name
    // unchanged would be refused.
    EXPECT_EQ(nameProblem(list, 2, "jump"), "") << "its own name again";
    EXPECT_NE(nameProblem(list, 3, "jump").find("already names 2.SPR"), std::string::npos);
    for (const char* bad : {"", "a b", "hero.spr", "\xC3\xA9t\xC3\xA9"})
        EXPECT_NE(nameProblem(list, 3, bad), "") << bad;
    // 65 characters are one too many and 64 still pass, which pins the limit from both sides.
    EXPECT_NE(nameProblem(list, 3, std::string(65, 'a')), "");
    EXPECT_EQ(nameProblem(list, 3, std::string(64, 'a')), "");

    removeRecord(list, 1);
    EXPECT_EQ(findRecord(list, 1), nullptr);
    EXPECT_EQ(list.records.size(), 3u);
}

}  // namespace
