/*
 * Checks the two steps between the program's arguments and its exit code. parseCommandLine turns
 * the arguments into a CommandLine, and handleCommandLine acts on one, printing to stdout or
 * stderr and returning the code. The second test builds its CommandLine values by hand, so it does
 * not depend on the parser.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ReadsFolderHelpVersionAndRefusesTheRest) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> args;
        Action action;
        std::string folder;
        std::string error;
        // Last and defaulted, so that only the case expecting large pictures has to name it.
        bool large = false;
    };
    // After "--" even "--large" is a folder name. A usage error leaves the folder empty, although
    // "a" was acceptable before "b" was refused.
    const Case cases[] = {
        {{}, Action::Edit, "", ""},
        {{"pictures"}, Action::Edit, "pictures", ""},
        {{"--", "-odd"}, Action::Edit, "-odd", ""},
        {{"--large", "sheets"}, Action::Edit, "sheets", "", true},
        {{"--", "--large"}, Action::Edit, "--large", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"pictures", "-h"}, Action::Help, "pictures", ""},
        {{"--version"}, Action::Version, "", ""},
        {{"--fast"}, Action::Usage, "", "unknown option --fast"},
        {{"a", "b"}, Action::Usage, "", "one folder only, not also b"},
        {{""}, Action::Usage, "", "an empty folder name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.folder, c.folder);
        EXPECT_EQ(line.error, c.error);
        EXPECT_EQ(line.largePictures, c.large);
    }
}

TEST(CommandLine, HelpAndUsageErrorsExitWithoutAWindow) {
    struct Case {
        CommandLine line;
        int code;
        const char* out;
        const char* err;
    };
    // Help and version give 0, a folder that cannot be used gives 1 and wrong usage gives 2.
    const Case cases[] = {
        {{CommandLine::Action::Help, "", ""}, 0, "usage: sprcut [--large] [FOLDER]", ""},
        {{CommandLine::Action::Version, "", ""}, 0, "sprcut ", ""},
        {{CommandLine::Action::Usage, "", "unknown option --x"}, 2, "", "sprcut: unknown option --x\nusage: sprcut"},
        {{CommandLine::Action::Edit, "/no/such/folder", ""},
         1,
         "",
         "sprcut: /no/such/folder: cannot work in this folder"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = handleCommandLine(c.line);
        // Both captures end before the checks, so that failure messages reach the real output.
        const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code);
        // Position 0 means a prefix match, which leaves the text after "sprcut " free to change
        // with the version.
        EXPECT_EQ(out.find(c.out), 0u) << out;
        // An empty prefix would match any text, so silence on stderr needs a full comparison.
        if (*c.err != '\0')
            EXPECT_EQ(err.find(c.err), 0u) << err;
        else
            EXPECT_EQ(err, "");
    }
    testing::internal::CaptureStdout();
    handleCommandLine({CommandLine::Action::Help, "", ""});
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* key : {"Shift + F9", "Ctrl + arrow", "Mouse", "0.SPR ... 100.SPR"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
}

}  // namespace
