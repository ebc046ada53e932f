/*
 * Builds a temporary folder laid out like an assets tree: symlinks lead to the real content, while
 * scenes and fuzz are real directories that Write can fill. A setup failure ends the process with
 * exit code 2, but a failed write aborts. Write creates no folders, so its relative path has to
 * lie in one that exists.
 */
#include "fuzz/ScratchAssets.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fuzz {

std::filesystem::path ScratchAssets::RealAssets() {
    // An empty variable counts as unset and falls through to the compiled-in folder.
    if (const char* env = std::getenv("CELLFALL_FUZZ_ASSETS"); env != nullptr && *env != '\0') return env;
    return CELLFALL_FUZZ_ASSETS_DIR;
}

ScratchAssets::ScratchAssets() {
    const std::filesystem::path real = RealAssets();
    std::error_code ec;
    if (!std::filesystem::is_directory(real / "pieces", ec)) {
        std::fprintf(stderr, "fuzz: %s has no pieces/ folder (set CELLFALL_FUZZ_ASSETS)\n", real.c_str());
        std::exit(2);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "cellfall-fuzz-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name only after this
    // call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz: mkdtemp");
        std::exit(2);
    }
    root_ = pattern;
    // Links rather than copies: the targets then always see the templates as they are in the tree.
    for (const char* sub : {"pieces", "sprites", "sounds", "rotation", "icons"}) {
        if (!std::filesystem::exists(real / sub, ec)) continue;
        // A relative link target would be resolved from the link's own folder, hence absolute.
        std::filesystem::create_directory_symlink(std::filesystem::absolute(real / sub), root_ / sub, ec);
        if (ec) {
            std::fprintf(stderr, "fuzz: cannot link %s: %s\n", sub, ec.message().c_str());
            std::exit(2);
        }
    }
    std::filesystem::create_directories(root_ / "scenes");
    std::filesystem::create_directories(root_ / "fuzz");
}

ScratchAssets::~ScratchAssets() {
    // remove_all does not follow the links, so the real assets stay untouched.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path ScratchAssets::Write(const std::string& relative, const std::uint8_t* data, std::size_t size) const {
    const std::filesystem::path file = root_ / relative;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after close, which flushes, so late write errors are caught too.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
    return file;
}

}  // namespace fuzz
