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

eng::TouchPhase PhaseOf(const std::string& w) {
    if (w == "began") return eng::TouchPhase::Began;
    if (w == "moved") return eng::TouchPhase::Moved;
    if (w == "stationary") return eng::TouchPhase::Stationary;
    if (w == "ended") return eng::TouchPhase::Ended;
    return eng::TouchPhase::Cancelled;
}

void OpenOut(const std::string& file, std::optional<OutputFile>& out) {
    if (!file.empty()) out.emplace(file);
}

}  // namespace

HeadlessSession::HeadlessSession(const headless::Options& options, const std::string& scriptText, const std::string& scriptName,
                                 const char* argv0)
    : options_(options), scriptName_(scriptName), dt_(1.0 / options.fps) {
    events_ = headless::ParseInputScript(scriptText, scriptName_);
    host_ = MakeHost(options_, argv0, {});
    // The headless device is simulated: online unless --offline or a script says otherwise, so
    // that a run gives the same state on every machine.
    if (!options_.offline) host_->world->device().SetNetworkOverride(eng::Reachability::ViaLocalNetwork);
    for (const auto& e : events_) Check(e);
    LoadFirstScene(*host_, options_);
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::Add(const std::string& scriptText) {
    auto more = headless::ParseInputScript(scriptText, scriptName_);
    for (auto& e : more) {
        Check(e);
        events_.push_back(std::move(e));
    }
    std::stable_sort(events_.begin() + static_cast<long>(next_), events_.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
}

long HeadlessSession::PlannedFrames() const {
    if (options_.frames) return *options_.frames;
    return events_.empty() ? 1 : events_.back().frame + 2;
}

void HeadlessSession::Check(const headless::ScriptEvent& e) const {
    eng::World& w = *host_->world;
    using V = headless::Verb;
    if ((e.verb == V::Press || e.verb == V::Release || e.verb == V::Tap || e.verb == V::Keys) && !w.input().HasButton(e.name))
        Fail(e, "unknown input button '" + e.name + "'");
    if (e.verb == V::Axis && !w.input().HasAxis(e.name)) Fail(e, "unknown input axis '" + e.name + "'");
    if (e.verb == V::Call) {
        const auto dot = e.name.find('.');
        const eng::TypeInfo* t = w.types().Find(e.name.substr(0, dot));
        if (!t) Fail(e, "unknown component type '" + e.name.substr(0, dot) + "'");
        if (!t->Operation(e.name.substr(dot + 1))) Fail(e, t->name + " has no operation '" + e.name.substr(dot + 1) + "'");
    }
}

void HeadlessSession::Fail(const headless::ScriptEvent& e, const std::string& what) const {
    throw ScriptFailure(scriptName_ + ":" + std::to_string(e.line) + ": " + what);
}

void HeadlessSession::Note(const headless::ScriptEvent& e, const std::string& what) {
    host_->world->log().Write("script " + scriptName_ + ":" + std::to_string(e.line) + ": " + what);
}

bool HeadlessSession::Covered() const {
    const auto* ads = host_->world->Service<eng::AdNetwork>();
    return ads && ads->Screen().fullScreen != eng::FullScreenAd::None;
}

void HeadlessSession::Apply(const headless::ScriptEvent& e) {
    eng::World& w = *host_->world;
    using V = headless::Verb;
    // While a full-screen ad covers the game the player's input goes to the ad, as in the
    // window: only closing it acts. Operation calls and set-up lines are the script's own.
    const bool playerInput = e.verb == V::Press || e.verb == V::Release || e.verb == V::Tap || e.verb == V::Key ||
                             e.verb == V::Axis || e.verb == V::Touch || e.verb == V::Pointer || e.verb == V::Click;
    if (playerInput && Covered()) return Note(e, "ignored: an ad covers the game");
    auto result = [&](const std::string& error) {
        if (!error.empty()) Fail(e, error);
    };
    switch (e.verb) {
        case V::Press: w.input().SetButton(e.name, true); break;
        case V::Release: w.input().SetButton(e.name, false); break;
        case V::Tap:
            w.input().SetButton(e.name, true);
            taps_.push_back(e.name);
            break;
        case V::Key: w.input().SetKey(*eng::KeyFromName(e.name), e.word == "down"); break;
        case V::Axis: w.input().SetAxisOverride(e.name, static_cast<float>(e.a)); break;
        case V::Touch:
            w.layout().TouchSeen();
            w.input().TouchEvent(0, PhaseOf(e.word), {static_cast<float>(e.a), static_cast<float>(e.b)});
            break;
        case V::Pointer: {
            eng::Entity* target = w.FindByName(e.name);
            if (!target) return Note(e, "no on-screen element named '" + e.name + "'");
            if (e.word == "down") w.PointerDown(*target);
            else w.PointerUp(*target);
            break;
        }
        case V::Click: {
            eng::Entity* target = w.FindByName(e.name);
            if (!target) return Note(e, "no on-screen element named '" + e.name + "'");
            if (!w.Click(*target)) Note(e, "'" + e.name + "' is not a button");
            break;
        }
        case V::Call: {
            const auto dot = e.name.find('.');
            const eng::TypeInfo* t = w.types().Find(e.name.substr(0, dot));
            eng::Component* c = w.FindComponent(*t);
            if (!c) return Note(e, "no " + t->name + " in the scene");
            w.CallOperation(*c, e.name.substr(dot + 1));
            break;
        }
        case V::Network:
            w.device().SetNetworkOverride(e.word == "on" ? eng::Reachability::ViaLocalNetwork : eng::Reachability::NotReachable);
            break;
        case V::Focus:
            w.input().ReleaseAll();
            game::OnFocusLost(w);
            break;
        case V::Fps: dt_ = 1.0 / e.a; break;
        case V::Dt: dt_ = e.a; break;
        case V::Ad: result(game::ScenarioAd(w, e.name, e.word)); break;
        case V::Spawn: result(game::ScenarioSpawn(w, e.name)); break;
        case V::Cell: result(game::ScenarioCell(w, static_cast<int>(e.a), static_cast<int>(e.b))); break;
        case V::Move: result(game::ScenarioMove(w, static_cast<int>(e.a), static_cast<int>(e.b))); break;
        case V::Keys: {
            // The player's own keys for a button, as a recording made with them starts.
            eng::InputMap map = w.input().map();
            std::vector<eng::Key>& keys = map.buttons[e.name];
            keys.clear();
            for (std::size_t at = 0; at < e.word.size();) {
                const std::size_t end = std::min(e.word.find(' ', at), e.word.size());
                keys.push_back(*eng::KeyFromName(e.word.substr(at, end - at)));
                at = end + 1;
            }
            w.input().SetMap(std::move(map));
            break;
        }
    }
}

void HeadlessSession::Step() {
    eng::World& w = *host_->world;
    w.input().BeginFrame();
    // A tap goes up in the frame after it went down.
    for (const auto& b : taps_) w.input().SetButton(b, false);
    taps_.clear();
    // When an ad comes up, whatever was held is let go, so nothing stays pressed behind it.
    const bool covered = Covered();
    if (covered && !wasCovered_) w.input().ReleaseAll();
    wasCovered_ = covered;
    const long f = w.FramesRun();
    while (next_ < events_.size() && events_[next_].frame <= f) {
        Apply(events_[next_++]);
        // Between events no game code runs, so what a line destroyed (a `spawn` replaces the
        // piece) can be freed now rather than piling up until the frame's end.
        w.ReclaimBetweenFrames();
    }
    w.RunFrame(dt_);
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
