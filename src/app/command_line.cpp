/*
 * Reads the arguments into a CommandLine and then acts on it, before there is any window.
 * parseCommandLine only decides and touches nothing outside its result; handleCommandLine does the
 * printing and changes the working folder. The large, cut list and watch choices are not acted on
 * here but left in the CommandLine for the caller.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "editor/key_help.h"
#include "formats/program_text.h"

// Arguments are taken from left to right and the first that settles the action ends the reading:
// "--help --bogus" prints the help, "--bogus --help" is a usage error.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnd = false;
    for (const std::string& arg : args) {
        if (!optionsEnd && arg == "--") {
            // From here on every argument is a folder name, even one that starts with a dash, such
            // as "-h" or a second "--".
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (!optionsEnd && arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (!optionsEnd && arg == "--large") {
            line.largePictures = true;
        } else if (!optionsEnd && arg == "--cut-list") {
            line.cutList = true;
        } else if (!optionsEnd && arg == "--watch") {
            line.watch = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here, being one character long, and is taken as a folder
            // name. The result is built anew, so options read before the error are dropped.
            return CommandLine{CommandLine::Action::Usage, "", "unknown option " + arg};
        } else if (!line.folder.empty() || arg.empty()) {
            // An empty name is refused because an empty folder field already stands for the
            // working folder.
            return CommandLine{CommandLine::Action::Usage, "",
                               arg.empty() ? "an empty folder name" : "one folder only, not also " + arg};
        } else {
            line.folder = arg;
        }
    }
    return line;
}

// The key rows come from the kKeyHelp and kWorkKeyHelp tables, so a key added there, with its
// count, shows up here too.
std::string usageText() {
    std::string text =
        "usage: sprcut [--large] [FOLDER]\n"
        "       sprcut [--cut-list] [--watch] [--large] [FOLDER]\n"
        "       sprcut --help | --version\n"
        "Full-screen editor for cutting sprites out of pictures. Works on the files\n"
        "of FOLDER (the working folder without one):\n"
        "  0.pcx ... 100.PCX   pictures, read (24-bit PCX, or 8-bit with a palette)\n"
        "  init_spr.spr        background tile, read at start\n"
        "  menu.spr            info panel background, read at start\n"
        "  0.SPR ... 100.SPR   sprites, written by F5 and read by F6\n"
        "  cutlist.json        the cut list: each F5's picture, box, form, name and\n"
        "                      pivot, kept once it is there (an atlas sprtool pack takes)\n"
        "Names match ignoring case. Pictures of up to 8192 x 8192 are read; one of more\n"
        "pixels than the 640 x 480 screen is shown a screen at a time: the view follows\n"
        "the box, the panel shows the box in picture pixels, O shows the whole picture.\n"
        "  --large      every picture shown so, also one that fits the screen\n"
        "  --cut-list   F5 records in cutlist.json from the first save on (N and P\n"
        "               start it too; a folder that has one always records)\n"
        "  --watch      the picture and F6's sprite read again when another program\n"
        "               changes them (W switches it)\n\nkeys:\n";
    const auto row = [&text](const char* keys, const char* does) {
        // Room for 127 characters and the final zero. With keys of up to 15 characters, the
        // indent, space and newline leave 108 for the description; a longer one is cut and loses
        // its newline.
        char line[128];
        std::snprintf(line, sizeof line, "  %-15s %s\n", keys, does);
        text += line;
    };
    for (int i = 0; i < kKeyHelpCount; ++i) row(kKeyHelp[i].keys, kKeyHelp[i].does);
    for (int i = 0; i < kWorkKeyHelpCount; ++i) row(kWorkKeyHelp[i].keys, kWorkKeyHelp[i].does);
    return text;
}

int handleCommandLine(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help: std::fputs(usageText().c_str(), stdout); return 0;
        case CommandLine::Action::Version: std::printf("sprcut %s\n", SPRCUT_VERSION); return 0;
        case CommandLine::Action::Usage:
            // Help that was asked for goes to stdout, but a refusal goes to stderr, so it stays
            // out of piped output.
            std::fprintf(stderr, "sprcut: %s\n%s", line.error.c_str(), usageText().c_str());
            explainRefusedCommandLine("sprcut: " + line.error, usageText());
            return 2;
        case CommandLine::Action::Edit: break;
    }
    if (!line.folder.empty() && !enterFolder(line.folder)) {
        // Kept at once, as the string building and calls below may change errno.
        const int failure = errno;
        const std::string why = "sprcut: " + line.folder + ": cannot work in this folder: " + std::strerror(failure);
        std::fprintf(stderr, "%s\n", why.c_str());
        explainRefusedFolder(why);
        return 1;
    }
    // Negative, so it cannot be mistaken for an exit code; main returns any code from 0 up.
    return -1;
}
