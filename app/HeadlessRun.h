#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "platform/common/InputScript.h"

namespace app {

// Runs the game without a window; returns the process exit status (0, or 2 after one line on
// standard error for a bad script line or data file).
int RunHeadless(const headless::Options& options, const char* argv0);

// A bad script line found while checking or playing a script: "FILE:LINE: what is wrong".
struct ScriptFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One headless run, frame by frame: what the runner does, open for tests and benchmarks.
class HeadlessSession {
public:
    // Throws eng::DataError, headless::ScriptError or ScriptFailure.
    HeadlessSession(const headless::Options& options, const std::string& scriptText, const std::string& scriptName = "script",
                    const char* argv0 = nullptr);
    ~HeadlessSession();
    // Runs one frame: releases last frame's taps, applies this frame's events, runs the world.
    void Step();
    void Run(long frames);
    // Frames the options ask for: --frames, else one frame after the last event (at least 1).
    long PlannedFrames() const;
    eng::World& world() { return *host_->world; }
    Host& host() { return *host_; }
    nlohmann::json Dump();
    // Adds events for later frames (tests).
    void Add(const std::string& scriptText);

private:
    void Apply(const headless::ScriptEvent& e);
    bool Covered() const;
    void Check(const headless::ScriptEvent& e) const;
    [[noreturn]] void Fail(const headless::ScriptEvent& e, const std::string& what) const;
    void Note(const headless::ScriptEvent& e, const std::string& what);

    headless::Options options_;
    std::unique_ptr<Host> host_;
    std::string scriptName_;
    std::vector<headless::ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<std::string> taps_;
    double dt_;
    bool wasCovered_ = false;
};

}  // namespace app
