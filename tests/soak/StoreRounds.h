#pragma once
// Two copies of the real program on one store folder, round after round: one plays a game that
// scores all the time, the other sits in the menu flipping the sound switches (a write every other
// frame); either may also raise the best score at its start. Each round both are killed with
// SIGKILL at random moments, and in some rounds one of them is first stopped (SIGSTOP, as Ctrl+Z
// does) and perhaps continued (SIGCONT) at random moments, holding the store's lock or not. After
// every round the store must read as a whole store whose best score, or that of the changes left
// beside it for the next copy (`store.txt.pending-*`), is no lower than any best score a copy
// reported as saved (the state it wrote after a frame, whose store had just been written, merged
// or left pending), and is a value some copy really held.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace soak {

struct StoreRoundsOptions {
    int rounds = 30;
    std::uint64_t seed = 1;
    std::string binary;           // the cellfall program
    std::filesystem::path folder;  // scratch folder; the shared store is `folder/store`
};

struct StoreRoundsResult {
    int rounds = 0;             // rounds that ran to their check
    int kills = 0;              // processes ended by SIGKILL
    int rises = 0;              // rounds after which the best was higher than before
    int aheadOfReports = 0;     // rounds whose best was above every report (saved, then killed before telling)
    int staleWriters = 0;       // rounds in which a copy held a lower best while the file had a higher one
    int stops = 0;              // copies stopped with SIGSTOP (continued or not before their kill)
    int best = 0;
    double seconds = 0;
    std::string failure;        // empty when every round passed
};

// Every second, two rows are laid with a gap that a square piece, set down right above it, fills:
// a landing that scores at once, and a store written whenever the score passes the best.
std::string ScoringScript(int rounds);
// A menu's sound switches flipped every other frame, music and effects in turn: a write each time.
std::string SwitchFlippingScript(int flips);

// A store file as a check sees it from outside, with the changes waiting beside it.
struct StoreSeen {
    bool present = false, readable = false;
    int best = 0;  // its "highscore", 0 when it has none
    int pendingBest = 0;  // the largest "highscore" of the pending files beside it, 0 when none
    std::string error;
};
StoreSeen LookAtStore(const std::filesystem::path& file);

// `progress`, when given, gets a line every 100 rounds.
StoreRoundsResult RunStoreRounds(const StoreRoundsOptions& options, std::ostream* progress);

}  // namespace soak
