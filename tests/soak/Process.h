#pragma once
// Runs the real program as a child process for the tests that must see it from outside: its exit
// status, whether a signal ended it, and what it wrote. Nothing goes through a shell, so file names
// need no quoting.
#include <string>
#include <sys/types.h>
#include <vector>

namespace soak {

struct ProcessResult {
    bool exited = false;    // ended by itself; `code` is its exit status
    int code = -1;
    bool signaled = false;  // ended by a signal; `signal` is the signal
    int signal = 0;
    bool timedOut = false;  // still running at the deadline, then killed
    std::string out, err;
};

// Starts `argv` (argv[0] is the program's path) with standard input from /dev/null and the other
// two into the given files. Returns the child's id, or -1 when it could not be started.
pid_t StartProcess(const std::vector<std::string>& argv, const std::string& outFile, const std::string& errFile);

// Waits for a child started by StartProcess; after `timeoutSeconds` it is killed with SIGKILL.
// Reads back both files.
ProcessResult WaitProcess(pid_t pid, double timeoutSeconds, const std::string& outFile, const std::string& errFile);

// Both together, with the output files under `scratchDir`.
ProcessResult RunProcess(const std::vector<std::string>& argv, double timeoutSeconds, const std::string& scratchDir);

std::string ReadFile(const std::string& path);

}  // namespace soak
