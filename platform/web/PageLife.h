#pragma once
// The page lives as a phone app does: when it is hidden (another app, the home button, the
// screen off) or Back is pressed, a game in play pauses at once; after every frame the page is
// told where the player is, so that it keeps the screen awake and a history entry for Back only
// while a game is played, and lets a new version of the site take over only when no game is on.
// The backend knows no game: the program hands it what pausing and the phase are.
#include <functional>
#include <string>

namespace web {

class PageLife {
public:
    struct Game {
        std::function<void()> pause;          // pauses a game in play, if any
        std::function<std::string()> phase;   // "none", "playing", "paused" or "over"
    };
    // What the page's calls (hidden, Back) act on, once the game is set up.
    static void Attach(Game game);
    // Tells the page when the game's phase changed in this frame.
    void AfterFrame();

private:
    std::string told_;
};

}  // namespace web
