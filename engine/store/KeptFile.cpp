#include "engine/store/KeptFile.h"

#include <unistd.h>

namespace eng {
namespace fs = std::filesystem;

fs::path KeptFile::Target(std::string& failure) const {
    if (file_.empty()) {
        failure = "there is no data folder to keep it in";
        return {};
    }
    return storefile::FollowLinks(file_, failure);
}

storefile::Read KeptFile::Read(std::size_t limit, std::string& text, std::string& failure) const {
    const fs::path target = Target(failure);
    if (target.empty()) return storefile::Read::Failed;
    return storefile::ReadAll(target, limit, text, failure);
}

KeptFile::Saved KeptFile::Save(const Merge& merge, double waitSeconds, std::string& failure) {
    const fs::path target = Target(failure);
    if (target.empty()) {
        failure = file_.string() + " " + failure;
        return Saved::Failed;
    }
    storefile::Lock lock;
    if (!lock.Take(target, waitSeconds, failure)) return lock.Busy() ? Saved::Busy : Saved::Failed;
    if (!tidied_) storefile::RemoveLeftovers(target);
    tidied_ = true;
    std::string text;
    std::optional<std::string> current;
    switch (storefile::ReadAll(target, kMaxBytes, text, failure)) {
        case storefile::Read::Missing: break;
        case storefile::Read::Text: current = std::move(text); break;
        case storefile::Read::NotRegular:
            failure = target.string() + " " + storefile::NotRegular(target);
            return Saved::Failed;
        case storefile::Read::Failed:
            failure = target.string() + " " + failure;
            return Saved::Failed;
    }
    const std::optional<std::string> merged = merge(current);
    if (!merged) return Saved::Unchanged;
    return storefile::Replace(target, *merged, failure) ? Saved::Written : Saved::Failed;
}

KeptFile::Saved KeptFile::Save(const std::string& text, double waitSeconds, std::string& failure) {
    return Save([&text](const std::optional<std::string>&) { return std::optional<std::string>(text); }, waitSeconds, failure);
}

bool KeptFile::Append(std::string_view text, std::string& failure) const {
    const fs::path target = Target(failure);
    if (target.empty()) {
        failure = file_.string() + " " + failure;
        return false;
    }
    const int fd = storefile::OpenToAppend(target, failure);
    if (fd < 0) return false;
    const bool ok = storefile::WriteAll(fd, text);
    if (!ok) failure = "cannot write " + target.string() + ": " + storefile::ErrnoText(errno);
    if (::close(fd) != 0 && ok) {
        failure = "cannot write " + target.string() + ": " + storefile::ErrnoText(errno);
        return false;
    }
    return ok;
}

void KeptFile::Tidy(double waitSeconds) {
    std::string failure;
    const fs::path target = Target(failure);
    if (target.empty()) return;
    storefile::Lock lock;
    if (!lock.Take(target, waitSeconds, failure)) return;
    storefile::RemoveLeftovers(target);
    tidied_ = true;
}

}  // namespace eng
