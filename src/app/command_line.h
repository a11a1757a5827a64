#pragma once
// The editor's command line: `sprcut [FOLDER]`, `--help`, `--version`.
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Edit, Help, Version, Usage } action = Action::Edit;
    std::string folder;          // "" for the working folder
    std::string error;           // with Usage: what was wrong
    bool largePictures = false;  // --large
    bool cutList = false;        // --cut-list
    bool watch = false;          // --watch
};

// Reads the arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage, every key and the files the editor reads and writes.
std::string usageText();

// Runs the command line: prints help, the version or the usage error
// (exit 0, 0, 2), enters the folder (1 if it cannot) or returns -1 to go on
// to the editor.
int handleCommandLine(const CommandLine& line);
