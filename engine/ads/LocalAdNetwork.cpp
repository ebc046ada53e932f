/*
 * Simulates an ad network on a clock that moves only in BeginFrame. Ad objects hold an id and a
 * weak pointer to the shared State; their loads and shows, like Close and Click, change State and
 * append Pending entries without calling a handler. BeginFrame advances the clock, queues a reward
 * that has come due, takes the due entries out of the queue and delivers them in order. Whether a
 * load succeeded is settled at that delivery. Screen and NextDueIn read the same State and leave
 * it unchanged.
 */
#include "engine/ads/LocalAdNetwork.h"

#include <algorithm>
#include <map>
#include <vector>

namespace eng {
namespace {

// Frame times add up in doubles (60 × 1/60 may fall short of 1 by a hair); a due time within
// this much counts as reached.
constexpr double kSlack = 1e-6;

// Our own house ads, served in turn.
const char* const kBannerAds[] = {"cellfall: one cell walks, the rows fall", "Beat your best: play a round today"};
const char* const kInterstitialAds[] = {"Five-cell pieces from level 3 on", "Hold a piece aside with the hold button"};
const char* const kRewardedAds[] = {"How to walk a cell around a piece", "Rows glow before they go"};
// The one house ad that is about the walk shows it.
AdPicture PictureOf(const std::string& text) {
    // Compares the words, so index 0 of kRewardedAds must stay the ad about the walk; reordering
    // the list would put the animation on another ad.
    return text == kRewardedAds[0] ? AdPicture::CellWalk : AdPicture::AppIcon;
}

// The values 0 to 2 index the three-element arrays counts and houseAd; another format needs both
// enlarged.
std::size_t Index(AdFormat f) { return static_cast<std::size_t>(f); }

}  // namespace

struct LocalAdNetwork::State {
    explicit State(const Device& d) : device(d) {}

    struct Ad {
        // Borrowed. Banners and interstitials remove their entry in Destroy, which their
        // destructors call; the rewarded object is owned by the network itself.
        AdObject* object = nullptr;
        AdFormat format = AdFormat::Banner;
        std::string unit;
        bool loaded = false;
        bool shown = false;          // banners only
        std::uint64_t loadToken = 0; // banner, interstitial: the load in flight; a new one replaces it
        std::string text;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
    };
    // One event or load answer waiting in the queue. It names its ad by id, so an entry whose
    // object is gone can be recognised instead of reaching a dead pointer.
    struct Pending {
        double due = 0;
        std::uint64_t seq = 0;
        std::uint64_t ad = 0;
        AdEvent event = AdEvent::Loaded;
        AdEventArgs args;
        bool loadAnswer = false;  // decided when it is delivered: loaded or failed
        std::uint64_t loadToken = 0;
    };

    // Read whenever a load is answered, so the device must outlive the network's last BeginFrame.
    const Device& device;
    double clock = 0;
    double delay = 1;
    bool failLoads = false;
    // All start at 1, which leaves 0 free to mean "nothing on screen" in onScreen and "no token"
    // in loadToken. Ids are not reused.
    std::uint64_t nextId = 1, nextSeq = 1, nextToken = 1;
    // Ordered by id, and ids grow, so walking it backwards meets the newest object first; Screen
    // and Click depend on that.
    std::map<std::uint64_t, Ad> ads;
    std::vector<Pending> queue;
    Counts counts[3];
    std::size_t houseAd[3] = {0, 0, 0};

    std::uint64_t onScreen = 0;
    FullScreenAd onScreenKind = FullScreenAd::None;
    // The words of the ad on screen, taken when it showed: a load answered meanwhile (the
    // rewarded object is shared) must not change the ad the player is watching.
    std::string onScreenText;
    double shownAt = 0;
    bool rewardSent = false;

    std::uint64_t Register(AdObject* object, AdFormat format, std::string unit) {
        const std::uint64_t id = nextId++;
        Ad& a = ads[id];
        a.object = object;
        a.format = format;
        a.unit = std::move(unit);
        return id;
    }
    bool Loaded(std::uint64_t id) const {
        auto it = ads.find(id);
        return it != ads.end() && it->second.loaded;
    }
    // Erasing an unknown id does nothing, so Destroy may be followed by the destructor's own call.
    // An ad destroyed while on screen leaves it without a Closed event, as its queued events go
    // too.
    void Unregister(std::uint64_t id) {
        ads.erase(id);
        std::erase_if(queue, [id](const Pending& p) { return p.ad == id; });
        if (onScreen == id) {
            onScreen = 0;
            onScreenKind = FullScreenAd::None;
        }
    }
    void Queue(std::uint64_t ad, AdEvent event, AdEventArgs args = {}) {
        Pending p;
        // Due at once, but delivered by the next BeginFrame: one that is already delivering has
        // taken its list and won't see this entry.
        p.due = clock;
        p.seq = nextSeq++;
        p.ad = ad;
        p.event = event;
        p.args = std::move(args);
        queue.push_back(std::move(p));
    }
    void Load(std::uint64_t id, bool replacesEarlier) {
        auto it = ads.find(id);
        if (it == ads.end()) return;
        ++counts[Index(it->second.format)].requests;
        Pending p;
        p.due = clock + delay;
        p.seq = nextSeq++;
        p.ad = id;
        p.loadAnswer = true;
        // A newer token makes the earlier load's answer stale. With a delay of 1, a load at clock
        // 2 (token 1, due 3) and another at 2.5 (token 2, due 3.5) give one answer, at 3.5; the
        // entry due at 3 is dropped silently.
        if (replacesEarlier) p.loadToken = it->second.loadToken = nextToken++;
        queue.push_back(std::move(p));
    }
    void ShowFullScreen(std::uint64_t id, FullScreenAd kind) {
        auto it = ads.find(id);
        if (it == ads.end()) return;
        ++counts[Index(it->second.format)].shows;
        // The show is already counted here, even when there is no loaded ad or another one covers
        // the screen.
        if (!it->second.loaded || onScreen != 0) return;
        it->second.loaded = false;  // a shown ad is used up
        onScreen = id;
        onScreenKind = kind;
        onScreenText = it->second.text;
        shownAt = clock;
        rewardSent = false;
        // Opening is queued before Started; both have the same due time, so their sequence numbers
        // keep this order.
        Queue(id, AdEvent::Opening);
        if (kind == FullScreenAd::Rewarded) Queue(id, AdEvent::Started);
    }
    void SendRewardIfEarned() {
        if (onScreenKind != FullScreenAd::Rewarded || rewardSent) return;
        // A video shown at clock 10 earns its reward once the clock reaches 15, within kSlack.
        // rewardSent then keeps later frames, and Close, from queueing it again.
        if (clock + kSlack < shownAt + kRewardSeconds) return;
        rewardSent = true;
        AdEventArgs args;
        args.reward = {"video", 1};
        Queue(onScreen, AdEvent::Rewarded, std::move(args));
    }
    // What a load's answer turns out to be, decided when it arrives.
    void Answer(Pending& p, Ad& ad) {
        // The first reason that applies is the one reported: offline, then the test switch, then
        // the id. A failure leaves `loaded` and `text` alone, so an ad loaded earlier can still be
        // shown.
        if (device.Network() == Reachability::NotReachable) {
            p.event = AdEvent::FailedToLoad;
            p.args.message = "network not reachable";
        } else if (failLoads) {
            p.event = AdEvent::FailedToLoad;
            p.args.message = "no ad to serve (loads are set to fail)";
        } else if (!ValidAdUnitId(ad.unit)) {
            p.event = AdEvent::FailedToLoad;
            p.args.message = "invalid ad unit id '" + ad.unit + "'";
        } else {
            p.event = AdEvent::Loaded;
            ad.loaded = true;
            ad.text = HouseAd(ad.format);
        }
    }
    std::string HouseAd(AdFormat f) {
        // The reference keeps the array type, which std::size needs. Each format has its own
        // counter, moved on by successful loads alone: with two ads it picks 0, 1, 0, 1.
        auto pick = [&](const auto& list) { return std::string(list[houseAd[Index(f)]++ % std::size(list)]); };
        switch (f) {
            case AdFormat::Banner: return pick(kBannerAds);
            case AdFormat::Interstitial: return pick(kInterstitialAds);
            case AdFormat::Rewarded: return pick(kRewardedAds);
        }
        return {};
    }
    void Deliver(Pending& p) {
        auto it = ads.find(p.ad);
        // Unregister clears the queue but not the list BeginFrame is working through, so an
        // earlier handler in this frame may have destroyed the ad.
        if (it == ads.end()) return;
        if (p.loadAnswer) {
            if (p.loadToken != it->second.loadToken) return;  // replaced by a later load
            Answer(p, it->second);
        }
        // Taken out before any handler runs: a handler may erase the entry, and `it` would then be
        // invalid.
        AdObject* object = it->second.object;
        for (const AdHandler& h : object->HandlersOf(p.event)) {
            // A handler may destroy the object (or a new one may take its address).
            auto now = ads.find(p.ad);
            if (now == ads.end() || now->second.object != object) return;
            h(*object, p.args);
        }
    }
};

namespace {

// A handle to one entry in State. Once the network is gone the weak pointer no longer locks, so
// calls do nothing and IsLoaded answers false.
class LocalBannerView final : public BannerView {
public:
    LocalBannerView(const std::shared_ptr<LocalAdNetwork::State>& s, const std::string& unit, AdSize size, AdPosition position)
        : state_(s) {
        id_ = s->Register(this, AdFormat::Banner, unit);
        s->ads[id_].size = size;
        s->ads[id_].position = position;
    }
    ~LocalBannerView() override { Destroy(); }
    void Load(const AdRequest&) override {
        if (auto s = state_.lock()) s->Load(id_, true);
    }
    void Show() override { SetShown(true); }
    void Hide() override { SetShown(false); }
    void Destroy() override {
        if (auto s = state_.lock()) s->Unregister(id_);
    }
    bool IsLoaded() const override {
        auto s = state_.lock();
        return s && s->Loaded(id_);
    }

private:
    void SetShown(bool on) {
        auto s = state_.lock();
        if (!s) return;
        if (auto it = s->ads.find(id_); it != s->ads.end()) {
            // Showing is remembered and counted even before an ad has loaded; the strip is then
            // empty until a load succeeds. Hiding isn't counted, and after Destroy neither has an
            // effect.
            if (on) ++s->counts[Index(AdFormat::Banner)].shows;
            it->second.shown = on;
        }
    }
    std::weak_ptr<LocalAdNetwork::State> state_;
    std::uint64_t id_ = 0;
};

// Same handle scheme as the banner view, but Show goes through the single full-screen slot, which
// it shares with the rewarded video.
class LocalInterstitial final : public InterstitialAd {
public:
    LocalInterstitial(const std::shared_ptr<LocalAdNetwork::State>& s, const std::string& unit) : state_(s) {
        id_ = s->Register(this, AdFormat::Interstitial, unit);
    }
    ~LocalInterstitial() override { Destroy(); }
    void Load(const AdRequest&) override {
        if (auto s = state_.lock()) s->Load(id_, true);
    }
    void Show() override {
        if (auto s = state_.lock()) s->ShowFullScreen(id_, FullScreenAd::Interstitial);
    }
    void Destroy() override {
        if (auto s = state_.lock()) s->Unregister(id_);
    }
    bool IsLoaded() const override {
        auto s = state_.lock();
        return s && s->Loaded(id_);
    }

private:
    std::weak_ptr<LocalAdNetwork::State> state_;
    std::uint64_t id_ = 0;
};

class LocalRewardedVideo final : public RewardedVideo {
public:
    explicit LocalRewardedVideo(const std::shared_ptr<LocalAdNetwork::State>& s) : state_(s) {
        // Registered without a unit; Load supplies one before it queues the request.
        id_ = s->Register(this, AdFormat::Rewarded, {});
    }
    void Load(const AdRequest&, const std::string& adUnitId) override {
        auto s = state_.lock();
        if (!s) return;
        s->ads[id_].unit = adUnitId;
        // With `false` both tokens stay 0 and match, so a later load doesn't cancel one in flight.
        s->Load(id_, false);
    }
    void Show() override {
        if (auto s = state_.lock()) s->ShowFullScreen(id_, FullScreenAd::Rewarded);
    }
    bool IsLoaded() const override {
        auto s = state_.lock();
        return s && s->Loaded(id_);
    }

private:
    std::weak_ptr<LocalAdNetwork::State> state_;
    std::uint64_t id_ = 0;
};

}  // namespace

// State must exist first, because the rewarded object registers itself there while it is being
// constructed.
LocalAdNetwork::LocalAdNetwork(const Device& device) : state_(std::make_shared<State>(device)) {
    rewarded_ = std::make_unique<LocalRewardedVideo>(state_);
}

LocalAdNetwork::~LocalAdNetwork() = default;

// Zero, negative and NaN all become 0, which still means an answer at the next BeginFrame. Loads
// already queued keep their due time.
void LocalAdNetwork::SetLoadDelay(double seconds) { state_->delay = seconds > 0 ? seconds : 0; }
double LocalAdNetwork::LoadDelay() const { return state_->delay; }
void LocalAdNetwork::SetFailLoads(bool on) { state_->failLoads = on; }
bool LocalAdNetwork::FailLoads() const { return state_->failLoads; }
LocalAdNetwork::Counts LocalAdNetwork::CountsOf(AdFormat format) const { return state_->counts[Index(format)]; }
double LocalAdNetwork::Clock() const { return state_->clock; }

int LocalAdNetwork::LiveBanners() const {
    return static_cast<int>(std::count_if(state_->ads.begin(), state_->ads.end(),
                                          [](const auto& kv) { return kv.second.format == AdFormat::Banner; }));
}

std::unique_ptr<BannerView> LocalAdNetwork::CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
    return std::make_unique<LocalBannerView>(state_, adUnitId, size, position);
}

std::unique_ptr<InterstitialAd> LocalAdNetwork::CreateInterstitial(const std::string& adUnitId) {
    return std::make_unique<LocalInterstitial>(state_, adUnitId);
}

RewardedVideo& LocalAdNetwork::SharedRewardedVideo() { return *rewarded_; }

AdScreen LocalAdNetwork::Screen() const {
    const State& s = *state_;
    AdScreen out;
    out.fullScreen = s.onScreenKind;
    if (s.onScreen != 0) {
        out.fullScreenText = s.onScreenText;
        out.fullScreenPicture = PictureOf(s.onScreenText);
    }
    if (s.onScreenKind == FullScreenAd::Rewarded) {
        out.rewardEarned = s.rewardSent;
        // For a video shown at clock 10, a clock of 12.5 gives 10 + 5 - 12.5 = 2.5 seconds left.
        out.rewardCountdown = s.rewardSent ? 0 : std::max(0.0, s.shownAt + kRewardSeconds - s.clock);
    }
    // The newest shown banner is the one on top.
    for (auto it = s.ads.rbegin(); it != s.ads.rend(); ++it) {
        const State::Ad& a = it->second;
        if (a.format != AdFormat::Banner || !a.shown) continue;
        out.banner = true;
        out.bannerLoaded = a.loaded;
        out.bannerText = a.loaded ? a.text : std::string();
        out.bannerSize = a.size;
        out.bannerPosition = a.position;
        break;
    }
    return out;
}

void LocalAdNetwork::Close() {
    State& s = *state_;
    if (!s.onScreen) return;
    // Has to run before the screen is reset, since it reads onScreen and onScreenKind; it also
    // puts Rewarded ahead of Closed. Closing before the time is up earns nothing.
    s.SendRewardIfEarned();
    const std::uint64_t id = s.onScreen;
    s.onScreen = 0;
    s.onScreenKind = FullScreenAd::None;
    s.Queue(id, AdEvent::Closed);
}

void LocalAdNetwork::Click() {
    State& s = *state_;
    // The full-screen ad stays up after the tap; Close is what takes it down.
    if (s.onScreen) return s.Queue(s.onScreen, AdEvent::LeftApplication);
    for (auto it = s.ads.rbegin(); it != s.ads.rend(); ++it)
        if (it->second.format == AdFormat::Banner && it->second.shown) return s.Queue(it->first, AdEvent::LeftApplication);
}

std::optional<double> LocalAdNetwork::NextDueIn() const {
    const State& s = *state_;
    if (s.onScreen != 0) return 0.0;
    std::optional<double> soonest;
    // The smallest wait wins: at clock 2.5, entries due at 3 and 3.5 give 0.5. An empty queue
    // leaves `soonest` unset, so the answer is nullopt.
    for (const State::Pending& p : s.queue) soonest = std::min(soonest.value_or(p.due - s.clock), p.due - s.clock);
    if (soonest) return std::max(0.0, *soonest);
    return std::nullopt;
}

bool LocalAdNetwork::BeginFrame(double unscaledSeconds) {
    State& s = *state_;
    // Zero or negative time is ignored, so the clock can't run backwards.
    if (unscaledSeconds > 0) s.clock += unscaledSeconds;
    // After the clock has moved and before the due entries are collected, so a reward is delivered
    // in the frame that earns it.
    s.SendRewardIfEarned();
    // Due entries move to a list of their own because handlers may load, show or destroy ads,
    // which changes s.queue during delivery.
    std::vector<State::Pending> due;
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->due <= s.clock + kSlack) {
            due.push_back(std::move(*it));
            it = s.queue.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const State::Pending& a, const State::Pending& b) {
        // Due time decides before sequence: a load asked at 0.5 with a delay of 1 is due at 1.5,
        // so an event queued later, at 1.2, still goes first. Equal times fall back to the order
        // queued.
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (State::Pending& p : due) s.Deliver(p);
    // Read after delivery, so an ad that a handler has just shown or closed already counts for
    // this frame.
    return s.onScreen != 0;
}

}  // namespace eng
