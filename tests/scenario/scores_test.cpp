// The scores and statistics over whole scripted games: kept across runs and by two copies of the
// game on one folder, the file's strict format and what a damaged one costs; the start level;
// the player's volumes as the dump's music and sounds show them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Scenario.h"
#include "game/core/ScoreManager.h"
#include "game/core/Spawner.h"
#include "game/frontend/ScoreBook.h"
#include "game/frontend/ScoreTable.h"
#include "game/frontend/Statistics.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct TempDir : test::TempFolder {
    TempDir() : TempFolder("cellfall-scores") {}
};

std::string Read(const fs::path& p) { return test::ReadWhole(p); }

headless::Options InFolder(const fs::path& store, const std::string& scene = "Game") {
    auto o = scenario::GameOptions();
    o.scene = scene;
    o.storeDir = store.string();
    o.setStore = {{"lesson_done", 1}};
    return o;
}

// `clears` times: rows 0 and 1 filled but for columns 4 and 5, where a hard-dropped O lands and
// clears both (100 points a time at level 1); then pieces hard-dropped until the stack tops out.
std::string GameScript(int clears) {
    std::string s;
    long f = 30;
    for (int k = 0; k < clears; ++k, f += 60) {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x)
                if (x != 4 && x != 5) s += std::to_string(f) + " cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
        s += std::to_string(f) + " spawn ShapeO\n" + std::to_string(f + 1) + " tap HardDrop\n";
    }
    for (int i = 0; i < 60; ++i, f += 12) s += std::to_string(f) + " tap HardDrop\n";
    return s;
}

constexpr long kGameFrames = 1800;

// One game played to its end in a run of its own; its final dump.
nlohmann::json PlayGame(const fs::path& store, int clears) {
    auto s = scenario::Start(GameScript(clears), InFolder(store));
    s->Run(kGameFrames);
    nlohmann::json d = s->Dump();
    EXPECT_TRUE(d["game"]["gameOver"].get<bool>()) << "the scripted game did not end";
    return d;
}

TEST(Scores, GamesAreKeptBestFirstAcrossRunsWithTheirStatistics) {
    TempDir dir;
    const int clears[] = {1, 0, 2};
    std::vector<nlohmann::json> ends;
    for (int c : clears) ends.push_back(PlayGame(dir.path, c));

    // Every game as it ended, best first; the statistics add them all up.
    const nlohmann::json scores = ends.back()["scores"];
    ASSERT_EQ(scores.size(), 3u);
    const int order[] = {2, 0, 1};  // the games by score: 200 (ending at level 2), 100, 0
    long lines = 0, pieces = 0, sum = 0;
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json& game = ends[order[i]]["game"];
        EXPECT_EQ(scores[i]["score"], game["score"]) << "place " << i;
        EXPECT_EQ(scores[i]["level"], game["level"]) << "place " << i;
        EXPECT_EQ(scores[i]["lines"], 2 * clears[order[i]]) << "place " << i;
        EXPECT_EQ(scores[i]["date"], "2000-01-01");  // a headless run's fixed day
        EXPECT_GT(scores[i]["pieces"].get<int>(), clears[order[i]]);
        EXPECT_GT(scores[i]["seconds"].get<double>(), 1.0);
        lines += scores[i]["lines"].get<long>();
        pieces += scores[i]["pieces"].get<long>();
        sum += scores[i]["score"].get<long>();
    }
    EXPECT_EQ(scores[0]["score"], 200);
    EXPECT_EQ(scores[0]["level"], 2);
    const nlohmann::json stats = ends.back()["statistics"];
    EXPECT_EQ(stats["games"], 3);
    EXPECT_EQ(stats["lines"], lines);
    EXPECT_EQ(stats["pieces"], pieces);
    EXPECT_EQ(stats["bestLevel"], 2);
    EXPECT_EQ(stats["averageScore"], (sum + 1) / 3);

    // The menu of a later run shows them: the table's rows and the statistics' values.
    auto menu = scenario::Start("2 click ScoresButton\n", InFolder(dir.path, "Menu"));
    menu->Run(4);
    eng::World& w = menu->world();
    EXPECT_EQ(menu->Dump()["scores"], scores);
    EXPECT_EQ(menu->Dump()["focus"], "ScoresBack");
    const auto* table = w.FindComponent<game::ScoreTable>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->cells.size(), 10u * game::ScoreTable::kColumns);
    EXPECT_EQ(table->cells[0]->text, "1.");
    EXPECT_EQ(table->cells[1]->text, "200");
    EXPECT_EQ(table->cells[game::ScoreTable::kColumns + 1]->text, "100");
    EXPECT_EQ(table->cells[3 * game::ScoreTable::kColumns]->text, "");  // no fourth game
    const auto* statistics = w.FindComponent<game::Statistics>();
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->values[0]->text, "3");
    EXPECT_EQ(statistics->values[5]->text, std::to_string((sum + 1) / 3));
}

TEST(Scores, TheGameOverTableMarksTheNewGameAndOnlyTheTenBestStay) {
    TempDir dir;
    // Ten games of 100 on file already; a game of 0 does not make the table, one of 200 tops it.
    game::ScoreFile file;
    for (int i = 0; i < 10; ++i) file.entries.push_back({100, 1, 2, 9, 20000, "2026-12-3" + std::to_string(i % 2)});
    file.totals = {10, 20, 90, 200000, 1000, 1};
    std::ofstream(dir.path / "scores.txt") << game::ScoreBook::Serialize(file);

    for (const auto& [clears, place] : {std::pair{0, -1}, std::pair{2, 0}}) {
        auto s = scenario::Start(GameScript(clears), InFolder(dir.path));
        s->Run(kGameFrames);
        const auto* table = s->world().FindComponent<game::ScoreTable>();
        ASSERT_NE(table, nullptr);
        const nlohmann::json scores = s->Dump()["scores"];
        ASSERT_EQ(scores.size(), 10u);
        if (place < 0) {
            EXPECT_FALSE(table->marked().has_value());
            EXPECT_EQ(scores[9]["score"], 100);
        } else {
            ASSERT_EQ(table->marked(), std::optional<std::size_t>(place));
            EXPECT_EQ(scores[0]["score"], 200);
            EXPECT_EQ(scores[9]["score"], 100);  // the last of the old hundreds dropped out
            EXPECT_EQ(table->cells[0]->color, table->markColor);
            EXPECT_NE(table->cells[game::ScoreTable::kColumns]->color, table->markColor);
        }
        EXPECT_EQ(s->Dump()["statistics"]["games"], place < 0 ? 11 : 12);
    }
}

TEST(Scores, DateOptionDatesTheGames) {
    TempDir dir;
    auto o = InFolder(dir.path);
    o.date = "2027-01-03";
    auto s = scenario::Start(GameScript(0), o);
    s->Run(kGameFrames);
    EXPECT_EQ(s->Dump()["scores"][0]["date"], "2027-01-03");
    EXPECT_NE(Read(dir.path / "scores.txt").find(" 2027-01-03\n"), std::string::npos);
}

TEST(Scores, TwoCopiesOnOneFolderLoseNoGame) {
    TempDir dir;
    // Both start before either game ends, so each read the folder before the other wrote.
    auto a = scenario::Start(GameScript(1), InFolder(dir.path));
    auto b = scenario::Start(GameScript(0), InFolder(dir.path));
    a->Run(kGameFrames);
    EXPECT_EQ(a->Dump()["statistics"]["games"], 1);
    b->Run(kGameFrames);
    const nlohmann::json scores = b->Dump()["scores"];
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0]["score"], 100);
    EXPECT_EQ(scores[1]["score"], 0);
    EXPECT_EQ(b->Dump()["statistics"]["games"], 2);
    // And the file holds both, for a third copy.
    auto c = scenario::Start("", InFolder(dir.path, "Menu"));
    c->Run(1);
    EXPECT_EQ(c->Dump()["scores"], scores);
}

TEST(Scores, ADamagedFileIsKeptAsideAndTheGamesGoOn) {
    TempDir dir;
    const std::string damaged = "cellfall-scores 1\ntotals 1 0 4 100 0 1\ngame 0 1 0 4 100 2026-13\nend 1\n";
    std::ofstream(dir.path / "scores.txt") << damaged;
    const nlohmann::json d = PlayGame(dir.path, 0);
    EXPECT_EQ(Read(dir.path / "scores.txt.damaged"), damaged);
    bool logged = false;
    for (const auto& line : d["log"])
        logged |= line.get<std::string>().find("scores.txt line 3: the date is not YYYY-MM-DD; kept aside as") != std::string::npos;
    EXPECT_TRUE(logged) << d["log"];
    EXPECT_EQ(d["statistics"]["games"], 1);
    EXPECT_EQ(d["scores"].size(), 1u);
}

TEST(ScoreFileFormat, StrictTextThatReadsBackAsWritten) {
    game::ScoreFile f;
    f.totals = {3, 7, 40, 123456, 1400, 4};
    f.entries = {{1200, 4, 5, 30, 100000, "2027-01-03"}, {200, 1, 2, 10, 23456, "2026-12-31"}, {0, 1, 0, 0, 0, "2026-12-30"}};
    const std::string text = game::ScoreBook::Serialize(f);
    std::string error;
    const auto back = game::ScoreBook::Parse(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, f);

    const std::string head = "cellfall-scores 1\ntotals 1 0 4 100 0 1\n";
    const struct {
        std::string text, error;
    } bad[] = {
        {"", "line 1: expected 'cellfall-scores 1'"},
        {"cellfall-scores 2\ntotals 0 0 0 0 0 0\nend 0\n", "line 1: expected 'cellfall-scores 1'"},
        {head + "game 0 1 0 4 100 2027-01-03\n", "line 3: expected 'end N'"},  // cut: no end line
        {head + "end 0", "line 3: no line end (the file was cut short)"},
        {head + "end 2\n", "line 3: the end line counts 2 games, the file has 0"},
        {"cellfall-scores 1\ntotals 1 0 -4 100 0 1\nend 0\n", "line 2: a total is not a whole number from 0 up"},
        {head + "game 5 0 0 4 100 2027-01-03\nend 1\n", "line 3: a value is not a whole number in its range"},
        {head + "game 5 1 0 4 100 2027-01-03\ngame 9 1 0 4 100 2027-01-03\nend 2\n", "line 4: not in order, best first"},
        {head + "game  5 1 0 4 100 2027-01-03\nend 1\n", "line 3: expected 'game' and six values"},
        {head + "game 99999999999 1 0 4 100 2027-01-03\nend 1\n", "line 3: a value is not a whole number in its range"},
        {std::string("cellfall-scores 1\0", 18), "line 1: holds a NUL byte"},
    };
    for (const auto& c : bad) {
        std::string why;
        EXPECT_FALSE(game::ScoreBook::Parse(c.text, &why)) << c.text;
        EXPECT_EQ(why, c.error) << c.text;
    }
    std::string eleven = "cellfall-scores 1\ntotals 11 0 0 0 0 1\n";
    for (int i = 0; i < 11; ++i) eleven += "game 0 1 0 0 0 2027-01-03\n";
    EXPECT_FALSE(game::ScoreBook::Parse(eleven + "end 11\n", &error));
    EXPECT_EQ(error, "line 13: more than 10 games");
}

TEST(StartLevel, AGameStartsAtTheChosenLevelWithItsPaceAndPieces) {
    // Level 4 draws from the five-cell pieces only (and ShapeL): the first piece and the queue too.
    const std::set<std::string> levelFour = {"ShapeL(Clone)", "ShapeF(Clone)",    "ShapeU(Clone)", "ShapeY(Clone)",
                                             "ShapeW(Clone)", "ShapeRRRR(Clone)", "ShapeI9(Clone)"};
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        auto o = scenario::GameOptions(seed);
        o.setStore = {{"set_start_level", 4}};
        auto s = scenario::Start("", o);
        s->Run(2);
        const nlohmann::json g = s->Dump()["game"];
        EXPECT_EQ(g["level"], 4);
        EXPECT_EQ(g["lines"], 2 * 4 + 1);
        EXPECT_FLOAT_EQ(g["dropIntervalModded"].get<float>(), game::GameController::DropIntervalForLevel(4));
        EXPECT_TRUE(levelFour.contains(g["active"]["name"])) << g["active"]["name"];
        for (const auto& q : g["queue"]) EXPECT_TRUE(levelFour.contains(q)) << q << " seed " << seed;
    }
    // Values never stored, or out of the range, count as its nearest end; the level is counted on.
    const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {10, 10}, {99, 10}};
    for (const auto& [stored, level] : cases) {
        auto o = scenario::GameOptions();
        o.setStore = {{"set_start_level", stored}};
        auto s = scenario::Start("", o);
        s->Run(2);
        EXPECT_EQ(s->Dump()["game"]["level"], level) << "stored " << stored;
        EXPECT_EQ(s->Dump()["game"]["lines"], 2 * level + 1) << "stored " << stored;
    }
}

TEST(StartLevel, TheSettingsPanelStepsItWithinOneToTen) {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    std::string script = "2 click SettingsButton\n";
    for (int i = 0; i < 12; ++i) script += std::to_string(3 + i) + " click StartLevelUp\n";
    script += "20 click StartLevelDown\n";
    auto s = scenario::Start(script, o);
    s->Run(14);
    EXPECT_EQ(s->Dump()["store"]["set_start_level"], 10);
    s->Run(10);
    EXPECT_EQ(s->Dump()["store"]["set_start_level"], 9);
    const eng::Entity* value = s->world().FindByName("StartLevelValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetComponent<eng::Label>()->text, "9");
}

TEST(Volumes, ThePlayersVolumesScaleTheMusicAndEveryEffect) {
    // In the menu: each step is heard at once (the music's volume follows) and kept.
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    o.setStore = {{"kayit_music", 1}, {"kayit_fx", 1}};
    auto menu = scenario::Start("2 click SettingsButton\n3 click MusicVolumeDown\n4 click MusicVolumeDown\n"
                                "5 click FxVolumeDown\n6 click FxVolumeUp\n7 click FxVolumeUp\n",
                                o);
    menu->Run(3);
    EXPECT_FLOAT_EQ(menu->Dump()["music"]["volume"].get<float>(), 0.7f);  // none stored: 100 %
    menu->Run(6);
    nlohmann::json d = menu->Dump();
    EXPECT_EQ(d["store"]["set_music_volume"], 80);
    EXPECT_EQ(d["store"]["set_fx_volume"], 100);  // never above 100
    EXPECT_FLOAT_EQ(d["music"]["volume"].get<float>(), 0.7f * 0.8f);
    EXPECT_EQ(menu->world().FindByName("MusicVolumeValue")->GetComponent<eng::Label>()->text, "80 %");

    // In a game: the music at 0.7 × volume (a quarter of it while paused), each effect at the
    // volume the game asks for, scaled; 0 % is silence, not the quietest step.
    for (const int fx : {70, 0}) {
        auto g = scenario::WithEffects();
        g.setStore = {{"kayit_music", 1}, {"kayit_fx", 1}, {"set_music_volume", 50}, {"set_fx_volume", fx}, {"lesson_done", 1}};
        auto s = scenario::Start("30 tap MoveRight\n31 tap HardDrop\n40 call GameController.TogglePause\n", g);
        s->Run(40);
        d = s->Dump();
        EXPECT_FLOAT_EQ(d["music"]["volume"].get<float>(), 0.35f);
        ASSERT_FALSE(d["sounds"].empty());
        for (const auto& sound : d["sounds"]) {
            const std::string clip = sound["clip"];
            const float want = clip == "dropSound" ? 0.75f : 1.0f;  // the game's own multipliers
            EXPECT_FLOAT_EQ(sound["volume"].get<float>(), want * static_cast<float>(fx) / 100.0f) << clip;
        }
        s->Run(2);
        EXPECT_FLOAT_EQ(s->Dump()["music"]["volume"].get<float>(), 0.35f * 0.25f);
    }
}

}  // namespace
