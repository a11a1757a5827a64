#include <gtest/gtest.h>

#include <sstream>

#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "scratch_folder.h"
#include "sprtool_commands.h"

namespace {

struct ToolRun {
    int code;
    std::string out, err;
};

ToolRun sprtool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runSprtool(args, out, err);
    return {code, out.str(), err.str()};
}

using Bytes = std::vector<uint8_t>;

Bytes words(std::initializer_list<uint16_t> list) {
    Bytes b;
    for (uint16_t w : list) b.insert(b.end(), {uint8_t(w & 0xFF), uint8_t(w >> 8)});
    return b;
}

class SprtoolCut : public testing::Test {
protected:
    ScratchFolder folder;
    void SetUp() override {
        // 4 x 3: black, red, green, blue in each row; row 1 all black.
        RgbPicture p = solidPicture(4, 3, 0, 0, 0);
        for (int y : {0, 2}) {
            uint8_t* row = &p.rgb[std::size_t(y * 4 * 3)];
            row[3] = 255;
            row[7] = 255;
            row[11] = 255;
        }
        writePicture("pic.pcx", p);
    }
};

TEST_F(SprtoolCut, WritesTheBytesOfEachFormAndLayout) {
    struct Case {
        std::vector<std::string> flags;
        Bytes expected;
    };
    // The box 3 x 3 at (1, 0): red, green, blue / black row / red, green, blue.
    const Case cases[] = {
        {{}, [] { Bytes b{3, 0, 3, 0}; auto w = words({0xF800, 0x07E0, 0x001F, 0, 0, 0, 0xF800, 0x07E0, 0x001F}); b.insert(b.end(), w.begin(), w.end()); return b; }()},
        {{"--555"}, [] { Bytes b{3, 0, 3, 0}; auto w = words({0xF800, 0x07C0, 0x003E, 0, 0, 0, 0xF800, 0x07C0, 0x003E}); b.insert(b.end(), w.begin(), w.end()); return b; }()},
        {{"--run"}, [] { Bytes b{1, 3, 0, 3, 0}; auto w = words({3, 0xF800, 0x07E0, 0x001F, 0, 3, 3, 0xF800, 0x07E0, 0x001F}); b.insert(b.end(), w.begin(), w.end()); return b; }()},
        {{"--run", "--555"}, [] { Bytes b{1, 3, 0, 3, 0}; auto w = words({3, 0xF800, 0x07C0, 0x003E, 0, 3, 3, 0xF800, 0x07C0, 0x003E}); b.insert(b.end(), w.begin(), w.end()); return b; }()},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"cut", "pic.pcx", "1", "0", "3", "3", "out.spr"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ToolRun r = sprtool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readBytes("out.spr"), c.expected) << testing::PrintToString(c.flags);
    }
}

TEST_F(SprtoolCut, ExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    writeBytes("bad.pcx", Bytes(60, 0));
    const Case cases[] = {
        {{"cut", "missing.pcx", "0", "0", "1", "1", "o.spr"}, 1, "missing.pcx: no such file"},
        {{"cut", "bad.pcx", "0", "0", "1", "1", "o.spr"}, 1, "bad.pcx: file is 60 bytes"},
        {{"cut", "pic.pcx", "0", "0", "1", "1", "no/such/folder/o.spr"}, 1, "no/such/folder/o.spr"},
        {{"cut", "pic.pcx", "0", "0", "1"}, 2, "six arguments"},
        {{"cut", "pic.pcx", "0", "x", "1", "1", "o.spr"}, 2, "whole numbers"},
        {{"cut", "pic.pcx", "2", "0", "3", "1", "o.spr"}, 2, "does not lie inside the 4 x 3 picture"},
        {{"cut", "pic.pcx", "0", "0", "1", "1", "o.spr", "--fast"}, 2, "unknown option --fast"},
        {{"paste"}, 2, "unknown command paste"},
        {{}, 2, "usage: sprtool"},
    };
    for (const auto& c : cases) {
        const ToolRun r = sprtool(c.args);
        EXPECT_EQ(r.code, c.code) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fileExists("o.spr"));
    const ToolRun help = sprtool({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("cut PICTURE X Y WIDTH HEIGHT OUT.SPR"), std::string::npos);
}

}  // namespace
