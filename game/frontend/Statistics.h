#pragma once
// Totals over every game kept in the scores: games played, lines, pieces, time played, best
// level and average score, one value label each, in that order.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace game {

struct PlayTotals;

class Statistics final : public eng::Component {
public:
    std::vector<eng::Ref<eng::Label>> values;

    void OnStart() override;
    // The book changes only when a game is entered or the scores panel reads the file again;
    // the table that did so calls this.
    void Show();

    // The six values as shown.
    static std::vector<std::string> Texts(const PlayTotals& totals);
};

}  // namespace game
