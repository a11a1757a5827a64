#pragma once
// Runs a sprtool command in this process and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "sprtool/sprtool_commands.h"

struct ToolRun {
    int code;
    std::string out, err;
};

inline ToolRun sprtool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runSprtool(args, out, err);
    return {code, out.str(), err.str()};
}
