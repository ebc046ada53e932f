#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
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

private:
    int score_ = 0;
    int lines_ = 0;
    eng::Ref<eng::Entity> levelupobj;
    // The best score's text as last shown, and the score it shows: written out again only when
    // the best changes, not at every fixed step.
    std::optional<int> hscoreShownFor_;
    std::string hscoreShown_;
};

}  // namespace game
