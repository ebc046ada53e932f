#include "game/frontend/Statistics.h"

#include "engine/core/World.h"
#include "game/frontend/ScoreBook.h"
#include "game/frontend/ScoreTable.h"

namespace game {

std::vector<std::string> Statistics::Texts(const PlayTotals& t) {
    // Rounded to the nearest point; no games, no average.
    const std::string average = t.games > 0 ? std::to_string((t.scoreSum + t.games / 2) / t.games) : "-";
    return {std::to_string(t.games),
            std::to_string(t.lines),
            std::to_string(t.pieces),
            ScoreTable::Duration(static_cast<double>(t.millis) / 1000.0),
            t.games > 0 ? std::to_string(t.bestLevel) : "-",
            average};
}

void Statistics::OnStart() { Show(); }

void Statistics::Show() {
    const ScoreBook* book = ScoreBook::Of(world());
    const std::vector<std::string> texts = Texts(book ? book->Totals() : PlayTotals{});
    for (std::size_t i = 0; i < values.size() && i < texts.size(); ++i) {
        eng::Label* label = values[i].get();
        if (!label || label->text == texts[i]) continue;
        label->text = texts[i];
        world().RequestRedraw();
    }
}

}  // namespace game
