// The long check of a store shared by two copies of the game: tools/store-rounds.sh runs it.
//   cellfall_store_rounds [--rounds N] [--seed S] [--binary FILE] [--folder DIR]
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/soak/StoreRounds.h"

int main(int argc, char** argv) {
    soak::StoreRoundsOptions o;
    o.rounds = 1000;
    o.binary = CELLFALL_BINARY;
    o.folder = "store-rounds";
    for (int i = 1; i < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        auto whole = [&](long lo) {
            char* end = nullptr;
            const long n = v ? std::strtol(v, &end, 10) : 0;
            if (!v || *end || n < lo) {
                std::cerr << "cellfall_store_rounds: " << a << ": expected a whole number from " << lo << '\n';
                std::exit(2);
            }
            return n;
        };
        if (a == "--rounds") o.rounds = static_cast<int>(whole(1));
        else if (a == "--seed") o.seed = static_cast<std::uint64_t>(whole(0));
        else if (a == "--binary" && v) o.binary = v;
        else if (a == "--folder" && v) o.folder = v;
        else {
            std::cerr << "usage: cellfall_store_rounds [--rounds N] [--seed S] [--binary FILE] [--folder DIR]\n";
            return 2;
        }
    }
    const soak::StoreRoundsResult r = soak::RunStoreRounds(o, &std::cout);
    std::cout << "cellfall_store_rounds: " << r.rounds << " rounds, " << r.kills << " kills, " << r.stops << " stopped, best " << r.best << ", "
              << r.rises << " rises, " << r.staleWriters << " rounds with a stale writer, " << r.aheadOfReports
              << " rounds saved ahead of their reports, " << r.seconds << " s\n";
    if (!r.failure.empty()) std::cout << "store rounds: " << r.failure << '\n';
    std::cout << "store-rounds: " << (r.failure.empty() ? 1 : 0) << " passed, " << (r.failure.empty() ? 0 : 1) << " failed\n";
    return r.failure.empty() ? 0 : 1;
}
