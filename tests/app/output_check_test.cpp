// The files a run writes against the files it reads and against one another: a clash is refused
// before anything runs, whatever names the two go by.
#include "app/OutputCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;

TEST(OutputCheck, OutputsNamingAnInputOrEachOtherAreRefused) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("output-check-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    std::ofstream(dir / "script.txt") << "5 tap FastDrop\n";
    fs::create_symlink("script.txt", dir / "script-link.txt");
    const std::string script = (dir / "script.txt").string();
    // (A name, not a literal: GCC 12 at -O3 wrongly warns about short literals assigned here.)
    const std::string standardOutput(1, '-');
    struct Case {
        const char* what;
        std::function<void(headless::Options&)> set;
        std::string refusal;  // a part of the one line; empty: accepted
    };
    const Case cases[] = {
        {"a dump over its own script", [&](auto& o) { o.inputFile = script, o.dumpFile = script; }, "--dump " + script + " names --input"},
        {"a trace over the script through a link",
         [&](auto& o) { o.inputFile = script, o.traceFile = (dir / "script-link.txt").string(); }, "names --input"},
        {"a dump and a trace in one file not made yet",
         [&](auto& o) { o.traceFile = (dir / "out.json").string(), o.dumpFile = (dir / "." / "out.json").string(); },
         "--dump and --trace name one file"},
        {"a recording over the store", [&](auto& o) { o.storeDir = (dir / "store").string(), o.recordFile = (dir / "store/store.txt").string(); },
         "names the store's store.txt"},
        {"a dump and a trace both on standard output", [&](auto& o) { o.traceFile = o.dumpFile = standardOutput; }, "name one file (-)"},
        {"a dump beside the script", [&](auto& o) { o.inputFile = script, o.dumpFile = (dir / "dump.json").string(); }, ""},
        {"a script from standard input and a dump to standard output", [&](auto& o) { o.inputFile = o.dumpFile = standardOutput; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Options o;
        c.set(o);
        const std::string clash = app::OutputClash(o);
        if (c.refusal.empty()) EXPECT_EQ(clash, "");
        else EXPECT_NE(clash.find(c.refusal), std::string::npos) << clash;
    }
    EXPECT_EQ(std::ifstream(script).get(), '5');
    fs::remove_all(dir);
}

}  // namespace
