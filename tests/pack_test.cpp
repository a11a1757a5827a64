// sprtool pack on inputs made to hurt it: outputs over inputs, atlases with
// numbers that do not fit, frames larger than what holds them, animations
// whose order a sorted reading would lose, and names two inputs share.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool/image_files.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Tree = std::map<std::string, std::size_t>;

// Every file under the working folder with a digest of its bytes, and
// every folder: short to print when two differ.
Tree treeHere() {
    // Keyed by path with forward slashes, so a file or folder that appears, vanishes or changes
    // its bytes makes two maps differ. Comparing a map taken before a run with one taken after it
    // is how the refusal tests prove that nothing was written.
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        // Only regular files are read. A folder gets the digest of no bytes, so it counts by its
        // path alone, which is enough to catch a folder made and left behind.
        const Bytes bytes = entry.is_regular_file() ? readBytes(entry.path().string()) : Bytes{};
        // The string is built from a begin and end pair, so zero bytes inside a PNG are hashed too
        // and do not cut the content short.
        tree[entry.path().generic_string()] = std::hash<std::string>{}(std::string(bytes.begin(), bytes.end()));
    }
    return tree;
}

// A colour of its own for each number, never transparent.
std::array<uint8_t, 3> colourOf(int n) { return {uint8_t(40 + 13 * n), uint8_t(250 - 17 * n), uint8_t(60 + 7 * n)}; }

// A strip of `count` opaque cells of 4 x 4, cell k of colour k.
void writeStrip(const std::string& name, int count) {
    // Four rows of 4 * count pixels are 16 * count pixels of 4 bytes each: 12 cells make a 48 x 4
    // image of 768 bytes.
    image_files::RgbaImage strip{4 * count, 4, std::vector<uint8_t>(std::size_t(16 * count) * 4, 0)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4 * count; ++x) {
            // Rows lie one after another without padding, so pixel (x, y) is number y * 4 * count
            // + x.
            uint8_t* p = &strip.rgba[std::size_t(y * 4 * count + x) * 4];
            // Integer division gives the cell: x from 4 to 7 is cell 1. Up to cell 11, the highest
            // used here, no channel of the colour wraps round: it is (183, 63, 137) there.
            const auto c = colourOf(x / 4);
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
        }
    std::string error;
    // A failed ASSERT leaves only this helper. The calling test runs on and then fails on the
    // missing image as well.
    ASSERT_TRUE(image_files::writePng(name, strip, error)) << error;
}

// One frame's JSON with its numbers as text, so that a test can give any.
std::string frameText(const std::string& x, const std::string& w, const std::string& extra = "") {
    // The numbers go in unquoted, so "1.5" or "18446744073709551616" reaches the parser as a
    // number that no int argument could carry. `extra` lands after the closing brace of "frame"
    // and has to bring its own leading comma.
    return R"({"frame": {"x": )" + x + R"(, "y": 0, "w": )" + w + R"(, "h": 4})" + extra + "}";
}

// A hash atlas of the frames given as (name, JSON), in that order.
std::string atlasText(const std::string& image, const std::vector<std::pair<std::string, std::string>>& frames,
                      const std::string& animations = "") {
    // The text is put together by hand so that the frames stay in the order given, whatever a JSON
    // library would do with them. Names are not escaped, so they must hold no quotes or
    // backslashes.
    std::string text = R"({"frames": {)";
    for (std::size_t i = 0; i < frames.size(); ++i)
        text += (i ? ", \"" : "\"") + frames[i].first + "\": " + frames[i].second;
    text += "}";
    // With no animations the key is left out altogether rather than written as an empty object.
    if (!animations.empty()) text += R"(, "animations": )" + animations;
    return text + R"(, "meta": {"image": ")" + image + "\"}}";
}

void writeText(const std::string& name, const std::string& text) { writeBytes(name, Bytes(text.begin(), text.end())); }

// The size is narrowed to int16_t for the encoder, so neither side may exceed 32767. Pixels are
// already 16-bit values: 0xF800 is full red and 0x07E0 full green in Rgb565.
void writeSprite(const std::string& name, int width, int height, Pixel16 colour) {
    const std::vector<Pixel16> pixels(std::size_t(width) * std::size_t(height), colour);
    writeBytes(name,
               encodeSprite(SpriteForm::Raw, pixels.data(), int16_t(width), int16_t(height), PixelFormat::Rgb565));
}

// A PNG whose header says width x height, and whose image data is no
// zlib stream: a reader that decodes it fails.
Bytes pngHeaderOnly(unsigned width, unsigned height) {
    // The CRC-32 that PNG uses, one bit at a time: it starts from all ones and is inverted at the
    // end. The chunk checksums have to be right, so that a reader can object to the image data and
    // to nothing before it.
    const auto crc = [](const uint8_t* data, std::size_t size) {
        uint32_t c = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < size; ++i) {
            c ^= data[i];
            // 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
            // is mixed in only for a set bit, without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk to `png`: length, type, data, checksum. The order of the calls below is
    // therefore the order in the file, where IHDR must come first and IEND last.
    const auto chunk = [&](const char* type, Bytes data) {
        // PNG numbers have their high byte first: a length of 13 is written as 0, 0, 0, 13. The
        // length counts the data only, not the type.
        for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(data.size() >> s));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        // The checksum covers the type and the data but not the length, which is why both are
        // gathered in `body` first.
        const uint32_t c = crc(body.data(), body.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(c >> s));
    };
    Bytes header;
    for (const unsigned v : {width, height})
        for (int s = 24; s >= 0; s -= 8) header.push_back(uint8_t(v >> s));
    // 8 bits a channel, colour type 6 (RGBA), then the standard compression and filter methods and
    // no interlacing. With the two sizes this makes the 13 bytes an IHDR must have.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    // The low four bits of a zlib stream's first byte name its method, which is 8 for deflate. In
    // 0xAB they are 11, so inflating stops at once.
    chunk("IDAT", Bytes(64, 0xAB));
    chunk("IEND", {});
    return png;
}

// ordered_json keeps keys as they stand in the file, where plain nlohmann::json would sort them
// and hide a wrong frame order. Text that is not JSON throws, which fails the test.
nlohmann::ordered_json readOrdered(const std::string& name) {
    const Bytes bytes = readBytes(name);
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
}

// gtest builds a new fixture object for each test, so each has its own folder, and names such as
// o.png can be used again from test to test.
class Pack : public testing::Test {
protected:
    ScratchFolder folder;
};

// Each run fails with exit 1, says what it says, and leaves the folder as
// it was: no page, no atlas, no folder made for them.
struct Refusal {
    // Names the case in failure messages.
    const char* what;
    // The whole command line after the program's name, beginning with the subcommand.
    std::vector<std::string> args;
    // Pieces looked for in the error text, each on its own and in no set order.
    std::vector<std::string> said;
};

void expectRefusedLeavingTheFolder(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        // Taken anew for each case, so files left by one failing case are not blamed on the ones
        // after it.
        const Tree before = treeHere();
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, 1) << c.what << ": " << r.err;
        for (const std::string& piece : c.said)
            EXPECT_NE(r.err.find(piece), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(treeHere(), before) << c.what << ": the folder changed";
    }
}

TEST_F(Pack, NoOutputLandsOnAnInputOrAnotherOutput) {
    writeStrip("sheet.png", 4);
    // Only the first two of the strip's four cells are named, at x = 0 and x = 4.
    writeText("sheet.json", atlasText("sheet.png", {{"a", frameText("0", "4")}, {"b", frameText("4", "4")}}));
    writeSprite("a.SPR", 12, 12, 0xF800);
    writeSprite("b.SPR", 12, 12, 0x07E0);
    // An input that pages would be named as: set-1.json and the set-1.png it names.
    writeStrip("set-1.png", 2);
    writeText("set-1.json", atlasText("set-1.png", {{"p", frameText("0", "4")}, {"q", frameText("4", "4")}}));
    // In the set.png case a page holds at most 16 x 16, and two 12 x 12 sprites need 24 in one
    // direction, so they take two pages. The second would be written to set-1.png, which
    // set-1.json has as its image. The case with new/out.json also shows that the folder "new" is
    // not left behind by the refusal.
    expectRefusedLeavingTheFolder({
        {"-o over the image the atlas names, in other case",
         {"pack", "sheet.json", "-o", "SHEET.PNG", "--json", "out.json"},
         {"SHEET.PNG: is the same file as sheet.png"}},
        {"-o over the image the atlas names",
         {"pack", "sheet.json", "-o", "sheet.png", "--json", "new/out.json"},
         {"sheet.png: is the same file as sheet.png"}},
        {"--json over -o", {"pack", "a.SPR", "-o", "same.json", "--json", "same.json"}, {"same.json", "same.json"}},
        {"--json over the atlas read", {"pack", "sheet.json", "-o", "o.png", "--json", "./sheet.json"}, {"sheet.json"}},
        {"a page over an input atlas's image",
         {"pack", "set-1.json", "a.SPR", "b.SPR", "-o", "set.png", "--json", "set.json", "--max-size", "16"},
         {"set-1.png: is the same file as set-1.png"}},
        {"-o over a sprite read", {"pack", "a.SPR", "b.SPR", "-o", "b.SPR", "--json", "o.json"}, {"b.SPR", "b.SPR"}},
    });
}

TEST_F(Pack, PagesReplaceNoOtherFileUnaskedAndAFailedRunLeavesNoFolder) {
    writeSprite("a.SPR", 12, 12, 0xF800);
    writeSprite("b.SPR", 12, 12, 0x07E0);
    const std::vector<std::string> pages = {"pack",   "a.SPR",  "b.SPR",      "-o", "p.png",
                                            "--json", "p.json", "--max-size", "16"};
    // 12 + 12 is more than 16, so each sprite gets a page of its own and the outputs are numbered
    // from 0. The plain name p.png is then not written, as the next line checks.
    ASSERT_EQ(sprtool(pages).code, 0);
    ASSERT_TRUE(fileExists("p-0.png") && fileExists("p-1.json") && !fileExists("p.png"));
    // The same command over its own output succeeds without --force, because the bytes it would
    // write are already there.
    const ToolRun again = sprtool(pages);
    EXPECT_EQ(again.code, 0) << "pages with the same bytes stay: " << again.err;

    std::vector<std::string> other = pages;
    // A border of 1 makes each sprite 14 x 14. That still fits a page of 16, so the page names
    // stay the same and only their bytes differ.
    other.insert(other.end(), {"--extrude", "1"});
    std::vector<std::string> elsewhere = other;
    // Index 4 is the value after "-o". --json still points at p.json, so the clash is now with
    // p-0.json while the images would go to a new folder.
    elsewhere[4] = "made/deeper/p.png";  // -o in folders not there yet
    expectRefusedLeavingTheFolder({
        {"a page with other bytes", other, {"p-0.png: exists with other bytes", "--force"}},
        {"the same, the folders -o needs made and taken away again", elsewhere, {"p-0.json: exists with other bytes"}},
    });
    EXPECT_FALSE(fs::exists("made"));
    other.push_back("--force");
    // The refusals above left this page as the first run wrote it, so a difference after the next
    // run can only come from --force.
    const Bytes before = readBytes("p-0.png");
    ASSERT_EQ(sprtool(other).code, 0);
    EXPECT_NE(readBytes("p-0.png"), before) << "--force replaces the pages";
}

TEST_F(Pack, AtlasNumbersOutOfRangeAreRefusedNeverCut) {
    writeStrip("s.png", 4);
    // Stops right before the number of x. Each case goes on with that number and closes the braces
    // itself.
    const std::string trimmedAt = R"(, "spriteSourceSize": {"x": )";
    // Several numbers would look harmless if cut to 32 bits: 2^32 becomes 0, while 2^32 + 1 and 1
    // - 2^32 both become 1. Others are caught only by a sum: 14 + 4 passes the width of 16, 6 + 4
    // passes the source size of 8, and 32767 + 4 passes the largest side. 2^64 fits no 64-bit
    // integer and is parsed as floating point, so only the range in its message is checked.
    const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
        {"x = 2^32", frameText("4294967296", "4"), "frame.x is 4294967296"},
        {"w = 2^32 + 1", frameText("0", "4294967297"), "frame.w is 4294967297"},
        {"x = 1 - 2^32", frameText("-4294967295", "4"), "frame.x is -4294967295"},
        {"x = 2^64", frameText("18446744073709551616", "4"), "must be a whole number from 0 to 32767"},
        {"x a fraction", frameText("1.5", "4"), "frame.x is 1.5"},
        {"x = -1", frameText("-1", "4"), "frame.x is -1"},
        {"past the image", frameText("14", "4"), "reaches outside the 16 x 4 image"},
        {"offset 2^31 - 1, trimmed",
         frameText("0", "4", trimmedAt + R"(2147483647, "y": 0}, "sourceSize": {"w": 8, "h": 8})"),
         "spriteSourceSize.x is 2147483647"},
        {"offset outside the source size",
         frameText("0", "4", trimmedAt + R"(6, "y": 0}, "sourceSize": {"w": 8, "h": 8})"),
         "does not lie inside its 8 x 8"},
        {"offset past any side, no source size", frameText("0", "4", trimmedAt + R"(32767, "y": 0})"), "reach past"},
        {"source size 2^32 + 8", frameText("0", "4", R"(, "sourceSize": {"w": 4294967304, "h": 8})"),
         "sourceSize.w is 4294967304"},
        {"trimmed size not the frame's", frameText("0", "4", trimmedAt + R"(0, "y": 0, "w": 5, "h": 4})"),
         "not the frame's"},
        {"rotated", frameText("0", "4", R"(, "rotated": true)"), "rotated"},
    };
    // The same atlas with good numbers packs: each refusal is its number's.
    writeText(
        "good.json",
        atlasText("s.png", {{"f", frameText("4", "4", trimmedAt + R"(2, "y": 1}, "sourceSize": {"w": 8, "h": 8})")}}));
    const ToolRun good = sprtool({"pack", "good.json", "-o", "g.png", "--json", "g.json"});
    ASSERT_EQ(good.code, 0) << good.err;
    // The trim offset of 2 comes through packing unchanged; 2 + 4 lies inside the source width of
    // 8.
    EXPECT_EQ(readOrdered("g.json")["frames"]["f"]["spriteSourceSize"]["x"], 2);
    for (const auto& [what, frame, said] : cases) {
        writeText("bad.json", atlasText("s.png", {{"f", frame}}));
        // Taken after bad.json is written, since the test's own write would otherwise count as a
        // change.
        const Tree before = treeHere();
        const ToolRun r = sprtool({"pack", "bad.json", "-o", "o.png", "--json", "o.json"});
        EXPECT_EQ(r.code, 1) << what;
        EXPECT_NE(r.err.find(said), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(treeHere(), before) << what;
    }
    // Animations may name only frames of their own atlas.
    writeText("bad.json", atlasText("s.png", {{"f", frameText("0", "4")}}, R"({"walk": ["f", "g"]})"));
    // The frame itself is good here, so the refusal can only come from the animation's second
    // name, "g".
    const ToolRun stranger = sprtool({"pack", "bad.json", "-o", "o.png", "--json", "o.json"});
    EXPECT_EQ(stranger.code, 1);
    EXPECT_NE(stranger.err.find(R"(animation "walk" names "g", which is no frame)"), std::string::npos) << stranger.err;
}

// The image's header claims 2048 x 2048 and its data is no image at all:
// a refusal that names the frames, not the data, came before decoding.
TEST_F(Pack, FramesAreCheckedAgainstTheImageAndThePageBeforeAnyPixelIsDecoded) {
    writeBytes("big.png", pngHeaderOnly(2048, 2048));
    std::vector<std::pair<std::string, std::string>> twentyFour;
    // Each frame is the whole image, so 24 of them ask for 24 times the pixels it holds.
    for (int i = 0; i < 24; ++i)
        twentyFour.push_back({"f" + std::to_string(i), R"({"frame": {"x": 0, "y": 0, "w": 2048, "h": 2048}})"});
    writeText("refs.json", atlasText("big.png", twentyFour));
    writeText("one.json", atlasText("big.png", {twentyFour[0]}));
    writeText("outside.json", atlasText("big.png", {{"f", R"({"frame": {"x": 1, "y": 0, "w": 2048, "h": 2048}})"}}));
    // At 1024 the first frame alone is too large for a page. At 4096 each would fit, so the total
    // is what refuses them: about 100.7 million pixels from an image of 4.2 million. A frame at x
    // = 1 ends at 2049, and a border of 1 on both sides leaves 2046 of 2048.
    expectRefusedLeavingTheFolder({
        {"24 references, --max-size 1024",
         {"pack", "refs.json", "-o", "o.png", "--json", "o.json", "--max-size", "1024"},
         {R"(frame "f0" is 2048 x 2048, larger than a page takes (1024 x 1024)"}},
        {"24 references, --max-size 4096",
         {"pack", "refs.json", "-o", "o.png", "--json", "o.json", "--max-size", "4096"},
         {"take more pixels than the 2048 x 2048 image holds"}},
        {"a frame past the image", {"pack", "outside.json", "-o", "o.png", "--json", "o.json"}, {"reaches outside"}},
        {"--extrude takes its share of the page",
         {"pack", "one.json", "-o", "o.png", "--json", "o.json", "--extrude", "1"},
         {"larger than a page takes (2046 x 2046"}},
    });
    // The one frame that fits is cut, and only then is the data found bad.
    const ToolRun decoded = sprtool({"pack", "one.json", "-o", "o.png", "--json", "o.json"});
    EXPECT_EQ(decoded.code, 1);
    EXPECT_NE(decoded.err.find("big.png"), std::string::npos) << decoded.err;
    // Without this, a size refusal that happened to name big.png would pass for a failed decode.
    EXPECT_EQ(decoded.err.find("larger than"), std::string::npos) << decoded.err;
}

// A sprite whose header gives a size of 0 or below has no pixels, as every
// reader reads it: packed as a 0 x 0 frame, never counted as a huge one.
TEST_F(Pack, ASpriteOfASizeBelowZeroIsAFrameOfNoPixels) {
    // Sizes are signed 16-bit numbers, low byte first: 0xFB, 0xFF is -5. No pixels follow any
    // header. In the last case both sides are -32768 and their product is +2^30, so a check of the
    // product's sign alone would let it through.
    const std::vector<std::pair<const char*, Bytes>> headers = {
        {"wide.SPR", {0xFB, 0xFF, 2, 0}},    // raw, -5 x 2
        {"tall.SPR", {2, 0, 0xFE, 0xFF}},    // raw, 2 x -2
        {"run.SPR", {1, 0xFB, 0xFF, 2, 0}},  // run form, -5 x 2
        {"least.SPR", {0, 0x80, 0, 0x80}},   // raw, -32768 x -32768
    };
    for (const auto& [name, header] : headers) {
        SCOPED_TRACE(name);
        writeBytes(name, header);
        // The four runs share their output names, and --force lets each replace what the last one
        // wrote.
        const ToolRun packed = sprtool({"pack", name, "-o", "o.png", "--json", "o.json", "--force"});
        ASSERT_EQ(packed.code, 0) << packed.err;
        const nlohmann::ordered_json frame = readOrdered("o.json")["frames"][name];
        // A list made only of pairs that begin with a string becomes a JSON object, so this
        // compares with {"x": 0, "y": 0, "w": 0, "h": 0}.
        EXPECT_EQ(frame["frame"], (nlohmann::ordered_json{{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}}));
        EXPECT_EQ(frame["sourceSize"], (nlohmann::ordered_json{{"w", 0}, {"h", 0}}));
    }
}

TEST_F(Pack, AnimationsKeepTheFramesAndOrderOfAHashAtlas) {
    // Frames named 0 ... 11 in the order of the file, which sorted as text
    // would read 0, 1, 10, 11, 2 ...
    writeStrip("strip.png", 12);
    std::vector<std::pair<std::string, std::string>> frames;
    // Frame i is cell i of the strip, so its name also tells the colour it must show at the end.
    for (int i = 0; i < 12; ++i) frames.push_back({std::to_string(i), frameText(std::to_string(4 * i), "4")});
    writeText(
        "strip.json",
        atlasText("strip.png", frames,
                  R"({"row_0": ["0", "1", "2", "3"], "row_1": ["4", "5", "6", "7"], "row_2": ["8", "9", "10", "11"],)"
                  R"( "back": ["11", "10", "9"], "skip": ["0", "2"], "turn": ["2", "0"], "still": ["5"]})"));
    const ToolRun r = sprtool({"pack", "strip.json", "-o", "p.png", "--json", "p.json", "--padding", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::ordered_json atlas = readOrdered("p.json");
    std::vector<std::string> order;
    // items() walks the keys as they were written, which makes this the order in the file.
    for (const auto& [name, frame] : atlas["frames"].items()) order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    using Tag = std::tuple<std::string, int, int, std::string>;
    std::vector<Tag> tags;
    for (const auto& t : atlas["meta"]["frameTags"]) tags.emplace_back(t["name"], t["from"], t["to"], t["direction"]);
    // from and to are positions in the frame order just checked. "back" lists 11, 10, 9, which is
    // the run 9 to 11 played in reverse. "skip" and "turn" leave out frame 1, and a from-to pair
    // cannot say that, so they get no tag.
    EXPECT_EQ(tags, (std::vector<Tag>{{"row_0", 0, 3, "forward"},
                                      {"row_1", 4, 7, "forward"},
                                      {"row_2", 8, 11, "forward"},
                                      {"back", 9, 11, "reverse"},
                                      {"still", 5, 5, "forward"}}));
    EXPECT_EQ(atlas["animations"]["row_2"], (nlohmann::ordered_json{"8", "9", "10", "11"}));
    EXPECT_EQ(atlas["animations"]["back"], (nlohmann::ordered_json{"11", "10", "9"}));
    // The two without a tag are still listed here in full. The run succeeds and only prints the
    // warnings looked for below.
    EXPECT_EQ(atlas["animations"]["skip"], (nlohmann::ordered_json{"0", "2"}));
    EXPECT_EQ(atlas["animations"]["turn"], (nlohmann::ordered_json{"2", "0"}));
    for (const char* name : {"\"skip\"", "\"turn\""})
        EXPECT_NE(r.err.find(std::string("animation ") + name + " is no run of consecutive frames"), std::string::npos)
            << r.err;
    // Each name still shows its own cell.
    image_files::RgbaImage texture;
    std::string error;
    ASSERT_TRUE(image_files::readImage("p.png", 1u << 20, texture, error)) << error;
    for (int i = 0; i < 12; ++i) {
        // The place is read from the atlas, so the test does not depend on the layout chosen. A
        // cell has a single colour, so its top left pixel stands for all of it.
        const auto& rect = atlas["frames"][std::to_string(i)]["frame"];
        const int x = rect["x"], y = rect["y"];
        const uint8_t* p = &texture.rgba[std::size_t(y * texture.width + x) * 4];
        const auto want = colourOf(i);
        // 16 bits a pixel, widened again: the top bits are the colour's.
        EXPECT_EQ(p[0] >> 3, want[0] >> 3) << i;
        // Green has 6 bits in Rgb565 where red and blue have 5, hence the shift by 2.
        EXPECT_EQ(p[1] >> 2, want[1] >> 2) << i;
        EXPECT_EQ(p[2] >> 3, want[2] >> 3) << i;
    }
}

TEST_F(Pack, EachAnimationStaysOnOnePageWhereOneTakesIt) {
    // 12 frames of 4 x 4, nine to a page of 16: rows of four, in the order
    // given, would put the third row across both pages.
    writeStrip("strip.png", 12);
    std::vector<std::pair<std::string, std::string>> frames;
    for (int i = 0; i < 12; ++i) frames.push_back({"f" + std::to_string(i), frameText(std::to_string(4 * i), "4")});
    // Writes a JSON list of frame names: names(4, 2) gives ["f4", "f5"].
    const auto names = [](int first, int count) {
        std::string list = "[";
        for (int i = first; i < first + count; ++i) list += (i > first ? ", \"f" : "\"f") + std::to_string(i) + "\"";
        return list + "]";
    };
    writeText("rows.json", atlasText("strip.png", frames,
                                     "{\"row_0\": " + names(0, 4) + ", \"row_1\": " + names(4, 4) +
                                         ", \"row_2\": " + names(8, 4) + "}"));
    const ToolRun rows = sprtool({"pack", "rows.json", "-o", "r.png", "--json", "r.json", "--max-size", "16"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    // Nothing is said at all, so no animation was reported as split.
    EXPECT_EQ(rows.err, "");
    // Two rows make 8 frames on the first page. The ninth place stays empty, because f8 has to
    // move on with the rest of row_2.
    const nlohmann::ordered_json first = readOrdered("r-0.json"), second = readOrdered("r-1.json");
    EXPECT_EQ(first["animations"]["row_1"], (nlohmann::ordered_json{"f4", "f5", "f6", "f7"}));
    EXPECT_EQ(first["meta"]["frameTags"][1]["from"], 4);
    EXPECT_EQ(second["animations"], (nlohmann::ordered_json{{"row_2", {"f8", "f9", "f10", "f11"}}}));
    // Tags count within their own page: f8 to f11 are frames 0 to 3 of the second one.
    EXPECT_EQ(second["meta"]["frameTags"][0]["to"], 3);
    // One that no page takes whole is said, not written in part.
    writeText("long.json", atlasText("strip.png", frames, "{\"all\": " + names(0, 12) + "}"));
    const ToolRun whole = sprtool({"pack", "long.json", "-o", "l.png", "--json", "l.json", "--max-size", "16"});
    ASSERT_EQ(whole.code, 0) << whole.err;
    EXPECT_NE(whole.err.find("animation \"all\" has frames on more than one page"), std::string::npos) << whole.err;
    EXPECT_FALSE(readOrdered("l-0.json").contains("animations"));
}

TEST_F(Pack, TwoInputsNeverShareAFrameOrAnimationName) {
    writeStrip("heli.png", 2);
    writeStrip("tank.png", 2);
    writeText("heli.json", atlasText("heli.png", {{"h0", frameText("0", "4")}, {"h1", frameText("4", "4")}},
                                     R"({"row_0": ["h0", "h1"]})"));
    writeText("tank.json", atlasText("tank.png", {{"t0", frameText("0", "4")}, {"t1", frameText("4", "4")}},
                                     R"({"row_0": ["t0"], "row_1": ["t1"]})"));
    // Cut from tank.png, but its frame is called h1 as in heli.json: the clash is of names, not of
    // images.
    writeText("twin.json", atlasText("tank.png", {{"h1", frameText("0", "4")}}));
    expectRefusedLeavingTheFolder({
        {"row_0 in both",
         {"pack", "heli.json", "tank.json", "-o", "o.png", "--json", "o.json"},
         {"tank.json: animation \"row_0\" has the name of an animation of heli.json", "--tag-name"}},
        {"frame h1 in both",
         {"pack", "heli.json", "twin.json", "-o", "o.png", "--json", "o.json"},
         {"twin.json: frame \"h1\" has the name of a frame of heli.json"}},
    });
    // The same frames with other animation names. That this packs shows the first refusal was
    // about row_0 alone.
    writeText("tank.json", atlasText("tank.png", {{"t0", frameText("0", "4")}, {"t1", frameText("4", "4")}},
                                     R"({"tank_0": ["t0"], "tank_1": ["t1"]})"));
    const ToolRun both = sprtool({"pack", "heli.json", "tank.json", "-o", "o.png", "--json", "o.json"});
    ASSERT_EQ(both.code, 0) << both.err;
    const nlohmann::ordered_json atlas = readOrdered("o.json");
    EXPECT_EQ(atlas["animations"].size(), 3u);
    // Frames are numbered across both inputs in the order given, h0, h1, t0, t1, which puts t1 at
    // 3. Tag 2 comes after row_0 and tank_0.
    EXPECT_EQ(atlas["meta"]["frameTags"][2],
              (nlohmann::ordered_json{{"name", "tank_1"}, {"from", 3}, {"to", 3}, {"direction", "forward"}}));
}

}  // namespace
