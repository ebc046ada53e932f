#pragma once
// Which keys the store file can hold. The file's lines are "KEY VALUE" and its last line is
// "end N", so a key with a space, a line break or '=' in it, or the key "end" itself, would not
// read back as it was written. The command line refuses such keys before they reach the store.
#include <cstddef>
#include <string_view>

namespace eng {

inline constexpr std::size_t kMaxStoreKeyLength = 64;

// 1 to 64 characters of A-Z a-z 0-9 _ . -, and not "end".
bool IsStorableKey(std::string_view key);

}  // namespace eng
