#include "app/StateDump.h"

#include "engine/ui/FocusGroup.h"
#include "game/GameHooks.h"

namespace app {

nlohmann::json StateDump(eng::World& w) {
    nlohmann::json d;
    d["frame"] = w.FramesRun();
    d["time"] = w.TimeExact();
    d["timeScale"] = w.TimeScale();
    d["scene"] = w.SceneName().empty() ? nlohmann::json() : nlohmann::json(w.SceneName());
    d["game"] = game::DumpGame(w);
    // The on-screen button the keyboard and pad steer, if a menu or panel is up.
    const eng::Entity* focus = eng::FocusGroup::Focused(w);
    d["focus"] = focus ? nlohmann::json(focus->name()) : nlohmann::json();
    nlohmann::json store = nlohmann::json::object();
    for (const auto& [k, v] : w.store().Values()) store[k] = v;
    d["store"] = store;
    d["log"] = w.log().Lines();
    nlohmann::json sounds = nlohmann::json::array();
    for (const auto& s : w.Sounds()) sounds.push_back({{"frame", s.frame}, {"clip", s.clip}, {"volume", s.volume}});
    d["sounds"] = sounds;
    d["music"] = game::DumpMusic(w);
    d["ads"] = game::DumpAds(w);
    d["analytics"] = game::DumpAnalytics(w);
    d["scores"] = game::DumpScores(w);
    d["statistics"] = game::DumpStatistics(w);
    d["watch"] = game::DumpWatch(w);
    return d;
}

}  // namespace app
