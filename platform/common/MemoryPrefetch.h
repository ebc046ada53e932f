#pragma once
// Pixels an idle screen touches several times a second have gone cold in the sleeps between:
// read or written along their rows, each cache line would be waited for on its own. Asked for
// all at once first, they come in together. Only a hint: where the compiler has no prefetch it
// does nothing, and the pixels are the same either way.
#include <cstddef>

namespace common {

// `rows` rows of `bytes` each, `pitchBytes` apart, from `first`.
inline void PrefetchRows(const void* first, int rows, int bytes, int pitchBytes, bool forWriting) {
#if defined(__GNUC__)
    constexpr int kLine = 64;
    for (int y = 0; y < rows; ++y) {
        const char* row = static_cast<const char*>(first) + static_cast<std::ptrdiff_t>(y) * pitchBytes;
        for (int at = 0; at < bytes; at += kLine) {
            if (forWriting) __builtin_prefetch(row + at, 1);
            else __builtin_prefetch(row + at, 0);
        }
    }
#else
    (void)first, (void)rows, (void)bytes, (void)pitchBytes, (void)forWriting;
#endif
}

}  // namespace common
