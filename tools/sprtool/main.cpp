#include <csignal>
#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "formats/program_text.h"
#include "sprtool/sprtool_commands.h"

int main(int argc, char** argv) {
#ifndef _WIN32
    // A file-size limit (ulimit -f) makes a write fail with EFBIG, which
    // every writer reports and a batch takes back; by default its signal
    // would end the process in the middle of a batch.
    signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef _WIN32
    // Files written to standard output ("-") are bytes, not text.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    showOnConsole();
    return runSprtool(programArguments(argc, argv), std::cout, std::cerr);
}
