#pragma once
// For tests of what file permissions forbid, which bind root not at all: runs a check in a child
// process as an ordinary user (nobody, when the tests run as root, as CI does).
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

namespace fs = std::filesystem;

// Runs `body` in a child process as an ordinary user (nobody, when the tests run as root), in a
// fresh folder of its own under /tmp, and returns what it found wrong.
inline std::string AsOrdinaryUser(const std::function<std::string(const fs::path& dir)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            out = "cannot become nobody";
        // Not TMPDIR: nobody may not be able to enter a private one of root's; /tmp anyone can.
        std::string tmpl = "/tmp/cellfall-store-user-XXXXXX";
        if (out.empty() && !::mkdtemp(tmpl.data())) out = "mkdtemp failed";
        if (out.empty()) {
            out = body(fs::path(tmpl) / "save");
            std::error_code ec;
            for (const auto& e : fs::recursive_directory_iterator(tmpl, ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(tmpl, ec);
        }
        if (!out.empty()) (void)!::write(fds[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "the child did not end normally";
    return out;
}

}  // namespace testsupport
