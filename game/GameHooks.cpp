#include "game/GameHooks.h"

#include <cmath>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/analytics/Analytics.h"
#include "engine/core/EngineTypes.h"
#include "game/ads/AdSettings.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsTypes.h"
#include "game/ads/InterstitialVideoControl.h"
#include "game/ads/RewardedVideoControl.h"
#include "game/core/Board.h"
#include "game/core/CoreTypes.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"
#include "game/core/Vectorf.h"
#include "game/frontend/FrontendTypes.h"
#include "game/frontend/Lesson.h"
#include "game/frontend/ScoreBook.h"
#include "game/frontend/WatchBar.h"
#include "game/frontend/WatchState.h"
#include "game/frontend/SoundManager.h"
#include "game/input/InputTypes.h"
#include "game/rotation/Block.h"
#include "game/rotation/CellSteps.h"
#include "game/rotation/RotationTables.h"
#include "game/rotation/RotationTypes.h"
#include "game/rotation/WalkPreview.h"

namespace game {

void RegisterTypes(eng::TypeRegistry& r) {
    eng::RegisterEngineTypes(r);
    RegisterCoreTypes(r);
    RegisterRotationTypes(r);
    RegisterInputTypes(r);
    RegisterFrontendTypes(r);
    RegisterAdsTypes(r);
}

namespace {

// The desktop's own ad network, made on first need: --ad-delay is set before start-up.
eng::LocalAdNetwork& LocalNetwork(eng::World& w) {
    // Reusing a registered network keeps settings already made on it. A delay set through
    // SetAdDelay before Prepare therefore survives, because Prepare ends up with the same object.
    if (auto* n = w.Service<eng::LocalAdNetwork>()) return *n;
    auto made = std::make_unique<eng::LocalAdNetwork>(w.device());
    // The reference is taken before the move. Moving the unique_ptr hands over ownership but
    // leaves the object at its address, so n is still good to return afterwards.
    eng::LocalAdNetwork& n = *made;
    w.AddService(std::move(made));
    return n;
}

}  // namespace

void Prepare(eng::World& world) {
    // The best score (ScoreManager's "highscore") never goes down, whichever copy of the game
    // writes the shared store last.
    world.store().KeepLargest("highscore");
    RotationTables::Load(world);
    AdSettings settings = AdSettings::Load(world.assets().root() / "settings.json");
    AppURL::SetPackage(settings.packageId);
    AdSettings::SetCurrent(world, std::move(settings));
    if (!world.Service<eng::AdNetwork>()) LocalNetwork(world);
    // Analytics writes beside the store, in the user's data folder (none for a store in memory).
    if (!world.Service<eng::Analytics>())
        world.AddService(std::make_unique<eng::Analytics>(world, world.store().FilePath().parent_path()));
    // The scores too (kept in memory only for a store in memory).
    if (!ScoreBook::Of(world)) world.AddService(std::make_unique<ScoreBook>(world.store().FilePath().parent_path(), world.log()));
    if (!WatchState::Of(world)) world.AddService(std::make_unique<WatchState>());
    if (!world.Service<CellSteps>()) world.AddService(std::make_unique<CellSteps>(false));
}

void UseFullCellSteps(eng::World& world) {
    if (CellSteps* steps = world.Service<CellSteps>()) steps->alwaysFull = true;
    else world.AddService(std::make_unique<CellSteps>(true));
}

void SetCalendar(eng::World& world, std::function<std::string()> today) {
    if (ScoreBook* book = ScoreBook::Of(world)) book->SetToday(std::move(today));
}

std::size_t FileWrites(const eng::World& world) {
    const ScoreBook* book = ScoreBook::Of(world);
    return book ? book->WriteCount() : 0;
}

nlohmann::json DumpScores(const eng::World& w) {
    const ScoreBook* book = ScoreBook::Of(w);
    if (!book) return nullptr;
    nlohmann::json list = nlohmann::json::array();
    for (const ScoreEntry& g : book->Entries())
        list.push_back({{"score", g.score}, {"level", g.level}, {"lines", g.lines}, {"pieces", g.pieces},
                        {"seconds", static_cast<double>(g.millis) / 1000.0}, {"date", g.date}});
    return list;
}

nlohmann::json DumpStatistics(const eng::World& w) {
    const ScoreBook* book = ScoreBook::Of(w);
    if (!book) return nullptr;
    const PlayTotals& t = book->Totals();
    return {{"games", t.games}, {"lines", t.lines}, {"pieces", t.pieces},
            {"seconds", static_cast<double>(t.millis) / 1000.0}, {"bestLevel", t.bestLevel},
            {"averageScore", t.games > 0 ? nlohmann::json((t.scoreSum + t.games / 2) / t.games) : nlohmann::json()}};
}

// The services that Prepare adds are handed to the world, which owns them, so there is nothing to
// release here.
void Shutdown(eng::World&) {}

namespace {

// Finds the controller through its tag, and gives null both when no entity carries the tag and
// when the tagged entity has no GameController component. Callers treat that null as not being in
// the game scene.
GameController* Controller(eng::World& w) {
    eng::Entity* e = w.FindByTag("GameController");
    return e ? e->GetComponent<GameController>() : nullptr;
}

// Lists the grid coordinates of a piece's living cells. Destroyed cells are left out, so a piece
// of four cells that has lost one yields three entries, and an entry's index does not identify a
// particular cell.
nlohmann::json CellList(const Shape& s) {
    nlohmann::json cells = nlohmann::json::array();
    for (const eng::Entity* c : s.Cells()) {
        if (!c->alive()) continue;
        const eng::Vec3 p = c->Position();
        // A braced list becomes a JSON object only when each element is a pair starting with a
        // string. Two numbers therefore stay an array, giving entries such as [4, 17].
        cells.push_back({Vectorf::Cell(p.x), Vectorf::Cell(p.y)});
    }
    return cells;
}

}  // namespace

// Returns null without a controller. Otherwise every top-level key is written on each path, with
// null or an empty array standing for a missing part, so a reader can tell an absent component
// from a misspelled key.
nlohmann::json DumpGame(eng::World& w) {
    GameController* gc = Controller(w);
    if (!gc) return nullptr;
    nlohmann::json g;
    ScoreManager* sm = gc->scoreManager();
    // Both arms are spelled as json because the conditional needs one common type; the
    // default-constructed json is null.
    g["score"] = sm ? nlohmann::json(sm->score()) : nlohmann::json();
    g["level"] = sm ? nlohmann::json(sm->level) : nlohmann::json();
    g["lines"] = sm ? nlohmann::json(sm->lines()) : nlohmann::json();
    g["highscore"] = sm ? nlohmann::json(sm->highscore) : nlohmann::json();
    g["lasthscore"] = sm ? nlohmann::json(sm->lasthscore) : nlohmann::json();
    g["gameOver"] = gc->gameOver();
    g["paused"] = gc->isPaused;
    g["dropIntervalModded"] = gc->dropIntervalModded;
    Board* b = gc->board();
    g["completedRows"] = b ? nlohmann::json(b->completedRows) : nlohmann::json();
    if (Shape* s = gc->activeShape.get()) {
        const eng::Vec3 p = s->entity().Position();
        nlohmann::json a;
        a["name"] = s->entity().name();
        a["position"] = {p.x, p.y};
        a["scale"] = s->entity().LossyScale();
        a["cells"] = CellList(*s);
        // The reference cell supplies two values: its grid position and, from its Block component,
        // the rotation state. Without a reference cell both are null; with a cell that has no
        // Block, only the state is.
        if (eng::Entity* ref = s->rtobj.get()) {
            const eng::Vec3 rp = ref->Position();
            a["reference"] = {Vectorf::Cell(rp.x), Vectorf::Cell(rp.y)};
            Block* blk = ref->GetComponent<Block>();
            a["state"] = blk ? nlohmann::json(blk->activeblock) : nlohmann::json();
        } else {
            a["reference"] = nullptr;
            a["state"] = nullptr;
        }
        a["canRotate"] = s->canRotate;
        if (auto next = WalkPreview::NextReference(w)) a["nextReference"] = {static_cast<int>(next->x), static_cast<int>(next->y)};
        else a["nextReference"] = nullptr;
        a["currentposition"] = s->currentposition;
        g["active"] = a;
    } else {
        g["active"] = nullptr;
    }
    Ghost* gh = gc->ghost.get();
    // Null means there is no ghost copy at all. A copy that exists but is hidden still reports its
    // cells, with shown set to false.
    g["ghost"] = gh && gh->copy() ? nlohmann::json{{"cells", CellList(*gh->copy())}, {"shown", gh->shown()}} : nlohmann::json();
    Holder* h = gc->holder();
    // Three cases stay distinct: a held piece gives its name, an empty holder gives a null name
    // but still its canRelease flag, and no holder gives null for the whole entry.
    if (h && h->heldShape) g["hold"] = {{"name", h->heldShape->entity().name()}, {"canRelease", h->canRelease}};
    else if (h) g["hold"] = {{"name", nullptr}, {"canRelease", h->canRelease}};
    else g["hold"] = nullptr;
    nlohmann::json queue = nlohmann::json::array();
    if (Spawner* sp = gc->spawner())
        for (const auto& q : sp->queue()) queue.push_back(q ? nlohmann::json(q->entity().name()) : nlohmann::json());
    g["queue"] = queue;
    nlohmann::json grid = nlohmann::json::array();
    if (b)
        for (int y = b->height - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < b->width; ++x) row += b->At(x, y) ? '#' : '.';
            grid.push_back(row);
        }
    g["grid"] = grid;
    const Lesson* lesson = w.FindComponent<Lesson>();
    // step() counts from 0 and is negative when no step is active, which gives null. The dump
    // counts from 1, so step 0 of a lesson with five steps becomes step 1 of 5.
    g["lesson"] = lesson && lesson->step() >= 0 ? nlohmann::json{{"step", lesson->step() + 1}, {"of", lesson->steps.size()}}
                                                : nlohmann::json();
    return g;
}

nlohmann::json DumpMusic(eng::World& w) {
    // A scene without a SoundManager reports that nothing is playing, rather than null for the
    // whole record.
    if (SoundManager* sm = w.FindComponent<SoundManager>()) return sm->DumpMusic();
    return {{"playing", false}, {"clip", nullptr}, {"volume", nullptr}};
}

namespace {

// The registered component of a format, if it belongs to this world.
template <class C>
C* Registered(const eng::Ref<C>& instance, const eng::World& w) {
    // instance is static and so shared by all worlds in the process. The world comparison keeps
    // one world's dump from reporting a component that lives in another.
    C* c = instance.get();
    return c && &c->world() == &w ? c : nullptr;
}

// Separates null, meaning no component, from false, meaning the component says no. The pointer is
// only tested, never read. Arguments are evaluated before the call, so callers must guard the
// value themselves, as in ic && ic->IsAdLoaded().
nlohmann::json Flag(const void* component, bool value) { return component ? nlohmann::json(value) : nlohmann::json(); }

}  // namespace

nlohmann::json DumpAds(eng::World& w) {
    // The counts come from the local network, so a world that has only another kind of ad network
    // reports null.
    const auto* net = w.Service<eng::LocalAdNetwork>();
    if (!net) return nullptr;
    const eng::AdScreen screen = net->Screen();
    const auto banner = net->CountsOf(eng::AdFormat::Banner);
    const auto inter = net->CountsOf(eng::AdFormat::Interstitial);
    const auto reward = net->CountsOf(eng::AdFormat::Rewarded);
    const InterstitialVideoControl* ic = Registered(InterstitialVideoControl::instance, w);
    const RewardedVideoControl* rc = Registered(RewardedVideoControl::instance, w);
    const AdsControl* ads = w.FindComponent<AdsControl>();
    nlohmann::json d;
    d["banner"] = {{"live", net->LiveBanners()}, {"requests", banner.requests}, {"shown", screen.banner}};
    d["interstitial"] = {{"isAdLoaded", Flag(ic, ic && ic->IsAdLoaded())},
                         {"isReadyToShow", Flag(ic, ic && ic->IsReadyToShow())},
                         {"requests", inter.requests},
                         {"shows", inter.shows}};
    d["rewarded"] = {{"isAdLoaded", Flag(rc, rc && rc->IsAdLoaded())},
                     {"isShowVideoWhenLoad", Flag(rc, rc && rc->IsShowVideoWhenLoad())},
                     {"requests", reward.requests},
                     {"shows", reward.shows}};
    d["facade"] = {{"IsRewarded", Flag(ads, ads && ads->IsRewarded)},
                   {"IsRewardedVideoClosed", Flag(ads, ads && ads->IsRewardedVideoClosed)}};
    switch (screen.fullScreen) {
        case eng::FullScreenAd::Interstitial: d["onScreen"] = "interstitial"; break;
        case eng::FullScreenAd::Rewarded: d["onScreen"] = "rewarded"; break;
        case eng::FullScreenAd::None: d["onScreen"] = nullptr; break;
    }
    return d;
}

nlohmann::json DumpAnalytics(eng::World& w) {
    nlohmann::json list = nlohmann::json::array();
    if (const auto* analytics = w.Service<eng::Analytics>())
        for (const auto& e : analytics->Sent()) list.push_back(nlohmann::json::parse(eng::Analytics::Line(e)));
    return list;
}

// Replaces the active piece with a fresh copy of the named template, placed at the spawner. The
// spawner's queue is left as it is. The checks come before the first change, so an unknown name
// leaves the current piece in play.
std::string ScenarioSpawn(eng::World& w, const std::string& kind) {
    GameController* gc = Controller(w);
    Spawner* sp = w.FindComponent<Spawner>();
    if (!gc || !sp) return "spawn needs the game scene";
    Shape* templ = nullptr;
    // The spawner's own shapes are searched first. There is no early exit, so if two share a name
    // the later one is used.
    for (const auto& s : sp->allShapes)
        if (s && s->entity().name() == kind) templ = s.get();
    if (!templ)
        for (eng::Entity* e : w.entities())
            if (e->alive() && e->isTemplate() && !e->parent() && e->name() == kind) templ = e->GetComponent<Shape>();
    if (!templ) return "unknown piece template '" + kind + "'";
    // The old piece goes before activeShape is overwritten below, since that reference is how it
    // is reached here.
    if (Shape* old = gc->activeShape.get()) w.Destroy(&old->entity());
    eng::Entity* copy = w.Instantiate(templ->entity(), sp->entity().Position(), 0);
    gc->activeShape = copy->GetComponent<Shape>();
    // Reset comes last, when activeShape already refers to the new piece.
    if (gc->ghost) gc->ghost->Reset();
    return {};
}

std::string ScenarioCell(eng::World& w, int x, int y) {
    Board* b = w.FindComponent<Board>();
    if (!b) return "cell needs the game scene";
    // Joined by appending: GCC 12 at -O3 wrongly warns (-Werror=restrict) on a chain of
    // `"literal" + std::string` here.
    std::string place = "(";
    place += std::to_string(x);
    place += ", ";
    place += std::to_string(y);
    place += ")";
    if (!b->InGrid(x, y)) return place + " is outside the grid";
    if (b->At(x, y)) return place + " already holds a cell";
    eng::Entity* piece = w.CreateEntity("ScenarioCell");
    piece->SetPosition({static_cast<float>(x), static_cast<float>(y), 0});
    eng::Entity* cell = w.CreateEntity("Cell", piece);
    auto* pic = w.AddComponent<eng::SpriteRenderer>(*cell);
    pic->sprite = w.assets().Sprite("sprites/cell_white", w.log());
    pic->color = {0.6f, 0.6f, 0.65f, 1};
    pic->order = 10;
    w.AddComponent<eng::Body>(*cell);
    w.AddComponent<eng::BoxCollider>(*cell);
    b->StoreCell(*cell);
    return {};
}

std::string ScenarioMove(eng::World& w, int dx, int dy) {
    GameController* gc = Controller(w);
    if (!gc || !gc->activeShape) return "move needs an active piece";
    // Far beyond any board, a position no longer rounds to a whole cell (nor fits an int).
    constexpr double kFarthest = 100000;
    const eng::Vec3 at = gc->activeShape->entity().Position();
    if (std::abs(double(at.x) + dx) > kFarthest || std::abs(double(at.y) + dy) > kFarthest)
        return std::string("move ").append(std::to_string(dx)).append(" ").append(std::to_string(dy))
            .append(" takes the piece beyond ").append(std::to_string(static_cast<int>(kFarthest))).append(" cells");
    gc->activeShape->entity().Translate({static_cast<float>(dx), static_cast<float>(dy), 0});
    return {};
}

// Handles two actions, close and fail. The word matters only for fail, where exactly "on" makes
// loads fail and anything else, an empty word included, turns that off again.
std::string ScenarioAd(eng::World& w, const std::string& what, const std::string& word) {
    eng::LocalAdNetwork* net = w.Service<eng::LocalAdNetwork>();
    if (!net) return "'ad " + what + "' needs the local ad network";
    if (what == "close") {
        // Closing with no full-screen ad up is noted in the log but still counts as success, so a
        // scenario carries on.
        if (net->Screen().fullScreen == eng::FullScreenAd::None) w.log().Write("ad close: no full-screen ad on screen");
        net->Close();
        return {};
    }
    if (what == "fail") {
        net->SetFailLoads(word == "on");
        return {};
    }
    return "unknown ad action '" + what + "'";
}

void SetAdDelay(eng::World& w, double seconds) { LocalNetwork(w).SetLoadDelay(seconds); }
void OnFocusLost(eng::World& w) { PauseGame(w); }

void OnWindowFocusLost(eng::World& w) {
    WatchState* watch = WatchState::Of(w);
    if (!watch || !watch->watching) return OnFocusLost(w);
    if (!watch->ended && !watch->paused) {
        watch->paused = true;
        ShowWatch(w);
    }
}

void ShowWatch(eng::World& w) {
    if (WatchBar* bar = w.FindComponent<WatchBar>()) bar->Show();
}

void BeginWatch(eng::World& w) {
    if (AdsControl* ads = AdsControl::Instance(w)) ads->RemoveBanner();
}

void EndWatch(eng::World& w) {
    if (WatchState* state = WatchState::Of(w)) {
        const bool kept = state->kept;
        *state = WatchState();
        state->kept = kept;
    }
}

nlohmann::json DumpWatch(const eng::World& w) {
    const WatchState* state = WatchState::Of(w);
    if (!state) return nullptr;
    nlohmann::json d = {{"kept", state->kept}, {"watching", state->watching}};
    if (state->watching)
        d.update({{"speed", state->speed}, {"paused", state->paused}, {"ended", state->ended}, {"score", state->score}});
    return d;
}

bool GameInPlay(eng::World& w) {
    const GameController* gc = Controller(w);
    return gc && gc->started() && !gc->gameOver();
}

void PauseGame(eng::World& w) {
    if (GameController* gc = Controller(w); gc && !gc->isPaused && !gc->gameOver()) gc->TogglePause();
}

GamePhase Phase(eng::World& w) {
    const GameController* gc = Controller(w);
    if (!gc) return GamePhase::NoGame;
    if (gc->gameOver()) return GamePhase::Over;
    return gc->isPaused ? GamePhase::Paused : GamePhase::Playing;
}

}  // namespace game
