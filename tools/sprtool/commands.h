#pragma once
// The sprtool commands, one file each.
#include <ostream>

#include "sprtool/args.h"

struct Command {
    const char* name;
    const char* summary;  // one line for the overview
    const char* help;     // the whole --help text
    KnownOptions options;
    int (*run)(const ParsedArgs& args, std::ostream& out, std::ostream& err);
};

extern const Command kCutCommand;
extern const Command kToPcxCommand;
extern const Command kToPngCommand;
extern const Command kInfoCommand;
extern const Command kGridCommand;
extern const Command kAutoCommand;
extern const Command kSheetCommand;
extern const Command kCArrayCommand;
extern const Command kPackCommand;
