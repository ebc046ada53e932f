#pragma once
// Reads a whole data file into memory, never more than its kind of file may hold. Every file the
// program reads goes through here, so a data file linked to /dev/zero, a folder in a file's place
// or a runaway pipe ends with one line naming the file instead of filling the memory.
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/core/TypeRegistry.h"

namespace eng {

inline constexpr std::size_t kMiB = 1024 * 1024;

struct FileLimit {
    std::size_t bytes;          // the largest file of this kind
    bool fifoAllowed = false;   // a named pipe is read like a file (input scripts only)
};

// Reads `file`; only a regular file (or, when allowed, a named pipe) is read. Reading stops one
// byte past the limit. Throws DataError "NAME: what is wrong", NAME being `shownName`, or the
// path when that is empty.
std::string ReadFileText(const std::filesystem::path& file, FileLimit limit, const std::string& shownName = {});

// Reads an already open descriptor (standard input) to its end, within the same limit.
std::string ReadDescriptorText(int fd, std::size_t maxBytes, const std::string& shownName);

// "16 MiB", "1 MiB", "4096 bytes": how the messages and the documentation state a limit.
std::string DescribeSize(std::size_t bytes);

}  // namespace eng
