#include "app/HeadlessRun.h"

#include <iostream>
#include <optional>
#include <unistd.h>

#include "app/OutputFile.h"
#include "app/StateDump.h"
#include "engine/ads/AdNetwork.h"
#include "engine/core/FileText.h"
#include "game/GameHooks.h"

namespace app {
namespace {

// A script may come through a pipe (standard input, or a named pipe given as the file), so it is
// read to its end, but never past the size a script may have.
std::string ReadScript(const std::string& file, const std::string& shownName) {
    if (file == "-") return eng::ReadDescriptorText(STDIN_FILENO, headless::kMaxScriptBytes, shownName);
    return eng::ReadFileText(file, {headless::kMaxScriptBytes, true}, shownName);
}

void OpenOut(const std::string& file, std::optional<OutputFile>& out) {
    if (!file.empty()) out.emplace(file);
}

}  // namespace

HeadlessSession::HeadlessSession(const headless::Options& options, const std::string& scriptText, const std::string& scriptName,
                                 const char* argv0)
    : options_(options), player_(headless::ParseInputScript(scriptText, scriptName), 1.0 / options.fps, scriptName) {
    host_ = MakeHost(options_, argv0, {});
    // The headless device is simulated: online unless --offline or a script says otherwise, so
    // that a run gives the same state on every machine.
    if (!options_.offline) host_->world->device().SetNetworkOverride(eng::Reachability::ViaLocalNetwork);
    player_.Check(*host_->world);
    // Only a run given a store folder keeps a game for the next; one that names its first
    // scene starts there.
    if (!options_.storeDir.empty()) {
        game_ = std::make_unique<GameInProgress>(*host_->world, host_->storeDir);
        watch_ = std::make_unique<BestGameWatch>(*host_->world, host_->storeDir);
        watch_->Look();
    }
    if (!game_ || !options_.scene.empty() || !game_->Resume()) LoadFirstScene(*host_, options_);
}

void HeadlessSession::Close() {
    if (game_) game_->Close();
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::Add(const std::string& scriptText) {
    player_.Add(headless::ParseInputScript(scriptText, player_.name()), *host_->world);
}

long HeadlessSession::PlannedFrames() const {
    if (options_.frames) return *options_.frames;
    return player_.FramesToEnd();
}

void HeadlessSession::Step() {
    eng::World& w = *host_->world;
    if (watch_ && watch_->Active()) {
        // The script's input goes to the watch's own controls, never into the watched game.
        for (const headless::ScriptEvent& e : player_.TakeDue(ran_)) {
            using V = headless::Verb;
            if (e.verb == V::Click || (e.verb == V::Pointer && e.word == "down")) watch_->PressNamed(e.name);
            else if (e.verb == V::Key && e.word == "down") watch_->KeyDown(*eng::KeyFromName(e.name));
            else if (e.verb == V::Focus) game::OnWindowFocusLost(w);  // the player's, not the watched game's
        }
        watch_->Step([&w](double seconds, bool) { w.RunFrame(seconds); }, [] {});
        ++ran_;
        return;
    }
    if (game_) game_->BeforeInput();
    w.input().BeginFrame();
    if (game_) {
        player_.BeginFrame(w, ran_, [this](const headless::ScriptEvent& e) { game_->Event(e); });
        game_->FrameTime(player_.frameSeconds());
    } else {
        player_.BeginFrame(w, ran_);
    }
    w.RunFrame(player_.frameSeconds());
    ++ran_;
    if (game_) game_->AfterFrame(std::nullopt);
    if (watch_) watch_->StartIfAsked();
}

void HeadlessSession::Run(long frames) {
    for (long i = 0; i < frames && !world().QuitRequested(); ++i) Step();
}

nlohmann::json HeadlessSession::Dump() { return StateDump(*host_->world); }

int RunHeadless(const headless::Options& options, const char* argv0) {
    try {
        // The script's text goes once it is parsed; the run keeps only its events.
        auto started = [&] {
            const std::string scriptName = options.inputFile == "-" ? "<stdin>" : options.inputFile;
            const std::string text = options.inputFile.empty() ? std::string() : ReadScript(options.inputFile, scriptName);
            return std::make_unique<HeadlessSession>(options, text, options.inputFile.empty() ? "script" : scriptName, argv0);
        }();
        HeadlessSession& session = *started;
        std::optional<OutputFile> trace, dump;
        OpenOut(options.traceFile, trace);
        OpenOut(options.dumpFile, dump);
        const long frames = session.PlannedFrames();
        for (long f = 0; f < frames && !session.world().QuitRequested(); ++f) {
            session.Step();
            if (trace) {
                trace->stream() << session.Dump().dump() << '\n';
                trace->Check();
            }
        }
        session.world().Quit();
        session.Close();
        if (trace) trace->Close();
        if (dump) {
            dump->stream() << session.Dump().dump(2) << '\n';
            dump->Close();
        }
        // Changes made in this run that no file holds: the run did not do what it was asked.
        if (const eng::Store& store = session.world().store(); store.WriteFailing()) {
            std::cerr << "cellfall: this run's store was not kept: " << store.NotKept() << '\n';
            return 2;
        }
        return 0;
    } catch (const headless::ScriptError& e) {
        std::cerr << e.what() << '\n';
    } catch (const ScriptFailure& e) {
        std::cerr << e.what() << '\n';
    } catch (const eng::DataError& e) {
        std::cerr << e.what() << '\n';
    } catch (const OutputError& e) {
        std::cerr << "cellfall: " << e.what() << '\n';
    }
    return 2;
}

}  // namespace app
