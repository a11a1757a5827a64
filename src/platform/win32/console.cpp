// sprcut.exe is a window program, so started from a command prompt it has
// no standard streams of its own. It takes the prompt's console before
// main runs, so that --help, --version and the error lines reach the user;
// streams already sent elsewhere (a file, a pipe) are kept. Linked into
// the executable itself, where its initializer always runs.
//
// The C runtime hands a console the program's bytes in the console's code
// page, but the program's text is UTF-8 (a folder's name as typed, the
// system's messages in the user's language). So a stream that is a
// console is given a pipe instead, and a thread writes what comes through
// it to the console as UTF-16.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/win32_text.h"
// clang-format off
#include <windows.h>
// clang-format on

namespace {

bool hasStream(DWORD which) {
    const HANDLE stream = GetStdHandle(which);
    return stream != nullptr && stream != INVALID_HANDLE_VALUE && GetFileType(stream) != FILE_TYPE_UNKNOWN;
}

struct Forward {
    int descriptor = -1;
    HANDLE console = nullptr, pipe = nullptr, thread = nullptr;
};
Forward forwards[2];

DWORD WINAPI forwardToConsole(void* data) {
    const Forward& forward = *static_cast<const Forward*>(data);
    std::string pending;
    char piece[4096];
    DWORD got = 0;
    while (ReadFile(forward.pipe, piece, sizeof piece, &got, nullptr) && got > 0) {
        pending.append(piece, got);
        writeToConsole(forward.console, pending);
    }
    return 0;
}

// The C runtime's descriptor `descriptor` writes into a pipe that a thread
// empties onto the console it wrote to before.
void forwardThroughPipe(FILE* stream, int descriptor, Forward& forward) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    HANDLE console = nullptr, readEnd = nullptr, writeEnd = nullptr;
    if (!isConsole(handle) ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &console, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        CloseHandle(console);
        return;
    }
    const int pipeDescriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    std::fflush(stream);
    if (pipeDescriptor < 0 || _dup2(pipeDescriptor, descriptor) != 0) {
        if (pipeDescriptor >= 0)
            _close(pipeDescriptor);
        else
            CloseHandle(writeEnd);
        CloseHandle(readEnd);
        CloseHandle(console);
        return;
    }
    _close(pipeDescriptor);
    forward = {descriptor, console, readEnd, nullptr};
    forward.thread = CreateThread(nullptr, 0, forwardToConsole, &forward, 0, nullptr);
}

// At exit the streams are flushed and closed, so that each thread reads
// to the end of its pipe, and waited for.
void finishForwarding() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (Forward& forward : forwards) {
        if (forward.thread == nullptr) continue;
        _close(forward.descriptor);
        WaitForSingleObject(forward.thread, 5000);
    }
}

struct ParentConsole {
    ParentConsole() {
        const bool out = hasStream(STD_OUTPUT_HANDLE), err = hasStream(STD_ERROR_HANDLE);
        if (!(out && err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
            if (!out) std::freopen("CONOUT$", "w", stdout);
            if (!err) std::freopen("CONOUT$", "w", stderr);
        }
        forwardThroughPipe(stdout, _fileno(stdout), forwards[0]);
        forwardThroughPipe(stderr, _fileno(stderr), forwards[1]);
        std::atexit(finishForwarding);
    }
};
const ParentConsole parentConsole;

}  // namespace
