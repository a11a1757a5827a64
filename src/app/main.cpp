#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"

// `sprcut [FOLDER]`: the editor works on the files of FOLDER, or of the
// folder it is started in.
int main(int argc, char** argv) {
    const int code = handleCommandLine(parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
    if (code >= 0) return code;
    constexpr int kShowNormal = 1;
    return WinMain(kShowNormal);
}
