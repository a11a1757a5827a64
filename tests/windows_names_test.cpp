// Windows' name rules, the same logic on both systems.
#include "formats/windows_names.h"

#include <gtest/gtest.h>

namespace {

// The part before the first dot or colon decides, in either case and without trailing spaces, so
// "com1 .png" is refused but "com1x.spr" is not. NUL alone passes, while "nul.spr" does not. COM
// and LPT need one digit from 1, and a superscript digit counts too: the bytes C2 B9 are a
// superscript one, C2 B4 only an accent.
TEST(WindowsNames, DevicesAndDroppedEndsAreRefused) {
    constexpr const char* kDevice = "is a device name on Windows";
    // A dropped end is reported ahead of a device name, as "NUL." shows; "." and ".." are exempt.
    constexpr const char* kDropped = "ends in a dot or a space, which Windows drops";
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"CON", kDevice},
        {"con", kDevice},
        {"Prn.txt", kDevice},
        {"aux.SPR", kDevice},
        {"COM1", kDevice},
        {"com1.spr", kDevice},
        {"LPT9.pcx.bak", kDevice},
        {"com1 .png", kDevice},
        {"nul.spr", kDevice},
        {"NUL.", kDropped},
        {"CONOUT$", kDevice},
        {"COM\xC2\xB9", kDevice},
        {"lpt\xC2\xB3.spr", kDevice},
        {"hero.spr.", kDropped},
        {"hero.spr ", kDropped},
        {"aux:stream", kDevice},
        // What is a plain name.
        {"NUL", ""},
        {"nul", ""},
        {"COM10", ""},
        {"COM0", ""},
        {"LPT", ""},
        {"console.spr", ""},
        {"auxiliary", ""},
        {"xcon.spr", ""},
        {"com1x.spr", ""},
        {".hidden", ""},
        {".", ""},
        {"..", ""},
        {"héro.spr", ""},
        {"스프라이트.spr", ""},
        {"COM\xC2\xB4", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(windowsNameProblem(c.name), c.problem) << c.name;
}

}  // namespace
