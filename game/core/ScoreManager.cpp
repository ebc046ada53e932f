#include "game/core/ScoreManager.h"

#include <algorithm>
#include <limits>

#include "engine/core/World.h"

namespace game {

namespace {
constexpr const char* kHighscoreKey = "highscore";
void SetText(eng::Ref<eng::Label>& label, const std::string& text) {
    if (label && label->text != text) {
        label->text = text;
        label->world().RequestRedraw();
    }
}
}  // namespace

int ScoreManager::LinePoints(int rows) {
    static constexpr int kPoints[] = {40, 100, 300, 1200};
    return kPoints[std::clamp(rows, minLines, maxLines) - 1];
}

int ScoreManager::StartLevel(const eng::Store& store) {
    const int v = store.Get(kStartLevelKey, 0);
    return v == 0 ? 1 : std::clamp(v, 1, kHighestStartLevel);
}

// Early, so that the spawner, which starts first, fills its queue for the starting level.
void ScoreManager::OnCreate() { level = StartLevel(world().store()); }

void ScoreManager::OnStart() {
    level = StartLevel(world().store());
    lines_ = linesPerLevel * level + 1;
    startedAt_ = world().TimeExact();
    UpdateUIText();
    highscore = world().store().Get(kHighscoreKey, highscore);
    levelupobj = world().FindByName("levelup");
    lasthscore = highscore;
}

void ScoreManager::OnFixedStep() {
    // Another copy of the game on the same store may have saved a higher best; this store learns
    // it when it next writes (the merge keeps the larger). From then on it is the best here too,
    // and the one to beat: setting the older, lower one again would only dirty the store and
    // have it re-read the file under its lock at every step.
    // (The least int stands for "not stored": a stored least int is below any best anyway, and
    // is then set as if it were not there.)
    constexpr int kNotStored = std::numeric_limits<int>::min();
    const int got = world().store().Get(kHighscoreKey, kNotStored);
    const int stored = got == kNotStored ? highscore : got;
    if (stored > highscore) {
        highscore = stored;
        lasthscore = std::max(lasthscore, stored);
    }
    if (score_ > highscore) highscore = score_;
    // The store writes its file only when the value really changed; when it already holds this
    // best, not even the look is needed.
    if (got == kNotStored || got != highscore) world().store().Set(kHighscoreKey, highscore);
    if (hscoreShownFor_ != highscore) {
        hscoreShown_ = PadZero(highscore, 5);  // as wide as the score beside it
        hscoreShownFor_ = highscore;
    }
    SetText(hscoreText, hscoreShown_);
}

void ScoreManager::ScoreLines(int n) {
    didLevelUp = false;
    n = std::clamp(n, minLines, maxLines);
    score_ += LinePoints(n) * level;
    lines_ -= n;
    linesCleared_ += n;
    if (lines_ <= 0) LevelUp();
    UpdateUIText();
}

void ScoreManager::LevelUp() {
    didLevelUp = true;
    ++level;
    lines_ = linesPerLevel * level + 1;
    if (levelUpFx) levelUpFx->Play();
}

void ScoreManager::UpdateUIText() {
    SetText(linesText, std::to_string(lines_));
    SetText(levelText, std::to_string(level));
    SetText(scoreText, PadZero(score_, 5));
}

void ScoreManager::Reset() {
    lines_ = linesPerLevel + 1;
    level = 1;
    UpdateUIText();
}

void ScoreManager::CarryOn(int score, int carriedLevel, int lines) {
    score_ = std::max(0, score);
    level = std::max(1, carriedLevel);
    lines_ = std::max(1, lines);
    UpdateUIText();
}

void ScoreManager::StopClock() {
    if (!stoppedAt_) stoppedAt_ = world().TimeExact();
}

double ScoreManager::secondsPlayed() const { return stoppedAt_.value_or(world().TimeExact()) - startedAt_; }

void ScoreManager::levelupmove() {
    eng::Entity* obj = levelupobj.get();
    if (!obj) return;
    for (float step : {1.0f, 7.0f, 11.0f, 15.0f}) obj->Translate({-step, 0, 0});
    world().Destroy(obj, 2.0f);
}

std::string ScoreManager::PadZero(int n, int padDigits) {
    std::string s = std::to_string(n);
    while (static_cast<int>(s.size()) < padDigits) s = "0" + s;
    return s;
}

}  // namespace game
