#pragma once
// The page lives as a phone app does: when it is hidden (another app, the home button, the
// screen off) or Back is pressed, a game in play pauses at once; after every frame the page is
// told where the player is, so that it keeps the screen awake and a history entry for Back only
// while a game is played, and lets a new version of the site take over only when no game is on.
namespace eng {
class World;
}

namespace web {

class PageLife {
public:
    // The world the page's calls (hidden, Back) act on, once the game is set up.
    static void Attach(eng::World* world);
    // Tells the page when the game's phase changed in this frame.
    void AfterFrame(eng::World& world);

private:
    int told_ = -1;
};

}  // namespace web
