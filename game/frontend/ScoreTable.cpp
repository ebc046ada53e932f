#include "game/frontend/ScoreTable.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/core/GameController.h"
#include "game/core/ScoreManager.h"
#include "game/frontend/ScoreBook.h"
#include "game/frontend/Statistics.h"
#include "game/frontend/WatchState.h"

namespace game {

std::string ScoreTable::Duration(double seconds) {
    const long total = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
    const long h = total / 3600, m = total / 60 % 60, s = total % 60;
    // Appended piece by piece: GCC 12 at -O3 takes a chain of + on these strings for an
    // overlapping copy (a false -Wrestrict, which -Werror makes an error).
    auto two = [](std::string& out, long n) {
        if (n < 10) out.push_back('0');
        out.append(std::to_string(n));
    };
    std::string text;
    if (h > 0) {
        text.append(std::to_string(h)).push_back(':');
        two(text, m);
    } else {
        text.append(std::to_string(m));
    }
    text.push_back(':');
    two(text, s);
    return text;
}

void ScoreTable::OnStart() {
    if (enterGame) {
        eng::Entity* e = world().FindByTag("GameController");
        controller_ = e ? e->GetComponent<GameController>() : nullptr;
    }
    Show();
}

// The game-over panel's table waits for the game to end, then enters it once.
void ScoreTable::OnFrame() {
    const GameController* gc = controller_.get();
    if (!enterGame || entered_ || !gc || !gc->gameOver()) return;
    entered_ = true;
    Enter(*gc);
}

void ScoreTable::Enter(const GameController& gc) {
    ScoreBook* book = ScoreBook::Of(world());
    const ScoreManager* sm = gc.scoreManager();
    // A watched game is in the book already, from when it was played.
    if (!book || !sm || Watching(world())) return;
    ScoreEntry entry;
    entry.score = sm->score();
    entry.level = sm->level;
    entry.lines = sm->linesCleared();
    entry.pieces = sm->piecesLanded();
    entry.millis = static_cast<std::int64_t>(std::llround(sm->secondsPlayed() * 1000.0));
    marked_ = book->Record(entry);
    Show();
}

void ScoreTable::Open() {
    if (ScoreBook* book = ScoreBook::Of(world())) book->Refresh();  // another copy may have added games
    if (panel) panel->SetActive(true);
    Show();
}

void ScoreTable::Close() {
    if (panel) panel->SetActive(false);
}

void ScoreTable::Show() {
    // The cells' own colours, kept before the first mark: a button may open the table before
    // the table's first frame (its panel inactive until then).
    for (std::size_t i = plain_.size(); i < cells.size(); ++i) plain_.push_back(cells[i] ? cells[i]->color : eng::Color{});
    const ScoreBook* book = ScoreBook::Of(world());
    static const std::vector<ScoreEntry> kNone;
    const std::vector<ScoreEntry>& entries = book ? book->Entries() : kNone;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t row = i / kColumns;
        const int column = static_cast<int>(i % kColumns);
        std::string text;
        if (row < entries.size()) {
            const ScoreEntry& g = entries[row];
            switch (column) {
                case 0: text = std::to_string(row + 1) + "."; break;
                case 1: text = std::to_string(g.score); break;
                case 2: text = std::to_string(g.level); break;
                case 3: text = std::to_string(g.lines); break;
                case 4: text = std::to_string(g.pieces); break;
                case 5: text = Duration(static_cast<double>(g.millis) / 1000.0); break;
                default: text = g.date; break;
            }
        }
        Say(cells[i].get(), text, marked_ == row ? markColor : plain_[i]);
    }
    if (eng::Label* e = emptyText.get()) Say(e, entries.empty() ? "No games yet: play one!" : "", e->color);
    if (Statistics* s = statistics.get()) s->Show();
}

void ScoreTable::Say(eng::Label* label, const std::string& text, const eng::Color& color) {
    if (!label || (label->text == text && label->color == color)) return;
    label->text = text;
    label->color = color;
    world().RequestRedraw();
}

}  // namespace game
