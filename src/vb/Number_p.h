#pragma once

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace tavo::vb::detail {

// Number text in the invariant form, independent of the C locale (which a
// windowed host sets from the environment, so printf and strtod may use ",").

/// `v` as d.ddd…e±xx with `decimals` digits after the point.
inline std::string ScientificText(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
    return std::string(buf, r.ptr);
}

/// Reads "[-]digits[.digits][e[±]digits]"; ±infinity beyond the range of a
/// double, 0 for text that is no number.
inline double InvariantToDouble(std::string_view text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small: tell the two apart by the exponent's sign.
        const bool negative = !text.empty() && text[0] == '-';
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        if (tiny) return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    return r.ec == std::errc() ? v : 0.0;
}

}  // namespace tavo::vb::detail
