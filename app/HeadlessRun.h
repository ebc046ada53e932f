#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/BestGameWatch.h"
#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "app/GameInProgress.h"
#include "app/ScriptPlayer.h"
#include "platform/common/InputScript.h"

namespace app {

// Runs the game without a window; returns the process exit status (0, or 2 after one line on
// standard error for a bad script line or data file).
int RunHeadless(const headless::Options& options, const char* argv0);

// One headless run, frame by frame: what the runner does, open for tests and benchmarks.
class HeadlessSession {
public:
    // Throws eng::DataError, headless::ScriptError or ScriptFailure.
    HeadlessSession(const headless::Options& options, const std::string& scriptText, const std::string& scriptName = "script",
                    const char* argv0 = nullptr);
    ~HeadlessSession();
    // Runs one frame: releases last frame's taps, applies this frame's events, runs the world.
    // During a watch of the best game the frame's events go to the watch, which runs the game.
    void Step();
    void Run(long frames);
    // Frames the options ask for: --frames, else one frame after the last event (at least 1).
    long PlannedFrames() const;
    // Frames this run stepped, which its script's frame numbers count (a watch at 2× or 4× runs
    // more of the world's).
    long ran() const { return ran_; }
    eng::World& world() { return *host_->world; }
    Host& host() { return *host_; }
    nlohmann::json Dump();
    // Adds events for later frames (tests).
    void Add(const std::string& scriptText);
    // The run ends: a game in play is written to the store folder (--store), for the next run.
    void Close();
    // The record of the game in play; null without --store.
    GameInProgress* game() { return game_.get(); }
    // The watch of the kept best game; null without --store.
    BestGameWatch* watch() { return watch_.get(); }

private:
    headless::Options options_;
    std::unique_ptr<Host> host_;
    ScriptPlayer player_;
    std::unique_ptr<GameInProgress> game_;
    std::unique_ptr<BestGameWatch> watch_;
    long ran_ = 0;  // frames this run ran (a game brought back has run some before)
};

}  // namespace app
