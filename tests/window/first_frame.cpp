// Launch to first frame, seen from the X server: starts a command and
// watches eight rows across the screen until one of them changes, while
// counting the top-level windows the command maps.
//   first_frame [--settle MS] -- command [arguments]
// Prints "first_frame_ms N windows_mapped M" once the block changed and
// MS more milliseconds (default 1000) passed, counting every window mapped
// before the frame that was seen; then ends the command.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 8;

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<unsigned long> sampleRows(Display* display, Window root, int width, int height) {
    std::vector<unsigned long> pixels;
    for (int k = 1; k <= kRows; ++k) {
        XImage* image =
            XGetImage(display, root, 0, height * k / (kRows + 1), static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
        if (image == nullptr) continue;
        for (int column = 0; column < width; ++column) pixels.push_back(XGetPixel(image, column, 0));
        XDestroyImage(image);
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    double settleMs = 1000;
    int first = 1;
    if (first + 1 < argc && std::strcmp(argv[first], "--settle") == 0) {
        settleMs = std::atof(argv[first + 1]);
        first += 2;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_frame [--settle MS] -- command [arguments]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root, &rootAttributes);
    const int width = rootAttributes.width, height = rootAttributes.height;
    XSelectInput(display, root, SubstructureNotifyMask);
    const std::vector<unsigned long> before = sampleRows(display, root, width, height);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("first_frame: exec");
        _exit(127);
    }
    int mapped = 0;
    const auto countMaps = [&] {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) ++mapped;
        }
    };
    double firstFrame = -1;
    const double giveUp = start + 60000;
    for (;;) {
        countMaps();
        const double now = nowMs();
        if (firstFrame < 0 && sampleRows(display, root, width, height) != before) firstFrame = now - start;
        if (firstFrame >= 0 && now - start >= firstFrame + settleMs) break;
        if (now > giveUp || waitpid(child, nullptr, WNOHANG) == child) break;
        usleep(1000);
    }
    // The server answers requests in order: every window mapped before the
    // frame that was seen has had its notice sent by now.
    XSync(display, False);
    countMaps();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    if (firstFrame < 0) {
        std::fprintf(stderr, "first_frame: the screen never changed\n");
        return 1;
    }
    std::printf("first_frame_ms %.1f windows_mapped %d\n", firstFrame, mapped);
    return 0;
}
