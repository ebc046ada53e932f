// Decimal text read and written by hand must agree with what the C++ library's floating-point
// from_chars/to_chars did before (the scripts' and the command line's meanings depend on it).
#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace {

// A text counts only if all of it is a number that fits a double: "60fps" gives an empty optional,
// not 60, and 1e400 and 1e-400 are refused for being out of range.
TEST(NumberText, ReadsWholeDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0", 0.0},         {"60", 60.0},      {"-2.5", -2.5},   {"0.016", 0.016},  {".5", 0.5},
        {"5.", 5.0},        {"-.25", -0.25},   {"1e3", 1000.0},  {"3E-2", 0.03},    {"1e+2", 100.0},
        {"007", 7.0},       {"", {}},          {"-", {}},        {".", {}},         {"+1", {}},
        {" 1", {}},         {"1 ", {}},        {"1e", {}},       {"1e+", {}},       {"e5", {}},
        {"1.2.3", {}},      {"60fps", {}},     {"0x10", {}},     {"inf", {}},       {"-infinity", {}},
        {"nan", {}},        {"1e400", {}},     {"-1e400", {}},   {"1e-400", {}},    {"1,5", {}},
        {"--1", {}},        {"1e5.0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eng::ParseDecimalText(c.text), c.value);
#ifndef __EMSCRIPTEN__
        double library = 0;
        const char* end = c.text + std::strlen(c.text);
        const auto [ptr, ec] = std::from_chars(c.text, end, library);
        // from_chars takes the longest number at the front, so "1e5.0" succeeds with ptr short of
        // end, and it also reads "inf" and "nan". The two extra conditions turn these into
        // refusals, as ParseDecimalText has it.
        const bool accepted = ec == std::errc{} && ptr == end && std::isfinite(library);
        EXPECT_EQ(accepted, c.value.has_value());
#endif
    }
}

TEST(NumberText, WritesTheShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    // The shorter of plain and exponent form wins, and plain wins a tie: 0.0001 takes six
    // characters against five for 1e-04, 0.001 takes five either way, and 120000 beats 1.2e+05.
    const Case cases[] = {
        {0.0, "0"},          {-0.0, "-0"},          {1.0, "1"},           {0.1, "0.1"},
        {-2.5, "-2.5"},      {1.0 / 60, "0.016666666666666666"},          {123456.5, "123456.5"},
        {1e-7, "1e-07"},     {0.0001, "1e-04"},     {0.001, "0.001"},    {1.5e20, "1.5e+20"},  {1e21, "1e+21"},
        {100000.0, "1e+05"}, {120000.0, "120000"}, {1234567.0, "1234567"}, {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eng::FormatShortestDecimal(c.value), c.text);
        // No case is -1, so a refused text cannot pass. Zero equals minus zero here; only the text
        // check above tells them apart.
        EXPECT_EQ(eng::ParseDecimalText(c.text).value_or(-1), c.value);
    }
}

#ifndef __EMSCRIPTEN__
// Where the library has them, both directions agree with it on many values of every size.
TEST(NumberText, AgreesWithTheLibraryOnRandomDoubles) {
    std::mt19937_64 bits(12345);
    for (int i = 0; i < 20000; ++i) {
        double v;
        const std::uint64_t b = bits();
        std::memcpy(&v, &b, sizeof v);
        if (!std::isfinite(v)) continue;
        // Random bits give mostly huge or tiny values. Every odd round is moved to a number from 1
        // up to 2, times a power of two with an exponent from -40 to 39, where everyday numbers
        // lie.
        if (i % 2) v = std::ldexp(std::fmod(std::fabs(v), 1.0) + 1, static_cast<int>(b % 80) - 40);
        char buf[64];
        const std::string expected(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        ASSERT_EQ(eng::FormatShortestDecimal(v), expected);
        ASSERT_EQ(eng::ParseDecimalText(expected), v) << expected;
    }
}
#endif

}  // namespace
