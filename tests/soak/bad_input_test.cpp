// The real program against a damaged copy of its data folder: each damage either stops start-up
// with status 2 and one line naming the file and the fault, or the game plays on with a fallback
// that its log names. Never a signal, never a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/soak/Process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Throws when the file is not valid JSON, so it can only be used on files that are still whole.
json Load(const fs::path& file) { return json::parse(soak::ReadFile(file.string())); }
// The unnamed stream closes at the end of the statement, so the file is complete before the
// program starts.
void Save(const fs::path& file, const json& j) { std::ofstream(file, std::ios::trunc) << j.dump(1); }
// Puts a link to `target` (a device, say) where a data file was.
void LinkTo(const fs::path& file, const fs::path& target) {
    // The data file has to go first: a link cannot be created where a name is already taken.
    fs::remove(file);
    fs::create_symlink(target, file);
}
// As with the link, the file must make room before a folder can take its name.
void MakeFolder(const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
}
// The same JSON, padded with blanks to `bytes`: only its size is wrong.
void PadTo(const fs::path& file, std::size_t bytes) {
    // The target size must not be below the file's own size, or the unsigned subtraction wraps
    // round. For the input map it is 1048577, one byte over 1 MiB.
    std::string text = soak::ReadFile(file.string());
    text.append(bytes - text.size(), ' ');
    std::ofstream(file, std::ios::trunc) << text;
}
// Keeps the first half, so 1001 bytes become 500. A JSON object cut this way has lost its closing
// brace and cannot parse.
void Truncate(const fs::path& file) {
    const std::string text = soak::ReadFile(file.string());
    std::ofstream(file, std::ios::trunc) << text.substr(0, text.size() / 2);
}

// The first entity named `name`, anywhere in a scene's tree.
json* FindEntity(json& list, const std::string& name) {
    // Depth first: an entity is tried before its children, and its children before its next
    // sibling. The pointer leads into the caller's tree, so a change through it is in the scene
    // when that is saved.
    for (json& e : list) {
        // An entity without a name reads as an empty one and is passed over.
        if (e.value("name", "") == name) return &e;
        if (e.contains("children"))
            if (json* found = FindEntity(e["children"], name)) return found;
    }
    // The cases below use the result at once, so the names they ask for must be in the shipped
    // scene.
    return nullptr;
}

// Gives a reference into the entity, so that a case can change the component in place. When the
// type is missing it throws, which ends the test with a message instead of letting a case run
// undamaged.
json& ComponentOf(json& entity, const std::string& type) {
    for (json& c : entity["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type);
}

// One damage and the outcome it must have. Check runs it on a fresh copy of the data folder, so
// the cases do not depend on each other or on their order.
struct Case {
    const char* what;
    // May change anything under assets, put files of its own beside that folder, and fill
    // extraArgs with options for the command line.
    std::function<void(const fs::path& assets, std::vector<std::string>& extraArgs)> damage;
    int status;                       // 2: stops with one line; 0: plays on
    std::vector<std::string> expect;  // in that line, or in one line of the dump's log
};

// Gives each test a scratch folder and runs the cases in it through Check; the folder goes away
// after the test, whether it passed or not.
class BadInput : public ::testing::Test {
public:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        root_ = fs::path(::testing::TempDir()) / ("bad-input-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Copies the data, damages the copy, runs the program on it and judges how it ended. A failed
    // ASSERT leaves only this function, so the loop in the test goes on with the next case.
    void Check(const Case& c) {
        SCOPED_TRACE(c.what);
        const fs::path work = root_ / "run", assets = work / "assets";
        // Clears what the case before left, its damage, its dump and its store included.
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy(CELLFALL_ASSETS, assets, fs::copy_options::recursive);
        // The drop lies well inside the 120 frames, so a game that plays on has to handle input
        // and a falling piece despite its damage.
        std::ofstream(work / "play.txt") << "20 press FastDrop\n70 release FastDrop\n";
        std::vector<std::string> extra;
        // Must come after the copy, which it alters, and before the store option is settled, which
        // depends on what it put into extra.
        c.damage(assets, extra);
        std::vector<std::string> args{CELLFALL_BINARY, "--headless", "--scene", "Game", "--offline", "--assets", assets.string(),
                                      "--input", (work / "play.txt").string(), "--frames", "120", "--dump",
                                      (work / "dump.json").string()};
        // Without a store of its own a case gets a new one in the scratch folder, so no values
        // from outside or from another case come in.
        if (std::find(extra.begin(), extra.end(), "--store") == extra.end()) {
            args.push_back("--store");
            args.push_back((work / "store").string());
        }
        // Options of the case go last. The input script cases thus give --input a second time and
        // count on the later one being used.
        args.insert(args.end(), extra.begin(), extra.end());

        const soak::ProcessResult r = soak::RunProcess(args, 30, work.string());
        // The order matters: a hang and a signal are ruled out first, because the exit code means
        // something only for a process that ended by itself.
        ASSERT_FALSE(r.timedOut) << "hangs";
        ASSERT_FALSE(r.signaled) << "killed by signal " << r.signal << "\n" << r.err;
        ASSERT_TRUE(r.exited);
        ASSERT_EQ(r.code, c.status) << r.err;
        if (c.status == 2) {
            // Counts newlines, so a second line of complaint fails the case just as silence does.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            for (const std::string& e : c.expect) EXPECT_NE(r.err.find(e), std::string::npos) << e << " in: " << r.err;
            // A start-up that stopped played no frames, so the checks on the dump below do not
            // apply.
            return;
        }
        // A fallback belongs in the game's log; anything on the error output fails the case.
        EXPECT_EQ(r.err, "");
        const json dump = Load(work / "dump.json");
        // The same number as in --frames: the game went the whole way and did not stop early.
        EXPECT_EQ(dump["frame"], 120);
        bool found = false;
        for (const auto& line : dump["log"]) {
            const std::string l = line.get<std::string>();
            // All the words must stand in the same line. "store:" in one line and "cannot write"
            // in another do not make a match.
            found = found || std::all_of(c.expect.begin(), c.expect.end(), [&](const std::string& e) { return l.find(e) != std::string::npos; });
        }
        EXPECT_TRUE(found) << "no log line with all of the expected words: " << dump["log"].dump(1);
    }

    fs::path root_;
};

// The damages go from files that are missing or cut short, through JSON that parses but says
// something wrong, to things that are no regular file or are too large. Each must end in status 2.
TEST_F(BadInput, DataFilesStopStartUpWithOneLine) {
    const Case cases[] = {
        {"the game scene missing", [](const fs::path& a, auto&) { fs::remove(a / "scenes/Game.json"); }, 2, {"'Game'", "does not exist"}},
        {"the game scene cut short", [](const fs::path& a, auto&) { Truncate(a / "scenes/Game.json"); }, 2, {"Game.json", "not valid JSON"}},
        {"the menu scene cut short", [](const fs::path& a, auto&) { Truncate(a / "scenes/Menu.json"); }, 2, {"Menu.json"}},
        {"a board width that is not a number",
         [](const fs::path& a, auto&) {
             json s = Load(a / "scenes/Game.json");
             // Still valid JSON, so the fault can only be found when the component's values are
             // read.
             ComponentOf(*FindEntity(s["entities"], "Board"), "Board")["width"] = "ten";
             Save(a / "scenes/Game.json", s);
         },
         2, {"Game.json", "width"}},
        {"a component type the game does not have",
         [](const fs::path& a, auto&) {
             // The real Board component stays; the unknown one is added after it, so the type name
             // is the only thing wrong.
             json s = Load(a / "scenes/Game.json");
             (*FindEntity(s["entities"], "Board"))["components"].push_back({{"type", "Bored"}});
             Save(a / "scenes/Game.json", s);
         },
         2, {"Game.json", "unknown component type 'Bored'"}},
        {"a button bound to an operation nobody has",
         [](const fs::path& a, auto&) {
             json s = Load(a / "scenes/Game.json");
             // Changes only the first operation of the button; the button and its target remain as
             // they were.
             ComponentOf(*FindEntity(s["entities"], "LeftButton"), "Button")["onClick"][0]["operation"] = "MoveSideways";
             Save(a / "scenes/Game.json", s);
         },
         2, {"Game.json", "no operation 'MoveSideways'"}},
        {"a piece template cut short", [](const fs::path& a, auto&) { Truncate(a / "pieces/ShapeO.json"); }, 2, {"ShapeO.json"}},
        {"a piece cell whose position is a word",
         [](const fs::path& a, auto&) {
             json p = Load(a / "pieces/ShapeO.json");
             p["entity"]["children"][0]["position"] = "up";
             Save(a / "pieces/ShapeO.json", p);
         },
         2, {"ShapeO.json", "position"}},
        {"the input map missing", [](const fs::path& a, auto&) { fs::remove(a / "input.json"); }, 2, {"input.json", "cannot be read"}},
        {"the input map cut short", [](const fs::path& a, auto&) { Truncate(a / "input.json"); }, 2, {"input.json", "not valid JSON"}},
        {"the input map naming a key that does not exist",
         [](const fs::path& a, auto&) {
             json m = Load(a / "input.json");
             // Replaces the first key of MoveRight and leaves the rest of the map in order.
             m["buttons"]["MoveRight"][0] = "Rigth";
             Save(a / "input.json", m);
         },
         2, {"input.json", "unknown key 'Rigth'"}},
        {"the input map holding a number beyond any type",
         [](const fs::path& a, auto&) {
             // Edited as text, because the JSON library refuses such a number when parsing and
             // could not write it either.
             std::string text = soak::ReadFile((a / "input.json").string());
             // The 7 covers "Right" with both its quotes, so a bare number takes the place of the
             // string.
             text.replace(text.find("\"Right\""), 7, "1e999");
             std::ofstream(a / "input.json", std::ios::trunc) << text;
         },
         2, {"input.json"}},
        {"the rotation table cut short", [](const fs::path& a, auto&) { Truncate(a / "rotation/block.json"); }, 2, {"block.json"}},
        {"the rotation table without its sections",
         [](const fs::path& a, auto&) {
             json t = Load(a / "rotation/block.json");
             // What remains parses well, so the reader has to notice the missing part by itself.
             t.erase("sections");
             Save(a / "rotation/block.json", t);
         },
         2, {"block.json"}},
        {"a scene with a fixed step of 0",
         [](const fs::path& a, auto&) {
             json s = Load(a / "scenes/Game.json");
             s["fixedStep"] = 0;
             Save(a / "scenes/Game.json", s);
         },
         2, {"Game.json: fixedStep: must be at least 0.001 seconds, got 0"}},
        // Files that are not files, or too large: every reader stops at its limit and reads only
        // regular files, so none of these fills the memory or waits for ever.
        {"the game scene linked to /dev/zero", [](const fs::path& a, auto&) { LinkTo(a / "scenes/Game.json", "/dev/zero"); }, 2,
         {"Game.json: is a device, not a regular file"}},
        {"the menu scene a folder", [](const fs::path& a, auto&) { MakeFolder(a / "scenes/Menu.json"); }, 2,
         {"Menu.json: is a folder, not a file"}},
        {"a piece template linked to /dev/zero", [](const fs::path& a, auto&) { LinkTo(a / "pieces/ShapeO.json", "/dev/zero"); }, 2,
         {"ShapeO.json: is a device"}},
        {"the input map linked to /dev/zero", [](const fs::path& a, auto&) { LinkTo(a / "input.json", "/dev/zero"); }, 2,
         {"input.json: is a device"}},
        {"the input map over 1 MiB", [](const fs::path& a, auto&) { PadTo(a / "input.json", (1u << 20) + 1); }, 2,
         {"input.json: larger than 1 MiB"}},
        {"the rotation table linked to /dev/zero", [](const fs::path& a, auto&) { LinkTo(a / "rotation/block.json", "/dev/zero"); }, 2,
         {"block.json: is a device"}},
        {"the rotation table over 4 MiB", [](const fs::path& a, auto&) { PadTo(a / "rotation/block1.json", (4u << 20) + 1); }, 2,
         {"block1.json: larger than 4 MiB"}},
        {"the ad settings linked to /dev/zero", [](const fs::path& a, auto&) { LinkTo(a / "settings.json", "/dev/zero"); }, 2,
         {"settings.json: is a device"}},
        {"the input script /dev/zero", [](const fs::path&, std::vector<std::string>& extra) { extra = {"--input", "/dev/zero"}; }, 2,
         {"/dev/zero: is a device, not a regular file"}},
        {"the input script a folder",
         [](const fs::path& a, std::vector<std::string>& extra) { extra = {"--input", a.parent_path().string()}; }, 2,
         {"is a folder, not a file"}},
        {"the input script over 16 MiB",
         [](const fs::path& a, std::vector<std::string>& extra) {
             // Lies beside the data folder, not in it. Its size is 16777217 bytes, one more than
             // 16 MiB.
             const fs::path big = a.parent_path() / "big.txt";
             std::ofstream(big) << std::string((16u << 20) + 1, '\n');
             extra = {"--input", big.string()};
         },
         2, {"big.txt: larger than 16 MiB"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(BadInput, MissingPicturesSoundsAndStoreFoldersAreFallbacksInTheLog) {
    const Case cases[] = {
        {"a missing sprite", [](const fs::path& a, auto&) { fs::remove(a / "sprites/cell_ShapeO.png"); }, 0, {"cell_ShapeO", "plain square"}},
        {"a missing sound", [](const fs::path& a, auto&) { fs::remove(a / "sounds/dropSound.wav"); }, 0, {"dropSound", "silent"}},
        {"the store folder is a file",
         [](const fs::path& a, std::vector<std::string>& extra) {
             const fs::path file = a.parent_path() / "not-a-folder";
             std::ofstream(file) << "x";
             extra = {"--store", file.string()};
         },
         0, {"store:", "not-a-folder", "keeping values in memory"}},
        {"the store file is a folder, so it is not written",
         [](const fs::path& a, std::vector<std::string>& extra) {
             const fs::path dir = a.parent_path() / "blocked";
             fs::create_directories(dir / "store.txt");
             extra = {"--store", dir.string()};
         },
         0, {"store:", "is a folder, not a regular file", "not writing it in this run"}},
    };
    for (const Case& c : cases) Check(c);
}

}  // namespace
