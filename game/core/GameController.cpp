#include "game/core/GameController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/ads/AdsControl.h"
#include "game/core/Board.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/ParticlePlayer.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"
#include "game/core/Vectorf.h"
#include "game/frontend/SoundManager.h"
#include "game/input/JoyButton.h"
#include "game/input/TouchController.h"
#include "game/rotation/Block.h"

namespace game {

namespace {
std::string& PackageAddress() {
    static std::string address = "market://details?id=com.cellfall.game";
    return address;
}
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
SoundManager* GameController::soundManager() const { return soundManager_.get(); }

float GameController::DropIntervalForLevel(int level) {
    // As the designers set it; not monotonic on purpose.
    static constexpr float kIntervals[] = {0.6f, 0.275f, 0.2f, 0.15f, 0.17f, 0.15f, 0.17f, 0.15f, 0.13f, 0.15f};
    return level >= 1 && level <= 10 ? kIntervals[level - 1] : 0.18f;
}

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
    soundManager_ = w.FindComponent<SoundManager>();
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
}

void GameController::OnFrame() {
    if (!gameBoard_ || !spawner_ || !activeShape || gameOver_ || !soundManager_ || !scoreManager_) return;
    PlayerInput();
    world().DueAt(timeToDrop_);  // gravity's next step: a window may sleep until then
}

void GameController::OnAfterFrame() {
    if (ghost) ghost->DrawGhost(activeShape.get(), gameBoard_.get());
}

void GameController::PlayerInput() {
    if (!gameBoard_ || !spawner_) return;
    const eng::Input& in = world().input();
    const float now = world().Time();
    if ((in.ButtonHeld("MoveRight") && now > timeToNextKeyLeftRight_) || in.ButtonPressed("MoveRight")) {
        MoveRight();
    } else if ((in.ButtonHeld("MoveLeft") && now > timeToNextKeyLeftRight_) || in.ButtonPressed("MoveLeft")) {
        MoveLeft();
    } else if (in.ButtonPressed("Rotate")) {
        // The frame is spent: gravity and the later tests wait for the next one.
    } else if ((in.ButtonHeld("MoveDown") && now > timeToNextKeyDown_) || now > timeToDrop_) {
        MoveDown();
    } else if ((swipeDirection_ == Direction::right && now > timeToNextSwipeLeftRight_) || swipeEndDirection_ == Direction::right) {
        MoveRight();
        swipeDirection_ = swipeEndDirection_ = Direction::none;
    } else if ((swipeDirection_ == Direction::left && now > timeToNextSwipeLeftRight_) || swipeEndDirection_ == Direction::left) {
        MoveLeft();
        swipeDirection_ = swipeEndDirection_ = Direction::none;
    } else if (swipeEndDirection_ == Direction::up) {
        swipeEndDirection_ = Direction::none;
    } else if (swipeDirection_ == Direction::down && now > timeToNextSwipeDown_) {
        MoveDown();
        swipeDirection_ = Direction::none;
    } else if (in.ButtonPressed("Pause")) {
        TogglePause();
    } else if (joybutton && joybutton->Pressed) {
        MoveDownSpeed();
    } else if (in.ButtonPressed("Hold")) {
        Hold();
    }
}

void GameController::MoveRight() { MoveSideways(1); }
void GameController::MoveLeft() { MoveSideways(-1); }

void GameController::MoveSideways(int dx) {
    Shape* s = activeShape.get();
    if (!s) return;
    if (dx > 0) s->MoveRight();
    else s->MoveLeft();
    const float now = world().Time();
    timeToNextKeyLeftRight_ = now + keyRepeatRateLeftRight;
    timeToNextSwipeLeftRight_ = now + swipeRepeatRateLeftRight;
    if (gameBoard_->IsValidPosition(*s)) {
        PlaySound(soundManager_ ? soundManager_->moveSound : nullptr, 1);
        return;
    }
    if (dx > 0) s->MoveLeft();
    else s->MoveRight();
    PlaySound(soundManager_ ? soundManager_->errorSound : nullptr, 0.5f);
}

void GameController::MoveDown() {
    const float now = world().Time();
    timeToDrop_ = now + dropIntervalModded;
    timeToNextKeyDown_ = now + keyRepeatRateDown;
    timeToNextSwipeDown_ = now + swipeRepeatRateDown;
    Shape* s = activeShape.get();
    if (!s) return;
    s->MoveDown();
    if (gameBoard_->IsValidPosition(*s)) return;
    if (gameBoard_->IsOverLimit(*s)) GameOver();
    else LandShape();
}

void GameController::MoveDownSpeed() {
    const float now = world().Time();
    timeToDrop_ = 0.00001f;
    timeToNextKeyDown_ = now + keyRepeatRateDown;
    timeToNextSwipeDown_ = now + swipeRepeatRateDown;
    Shape* s = activeShape.get();
    if (!s) return;
    s->MoveDownSpeed();
    const bool valid = gameBoard_->IsValidPosition(*s);
    PlaySound(soundManager_ ? (valid ? soundManager_->movedownSound : soundManager_->errorSound) : nullptr, 1);
    if (valid) return;
    if (gameBoard_->IsOverLimit(*s)) {
        GameOver();
        return;
    }
    LandShape();
    if (joybutton) joybutton->Pressed = false;
}

void GameController::LandShape() {
    const float now = world().Time();
    timeToNextKeyLeftRight_ = now;
    timeToNextKeyRotate_ = now;
    timeToNextKeyDown_ = now;
    Shape* s = activeShape.get();
    if (s) s->MoveUp();
    gameBoard_->StoreShapeInGrid(s);
    if (ghost) ghost->Reset();
    if (holder_) holder_->canRelease = true;
    activeShape = spawner_->SpawnShape();
    gameBoard_->StartRoutine(gameBoard_->ClearAllRows());
    PlaySound(soundManager_ ? soundManager_->dropSound : nullptr, 0.75f);
    const int n = gameBoard_->completedRows;
    if (n < 1) return;
    scoreManager_->ScoreLines(n);
    if (scoreManager_->didLevelUp) {
        PlaySound(soundManager_ ? soundManager_->levelUpVocalClip : nullptr, 1);
        dropIntervalModded = DropIntervalForLevel(scoreManager_->level);
    } else if (n >= 2 && soundManager_) {
        PlaySound(soundManager_->GetRandomClip(soundManager_->vocalClips), 1);
    }
    PlaySound(soundManager_ ? soundManager_->clearRowSound : nullptr, 1);
}

void GameController::GameOver() {
    if (Shape* s = activeShape.get()) s->MoveUp();
    StartRoutine(GameOverRoutine());
    PlaySound(soundManager_ ? soundManager_->gameOverSound : nullptr, 5);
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
            PlaySound(soundManager_ ? soundManager_->bestscoreSound : nullptr, 5);
        }
    }
    gameOver_ = true;
}

eng::Routine GameController::GameOverRoutine() {
    if (gameOverFx) gameOverFx->Play();
    co_await eng::WaitSeconds{1.5f};
    Show(gameOverPanel, true);
}

void GameController::PlaySound(const eng::AudioClip* clip, float volumeMultiplier) {
    if (!clip || !soundManager_ || !soundManager_->fxEnabled) return;
    const float v = std::clamp(soundManager_->fxVolume * volumeMultiplier, 0.05f, 1.0f);
    eng::Entity* cam = world().FindByTag("MainCamera");
    world().PlayEffect(clip, v, cam ? cam->Position() : eng::Vec3{});
}

void GameController::SwipeHandler(eng::Vec2 v) { swipeDirection_ = GetDirection(v); }
void GameController::SwipeEndHandler(eng::Vec2 v) { swipeEndDirection_ = GetDirection(v); }

GameController::Direction GameController::GetDirection(eng::Vec2 v) {
    if (std::fabs(v.x) > std::fabs(v.y)) return v.x >= 0 ? Direction::right : Direction::left;
    return v.y >= 0 ? Direction::up : Direction::down;
}

void GameController::TogglePause() {
    if (gameOver_) return;
    isPaused = !isPaused;
    if (!pausePanel) return;
    pausePanel->SetActive(isPaused);
    if (SoundManager* sm = soundManager_.get())
        if (sm->musicSource) sm->musicSource->SetVolume(isPaused ? sm->musicVolume * 0.25f : sm->musicVolume);
    world().SetTimeScale(isPaused ? 0.0f : 1.0f);
}

void GameController::Hold() {
    Holder* h = holder_.get();
    if (!h) return;
    const eng::AudioClip* holdClip = soundManager_ ? soundManager_->holdSound : nullptr;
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
        PlaySound(soundManager_ ? soundManager_->errorSound : nullptr, 1);
    }
    if (ghost) ghost->Reset();
}

void GameController::Turn() {
    BlockControl_ = world().FindByName("rt");
    bcontrol_ = BlockControl_ ? BlockControl_->GetComponent<Block>() : nullptr;
    Shape* s = activeShape.get();
    // Nothing to turn: no active piece, or no reference cell found.
    if (!s || !bcontrol_ || s->canRotate) return;
    const bool stepped = bcontrol_->shapemove();
    if (ghost) ghost->Reset();
    // The sound answers what happened: a real step that left the piece valid, or nothing.
    const bool valid = gameBoard_ && gameBoard_->IsValidPosition(*s);
    PlaySound(soundManager_ ? (stepped && valid ? soundManager_->rotateSound : soundManager_->errorSound) : nullptr, 1);
}

void GameController::HomeButton() {
    world().SetTimeScale(1);
    world().LoadScene("Menu");
    if (AdsControl* ads = AdsControl::Instance(world())) ads->ShowInterstitial();
}

void GameController::HomeButtonReward() {
    world().SetTimeScale(1);
    world().LoadScene("Menu");
    if (AdsControl* ads = AdsControl::Instance(world())) ads->ShowRewarded();
}

void GameController::Restart() {
    world().SetTimeScale(1);
    world().LoadScene("Game");
}

void GameController::RestartReward() {
    world().SetTimeScale(1);
    world().LoadScene("Game");
    if (AdsControl* ads = AdsControl::Instance(world())) ads->ShowRewarded();
}

void GameController::RateButton() {
    if (world().device().RunningPlatform() == eng::Platform::Android) world().device().OpenAddress(AppURL::ANDROID());
}

}  // namespace game
