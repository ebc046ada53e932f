// Start-up to the first drawn picture of any windowed program: the time from just before the
// program is started to the moment one of its windows on the X display shows more than one
// colour. Polls the display every half millisecond; the program is then ended (SIGTERM).
//   cellfall_first_picture --runs 10 -- PROGRAM ARGS...
// Prints "first picture: median M ms, best B ms, runs N" (each run's figure on its own line too).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "MonotonicClock.h"

extern char** environ;

namespace {

using bench::Seconds;

// Every viewable window under `w`, depth first.
void Viewable(Display* d, Window w, std::vector<Window>& out) {
    Window root = 0, parent = 0;
    Window* kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.width > 16 && a.height > 16) {
            out.push_back(kids[i]);
            Viewable(d, kids[i], out);
        }
    }
    if (kids) XFree(kids);
}

// More than one colour in a sparse grid of the window's pixels.
bool Drawn(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool drawn = false;
    for (int y = 0; y < a.height && !drawn; y += 7)
        for (int x = 0; x < a.width; x += 7)
            if (XGetPixel(image, x, y) != first) {
                drawn = true;
                break;
            }
    XDestroyImage(image);
    return drawn;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go while polled

}  // namespace

int main(int argc, char** argv) {
    int runs = 10, i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--runs") == 0) {
        const std::string_view v = argv[i + 1];
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), runs);
        if (ec != std::errc() || p != v.data() + v.size() || runs < 1 || runs > 1000) {
            std::fprintf(stderr, "cellfall_first_picture: --runs: expected 1 to 1000, got '%s'\n", argv[i + 1]);
            return 2;
        }
        i += 2;
    }
    if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
    if (i >= argc) {
        std::fprintf(stderr, "usage: cellfall_first_picture [--runs N] -- PROGRAM ARGS...\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "cellfall_first_picture: no X display (is DISPLAY set?)\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(d);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        std::vector<Window> before;
        Viewable(d, root, before);
        const std::set<Window> old(before.begin(), before.end());
        pid_t pid = 0;
        const double start = Seconds();
        if (posix_spawnp(&pid, argv[i], nullptr, nullptr, argv + i, environ) != 0) {
            std::fprintf(stderr, "cellfall_first_picture: %s: cannot be started\n", argv[i]);
            return 2;
        }
        double shown = -1;
        while (Seconds() - start < 20 && shown < 0) {
            std::vector<Window> now;
            Viewable(d, root, now);
            for (Window w : now)
                if (!old.count(w) && Drawn(d, w)) {
                    shown = Seconds() - start;
                    break;
                }
            if (shown < 0) usleep(500);
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        if (shown < 0) {
            std::fprintf(stderr, "cellfall_first_picture: %s drew nothing within 20 s\n", argv[i]);
            return 1;
        }
        times.push_back(shown * 1000);
        std::printf("run %d: %.1f ms\n", run + 1, shown * 1000);
        usleep(200000);  // the display settles before the next start
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    std::printf("first picture: median %.1f ms, best %.1f ms, runs %zu\n", median, sorted.front(), n);
    XCloseDisplay(d);
    return 0;
}
