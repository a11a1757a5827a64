#include "app/app.h"

// The command line is not used: the editor works on the files of the
// folder it is started in.
int main() {
    constexpr int kShowNormal = 1;
    return WinMain(kShowNormal);
}
