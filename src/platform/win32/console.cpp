// sprcut.exe is a window program, so started from a command prompt it has
// no standard streams of its own. It takes the prompt's console before
// main runs, so that --help, --version and the error lines reach the user;
// streams already sent elsewhere (a file, a pipe) are kept. Linked into
// the executable itself, where its initializer always runs.
#include <cstdio>
// clang-format off
#include <windows.h>
// clang-format on

namespace {

bool hasStream(DWORD which) {
    const HANDLE stream = GetStdHandle(which);
    return stream != nullptr && stream != INVALID_HANDLE_VALUE && GetFileType(stream) != FILE_TYPE_UNKNOWN;
}

struct ParentConsole {
    ParentConsole() {
        const bool out = hasStream(STD_OUTPUT_HANDLE), err = hasStream(STD_ERROR_HANDLE);
        if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
        if (!out) std::freopen("CONOUT$", "w", stdout);
        if (!err) std::freopen("CONOUT$", "w", stderr);
    }
};
const ParentConsole parentConsole;

}  // namespace
