#include "engine/analytics/Analytics.h"

#include <fstream>

#include <nlohmann/json.hpp>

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
    std::ofstream probe(folder / kFileName, std::ios::binary | std::ios::app);
    return probe ? DependencyStatus::Available : DependencyStatus::UnavailablePermission;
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
    std::ofstream out;
    if (!file.empty()) out.open(file, std::ios::binary | std::ios::app);
    if (out) out << Line(sent_.back()) << '\n';
    if ((!out || file.empty()) && !writeFailureLogged_) {
        writeFailureLogged_ = true;
        world_.log().Write("analytics: events cannot be written to '" + file.string() + "'; they are kept for this run only");
    }
}

std::string Analytics::Line(const AnalyticsEvent& e) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& p : e.params) params[p.name] = p.value;
    return nlohmann::json{{"name", e.name}, {"params", params}}.dump();
}

}  // namespace eng
