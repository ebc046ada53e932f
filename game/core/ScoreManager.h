#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/store/Store.h"
#include "engine/ui/Ui.h"
#include "game/core/ParticlePlayer.h"

namespace game {

// Score, lines to go and level; keeps the best score in the store under "highscore".
class ScoreManager final : public eng::Component {
public:
    int highscore = 0;
    int level = 1;
    int linesPerLevel = 2;
    eng::Ref<eng::Label> linesText, levelText, scoreText, hscoreText;
    eng::Ref<eng::Label> scoreText1, hscoreText1;
    int lasthscore = 0;
    eng::Ref<eng::Label> hslabel;
    eng::Ref<eng::Image> hsborder;
    bool didLevelUp = false;
    static constexpr int minLines = 1;
    static constexpr int maxLines = 4;
    eng::Ref<ParticlePlayer> levelUpFx;

    // The level a new game starts at (the player's setting): its lines to go, fall interval and
    // kinds of piece as if the game had reached it. 0 or none stored: 1.
    static constexpr const char* kStartLevelKey = "set_start_level";
    static constexpr int kHighestStartLevel = 10;
    static int StartLevel(const eng::Store& store);

    void OnCreate() override;
    void OnStart() override;
    void OnFixedStep() override;
    void ScoreLines(int n);
    void LevelUp();
    void UpdateUIText();
    void Reset();
    // A game that carries on where an ended one stopped (a rewarded video's grant).
    void CarryOn(int score, int level, int lines);
    void levelupmove();
    static std::string PadZero(int n, int padDigits);
    static int LinePoints(int rows);

    int score() const { return score_; }
    int lines() const { return lines_; }
    // What the scores table keeps of a game: rows cleared, pieces landed and game time played
    // (the clock stops at the game's end; pauses and ads stand it still anyway).
    void CountPiece() { ++piecesLanded_; }
    void StopClock();
    int linesCleared() const { return linesCleared_; }
    int piecesLanded() const { return piecesLanded_; }
    double secondsPlayed() const;

private:
    int score_ = 0;
    int lines_ = 0;
    int linesCleared_ = 0;
    int piecesLanded_ = 0;
    double startedAt_ = 0;
    std::optional<double> stoppedAt_;
    eng::Ref<eng::Entity> levelupobj;
    // The best score's text as last shown, and the score it shows: written out again only when
    // the best changes, not at every fixed step.
    std::optional<int> hscoreShownFor_;
    std::string hscoreShown_;
};

}  // namespace game
