#include "engine/core/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a decimal number as described in the header, judged by hand so that what is
// refused never depends on the C library.
bool IsDecimalSyntax(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}


// A decimal number as its significant digits (no leading zero) and the power of ten of the first.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits NearestDigits(double value, int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, std::fabs(value));
    Digits d;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

// The digit string one unit in its last place above (+1) or below (-1).
Digits Nudged(Digits d, int step) {
    std::string& s = d.digits;
    std::size_t i = s.size();
    while (i > 0) {
        --i;
        if (step > 0 && s[i] == '9') {
            s[i] = '0';
        } else if (step < 0 && s[i] == '0') {
            s[i] = '9';
        } else {
            s[i] = static_cast<char>(s[i] + step);
            break;
        }
        if (i == 0 && step > 0) {  // 999 -> 1000: one digit more, one power of ten up
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        }
    }
    if (s[0] == '0') {  // 1000 -> 0999: a digit fewer, which the caller refuses
        s.erase(0, 1);
        --d.exponent;
    }
    return d;
}

// "[-]d[.ddd]e±XX", as printf's %e writes it.
std::string ExponentText(const Digits& d, bool negative) {
    std::string out = negative ? "-" : "";
    out += d.digits[0];
    if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return out + tail;
}

std::string PlainText(const Digits& d, bool negative, double value) {
    const int count = static_cast<int>(d.digits.size());
    std::string out = negative ? "-" : "";
    if (d.exponent >= count - 1) {
        // A whole number is written with all its exact digits, not the shortest ones and zeros
        // ("140659544194558096", not "...100"), as printf's %.0f does.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        out = whole;
    } else if (d.exponent >= 0) {
        const auto point = static_cast<std::size_t>(d.exponent + 1);
        out += d.digits.substr(0, point) + '.' + d.digits.substr(point);
    } else {
        out += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    return out;
}

bool ReadsBack(const Digits& d, bool negative, double value) {
    return std::strtod(ExponentText(d, negative).c_str(), nullptr) == value;
}

}  // namespace

std::optional<double> ParseDecimalText(std::string_view text) {
    if (!IsDecimalSyntax(text)) return std::nullopt;
    // strtod reads the '.' as the decimal point: the program never leaves the "C" locale.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // ERANGE also flags a tiny value that is still a (subnormal) double; only what overflows or
    // vanishes to zero is out of range.
    const bool outOfRange = errno == ERANGE && (!std::isfinite(value) || value == 0);
    if (end != copy.c_str() + copy.size() || outOfRange || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatShortestDecimal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    const bool negative = value < 0;
    // The fewest significant digits that read back to the same double (17 always do). printf's
    // nearest digits can miss where a power of two makes the gap below narrower than the one
    // above; the neighbouring digit strings are tried then.
    Digits best;
    for (int count = 1; count <= 17; ++count) {
        const Digits nearest = NearestDigits(value, count);
        bool found = false;
        for (const Digits& d : {nearest, Nudged(nearest, +1), Nudged(nearest, -1)}) {
            if (d.digits.size() == static_cast<std::size_t>(count) && ReadsBack(d, negative, value)) {
                best = d;
                found = true;
                break;
            }
        }
        if (found) break;
    }
    const std::string sci = ExponentText(best, negative);
    const std::string plain = PlainText(best, negative, value);
    return plain.size() <= sci.size() ? plain : sci;
}

}  // namespace eng
