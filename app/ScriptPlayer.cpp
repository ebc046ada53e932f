#include "app/ScriptPlayer.h"

#include <algorithm>

#include "engine/ads/AdNetwork.h"
#include "engine/core/World.h"
#include "game/GameHooks.h"

namespace app {
namespace {

eng::TouchPhase PhaseOf(const std::string& w) {
    if (w == "began") return eng::TouchPhase::Began;
    if (w == "moved") return eng::TouchPhase::Moved;
    if (w == "stationary") return eng::TouchPhase::Stationary;
    if (w == "ended") return eng::TouchPhase::Ended;
    return eng::TouchPhase::Cancelled;
}

}  // namespace

ScriptPlayer::ScriptPlayer(std::vector<headless::ScriptEvent> events, double frameSeconds, std::string name)
    : events_(std::move(events)), name_(std::move(name)), dt_(frameSeconds) {}

void ScriptPlayer::Check(eng::World& world) const {
    for (const auto& e : events_) CheckEvent(world, e);
}

void ScriptPlayer::Add(std::vector<headless::ScriptEvent> more, eng::World& world) {
    for (auto& e : more) {
        CheckEvent(world, e);
        events_.push_back(std::move(e));
    }
    std::stable_sort(events_.begin() + static_cast<long>(next_), events_.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
}

void ScriptPlayer::CheckEvent(eng::World& w, const headless::ScriptEvent& e) const {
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

void ScriptPlayer::Fail(const headless::ScriptEvent& e, const std::string& what) const {
    throw ScriptFailure(name_ + ":" + std::to_string(e.line) + ": " + what);
}

void ScriptPlayer::Note(eng::World& world, const headless::ScriptEvent& e, const std::string& what) const {
    world.log().Write("script " + name_ + ":" + std::to_string(e.line) + ": " + what);
}

bool ScriptPlayer::Covered(const eng::World& world) const {
    const auto* ads = world.Service<eng::AdNetwork>();
    return ads && ads->Screen().fullScreen != eng::FullScreenAd::None;
}

bool ScriptPlayer::Apply(eng::World& w, const headless::ScriptEvent& e) {
    using V = headless::Verb;
    // While a full-screen ad covers the game the player's input goes to the ad, as in the
    // window: only closing it acts. Operation calls and set-up lines are the script's own.
    const bool playerInput = e.verb == V::Press || e.verb == V::Release || e.verb == V::Tap || e.verb == V::Key ||
                             e.verb == V::Axis || e.verb == V::Touch || e.verb == V::Pointer || e.verb == V::Click;
    if (playerInput && Covered(w)) {
        Note(w, e, "ignored: an ad covers the game");
        return false;
    }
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
            if (!target) {
                Note(w, e, "no on-screen element named '" + e.name + "'");
                return false;
            }
            if (e.word == "down") w.PointerDown(*target);
            else w.PointerUp(*target);
            break;
        }
        case V::Click: {
            eng::Entity* target = w.FindByName(e.name);
            if (!target) {
                Note(w, e, "no on-screen element named '" + e.name + "'");
                return false;
            }
            if (!w.Click(*target)) Note(w, e, "'" + e.name + "' is not a button");
            break;
        }
        case V::Call: {
            const auto dot = e.name.find('.');
            const eng::TypeInfo* t = w.types().Find(e.name.substr(0, dot));
            eng::Component* c = w.FindComponent(*t);
            if (!c) {
                Note(w, e, "no " + t->name + " in the scene");
                return false;
            }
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
    return true;
}

void ScriptPlayer::BeginFrame(eng::World& w, long frame, const std::function<void(const headless::ScriptEvent&)>& applied) {
    // A tap goes up in the frame after it went down.
    for (const auto& b : taps_) w.input().SetButton(b, false);
    taps_.clear();
    // When an ad comes up, whatever was held is let go, so nothing stays pressed behind it.
    const bool covered = Covered(w);
    if (covered && !wasCovered_) w.input().ReleaseAll();
    wasCovered_ = covered;
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const headless::ScriptEvent& e = events_[next_++];
        if (Apply(w, e) && applied) applied(e);
        // Between events no game code runs, so what a line destroyed (a `spawn` replaces the
        // piece) can be freed now rather than piling up until the frame's end.
        w.ReclaimBetweenFrames();
    }
}

}  // namespace app

namespace app {

std::vector<headless::ScriptEvent> ScriptPlayer::TakeDue(long frame) {
    std::vector<headless::ScriptEvent> due;
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const headless::ScriptEvent& e = events_[next_++];
        if (e.verb == headless::Verb::Fps) dt_ = 1.0 / e.a;
        else if (e.verb == headless::Verb::Dt) dt_ = e.a;
        else due.push_back(e);
    }
    return due;
}

}  // namespace app
