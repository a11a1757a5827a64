// Runs the editor headless in the folder given, holding F5 so that the
// sprite file is rewritten in every frame, with the box one pixel wider in
// every other frame so that each save differs from the one before. Runs
// until it is killed.
#include <unistd.h>

#include <cstdio>

#include "app/app.h"
#include "platform/headless/headless.h"

int main(int argc, char** argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: save_loop FOLDER\n");
        return 2;
    }
    headless::Options options;
    options.frameLimit = 1 << 30;
    headless::reset(options);
    headless::onFrame([](int frame, const uint16_t*) {
        if (frame == 0) headless::keyDown(platform::VK_F5);
        const bool wider = frame % 2 == 0;
        headless::keyDown(wider ? platform::VK_NEXT : platform::VK_DELETE);
        headless::keyUp(wider ? platform::VK_DELETE : platform::VK_NEXT);
    });
    return WinMain(1);
}
