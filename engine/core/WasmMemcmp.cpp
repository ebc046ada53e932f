// memcmp for the browser build. The C library of emscripten compares a byte at a time, and the
// game compares strings (names, keys, tags) in every step: under node that was the hottest
// function of a frame on the empty board. This one compares eight bytes at a time while they
// agree, then finds the first differing byte as before; the result is the same. Built only for
// WebAssembly, without link-time optimisation and built-ins (so that its loop is not turned back
// into a call to itself); the native C library's own is vectorised already.
#include <cstddef>
#include <cstdint>

extern "C" int memcmp(const void* a, const void* b, std::size_t n) {
    const auto* l = static_cast<const unsigned char*>(a);
    const auto* r = static_cast<const unsigned char*>(b);
    while (n >= 8) {
        std::uint64_t x, y;
        __builtin_memcpy(&x, l, 8);
        __builtin_memcpy(&y, r, 8);
        if (x != y) break;
        l += 8;
        r += 8;
        n -= 8;
    }
    for (; n != 0 && *l == *r; --n, ++l, ++r) {
    }
    return n != 0 ? *l - *r : 0;
}
