#include "app/HeadlessRun.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "game/GameHooks.h"
#include "platform/headless/InputScript.h"

namespace app {
namespace {

struct ScriptFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string ReadAll(const std::string& file) {
    if (file == "-") {
        std::stringstream ss;
        ss << std::cin.rdbuf();
        return ss.str();
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptFailure(file + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

eng::TouchPhase PhaseOf(const std::string& w) {
    if (w == "began") return eng::TouchPhase::Began;
    if (w == "moved") return eng::TouchPhase::Moved;
    if (w == "stationary") return eng::TouchPhase::Stationary;
    if (w == "ended") return eng::TouchPhase::Ended;
    return eng::TouchPhase::Cancelled;
}

class ScriptPlayer {
public:
    ScriptPlayer(Host& host, std::string file) : host_(host), file_(std::move(file)) {}

    // Checks what can be checked before the run: button, axis and component names.
    void Check(const std::vector<headless::ScriptEvent>& events) const {
        eng::World& w = *host_.world;
        for (const auto& e : events) {
            using V = headless::Verb;
            if ((e.verb == V::Press || e.verb == V::Release || e.verb == V::Tap) && !w.input().HasButton(e.name))
                Fail(e, "unknown input button '" + e.name + "'");
            if (e.verb == V::Axis && !w.input().HasAxis(e.name)) Fail(e, "unknown input axis '" + e.name + "'");
            if (e.verb == V::Call) {
                const auto dot = e.name.find('.');
                const eng::TypeInfo* t = w.types().Find(e.name.substr(0, dot));
                if (!t) Fail(e, "unknown component type '" + e.name.substr(0, dot) + "'");
                if (!t->Operation(e.name.substr(dot + 1)))
                    Fail(e, t->name + " has no operation '" + e.name.substr(dot + 1) + "'");
            }
        }
    }

    void Apply(const headless::ScriptEvent& e, double& dt) {
        eng::World& w = *host_.world;
        using V = headless::Verb;
        switch (e.verb) {
            case V::Press: w.input().SetButton(e.name, true); break;
            case V::Release: w.input().SetButton(e.name, false); break;
            case V::Tap:
                w.input().SetButton(e.name, true);
                taps_.push_back(e.name);
                break;
            case V::Key: w.input().SetKey(*eng::KeyFromName(e.name), e.word == "down"); break;
            case V::Axis: w.input().SetAxisOverride(e.name, static_cast<float>(e.a)); break;
            case V::Touch: w.input().TouchEvent(0, PhaseOf(e.word), {static_cast<float>(e.a), static_cast<float>(e.b)}); break;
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
            case V::Fps: dt = 1.0 / e.a; break;
            case V::Dt: dt = e.a; break;
            case V::Ad: Result(e, game::ScenarioAd(w, e.name, e.word)); break;
            case V::Spawn: Result(e, game::ScenarioSpawn(w, e.name)); break;
            case V::Cell: Result(e, game::ScenarioCell(w, static_cast<int>(e.a), static_cast<int>(e.b))); break;
            case V::Move: Result(e, game::ScenarioMove(w, static_cast<int>(e.a), static_cast<int>(e.b))); break;
        }
    }

    // A tap goes up in the frame after it went down.
    void ReleaseTaps() {
        for (const auto& b : taps_) host_.world->input().SetButton(b, false);
        taps_.clear();
    }

private:
    [[noreturn]] void Fail(const headless::ScriptEvent& e, const std::string& what) const {
        throw ScriptFailure(file_ + ":" + std::to_string(e.line) + ": " + what);
    }
    void Note(const headless::ScriptEvent& e, const std::string& what) {
        host_.world->log().Write("script " + file_ + ":" + std::to_string(e.line) + ": " + what);
    }
    void Result(const headless::ScriptEvent& e, const std::string& error) {
        if (!error.empty()) Fail(e, error);
    }

    Host& host_;
    std::string file_;
    std::vector<std::string> taps_;
};

std::ostream* OpenOut(const std::string& file, std::ofstream& holder) {
    if (file.empty()) return nullptr;
    if (file == "-") return &std::cout;
    holder.open(file, std::ios::binary | std::ios::trunc);
    if (!holder) throw ScriptFailure(file + ": cannot be written");
    return &holder;
}

}  // namespace

int RunHeadless(const headless::Options& options, const char* argv0) {
    try {
        std::vector<headless::ScriptEvent> events;
        const std::string scriptName = options.inputFile == "-" ? "<stdin>" : options.inputFile;
        if (!options.inputFile.empty()) events = headless::ParseInputScript(ReadAll(options.inputFile), scriptName);

        auto host = MakeHost(options, argv0, {});
        eng::World& w = *host->world;
        ScriptPlayer player(*host, scriptName);
        player.Check(events);
        LoadFirstScene(*host, options);

        long frames = 1;
        if (options.frames) frames = *options.frames;
        else if (!events.empty()) frames = events.back().frame + 2;

        std::ofstream traceFile, dumpFile;
        std::ostream* trace = OpenOut(options.traceFile, traceFile);
        std::ostream* dump = OpenOut(options.dumpFile, dumpFile);

        double dt = 1.0 / options.fps;
        std::size_t next = 0;
        for (long f = 0; f < frames && !w.QuitRequested(); ++f) {
            w.input().BeginFrame();
            player.ReleaseTaps();
            while (next < events.size() && events[next].frame == f) player.Apply(events[next++], dt);
            w.RunFrame(dt);
            if (trace) *trace << StateDump(w).dump() << '\n';
        }
        w.Quit();
        if (dump) *dump << StateDump(w).dump(2) << '\n';
        return 0;
    } catch (const headless::ScriptError& e) {
        std::cerr << e.what() << '\n';
    } catch (const ScriptFailure& e) {
        std::cerr << e.what() << '\n';
    } catch (const eng::DataError& e) {
        std::cerr << e.what() << '\n';
    }
    return 2;
}

}  // namespace app
