#pragma once
// Pieces of the one-line error messages the command line and the input scripts give.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace headless {

// Joined by appending: g++ 12 at -O2 reports a false -Wrestrict on chains of
// `"literal" + std::string`, and the build treats warnings as errors.
inline std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}

// Arguments and script text may hold any bytes; escaping them keeps a message one readable line.
inline std::string Quoted(std::string_view s) {
    std::string out = "'";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    out += '\'';
    return out;
}

}  // namespace headless
