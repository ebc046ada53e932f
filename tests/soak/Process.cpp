/*
 * Runs a program with its output sent to files, waits up to a time limit, and returns how it ended
 * and what it printed. StartProcess and WaitProcess can be used apart to run several children at
 * once, given separate files for each and the same paths in both calls.
 */
#include "tests/soak/Process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace soak {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outFile, const std::string& errFile) {
    // Filled before the fork, since allocating in the child may not be safe. The pointers refer to
    // argv's own strings, and the null ends the list for execv.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    // A failed fork also returns here, as -1, which WaitProcess answers with a default result.
    if (pid != 0) return pid;
    // The child: only calls that are safe between fork and exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
}

ProcessResult WaitProcess(pid_t pid, double timeoutSeconds, const std::string& outFile, const std::string& errFile) {
    ProcessResult r;
    if (pid < 0) return r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return r;
        if (std::chrono::steady_clock::now() >= deadline) {
            // The second wait reaps the killed child and fills status, so the result normally
            // shows the signal as well.
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.exited = WIFEXITED(status);
    // The exit code has a meaning only after a normal exit.
    r.code = r.exited ? WEXITSTATUS(status) : -1;
    r.signaled = WIFSIGNALED(status);
    r.signal = r.signaled ? WTERMSIG(status) : 0;
    r.out = ReadFile(outFile);
    r.err = ReadFile(errFile);
    return r;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, double timeoutSeconds, const std::string& scratchDir) {
    // The names are fixed, so runs at the same time need different directories.
    const std::string out = scratchDir + "/stdout.txt", err = scratchDir + "/stderr.txt";
    return WaitProcess(StartProcess(argv, out, err), timeoutSeconds, out, err);
}

}  // namespace soak
