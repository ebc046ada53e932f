// cellfall: a falling-block puzzle game whose pieces reshape as one cell walks around the others.
#include <iostream>

#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "app/OutputCheck.h"
#include "app/StandardStreams.h"

#ifdef CELLFALL_HAVE_SDL
#include "app/DesktopRun.h"
#endif

int main(int argc, char** argv) {
    app::GuardStandardStreams();
    headless::Options options;
    try {
        options = headless::ParseCommandLine(argc, argv);
    } catch (const headless::UsageError& e) {
        std::cerr << "cellfall: " << e.what() << " (try --help)\n";
        return 2;
    }
    if (options.help) {
        std::cout << headless::UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "cellfall " << CELLFALL_VERSION << '\n';
        return 0;
    }
    if (const std::string clash = app::OutputClash(options); !clash.empty()) {
        std::cerr << "cellfall: " << clash << '\n';
        return 2;
    }
    if (options.headless) return app::RunHeadless(options, argv[0]);
#ifdef CELLFALL_HAVE_SDL
    return app::RunDesktop(options, argv[0]);
#else
    std::cerr << "cellfall: this build has no window; run it with --headless\n";
    return 2;
#endif
}
