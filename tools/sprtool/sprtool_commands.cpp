/*
 * Picks a command from a fixed table by the first argument and runs it, building usage and help
 * text from the same table entries. runSprtool wraps runCommand, which answers the version and
 * help words first, then parses the remaining arguments against the options the command declares
 * and calls its run function. A command's option list therefore drives both what the parser
 * accepts and what the usage line shows.
 */
#include "sprtool/sprtool_commands.h"

#include <exception>
#include <new>

#include "sprtool/commands.h"
#include "sprtool/reports.h"

namespace {

// The overview lists commands in this order; a new command must be added here to be found or
// listed.
const Command* const kCommands[] = {&kCutCommand,   &kGridCommand,  &kAutoCommand, &kInfoCommand,  &kToPcxCommand,
                                    &kToPngCommand, &kSheetCommand, &kPackCommand, &kRecutCommand, &kCArrayCommand};

void printOverview(std::ostream& out) {
    out << "usage: sprtool COMMAND [ARGS]\n"
           "Companion to the sprcut editor, using the same picture and sprite files.\n\ncommands:\n";
    for (const Command* command : kCommands) out << "  " << command->summary << "\n";
    out << "\nRun 'sprtool COMMAND --help' for the details of a command.\n";
}

}  // namespace

std::string usageLine(const Command& command) {
    std::string lead = "usage: sprtool ";
    lead.append(command.name).append(" ");
    std::vector<std::string> items = {command.arguments};
    for (std::size_t i = 0; i < command.options.size(); ++i) {
        std::string item;
        // Joins a chain of orNext options into one item: --raw marked orNext and followed by --run
        // gives "[--raw | --run]". It advances the outer loop's i, so options already joined are
        // not listed again.
        for (;; ++i) {
            const CommandOption& option = command.options[i];
            item += option.name;
            if (option.value != nullptr) item.append(" ").append(option.value);
            // The bounds test ends the chain at the last option even if that one is marked orNext.
            if (!option.orNext || i + 1 >= command.options.size()) break;
            item += " | ";
        }
        // Appended, not added: GCC 12 for MinGW sees a false overlap in
        // "[" + item + "]" (-Wrestrict).
        std::string shown = command.options[i].required ? "" : "[";
        // i now stands on the last option of the chain, so that option's required flag decides the
        // brackets for the whole group.
        shown.append(item).append(command.options[i].required ? "" : "]");
        items.push_back(shown);
    }
    std::string text = lead, line = lead;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        // The 1 counts the joining space, so a line of exactly 80 characters still fits. A wrapped
        // line starts with as many spaces as lead has, 20 for "usage: sprtool grid ", and needs no
        // joining space. An item is never split, however long.
        if (i > 0 && line.size() + 1 + item.size() > 80) {
            text.append("\n").append(lead.size(), ' ');
            line.assign(lead.size(), ' ');
        } else if (i > 0) {
            text += ' ', line += ' ';
        }
        text += item, line += item;
    }
    return text + "\n";
}

std::string commandHelp(const Command& command) { return usageLine(command) + command.description; }

// Sorts the names by whether the option has a value placeholder, the same field usageLine prints
// after the name.
KnownOptions knownOptions(const Command& command) {
    KnownOptions known;
    for (const CommandOption& option : command.options)
        (option.value != nullptr ? known.valued : known.flags).push_back(option.name);
    return known;
}

namespace {

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "usage: sprtool COMMAND [ARGS] (sprtool --help lists the commands)\n";
        return kExitUsage;
    }
    const std::string& name = args[0];
    if (name == "--version") {
        out << "sprtool " << SPRCUT_VERSION << "\n";
        return kExitOk;
    }
    // "sprtool help grid" as "sprtool grid --help".
    if (name == "help" && args.size() == 2)
        for (const Command* command : kCommands)
            if (args[1] == command->name) {
                out << commandHelp(*command);
                return kExitOk;
            }
    // "help" with an unknown command name also ends here, with the overview and kExitOk.
    if (name == "--help" || name == "-h" || name == "help") {
        printOverview(out);
        return kExitOk;
    }
    for (const Command* command : kCommands) {
        if (name != command->name) continue;
        const ParsedArgs parsed =
            parseArgs(std::vector<std::string>(args.begin() + 1, args.end()), knownOptions(*command));
        // Tested before the error, so a request for help wins over a mistake reported alongside
        // it.
        if (parsed.help) {
            out << commandHelp(*command);
            return kExitOk;
        }
        if (!parsed.error.empty()) return usageError(err, parsed.error, command->name);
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
        // bad_alloc derives from std::exception, so its handler has to come first to be reached.
        err << "sprtool: out of memory\n";
    } catch (const std::exception& failure) {
        err << "sprtool: " << failure.what() << "\n";
    }
    return kExitFileError;
}
