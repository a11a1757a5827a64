#pragma once
// The sprtool commands, one file each. Each command's table of options is
// the one place its options are named: the parser takes it, and its usage
// line is made from it, so that neither can leave an option out.
#include <ostream>
#include <string>
#include <vector>

#include "sprtool/args.h"

struct CommandOption {
    const char* name;             // "--dir"
    const char* value = nullptr;  // what follows it, "DIR"; nullptr for a flag
    bool required = false;        // shown without brackets
    bool orNext = false;          // one or the other of this and the next: [--raw | --run]
};

struct Command {
    const char* name;
    const char* arguments;    // what follows the name: "PICTURE X Y WIDTH HEIGHT OUT.SPR"
    const char* summary;      // one line for the overview
    const char* description;  // the rest of --help: what it does, each option
    std::vector<CommandOption> options;
    int (*run)(const ParsedArgs& args, std::ostream& out, std::ostream& err);
};

// "usage: sprtool NAME ARGUMENTS [--option VALUE] ...", wrapped at 80
// columns under the first argument.
std::string usageLine(const Command& command);
// The whole --help text: the usage line, then the description.
std::string commandHelp(const Command& command);
// The parser's table of the command's options.
KnownOptions knownOptions(const Command& command);

extern const Command kCutCommand;
extern const Command kToPcxCommand;
extern const Command kToPngCommand;
extern const Command kInfoCommand;
extern const Command kGridCommand;
extern const Command kAutoCommand;
extern const Command kSheetCommand;
extern const Command kCArrayCommand;
extern const Command kPackCommand;
extern const Command kRecutCommand;
