#include "game/frontend/ScoreTable.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/core/GameController.h"
#include "game/core/ScoreManager.h"
#include "game/frontend/ScoreBook.h"
#include "game/frontend/Statistics.h"

namespace game {

std::string ScoreTable::Duration(double seconds) {
    const long total = seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
    const long h = total / 3600, m = total / 60 % 60, s = total % 60;
    auto two = [](long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return h > 0 ? std::to_string(h) + ":" + two(m) + ":" + two(s) : std::to_string(m) + ":" + two(s);
}

void ScoreTable::OnStart() {
    for (const auto& c : cells) plain_.push_back(c ? c->color : eng::Color{});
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
    if (!book || !sm) return;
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
