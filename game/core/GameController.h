#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/input/CachedButton.h"
#include "engine/ui/Ui.h"
#include "game/core/GameSounds.h"
#include "game/core/PressBuffer.h"

namespace eng {
struct AudioClip;
}

namespace game {

class Board;
class Spawner;
class Shape;
class Ghost;
class Holder;
class JoyButton;
class ScoreManager;
class ParticlePlayer;
class IconToggle;

// The store-page address, shared by the rate buttons of the game and the menu.
struct AppURL {
    static const std::string& ANDROID();
    // The package identifier is a setting; this is what the address is built from.
    static void SetPackage(const std::string& packageId);
};

// The game scene's controller: input, gravity, landing, game over, pause, hold and rotation.
class GameController final : public eng::Component {
public:
    enum class Direction : int { none = 0, left = 1, right = 2, up = 3, down = 4 };

    eng::Ref<Shape> activeShape;
    eng::Ref<Ghost> ghost;
    eng::Ref<JoyButton> joybutton;
    float dropInterval = 0.6f;
    float dropIntervalModded = 0.6f;
    float keyRepeatRateLeftRight = 0.1f;
    float keyRepeatRateDown = 0.05f;
    float keyRepeatRateRotate = 0.05f;
    float swipeRepeatRateLeftRight = 0.25f;
    float swipeRepeatRateDown = 0.05f;
    eng::Ref<eng::Entity> pausePanel;
    eng::Ref<eng::Entity> gameOverPanel;
    eng::Ref<IconToggle> rotateIconToggle;
    eng::Ref<ParticlePlayer> gameOverFx;
    bool isPaused = false;
    eng::Ref<eng::Entity> downPanel, rightPanel, leftPanel, rotatePanel;
    eng::Ref<eng::Entity> cupbest;
    // Tells for a few seconds what a rewarded video granted, or that it granted nothing.
    eng::Ref<eng::Label> rewardText;
    // A line on the game-over panel: why "Keep your score" brought no new game.
    eng::Ref<eng::Label> overNote;
    std::string noVideoText = "Offline: no video can be shown now";
    std::string noRewardText = "Video closed early: no reward";
    std::string rateText = "Rate cellfall where you got it: thanks!";  // where no store page opens

    // What a game that ended hands on to the next through a watched rewarded video: the board
    // starts empty, the rest carries on.
    struct Carry {
        int score = 0;
        int level = 1;
        int lines = 0;
        float dropIntervalModded = 0.6f;
    };
    Carry Carried() const;
    // A video watched to its end reaches the game that RestartReward then loaded; a video closed
    // early leaves the ended game on its panel.
    void TakeReward(const Carry& carry);
    void NoReward();
    // How many times this game took what an ended one carried (its score then jumps).
    int rewardsTaken() const { return rewardsTaken_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;

    void PlayerInput();
    void MoveRight();
    void MoveLeft();
    void MoveDown();
    void MoveDownSpeed();
    // One press: the piece falls to where the ghost shows it and lands at once.
    void HardDrop();
    void LandShape();
    void GameOver();
    eng::Routine GameOverRoutine();
    void PlaySound(const eng::AudioClip* clip, float volumeMultiplier);
    // The scene's clip for `effect`; none without a sound manager.
    const eng::AudioClip* Clip(GameSounds::Effect effect) const;
    void SwipeHandler(eng::Vec2 swipeMovement);
    void SwipeEndHandler(eng::Vec2 swipeMovement);
    static Direction GetDirection(eng::Vec2 swipeMovement);
    void TogglePause();
    void Hold();
    void Turn();
    void Rotate() {}
    void ToggleRotationDirection() {}
    void HomeButton();
    void HomeButtonReward();
    void Restart();
    void RestartReward();
    void RateButton();

    static float DropIntervalForLevel(int level);

    // Held keyboard and pad arrows: the first repeat comes after the delay, later ones after the
    // interval. Both are the player's settings in the store, in milliseconds; 0 or none means the
    // default (170 ms, and the scene's keyRepeatRateLeftRight); any other value outside a range
    // counts as its nearest end, as the settings panel shows it.
    static constexpr const char* kRepeatDelayKey = "set_repeat_delay_ms";
    static constexpr const char* kRepeatIntervalKey = "set_repeat_interval_ms";
    static constexpr int kDefaultRepeatDelayMs = 170;
    static constexpr int kRepeatDelayLowMs = 100, kRepeatDelayHighMs = 400;
    static constexpr int kRepeatIntervalLowMs = 30, kRepeatIntervalHighMs = 200;
    float RepeatDelay() const;
    float RepeatInterval() const;

    bool gameOver() const { return gameOver_; }
    Board* board() const;
    Spawner* spawner() const;
    Holder* holder() const;
    ScoreManager* scoreManager() const;
    // The scene's sounds (its sound manager), found by kind at start-up.
    GameSounds* soundManager() const;

private:
    void MoveSideways(int dx);
    // A kept press (or a held repeat) moves sideways; the next repeat waits as a key's should.
    void KeyMoveSideways(int dx, bool pressed);
    // Lets go of whatever was pressed or announced while the game stood still.
    void ForgetPausedInput();
    bool Growing() const;
    void StartRewardText(std::string text);
    void TellOnPanel(const std::string& text);
    eng::Routine ShowRewardText(std::string text);
    eng::RoutineId rewardTextRoutine_ = 0;
    int rewardsTaken_ = 0;
    eng::Ref<Board> gameBoard_;
    eng::Ref<Spawner> spawner_;
    eng::Ref<Holder> holder_;
    eng::Ref<eng::Entity> BlockControl_;
    std::string sceneName_;
    eng::Ref<eng::Entity> spawner0_, spawner1_, spawner2_;
    eng::Ref<GameSounds> soundManager_;
    eng::Ref<ScoreManager> scoreManager_;
    float timeToDrop_ = 0;
    float timeToNextKeyLeftRight_ = 0;
    float timeToNextKeyDown_ = 0;
    float timeToNextKeyRotate_ = 0;
    float timeToNextSwipeLeftRight_ = 0;
    float timeToNextSwipeDown_ = 0;
    bool gameOver_ = false;
    Direction swipeDirection_ = Direction::none;
    Direction swipeEndDirection_ = Direction::none;
    PressBuffer presses_;
    eng::CachedButton rotate_{"Rotate"};
    // A touch that was down in the paused time: its swipes count for nothing until it ends.
    bool touchFromPause_ = false;
};

}  // namespace game
