#include "engine/analytics/Analytics.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/store/KeptFile.h"

namespace eng {

Analytics::Analytics(World& world, std::filesystem::path folder) : world_(world), folder_(std::move(folder)) {}

Analytics::~Analytics() { JoinWorkers(); }

void Analytics::JoinWorkers() {
    for (std::thread& t : workers_)
        if (t.joinable()) t.join();
    workers_.clear();
}

std::filesystem::path Analytics::File() const { return folder_.empty() ? std::filesystem::path() : folder_ / kFileName; }

DependencyStatus Analytics::Check(const std::filesystem::path& folder) {
    if (folder.empty()) return DependencyStatus::UnavailableMissing;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return DependencyStatus::UnavailableMissing;
    // Opened as every event is: never blocking (a FIFO there waits for no reader) and only when it
    // is a regular file.
    std::string failure;
    const int fd = storefile::OpenToAppend(folder / kFileName, failure);
    if (fd < 0) return DependencyStatus::UnavailablePermission;
    ::close(fd);
    return DependencyStatus::Available;
}

void Analytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
    // Checks never overlap, so their completions reach the world in the order they were asked
    // for. An earlier one can only be from this same frame: every frame start joins them.
    JoinWorkers();
    World* world = &world_;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A build without threads checks at once; the result still waits for the next frame.
    const DependencyStatus status = forced_ ? *forced_ : Check(folder_);
    world->Post([done = std::move(done), status] { done(status); });
#else
    workers_.emplace_back([world, folder = folder_, forced = forced_, done = std::move(done)]() mutable {
        const DependencyStatus status = forced ? *forced : Check(folder);
        world->Post([done = std::move(done), status] { done(status); });
    });
#endif
}

bool Analytics::BeginFrame(double) {
    // The world runs what the workers posted right after its services.
    JoinWorkers();
    return false;
}

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void Analytics::LogEvent(const std::string& name, std::vector<AnalyticsParameter> params) {
    if (!collection_) return;
    sent_.push_back({name, std::move(params)});
    const std::filesystem::path file = File();
    std::string failure;
    const bool written = !file.empty() && KeptFile(file).Append(Line(sent_.back()) + '\n', failure);
    if (!written && !writeFailureLogged_) {
        writeFailureLogged_ = true;
        world_.log().Write("analytics: events cannot be written to '" + file.string() + "'" + (failure.empty() ? "" : " (" + failure + ")") +
                           "; they are kept for this run only");
    }
}

std::string Analytics::Line(const AnalyticsEvent& e) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : e.params) params[p.name] = p.value;
    return nlohmann::json{{"name", e.name}, {"params", params}}.dump();
}

}  // namespace eng
