#pragma once
// Decimal numbers read and written the same way on every platform, without the C++ library's
// floating-point from_chars/to_chars (which the browser build's library lacks).
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// The whole text must be one finite decimal number: an optional '-', digits with an optional
// '.', an optional exponent ("2.5", "-.5", "1e3", "3E-2"). No blanks, no '+' in front, no
// "inf"/"nan", no hexadecimal, nothing after it; a value too large or too small for a double is
// refused rather than rounded to infinity or zero. The same texts std::from_chars accepts.
std::optional<double> ParseDecimalText(std::string_view text);

// The shortest text that reads back to exactly `value`, in plain or exponent notation,
// whichever is shorter (plain on a tie): "0.1", "1e-07", "1.5e+20", "123456.5". The same
// text std::to_chars writes. Infinity and NaN come out as "inf", "-inf" and "nan".
std::string FormatShortestDecimal(double value);

}  // namespace eng
