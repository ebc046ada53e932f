#pragma once
// The ten best games as a table of labels, best first: place, score, level, lines, pieces, time
// played and date. In the menu it is a panel opened from its button; on the game-over panel it
// also enters the game that just ended into the scores and marks its row.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/ui/Ui.h"

namespace game {

struct ScoreEntry;
class GameController;
class Statistics;

class ScoreTable final : public eng::Component {
public:
    static constexpr int kColumns = 7;
    // Row after row, kColumns labels each; as many rows as the scene gives (ten).
    std::vector<eng::Ref<eng::Label>> cells;
    eng::Ref<eng::Label> emptyText;  // shown while no game is kept
    eng::Ref<eng::Entity> panel;     // the menu's sheet; none on the game-over panel
    eng::Ref<Statistics> statistics; // shown again with the table, if any
    bool enterGame = false;          // enter the scene's game when it ends
    eng::Color markColor{1.0f, 0.83f, 0.3f, 1.0f};

    void OnStart() override;
    void OnFrame() override;

    void Open();
    void Close();
    // Fills the labels from the book.
    void Show();
    // The row of the game this table entered, if it made the ten best.
    std::optional<std::size_t> marked() const { return marked_; }

    // "4:07", "1:02:33": minutes and seconds, hours once there are any.
    static std::string Duration(double seconds);

private:
    void Enter(const GameController& gc);
    void Say(eng::Label* label, const std::string& text, const eng::Color& color);

    bool entered_ = false;
    std::optional<std::size_t> marked_;
    std::vector<eng::Color> plain_;  // each cell's colour as the scene set it
    eng::Ref<GameController> controller_;
};

}  // namespace game
