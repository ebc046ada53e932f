#pragma once
// The analytics service: a collection switch, a check of what the service needs that completes
// on a worker thread, and events written as JSON lines ({"name": ..., "params": {...}}) to
// analytics.jsonl in the user's data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"

namespace eng {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

struct AnalyticsParameter {
    std::string name;
    std::int64_t value = 0;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> params;
};

class Analytics final : public FrameService {
public:
    static constexpr const char* kEventLevelUp = "level_up";
    static constexpr const char* kParameterLevel = "level";
    static constexpr const char* kFileName = "analytics.jsonl";

    // `folder` is the user's data folder; empty when there is none, and the check then reports
    // the service's file as missing.
    Analytics(World& world, std::filesystem::path folder);
    // Waits for checks still running; their completions are dropped with the world.
    ~Analytics() override;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Off until the game switches it on; events logged while it is off are dropped.
    void SetCollectionEnabled(bool on) { collection_ = on; }
    bool CollectionEnabled() const { return collection_; }

    // Checks on a worker thread that the service can write its file. `done` runs on the world's
    // thread at the start of the next frame: the world waits for the worker there, so a run
    // (and its replay) sees the completion in the same frame whatever the threads' timing.
    void CheckDependencies(std::function<void(DependencyStatus)> done);

    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, std::vector<AnalyticsParameter> params);
    // Every event sent, in order.
    const std::vector<AnalyticsEvent>& Sent() const { return sent_; }
    std::filesystem::path File() const;

    // Every later check reports `status`; nullopt goes back to the real check.
    void SetCheckResultForTests(std::optional<DependencyStatus> status) { forced_ = status; }

    bool BeginFrame(double unscaledSeconds) override;
    // A dependency check still at work delivers its answer at the next frame.
    std::optional<double> NextDueIn() const override {
        return workers_.empty() ? std::nullopt : std::optional<double>(0.0);
    }

    // One line of the events file, without its line break.
    static std::string Line(const AnalyticsEvent& e);

private:
    void JoinWorkers();
    static DependencyStatus Check(const std::filesystem::path& folder);

    World& world_;
    std::filesystem::path folder_;
    bool collection_ = false;
    bool writeFailureLogged_ = false;
    std::optional<DependencyStatus> forced_;
    std::vector<AnalyticsEvent> sent_;
    std::vector<std::thread> workers_;
};

}  // namespace eng
