#include "game/core/GameController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/ads/AdsControl.h"
#include "game/core/Board.h"
#include "game/core/CellWalk.h"
#include "game/core/GameSounds.h"
#include "game/core/Ghost.h"
#include "game/core/Haptics.h"
#include "game/core/Holder.h"
#include "game/core/ParticlePlayer.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"
#include "game/core/Vectorf.h"
#include "game/input/JoyButton.h"
#include "game/input/TouchController.h"

namespace game {

namespace {
// The string is built at the first call and shared from then on: SetPackage writes through this
// reference, so a reference handed out earlier by ANDROID shows the new package too.
std::string& PackageAddress() {
    static std::string address = "market://details?id=com.cellfall.game";
    return address;
}
// An unset reference is skipped, so a scene may leave out a panel.
void Show(eng::Ref<eng::Entity>& e, bool on) {
    if (e) e->SetActive(on);
}
}  // namespace

const std::string& AppURL::ANDROID() { return PackageAddress(); }
void AppURL::SetPackage(const std::string& packageId) { PackageAddress() = "market://details?id=" + packageId; }

Board* GameController::board() const { return gameBoard_.get(); }
Spawner* GameController::spawner() const { return spawner_.get(); }
Holder* GameController::holder() const { return holder_.get(); }
ScoreManager* GameController::scoreManager() const { return scoreManager_.get(); }
GameSounds* GameController::soundManager() const { return soundManager_.get(); }

float GameController::DropIntervalForLevel(int level) {
    // As the designers set it; not monotonic on purpose.
    static constexpr float kIntervals[] = {0.6f, 0.275f, 0.2f, 0.15f, 0.17f, 0.15f, 0.17f, 0.15f, 0.13f, 0.15f};
    // Levels count from 1 and the table from 0: level 1 gives 0.6 s, level 5 gives 0.17 s, and
    // level 0 or 11 falls outside the table and gives 0.18 s.
    return level >= 1 && level <= 10 ? kIntervals[level - 1] : 0.18f;
}

// The subscriptions carry a pointer to this controller, so OnDisable must take back exactly the
// same pairs. Otherwise swipes would go on reaching a controller that is switched off.
void GameController::OnEnable() {
    TouchController::SubscribeSwipe(this, &GameController::SwipeHandler);
    TouchController::SubscribeSwipeEnd(this, &GameController::SwipeEndHandler);
}

void GameController::OnDisable() {
    TouchController::UnsubscribeSwipe(this, &GameController::SwipeHandler);
    TouchController::UnsubscribeSwipeEnd(this, &GameController::SwipeEndHandler);
}

void GameController::OnStart() {
    eng::World& w = world();
    sceneName_ = w.SceneName();
    if (AdsControl* ads = AdsControl::Instance(w)) {
        ads->ShowInterstitial();
        ads->ShowInterstitial();
    }
    gameBoard_ = w.FindComponent<Board>();
    spawner_ = w.FindComponent<Spawner>();
    spawner0_ = w.FindByTag("Spawner");
    spawner1_ = w.FindByTag("Spawner1");
    spawner2_ = w.FindByTag("Spawner2");
    Show(cupbest, false);
    joybutton = w.FindComponent<JoyButton>();
    ghost = w.FindComponent<Ghost>();
    holder_ = w.FindComponent<Holder>();
    soundManager_ = w.FindComponentOfKind<GameSounds>();
    scoreManager_ = w.FindComponent<ScoreManager>();

    const float now = w.Time();
    timeToNextKeyLeftRight_ = now + keyRepeatRateLeftRight;
    timeToNextKeyRotate_ = now + keyRepeatRateRotate;
    timeToNextKeyDown_ = now + keyRepeatRateDown;

    if (Spawner* s = spawner_.get()) {
        if (!activeShape) activeShape = s->SpawnShape();
        s->entity().SetPosition(Vectorf::Round(s->entity().Position()));
    }
    Show(gameOverPanel, false);
    Show(pausePanel, false);
    dropIntervalModded = dropInterval;
    // A game started above level 1 falls at that level's pace from its first piece.
    if (const ScoreManager* sm = scoreManager_.get(); sm && sm->level > 1) dropIntervalModded = DropIntervalForLevel(sm->level);
}

void GameController::OnFrame() {
    // A finger that was down in the paused time is done with once it is lifted (or cancelled).
    if (touchFromPause_ && !isPaused && world().input().TouchCount() == 0) touchFromPause_ = false;
    // Ends the frame's work before PlayerInput, so after this line the moves can rely on a board,
    // a spawner, a piece and both managers. It is also what stops play once gameOver_ is set.
    if (!gameBoard_ || !spawner_ || !activeShape || gameOver_ || !soundManager_ || !scoreManager_) return;
    PlayerInput();
    // Gravity's next step, or the next frame for a kept press: a window may sleep until then.
    world().DueAt(presses_.AnyPending() ? world().TimeExact() : timeToDrop_);
}

void GameController::OnAfterFrame() {
    // Drawn after the frame's moves, so the ghost follows the place the piece ended up in, not the
    // one it started from.
    if (ghost) ghost->DrawGhost(activeShape.get(), gameBoard_.get());
}

float GameController::RepeatDelay() const {
    const int ms = world().store().Get(kRepeatDelayKey, 0);
    return static_cast<float>(ms != 0 ? std::clamp(ms, kRepeatDelayLowMs, kRepeatDelayHighMs) : kDefaultRepeatDelayMs) / 1000.0f;
}

float GameController::RepeatInterval() const {
    const int ms = world().store().Get(kRepeatIntervalKey, 0);
    return ms != 0 ? static_cast<float>(std::clamp(ms, kRepeatIntervalLowMs, kRepeatIntervalHighMs)) / 1000.0f
                   : keyRepeatRateLeftRight;
}

// One action a frame, in a fixed order of tests. A press whose frame an earlier test took is kept
// and served by the first frame in which nothing earlier acts (PressBuffer). While paused only the
// pause itself is served: the game behind the panel stands still.
void GameController::PlayerInput() {
    if (!gameBoard_ || !spawner_) return;
    const eng::Input& in = world().input();
    const float now = world().Time();
    presses_.Frame(in, world().Frame());
    if (isPaused) {
        // Read before ForgetPausedInput, which drops the pending presses and with them the one
        // that ends the pause.
        const bool unpause = presses_.Pending("Pause");
        ForgetPausedInput();
        if (unpause) TogglePause();
        return;
    }
    // Takes a press out of the buffer only when its turn in the chain below comes. If an earlier
    // test wins the frame, this is not called and the press stays pending.
    auto keptPress = [this](PressBuffer::KeptButton button) {
        if (!presses_.Pending(button)) return false;
        presses_.Served(button);
        return true;
    };
    // Both flags are read before Served is called, since KeyMoveSideways needs to know whether
    // this was a new press or a held key. With both keys pressed, right is served first and left
    // stays pending for a later frame.
    const bool rightPressed = presses_.Pending("MoveRight");
    const bool leftPressed = presses_.Pending("MoveLeft");
    if ((presses_.Held("MoveRight") && now > timeToNextKeyLeftRight_) || rightPressed) {
        presses_.Served("MoveRight");
        KeyMoveSideways(1, rightPressed);
    } else if ((presses_.Held("MoveLeft") && now > timeToNextKeyLeftRight_) || leftPressed) {
        presses_.Served("MoveLeft");
        KeyMoveSideways(-1, leftPressed);
    } else if (rotate_.Pressed(in)) {
        // The frame is spent: gravity and the later tests wait for the next one.
    } else if ((presses_.Held("MoveDown") && now > timeToNextKeyDown_) || now > timeToDrop_) {
        // Serves a held down key and gravity alike. MoveDown sets both due times again, so a key
        // step also puts off the next gravity step by a full interval.
        MoveDown();
    } else if ((swipeDirection_ == Direction::right && now > timeToNextSwipeLeftRight_) || swipeEndDirection_ == Direction::right) {
        // The end of a swipe moves the piece at once, while a swipe still under way waits for its
        // repeat time. Clearing both directions makes one gesture event give one step.
        MoveRight();
        swipeDirection_ = swipeEndDirection_ = Direction::none;
    } else if ((swipeDirection_ == Direction::left && now > timeToNextSwipeLeftRight_) || swipeEndDirection_ == Direction::left) {
        MoveLeft();
        swipeDirection_ = swipeEndDirection_ = Direction::none;
    } else if (swipeEndDirection_ == Direction::up) {
        // An upward swipe moves nothing; it is only used up here, and takes the frame with it.
        swipeEndDirection_ = Direction::none;
    } else if (swipeDirection_ == Direction::down && now > timeToNextSwipeDown_) {
        MoveDown();
        swipeDirection_ = Direction::none;
    } else if (keptPress("Pause")) {
        TogglePause();
    } else if (keptPress("HardDrop")) {
        HardDrop();
    } else if (joybutton && joybutton->Pressed) {
        // Reads the button's state, not a kept press, so it acts again in later frames for as long
        // as Pressed stays true.
        MoveDownSpeed();
    } else if (keptPress("Hold")) {
        Hold();
    }
}

void GameController::KeyMoveSideways(int dx, bool pressed) {
    MoveSideways(dx);
    // Must follow MoveSideways, which sets the same due time to the plain repeat rate. A press at
    // time 10 with a delay of 0.2 s repeats after 10.2; from then on each repeat waits only
    // RepeatInterval.
    timeToNextKeyLeftRight_ = world().Time() + (pressed ? RepeatDelay() : RepeatInterval());
}

// Runs in each paused frame and at both ends of a pause, so nothing pressed or swiped meanwhile
// acts on the piece afterwards.
void GameController::ForgetPausedInput() {
    const eng::Input& in = world().input();
    presses_.ForgetAll(in);
    swipeDirection_ = swipeEndDirection_ = Direction::none;
    // Marks a finger that is down now, such as one on a pause button. The swipe handlers ignore
    // touches until OnFrame sees no finger left after the pause.
    if (in.TouchCount() > 0) touchFromPause_ = true;
    if (joybutton) joybutton->Pressed = false;
    // The rotation acts in fixed steps, which stand still while paused: a press made meanwhile
    // would otherwise turn the piece at the first step after the pause.
    world().input().ForgetFixedPresses();
}

// A piece below full scale counts as still growing; HardDrop refuses to land it.
bool GameController::Growing() const {
    const Shape* s = activeShape.get();
    return s && s->entity().localScale() < 1.0f;
}

void GameController::MoveRight() { MoveSideways(1); }
void GameController::MoveLeft() { MoveSideways(-1); }

void GameController::MoveSideways(int dx) {
    Shape* s = activeShape.get();
    if (!s || isPaused) return;
    if (dx > 0) s->MoveRight();
    else s->MoveLeft();
    const float now = world().Time();
    timeToNextKeyLeftRight_ = now + keyRepeatRateLeftRight;
    timeToNextSwipeLeftRight_ = now + swipeRepeatRateLeftRight;
    if (gameBoard_->IsValidPosition(*s)) {
        PlaySound(Clip(GameSounds::Effect::Move), 1);
        return;
    }
    if (dx > 0) s->MoveLeft();
    else s->MoveRight();
    PlaySound(Clip(GameSounds::Effect::Error), 0.5f);
}

// A step that fails leaves the piece one row too low, overlapping a landed cell or the floor.
// LandShape and GameOver both begin with MoveUp to undo that, so neither may be called for a piece
// in a valid place.
void GameController::MoveDown() {
    if (isPaused) return;
    const float now = world().Time();
    timeToDrop_ = now + dropIntervalModded;
    timeToNextKeyDown_ = now + keyRepeatRateDown;
    timeToNextSwipeDown_ = now + swipeRepeatRateDown;
    Shape* s = activeShape.get();
    if (!s) return;
    s->MoveDown();
    if (gameBoard_->IsValidPosition(*s)) return;
    // Tested while the piece is still in the refused row. With a height of 30 and a header of 8
    // the limit is row 22: one living cell at 22 or higher there ends the game.
    if (gameBoard_->IsOverLimit(*s)) GameOver();
    else LandShape();
}

void GameController::MoveDownSpeed() {
    if (isPaused) return;
    const float now = world().Time();
    timeToDrop_ = 0.00001f;
    timeToNextKeyDown_ = now + keyRepeatRateDown;
    timeToNextSwipeDown_ = now + swipeRepeatRateDown;
    Shape* s = activeShape.get();
    if (!s) return;
    s->MoveDownSpeed();
    const bool valid = gameBoard_->IsValidPosition(*s);
    PlaySound(Clip(valid ? GameSounds::Effect::MoveDown : GameSounds::Effect::Error), 1);
    if (valid) return;
    if (gameBoard_->IsOverLimit(*s)) {
        GameOver();
        return;
    }
    LandShape();
}

void GameController::HardDrop() {
    Shape* s = activeShape.get();
    if (!s || isPaused || gameOver_ || !gameBoard_ || !spawner_) return;
    // A growing piece is put back at the spawn point after every frame; landing it now would
    // leave the board holding cells that are drawn elsewhere.
    if (Growing()) {
        PlaySound(Clip(GameSounds::Effect::Error), 1);
        return;
    }
    const float now = world().Time();
    timeToDrop_ = now + dropIntervalModded;
    timeToNextKeyDown_ = now + keyRepeatRateDown;
    timeToNextSwipeDown_ = now + swipeRepeatRateDown;
    // The floor ends the fall; the bound only guards against a board that has none.
    const int rows = gameBoard_->height + 2;
    for (int i = 0; i < rows; ++i) {
        s->MoveDownSpeed();
        if (!gameBoard_->IsValidPosition(*s)) break;
    }
    PlaySound(Clip(GameSounds::Effect::MoveDown), 1);
    if (gameBoard_->IsOverLimit(*s)) GameOver();
    else LandShape();
}

void GameController::LandShape() {
    const float now = world().Time();
    timeToNextKeyLeftRight_ = now;
    timeToNextKeyRotate_ = now;
    timeToNextKeyDown_ = now;
    Shape* s = activeShape.get();
    if (s) s->MoveUp();
    gameBoard_->StoreShapeInGrid(s);
    if (scoreManager_) scoreManager_->CountPiece();
    if (ghost) ghost->Reset();
    if (holder_) holder_->canRelease = true;
    // However the piece came down (a fast-drop step or the gravity step between two), a button
    // still held does not fast-drop the next one: it must be pressed anew.
    if (joybutton) joybutton->Pressed = false;
    activeShape = spawner_->SpawnShape();
    gameBoard_->StartRoutine(gameBoard_->ClearAllRows());
    PlaySound(Clip(GameSounds::Effect::Drop), 0.75f);
    const int n = gameBoard_->completedRows;
    if (n < 1) {
        Feel(world(), Haptic::Landing);
        return;
    }
    scoreManager_->ScoreLines(n);
    Feel(world(), scoreManager_->didLevelUp ? Haptic::LevelUp : Haptic::Clear);
    if (scoreManager_->didLevelUp) {
        PlaySound(Clip(GameSounds::Effect::LevelUpVoice), 1);
        dropIntervalModded = DropIntervalForLevel(scoreManager_->level);
    } else if (n >= 2 && soundManager_) {
        PlaySound(soundManager_->RowsVoice(), 1);
    }
    PlaySound(Clip(GameSounds::Effect::ClearRow), 1);
}

void GameController::GameOver() {
    if (scoreManager_) scoreManager_->StopClock();
    if (Shape* s = activeShape.get()) s->MoveUp();
    StartRoutine(GameOverRoutine());
    PlaySound(Clip(GameSounds::Effect::GameOver), 5);
    Feel(world(), Haptic::GameOver);
    if (scoreManager_) {
        if (scoreManager_->scoreText && scoreManager_->scoreText1) scoreManager_->scoreText1->text = scoreManager_->scoreText->text;
        if (scoreManager_->hscoreText && scoreManager_->hscoreText1) scoreManager_->hscoreText1->text = scoreManager_->hscoreText->text;
    }
    Show(rightPanel, false);
    Show(downPanel, false);
    Show(rotatePanel, false);
    Show(leftPanel, false);
    if (scoreManager_) {
        if (scoreManager_->scoreText) scoreManager_->scoreText->SetEnabled(false);
        if (scoreManager_->hscoreText) scoreManager_->hscoreText->SetEnabled(false);
        if (scoreManager_->lasthscore < scoreManager_->highscore) {
            Show(cupbest, true);
            PlaySound(Clip(GameSounds::Effect::BestScore), 5);
        }
    }
    gameOver_ = true;
}

eng::Routine GameController::GameOverRoutine() {
    if (gameOverFx) gameOverFx->Play();
    co_await eng::WaitSeconds{1.5f};
    Show(gameOverPanel, true);
}

const eng::AudioClip* GameController::Clip(GameSounds::Effect effect) const {
    return soundManager_ ? soundManager_->EffectClip(effect) : nullptr;
}

void GameController::PlaySound(const eng::AudioClip* clip, float volumeMultiplier) {
    if (!clip || !soundManager_ || !soundManager_->EffectsOn()) return;
    const float v = soundManager_->EffectVolume(volumeMultiplier);
    eng::Entity* cam = world().FindByTag("MainCamera");
    world().PlayEffect(clip, v, cam ? cam->Position() : eng::Vec3{});
}

// While paused, and for a touch that was down in the paused time, swipes count for nothing.
void GameController::SwipeHandler(eng::Vec2 v) {
    if (isPaused || touchFromPause_) return;
    // Only remembered here; PlayerInput acts on it in a later test, and a newer swipe replaces one
    // not yet used.
    swipeDirection_ = GetDirection(v);
}

void GameController::SwipeEndHandler(eng::Vec2 v) {
    if (isPaused || touchFromPause_) return;
    swipeEndDirection_ = GetDirection(v);
}

// The longer axis decides, and a tie goes to the vertical: (-5, 2) is left, (3, 3) is up, and a
// swipe of no length is up as well.
GameController::Direction GameController::GetDirection(eng::Vec2 v) {
    if (std::fabs(v.x) > std::fabs(v.y)) return v.x >= 0 ? Direction::right : Direction::left;
    return v.y >= 0 ? Direction::up : Direction::down;
}

void GameController::TogglePause() {
    if (gameOver_) return;
    isPaused = !isPaused;
    ForgetPausedInput();
    if (!pausePanel) return;
    pausePanel->SetActive(isPaused);
    if (GameSounds* sounds = soundManager_.get()) sounds->DimMusic(isPaused);
    world().SetTimeScale(isPaused ? 0.0f : 1.0f);
}

void GameController::Hold() {
    Holder* h = holder_.get();
    if (!h || isPaused) return;
    const eng::AudioClip* holdClip = Clip(GameSounds::Effect::Hold);
    if (!h->heldShape) {
        h->Catch(activeShape.get());
        activeShape = spawner_->SpawnShape();
        PlaySound(holdClip, 1);
    } else if (h->canRelease) {
        Shape* aside = activeShape.get();
        activeShape = h->Release();
        if (activeShape && spawner_) activeShape->entity().SetPosition(spawner_->entity().Position());
        h->Catch(aside);
        PlaySound(holdClip, 1);
    } else {
        PlaySound(Clip(GameSounds::Effect::Error), 1);
    }
    if (ghost) ghost->Reset();
}

void GameController::Turn() {
    BlockControl_ = world().FindByName("rt");
    CellWalk* bcontrol = BlockControl_ ? BlockControl_->GetComponent<CellWalk>() : nullptr;
    Shape* s = activeShape.get();
    // Nothing to turn: no active piece, or no reference cell found; nothing turns while paused.
    if (!s || !bcontrol || s->canRotate || isPaused) return;
    const bool stepped = bcontrol->shapemove();
    if (ghost) ghost->Reset();
    // The sound answers what happened: a real step that left the piece valid, or nothing.
    const bool valid = gameBoard_ && gameBoard_->IsValidPosition(*s);
    PlaySound(Clip(stepped && valid ? GameSounds::Effect::Rotate : GameSounds::Effect::Error), 1);
}

void GameController::HomeButton() {
    // A pause leaves the world's time scale at 0, and the world outlasts the scene; without this
    // the menu would stand still.
    world().SetTimeScale(1);
    world().LoadScene("Menu");
    if (AdsControl* ads = AdsControl::Instance(world())) ads->ShowInterstitial();
}

void GameController::HomeButtonReward() {
    world().SetTimeScale(1);
    world().LoadScene("Menu");
    if (AdsControl* ads = AdsControl::Instance(world())) {
        ads->delegeteRewardedResult = nullptr;  // the menu has no game to carry on
        ads->ShowRewarded();
    }
}

void GameController::Restart() {
    world().SetTimeScale(1);
    world().LoadScene("Game");
}

namespace {

// Limits how many frames the outcome waits for the new game; at 60 frames a second, 600 are 10
// seconds.
constexpr int kRewardWaitFrames = 600;

GameController* FindController(eng::World& w) {
    eng::Entity* e = w.FindByTag("GameController");
    return e ? e->GetComponent<GameController>() : nullptr;
}

}  // namespace

void GameController::RestartReward() {
    AdsControl* ads = AdsControl::Instance(world());
    // Without a network no video can load: the panel stays, with all its choices, and says so.
    if (!ads || world().device().Network() == eng::Reachability::NotReachable) {
        world().log().Write("reward: no video can be shown now");
        TellOnPanel(noVideoText);
        return;
    }
    eng::World* w = &world();
    // The video covers the screen from the press on, and the world stands still under it. Only a
    // video watched to its end starts the new game, in the frame in which it closes; its outcome
    // waits on the ad object, which outlives both games, for that game to start. A video closed
    // early leaves the player on this panel.
    ads->delegeteRewardedResult = [w, ended = eng::Ref<GameController>(this), carry = Carried()](bool rewarded) {
        if (!rewarded) {
            if (GameController* over = ended.get()) over->NoReward();
            return;
        }
        AdsControl* facade = AdsControl::Instance(*w);
        if (!facade) return;
        w->SetTimeScale(1);
        w->LoadScene("Game");
        facade->RetryEachFrame(
            [w, ended, carry] {
                GameController* next = FindController(*w);
                if (!next || next == ended.get() || !next->started()) return false;
                next->TakeReward(carry);
                return true;
            },
            kRewardWaitFrames);
    };
    if (overNote) overNote->entity().SetActive(false);
    ads->ShowRewarded();
}

// Copies the values when the button is pressed, while this game's score manager is still there.
// The drop interval goes along so that the next game keeps the speed as well as the level.
GameController::Carry GameController::Carried() const {
    Carry c;
    c.dropIntervalModded = dropIntervalModded;
    if (const ScoreManager* sm = scoreManager_.get()) {
        c.score = sm->score();
        c.level = sm->level;
        c.lines = sm->lines();
    }
    return c;
}

void GameController::TakeReward(const Carry& carry) {
    ScoreManager* sm = scoreManager_.get();
    if (!sm || gameOver_) return;
    // Whatever this game scored before the video came adds to what it carries on.
    sm->CarryOn(sm->score() + carry.score, carry.level, carry.lines);
    // The waiting pieces were drawn at level 1, before the level came back: drawn again for it.
    if (Spawner* sp = spawner_.get(); sp && carry.level != 1) sp->RedrawQueue();
    ++rewardsTaken_;
    dropIntervalModded = carry.dropIntervalModded;
    world().log().Write("reward: the game carries on with score " + std::to_string(sm->score()) + ", level " +
                        std::to_string(sm->level));
    StartRewardText("Score kept: " + std::to_string(sm->score()));
}

void GameController::NoReward() {
    world().log().Write("reward: none, the video was not watched to its end");
    TellOnPanel(noRewardText);
}

void GameController::TellOnPanel(const std::string& text) {
    if (!overNote) return;
    overNote->text = text;
    overNote->entity().SetActive(true);
    world().RequestRedraw();
}

void GameController::StartRewardText(std::string text) {
    if (!rewardText) return;
    // An earlier message's routine would hide the new text too soon: started at 0 s, it would
    // switch off at 3 s a message shown at 2 s, which is due to stay until 5 s.
    if (rewardTextRoutine_) StopRoutine(rewardTextRoutine_);
    rewardTextRoutine_ = StartRoutine(ShowRewardText(std::move(text)));
}

// Takes the text by value so that the routine owns it, whatever becomes of the caller's string.
eng::Routine GameController::ShowRewardText(std::string text) {
    rewardText->text = std::move(text);
    rewardText->entity().SetActive(true);
    world().RequestRedraw();
    co_await eng::WaitSeconds{3};
    // Checked again because the label can be destroyed during the wait.
    if (rewardText) rewardText->entity().SetActive(false);
    world().RequestRedraw();
}

void GameController::RateButton() {
    if (world().device().RunningPlatform() == eng::Platform::Android) {
        world().device().OpenAddress(AppURL::ANDROID());
        return;
    }
    TellOnPanel(rateText);
}

}  // namespace game
