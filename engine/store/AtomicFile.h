#pragma once
// Replacing a file so that a crash or power cut leaves either the old or the new text under its
// name, never a mix: a temporary file beside it, flushed to disk, renamed over it.
#include <filesystem>
#include <string>

namespace eng {

// False (and `failure` saying what went wrong) when the file could not be replaced; the old
// file is then untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& failure);

}  // namespace eng
