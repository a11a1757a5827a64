#include <iostream>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "sprtool/sprtool_commands.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // Files written to standard output ("-") are bytes, not text.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return runSprtool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
