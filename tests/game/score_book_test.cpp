// The scores file where the folder or the file forbids: a file that cannot be read is never set
// aside nor written over, and a folder that cannot be written keeps the games in memory until
// a later write can take them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "game/frontend/ScoreBook.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

game::ScoreEntry Game(int score) { return {score, 1, 2, 9, 20000, ""}; }

std::string Logged(const eng::Log& log, const std::string& part) {
    for (const auto& line : log.Lines())
        if (line.find(part) != std::string::npos) return line;
    return "";
}

TEST(ScoreBook, AFileThatCannotBeReadIsLeftAsItIsAndTheGamesStayInMemory) {
    const std::string found = testsupport::AsOrdinaryUser([](const fs::path& dir) -> std::string {
        fs::create_directories(dir);
        const std::string kept = "cellfall-scores 1\ntotals 1 2 9 20000 100 1\ngame 100 1 2 9 20000 2026-12-31\nend 1\n";
        std::ofstream(dir / "scores.txt") << kept;
        ::chmod((dir / "scores.txt").c_str(), 0);
        eng::Log log;
        game::ScoreBook book(dir, log);
        if (book.NotKept().empty()) return "NotKept is empty";
        if (Logged(log, "Permission denied; keeping it untouched, not writing it in this run").empty())
            return "no log line for the unreadable file";
        if (book.Record(Game(300)) != std::optional<std::size_t>(0)) return "the game is not shown first";
        if (book.Totals().games != 1 || book.WriteCount() != 0) return "the game was not kept in memory only";
        ::chmod((dir / "scores.txt").c_str(), 0600);
        std::ifstream in(dir / "scores.txt");
        const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (now != kept) return "the file changed";
        if (fs::exists(dir / "scores.txt.damaged")) return "the file was set aside";
        return "";
    });
    EXPECT_EQ(found, "");
}

TEST(ScoreBook, AFolderThatCannotBeWrittenKeepsTheGamesForTheNextWrite) {
    const std::string found = testsupport::AsOrdinaryUser([](const fs::path& dir) -> std::string {
        fs::create_directories(dir);
        eng::Log log;
        game::ScoreBook book(dir, log);
        ::chmod(dir.c_str(), 0500);
        book.Record(Game(100));
        book.Record(Game(200));
        int failures = 0;
        for (const auto& line : log.Lines()) failures += line.find("scores: cannot write") != std::string::npos;
        if (failures != 1) return "the failure was logged " + std::to_string(failures) + " times";
        if (book.Entries().size() != 2 || book.WriteCount() != 0) return "the games are not held in memory";
        ::chmod(dir.c_str(), 0700);
        book.Record(Game(50));
        if (book.WriteCount() != 1) return "the next write did not happen";
        if (Logged(log, "written again").empty()) return "no log line when writing works again";
        game::ScoreBook later(dir, log);
        if (later.Totals().games != 3 || later.Entries().size() != 3) return "the file lacks the games kept in memory";
        return "";
    });
    EXPECT_EQ(found, "");
}

TEST(ScoreBook, AStoreInMemoryKeepsItsGamesWithoutAFile) {
    eng::Log log;
    game::ScoreBook book({}, log);
    EXPECT_EQ(book.Record(Game(10)), std::optional<std::size_t>(0));
    EXPECT_EQ(book.Record(Game(20)), std::optional<std::size_t>(0));
    EXPECT_EQ(book.Entries().size(), 2u);
    EXPECT_EQ(book.Totals().scoreSum, 30);
    EXPECT_EQ(book.WriteCount(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
