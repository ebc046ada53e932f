/*
 * Accepts a key by plain ASCII range tests, so the locale has no say and a byte above 127 is
 * refused.
 */
#include "engine/store/StoreKey.h"

namespace eng {
namespace {

bool IsKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

}  // namespace

bool IsStorableKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxStoreKeyLength || key == "end") return false;
    for (const char c : key)
        if (!IsKeyChar(c)) return false;
    return true;
}

}  // namespace eng
