#include "app/FrameWait.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "app/FrameStep.h"

namespace app {
namespace {

// How long before a due time the wait leaves the event queue for the precise sleep: the queue's
// timeout is in whole milliseconds and may end up to one late.
constexpr double kPreciseStretch = 0.002;

// Sleeps until `until` to within the scheduler's wake-up time.
void SleepUntil(double until) {
    for (;;) {
        const double left = until - Now();
        if (left <= 0) return;
        timespec t{};
        t.tv_sec = static_cast<time_t>(left);
        t.tv_nsec = static_cast<long>((left - static_cast<double>(t.tv_sec)) * 1e9);
        if (t.tv_sec == 0 && t.tv_nsec == 0) return;
        if (nanosleep(&t, nullptr) != 0 && errno != EINTR) return;
    }
}

// Blocks on the event queue until an event is waiting (true) or `until` comes, to within two
// milliseconds before it (false); nullopt waits for an event alone.
bool WaitForEventUntil(std::optional<double> until) {
    if (!until) return SDL_WaitEventTimeout(nullptr, -1) == 1;
    for (bool waited = false;; waited = true) {
        const double ms = std::floor((*until - Now()) * 1000);
        // The queue counts its timeout on a millisecond tick, so a wait often ends up to two
        // milliseconds short; that is near enough, where waiting out the rest would wake the
        // process a second time (for every step of the menu's star).
        if (ms < (waited ? 2 : 1)) return false;
        if (SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)) == 1) return true;
    }
}

bool PressWaiting() {
    SDL_Event waiting[64];
    const int n = SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_FINGERDOWN);
    for (int i = 0; i < n; ++i)
        if (IsPress(waiting[i])) return true;
    return false;
}

// The player wants out (the close button, SIGTERM or SIGINT, which SDL turns into a quit event):
// whatever the frame's due time, the wait ends, so that a far one never makes the window deaf.
bool QuitWaiting() {
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
    SDL_Event waiting[16];
    const int n = SDL_PeepEvents(waiting, 16, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < n; ++i)
        if (waiting[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
    return false;
}

// Waits until a press is waiting (its time), a quit is (`quit` set), or `until` comes (nullopt).
// Other events (the mouse moving, the window's own) do not end the wait; while one waits unread,
// the queue no longer blocks, so the rest of this wait looks again every millisecond.
std::optional<double> WaitForPressUntil(double until, bool& quit) {
    for (;;) {
        if ((quit = QuitWaiting())) return std::nullopt;
        if (PressWaiting()) return Now();
        if (!WaitForEventUntil(until)) return std::nullopt;
        if ((quit = QuitWaiting())) return std::nullopt;
        if (PressWaiting()) return Now();
        SleepUntil(std::min(Now() + 0.001, until));
        SDL_PumpEvents();
    }
}

// A frame may run before its due time only while the one before it was due by now.
bool MayRunEarly(const FrameStep& step, double now) { return step.NextDue() - step.Period() <= now; }

}  // namespace

FrameWake WaitForNextFrame(FrameStep& step, std::optional<double> also) {
    FrameWake w;
    std::optional<double> wake = step.WakeTime();
    w.due = step.NextDue();
    if (also) {
        // The other chore waits for the frame due at or after its time: woken between two due
        // times, the loop would run the one due just before it late.
        const double period = step.Period();
        const double at = *also <= w.due ? w.due : w.due + std::ceil((*also - w.due) / period - 1e-9) * period;
        wake = wake ? std::min(*wake, at) : at;
    }
    w.idle = !wake || *wake > w.due + step.Period() / 2;
    if (w.idle) {
        // Nothing moves: block until something comes or the idle time ends, then run the frames
        // skipped meanwhile, up to the one due then. An idle time that ran out starts its frame
        // straight from the queue, up to two of its milliseconds before the due time: the precise
        // sleep would wake the process once more for every step of an idle screen (the menu's
        // star), for a moment no one sees on a screen that had nothing to show before.
        if (WaitForEventUntil(wake)) w.event = Now();
        w.caughtUp = step.CatchUp(w.event ? *w.event : *wake);
        w.due = step.NextDue();
        if (!w.event) {
            w.woke = Now();
            w.looked = true;
            return w;
        }
    }
    w.input = WaitForPressUntil(w.due - kPreciseStretch, w.quit);
    if (!w.quit && (!w.input || !MayRunEarly(step, Now()))) SleepUntil(w.due);
    w.woke = Now();
    return w;
}

}  // namespace app
