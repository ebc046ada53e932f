#pragma once
// The store folder of a run that names none (a headless run without --store): a new folder
// `cellfall-store-XXXXXX` in the system's temporary folder, removed when the run ends, and also
// when SIGTERM, SIGINT or SIGHUP end it. A run killed outright (SIGKILL) cannot clean up, so each
// new one removes such leftovers: folders of this kind whose marker file no live run holds locked.
// Nothing without that marker is ever removed.
#include <filesystem>

namespace app {

class TempStoreFolder {
public:
    static constexpr const char* kPrefix = "cellfall-store-";
    static constexpr const char* kMarker = ".cellfall-temporary-store";

    // Makes the folder in `parent` (default: the system's temporary folder) after removing stale
    // ones there. Throws eng::DataError when it cannot be made.
    explicit TempStoreFolder(const std::filesystem::path& parent = {});
    ~TempStoreFolder();
    TempStoreFolder(const TempStoreFolder&) = delete;
    TempStoreFolder& operator=(const TempStoreFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Removes the folders in `parent` left by runs that are gone; returns how many.
    static int RemoveStale(const std::filesystem::path& parent);

private:
    std::filesystem::path path_;
    int markerFd_ = -1;  // holds the marker's lock while the run lives
};

}  // namespace app
