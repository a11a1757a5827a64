#include "sprtool/sprtool_commands.h"

#include <exception>
#include <new>

#include "sprtool/commands.h"
#include "sprtool/tool_io.h"

namespace {

const Command* const kCommands[] = {&kCutCommand,   &kGridCommand,  &kAutoCommand, &kInfoCommand,  &kToPcxCommand,
                                    &kToPngCommand, &kSheetCommand, &kPackCommand, &kCArrayCommand};

void printOverview(std::ostream& out) {
    out << "usage: sprtool COMMAND [ARGS]\n"
           "Companion to the sprcut editor, using the same picture and sprite files.\n\ncommands:\n";
    for (const Command* command : kCommands) out << "  " << command->summary << "\n";
    out << "\nRun 'sprtool COMMAND --help' for the details of a command.\n";
}

}  // namespace

namespace {

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "usage: sprtool COMMAND [ARGS] (sprtool --help lists the commands)\n";
        return kExitUsage;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h" || name == "help") {
        printOverview(out);
        return kExitOk;
    }
    for (const Command* command : kCommands) {
        if (name != command->name) continue;
        const ParsedArgs parsed = parseArgs(std::vector<std::string>(args.begin() + 1, args.end()), command->options);
        if (parsed.help) {
            out << command->help;
            return kExitOk;
        }
        if (!parsed.error.empty()) {
            err << "sprtool: " << parsed.error << " " << helpHint(command->help) << "\n";
            return kExitUsage;
        }
        return command->run(parsed, out, err);
    }
    err << "sprtool: unknown command " << name << " (sprtool --help lists the commands)\n";
    return kExitUsage;
}

}  // namespace

int runSprtool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The last line of defence: a failure no command expected ends the run
    // with its reason, never with an abort.
    try {
        return runCommand(args, out, err);
    } catch (const std::bad_alloc&) {
        err << "sprtool: out of memory\n";
    } catch (const std::exception& failure) {
        err << "sprtool: " << failure.what() << "\n";
    }
    return kExitFileError;
}
