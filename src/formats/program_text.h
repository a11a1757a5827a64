#pragma once
// The command line and the console as the user sees them: arguments reach
// the program as UTF-8, as typed, and text sent to a console shows as
// written, on both systems.
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

#ifdef _WIN32
// The arguments after the program's name, read from the UTF-16 command
// line Windows keeps (the C runtime's argv is in the ANSI code page, which
// loses what it cannot show) and turned into UTF-8 once.
std::vector<std::string> windowsArguments();
// std::cout and std::cerr, where they are a console, write their UTF-8 as
// the console's own UTF-16; sent to a file or a pipe they stay UTF-8 bytes.
void showStreamsOnConsole();
bool enterWindowsFolder(const std::string& folder);
void explainEmptyStartInBox(const std::string& folder);
void explainRefusedFolderInBox(const std::string& line);
void explainRefusedCommandLineInBox(const std::string& line, const std::string& usage);
#endif

inline std::vector<std::string> programArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    return windowsArguments();
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

inline void showOnConsole() {
#ifdef _WIN32
    showStreamsOnConsole();
#endif
}

// Makes `folder` the working folder; false with errno set as chdir sets it.
inline bool enterFolder(const std::string& folder) {
#ifdef _WIN32
    return enterWindowsFolder(folder);
#else
    return chdir(folder.c_str()) == 0;
#endif
}

// A start with no picture to show, said where the user sees it. Started
// without a console (a double-click), a Windows program's stderr goes
// nowhere: a message box names the folder looked in, the pictures wanted
// and how to start on a folder of them. With a console, a redirected
// stderr, or on other systems, the stderr line has said it.
inline void explainEmptyStart([[maybe_unused]] const std::string& folder) {
#ifdef _WIN32
    explainEmptyStartInBox(folder);
#endif
}

// A folder the editor cannot work in (a picture dropped on the program,
// a folder gone), said where the user sees it: without a console on
// Windows, a message box holds `line`, what stderr got, and how to start
// the editor on a folder.
inline void explainRefusedFolder([[maybe_unused]] const std::string& line) {
#ifdef _WIN32
    explainRefusedFolderInBox(line);
#endif
}

// A command line the editor refuses (an option it does not know, from a
// shortcut), said where the user sees it as a refused folder is: the
// line and the usage.
inline void explainRefusedCommandLine([[maybe_unused]] const std::string& line,
                                      [[maybe_unused]] const std::string& usage) {
#ifdef _WIN32
    explainRefusedCommandLineInBox(line, usage);
#endif
}
