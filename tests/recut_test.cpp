// sprtool recut: the sprites of a cut list cut again from their pictures,
// the bytes `sprtool cut` gives for each recorded box; only changed files
// written, all or none, --check writing nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "formats/cut_list.h"
#include "scratch_folder.h"
#include "sprtool/atlas_reader.h"
#include "sprtool/image_files.h"
#include "sprtool/sprite_pixels.h"
#include "tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Leaves the name and pivot at their defaults; the pack test that needs them sets them on the list
// afterwards.
CutRecord record(int number, const std::string& picture, int x, int y, int w, int h, SpriteForm form,
                 PixelFormat layout) {
    CutRecord r;
    r.spriteNumber = number, r.picture = picture, r.x = x, r.y = y, r.width = w, r.height = h;
    r.form = form, r.layout = layout;
    return r;
}

// Gives each test two pictures and a cut list of three boxes that mix both forms and both layouts.
// No sprite exists yet when a test begins, so the first recut has all three to make.
class Recut : public testing::Test {
protected:
    ScratchFolder scratch;
    // The same records as cutlist.json. The tool reads the file, so a change made here has no
    // effect on it until writeList is called again.
    CutList list;
    void SetUp() override {
        writePicture("0.pcx", makePhotoPicture(64, 48, 5));
        writePicture("3.PCX", objects(40, 30, {{2, 2, 10, 10, 200, 30, 30}, {20, 12, 12, 9, 0, 0, 0}}));
        putRecord(list, record(0, "0.pcx", 0, 0, 16, 16, SpriteForm::Raw, PixelFormat::Rgb565));
        // This box ends exactly at the picture's lower right corner (40 + 24 = 64, 30 + 18 = 48),
        // so it covers the edge case that still fits, and a smaller picture puts it outside.
        putRecord(list, record(1, "0.pcx", 40, 30, 24, 18, SpriteForm::Run, PixelFormat::Rgb565));
        putRecord(list, record(2, "3.PCX", 2, 2, 30, 20, SpriteForm::Run, PixelFormat::Rgb555));
        writeList("cutlist.json");
    }
    void writeList(const std::string& name) {
        const std::string text = cutListText(list);
        writeBytes(name, Bytes(text.begin(), text.end()));
    }
    // What `sprtool cut` writes for a record's box.
    static Bytes cutOf(const CutRecord& r) {
        // Runs the tool itself rather than the library, so recut is compared with the real
        // command. Raw form and the 565 layout are what cut gives without a flag; the other two
        // are asked for below.
        std::vector<std::string> args = {"cut",
                                         r.picture,
                                         std::to_string(r.x),
                                         std::to_string(r.y),
                                         std::to_string(r.width),
                                         std::to_string(r.height),
                                         "expected.spr"};
        if (r.form == SpriteForm::Run) args.push_back("--run");
        if (r.layout == PixelFormat::Rgb555) args.push_back("--555");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns Bytes.
        EXPECT_EQ(sprtool(args).code, 0);
        const Bytes bytes = readBytes("expected.spr");
        // Removed so that a later call whose cut fails cannot read this call's bytes as its own
        // result.
        std::remove("expected.spr");
        return bytes;
    }
};

TEST_F(Recut, MakesWhatCutMakesOfEachBoxAndWritesOnlyWhatChanged) {
    // Sprites that do not exist yet count as out of date, and --check reports that through exit
    // code 1 as well as in its text.
    const ToolRun first = sprtool({"recut", "cutlist.json", "--check"});
    EXPECT_EQ(first.code, 1);
    EXPECT_NE(first.out.find("3 of 3 sprites out of date"), std::string::npos) << first.out;
    EXPECT_FALSE(fileExists("0.SPR")) << "--check writes nothing";

    const ToolRun made = sprtool({"recut", "cutlist.json"});
    ASSERT_EQ(made.code, 0) << made.err;
    for (const CutRecord& r : list.records)
        EXPECT_EQ(readBytes(spriteFileOf(r.spriteNumber)), cutOf(r)) << r.spriteNumber;
    EXPECT_EQ(sprtool({"recut", "cutlist.json", "--check"}).code, 0);

    // The art changes under one box: only that sprite is out of date and written.
    struct stat before0 {
    }, before2{};
    // The inode numbers taken here tell later whether a file was replaced, which does not depend
    // on how fine the file system's timestamps are.
    ASSERT_EQ(stat("0.SPR", &before0), 0);
    ASSERT_EQ(stat("2.SPR", &before2), 0);
    // The picture keeps its 40 x 30 size, so box 2 still fits. The other two records cut from
    // 0.pcx and must stay up to date.
    writePicture("3.PCX", objects(40, 30, {{2, 2, 10, 10, 30, 200, 30}}));
    const ToolRun check = sprtool({"recut", "cutlist.json", "--check"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("2.SPR  out of date  (3.PCX  x 2  y 2  30 x 20)"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("0.SPR"), std::string::npos) << check.out;
    const ToolRun again = sprtool({"recut", "cutlist.json"});
    ASSERT_EQ(again.code, 0) << again.err;
    // Comparing the whole output also proves that the two unchanged sprites are not listed.
    EXPECT_EQ(again.out, "2.SPR  cut again  (3.PCX  x 2  y 2  30 x 20)\n1 of 3 sprites changed\n");
    EXPECT_EQ(readBytes("2.SPR"), cutOf(list.records[2]));
    struct stat after0 {
    }, after2{};
    ASSERT_EQ(stat("0.SPR", &after0), 0);
    ASSERT_EQ(stat("2.SPR", &after2), 0);
    EXPECT_EQ(after0.st_ino, before0.st_ino) << "an unchanged sprite is not written";
    // A new inode means that the sprite was replaced by a new file; writing into the old one would
    // keep the number and fail here.
    EXPECT_NE(after2.st_ino, before2.st_ino);
}

TEST_F(Recut, ARunThatCannotBeDoneWholeWritesNothing) {
    // Starts from a complete set of sprites, so that a run which wrote some of them before failing
    // would show as changed bytes.
    ASSERT_EQ(sprtool({"recut", "cutlist.json"}).code, 0);
    const std::map<std::string, Bytes> sprites = {
        {"0.SPR", readBytes("0.SPR")}, {"1.SPR", readBytes("1.SPR")}, {"2.SPR", readBytes("2.SPR")}};
    // Each case changes the art first so that every sprite would be written.
    writePicture("0.pcx", makePhotoPicture(64, 48, 6));
    // Each case breaks one thing with prepare and repairs it with undo, so that the next case
    // fails for its own reason and not for one left behind.
    struct Case {
        const char* what;
        std::function<void()> prepare, undo;
        const char* says;
    };
    // The order matters: the damaged list comes last because its undo restores nothing. The first
    // undo brings 3.PCX back at 40 x 30 but in another colour, so box 2 fits again while its
    // sprite remains out of date.
    const Case cases[] = {
        {"a picture that shrank under a box", [] { writePicture("3.PCX", objects(20, 20, {})); },
         [] {
             writePicture("3.PCX", objects(40, 30, {{2, 2, 10, 10, 9, 9, 9}}));
         },
         "2.SPR's box 30 x 20 at (2, 2) no longer lies inside the 20 x 20 picture; nothing was written"},
        {"a sprite that is the picture by another name", [] { std::remove("1.SPR"), link("0.pcx", "1.SPR"); },
         [] { std::remove("1.SPR"); }, "is the same file as"},
        {"a read-only sprite", [] { chmod("2.SPR", 0444); }, [] { chmod("2.SPR", 0644); }, "read-only"},
        {"a damaged list", [] { writeBytes("cutlist.json", {'{'}); }, [] {}, "cutlist.json: line 1:"},
    };
    for (const Case& c : cases) {
        c.prepare();
        // Read after prepare, since a case may itself change a sprite: the hard link gives 1.SPR
        // the bytes of 0.pcx. The comparison must cover what the run did, not what the case did.
        std::map<std::string, Bytes> before;
        for (const auto& [name, bytes] : sprites) before[name] = readBytes(name);
        const ToolRun r = sprtool({"recut", "cutlist.json"});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        for (const auto& [name, bytes] : before) EXPECT_EQ(readBytes(name), bytes) << c.what << ": " << name;
        c.undo();
    }
    // A missing list argument is a usage error with exit code 2, distinct from the 1 of a run that
    // was refused.
    EXPECT_EQ(sprtool({"recut", "--check"}).code, 2);
}

// Every box that its picture no longer holds is named in one run, in
// every picture, with --check too, so that one run lists all there is to
// cut again; nothing is written.
TEST_F(Recut, EveryBoxOutsideItsPictureIsNamedInOneRun) {
    // At 20 x 20 the pictures still hold box 0, which is 16 x 16 at the origin. Box 1 reaches to
    // (64, 48) and box 2 to (32, 22), so one box fails in each picture.
    writePicture("0.pcx", makePhotoPicture(20, 20, 5));
    writePicture("3.PCX", objects(20, 20, {}));
    for (const bool check : {false, true}) {
        std::vector<std::string> args = {"recut", "cutlist.json"};
        if (check) args.push_back("--check");
        const ToolRun r = sprtool(args);
        EXPECT_EQ(r.code, 1) << check;
        for (const char* says : {"1.SPR's box 24 x 18 at (40, 30) no longer lies inside the 20 x 20 picture",
                                 "2.SPR's box 30 x 20 at (2, 2) no longer lies inside the 20 x 20 picture"})
            EXPECT_NE(r.err.find(says), std::string::npos) << check << ": " << r.err;
        // Box 0 still fits, so the errors must not name it, yet its sprite must not be written
        // either.
        EXPECT_EQ(r.err.find("0.SPR"), std::string::npos) << r.err;
        EXPECT_FALSE(fileExists("0.SPR")) << check;
    }
}

}  // namespace

namespace {

// pack takes the cut list as an atlas whose frames lie in pictures of
// their own: each cut from its picture as recut cuts it (the texture is the
// one pack makes of the sprites recut writes), named, with its pivot, and
// the animation its names make.
TEST_F(Recut, PackCutsEachFrameFromItsOwnPictureWithItsNameAndPivot) {
    // The numbers run against the list order, so the animation must be sorted by name: walk_0 is
    // frame 1 and walk_1 is frame 0, hence {1, 0} below. Record 2 stays unnamed and takes its
    // sprite file's name.
    list.records[0].name = "walk_1";
    list.records[1].name = "walk_0";
    list.records[1].hasPivot = true, list.records[1].pivotX = 12, list.records[1].pivotY = 17;
    writeList("cutlist.json");
    // With --atlas-pixels sprites the texture holds the colours of the 16-bit sprites, so it can
    // be compared exactly with what cut writes.
    const ToolRun fromList =
        sprtool({"pack", "cutlist.json", "-o", "list.png", "--json", "list.json", "--atlas-pixels", "sprites"});
    ASSERT_EQ(fromList.code, 0) << fromList.err;
    Atlas packed;
    std::string error;
    ASSERT_TRUE(parseAtlas(readBytes("list.json"), packed, error)) << error;
    image_files::RgbaImage texture;
    ASSERT_TRUE(image_files::readImage("list.png", 1 << 20, texture, error)) << error;
    ASSERT_EQ(packed.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // What cut makes of the box in the pack's layout, as RGBA.
        CutRecord asPacked = list.records[i];
        // All frames are compared as 565, even record 2, which is 555 in the list, because the
        // pack uses one layout for its whole texture.
        asPacked.form = SpriteForm::Raw, asPacked.layout = PixelFormat::Rgb565;
        const Bytes cut = cutOf(asPacked);
        SpriteImage sprite;
        ASSERT_TRUE(decodeSprite(SpriteForm::Raw, cut.data(), cut.size(), PixelFormat::Rgb565, sprite, error));
        const image_files::RgbaImage want =
            rgbaOfPixels(sprite.pixels.data(), sprite.width, sprite.height, PixelFormat::Rgb565);
        const AtlasFrame& f = packed.frames[i];
        EXPECT_EQ(f.name, i == 2 ? "2.SPR" : list.records[i].name);
        EXPECT_EQ(f.sourceWidth, sprite.width);
        int differing = 0;
        for (int y = 0; y < sprite.height; ++y)
            for (int x = 0; x < sprite.width; ++x) {
                // A frame may be stored without its transparent border. The offset is where the
                // stored part begins within the full sprite, so pixels outside that part have no
                // place in the texture.
                const bool inside =
                    x >= f.offsetX && y >= f.offsetY && x < f.offsetX + f.width && y < f.offsetY + f.height;
                const uint8_t* w = &want.rgba[std::size_t(y * sprite.width + x) * 4];
                // Moves from sprite to texture coordinates. With f.x = 10 and offsetX = 3, sprite
                // column 5 is texture column 10 + 5 - 3 = 12.
                const uint8_t* g =
                    inside ? &texture.rgba[std::size_t((f.y + y - f.offsetY) * texture.width + f.x + x - f.offsetX) * 4]
                           : nullptr;
                // A pixel that was trimmed away must have been transparent; otherwise the pack
                // lost part of the sprite. The null g is not read in that case.
                differing += inside ? !std::equal(w, w + 4, g) : w[3] != 0;
            }
        EXPECT_EQ(differing, 0) << f.name;
    }
    EXPECT_FALSE(packed.frames[0].hasPivot);
    ASSERT_TRUE(packed.frames[1].hasPivot);
    // The list holds the pivot in pixels of the box and the atlas holds it as a fraction of the
    // box's size, here 24 x 18.
    EXPECT_DOUBLE_EQ(packed.frames[1].pivotX, 12.0 / 24);
    EXPECT_DOUBLE_EQ(packed.frames[1].pivotY, 17.0 / 18);
    ASSERT_EQ(packed.animations.size(), 1u);
    EXPECT_EQ(packed.animations[0].name, "walk");
    EXPECT_EQ(packed.animations[0].frames, (std::vector<std::size_t>{1, 0}));

    // A box its picture no longer holds stops the run before it writes.
    writePicture("3.PCX", objects(20, 20, {}));
    const ToolRun outside = sprtool({"pack", "cutlist.json", "-o", "late.png", "--json", "late.json"});
    EXPECT_EQ(outside.code, 1);
    EXPECT_NE(outside.err.find("frame \"2.SPR\" lies outside 3.PCX (20 x 20)"), std::string::npos) << outside.err;
    EXPECT_FALSE(fileExists("late.png"));
}

// Without --atlas-pixels the cut list's pack shows each picture's own
// 24-bit colours, which 16 bits would round, transparent exactly where the
// sprite F5 writes is.
TEST_F(Recut, PackOfTheCutListShowsEachPicturesOwnColours) {
    // Made with the same arguments as in SetUp, so these are the pixels in the files. A change to
    // the art there must be repeated here.
    const std::map<std::string, RgbPicture> pictures = {
        {"0.pcx", makePhotoPicture(64, 48, 5)},
        {"3.PCX", objects(40, 30, {{2, 2, 10, 10, 200, 30, 30}, {20, 12, 12, 9, 0, 0, 0}})}};
    const ToolRun packed = sprtool({"pack", "cutlist.json", "-o", "own.png", "--json", "own.json"});
    ASSERT_EQ(packed.code, 0) << packed.err;
    Atlas atlas;
    std::string error;
    ASSERT_TRUE(parseAtlas(readBytes("own.json"), atlas, error)) << error;
    image_files::RgbaImage texture;
    ASSERT_TRUE(image_files::readImage("own.png", 1 << 20, texture, error)) << error;
    ASSERT_EQ(atlas.frames.size(), 3u);
    int rounded = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const CutRecord& r = list.records[i];
        CutRecord asRaw = r;
        // Only the form is changed. The record's own layout is kept, since this sprite serves as
        // the mask of opaque pixels and not as the source of colours.
        asRaw.form = SpriteForm::Raw;
        const Bytes cut = cutOf(asRaw);
        SpriteImage sprite;
        ASSERT_TRUE(decodeSprite(SpriteForm::Raw, cut.data(), cut.size(), r.layout, sprite, error));
        const RgbPicture& picture = pictures.at(r.picture);
        const AtlasFrame& f = atlas.frames[i];
        int differing = 0;
        for (int y = 0; y < sprite.height; ++y)
            for (int x = 0; x < sprite.width; ++x) {
                // The sprite's pixel is found in the picture by adding the box's corner. For
                // record 1, pixel (0, 0) is at (30 * 64 + 40) * 3 = 5880.
                const uint8_t* rgb = &picture.rgb[std::size_t((r.y + y) * picture.width + r.x + x) * 3];
                const bool opaque = sprite.pixels[std::size_t(y * sprite.width + x)] != 0;
                const bool inside =
                    x >= f.offsetX && y >= f.offsetY && x < f.offsetX + f.width && y < f.offsetY + f.height;
                if (!inside) {
                    differing += opaque;
                    continue;
                }
                const uint8_t* g =
                    &texture.rgba[std::size_t((f.y + y - f.offsetY) * texture.width + f.x + x - f.offsetX) * 4];
                // Opaque pixels must match all 24 bits with full alpha. For transparent ones only
                // the alpha counts, so whatever colour lies beneath is ignored.
                differing += opaque ? !(std::equal(rgb, rgb + 3, g) && g[3] == 255) : g[3] != 0;
                // Counts opaque pixels whose red has any of its low three bits set, which five
                // bits cannot hold: 30 would be cut to 24. Without such pixels the test could not
                // tell own colours from rounded ones.
                rounded += opaque && (rgb[0] & 7) != 0;
            }
        EXPECT_EQ(differing, 0) << f.name;
    }
    // The pictures hold colours the sprites' look would have rounded.
    EXPECT_GT(rounded, 0);
}

}  // namespace
