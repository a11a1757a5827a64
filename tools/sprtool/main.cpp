#include <iostream>

#include "sprtool/sprtool_commands.h"

int main(int argc, char** argv) {
    return runSprtool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
