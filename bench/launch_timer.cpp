// Start-up time of a program: a monotonic clock read just before the program is started and just
// after it has exited, best and median of N runs. With `cellfall --headless --frames 1` that is
// exec to the end of the first frame (plus the exit, which a real start-up does not pay).
//   cellfall_launch_timer --runs 20 -- ./cellfall --headless --scene Game --frames 1
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <vector>

#include "MonotonicClock.h"

extern char** environ;

namespace {

using bench::Seconds;

int Usage(const char* why) {
    std::fprintf(stderr, "cellfall_launch_timer: %s\nusage: cellfall_launch_timer [--runs N] -- PROGRAM [ARGS...]\n", why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--runs") != 0 || i + 1 >= argc) return Usage("expected --runs N or --");
        const char* v = argv[++i];
        auto [p, ec] = std::from_chars(v, v + std::strlen(v), runs);
        if (ec != std::errc() || *p != '\0' || runs < 1 || runs > 10000) return Usage("--runs: expected a whole number from 1 to 10000");
    }
    if (i + 1 >= argc) return Usage("no program given after --");
    char** program = argv + i + 1;

    // The program's own output would only get in the way of the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        pid_t pid = 0;
        const double start = Seconds();
        const int err = posix_spawn(&pid, program[0], &quiet, nullptr, program, environ);
        if (err != 0) {
            std::fprintf(stderr, "cellfall_launch_timer: %s cannot be started: %s\n", program[0], std::strerror(err));
            return 2;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const double end = Seconds();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "cellfall_launch_timer: %s did not exit with status 0\n", program[0]);
            return 1;
        }
        ms.push_back((end - start) * 1000);
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::sort(ms.begin(), ms.end());
    std::printf("launch: best %.2f ms, median %.2f ms over %d runs\n", ms.front(), ms[ms.size() / 2], runs);
    return 0;
}
