#include "app/TempStoreFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/core/TypeRegistry.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// The folders of this process that a terminating signal must remove.
std::mutex& LiveMutex() {
    static std::mutex m;
    return m;
}
std::set<fs::path>& Live() {
    static std::set<fs::path> live;
    return live;
}

int signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: the work is done by the watcher thread.
extern "C" void OnTerminatingSignal(int sig) {
    const unsigned char s = static_cast<unsigned char>(sig);
    (void)!::write(signalPipe[1], &s, 1);
}

void WatchSignals() {
    unsigned char sig = 0;
    while (::read(signalPipe[0], &sig, 1) != 1) {
    }
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        for (const fs::path& p : Live()) {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    }
    // Ends the process as the signal itself would have, so its parent sees why it stopped.
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
        std::thread(WatchSignals).detach();
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction old {};
            ::sigaction(sig, nullptr, &old);
            if (old.sa_handler == SIG_IGN) continue;  // e.g. nohup: the run is meant to outlive it
            struct sigaction sa {};
            sa.sa_handler = OnTerminatingSignal;
            sigemptyset(&sa.sa_mask);
            ::sigaction(sig, &sa, nullptr);
        }
    });
}

// The marker of a folder of ours, opened without following a link; -1 when there is none.
int OpenMarker(const fs::path& folder) {
    return ::open((folder / TempStoreFolder::kMarker).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

int TempStoreFolder::RemoveStale(const fs::path& parent) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (folder.filename().string().rfind(kPrefix, 0) != 0) continue;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        const int fd = OpenMarker(folder);
        if (fd < 0) continue;
        struct stat mst {};
        // A marker that no one holds locked belongs to a run that is gone.
        if (::fstat(fd, &mst) == 0 && S_ISREG(mst.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code rec;
            fs::remove_all(folder, rec);
            removed += !rec;
        }
        ::close(fd);
    }
    return removed;
}

TempStoreFolder::TempStoreFolder(const fs::path& parent) {
    std::error_code ec;
    const fs::path in = parent.empty() ? fs::temp_directory_path(ec) : parent;
    RemoveStale(in);
    std::string tmpl = (in / (std::string(kPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw eng::DataError("cannot make a temporary store folder in " + in.string());
    path_ = tmpl;
    // The marker is locked under another name first, so that no other run ever sees it unlocked.
    const fs::path fresh = path_ / (std::string(kMarker) + ".new");
    markerFd_ = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (markerFd_ >= 0 && ::flock(markerFd_, LOCK_EX) == 0) {
        const std::string text = "a cellfall run's temporary store, process " + std::to_string(::getpid()) + "\n";
        (void)!::write(markerFd_, text.data(), text.size());
        ::rename(fresh.c_str(), (path_ / kMarker).c_str());
    }
    InstallOnce();
    std::lock_guard<std::mutex> lock(LiveMutex());
    Live().insert(path_);
}

TempStoreFolder::~TempStoreFolder() {
    {
        std::lock_guard<std::mutex> lock(LiveMutex());
        Live().erase(path_);
    }
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (markerFd_ >= 0) ::close(markerFd_);
}

}  // namespace app
