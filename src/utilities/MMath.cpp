/*
 * Converts numbers to text and back independently of the regional decimal separator, and rounds
 * doubles through decimal arithmetic. Text that carries its own point is tried first with a strict
 * parser of digits, points and minus signs; what that rejects goes to the run time's conversion,
 * after its points are changed to the regional separator. Rounding and cutting both scale by a
 * power of ten, take the floor and divide back.
 */
#include "utilities/MMath.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "vb/Cp1252.h"
#include "vb/Information.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"

namespace tavo::MMath {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

[[noreturn]] void TypeMismatch() {
    throw vb::RuntimeError(vb::ErrTypeMismatch, "Type mismatch");
}

/// Invariant decimal text ("123.45", "-7", ".5") to a double; nullopt-like
/// false when it is not such text.
bool ParsePlain(std::string_view s, double& out) {
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    // Without this test from_chars would also take exponents, "inf" and "nan".
    for (const char c : s)
        if (!IsDigit(c) && c != '.' && c != '-') return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "1-2" passes the character test, but parsing stops at the
    // "-" and the text is rejected.
    return ec == std::errc() && end == s.data() + s.size();
}

vb::Decimal Floor(const vb::Decimal& d) {
    vb::Decimal whole = d.Truncate(0);
    // Truncate drops the fraction toward zero, so a negative value that had one needs one less:
    // -123.4 gives -123, then -124, while -123 stays as it is.
    if (d.IsNegative() && !(whole == d)) whole = whole - vb::Decimal::FromInt64(1);
    return whole;
}

std::string ReplaceAll(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

}  // namespace

std::string NumberToInvariantText(double value) {
    std::string text = vb::CStr(vb::Variant(value));
    const char sep = vb::Regional().decimalSeparator;
    if (sep == '.') return text;
    const std::size_t at = text.rfind(sep);
    if (at != std::string::npos) text[at] = '.';
    return text;
}

double ParseImpliedDecimal(const std::string& text, long impliedDecimals) {
    if (text.empty()) return 0;
    const auto n = static_cast<std::size_t>(impliedDecimals > 0 ? impliedDecimals : 0);
    if (n > 0) {
        if (vb::Utf8Length(text) < n || !vb::IsNumericText(text)) return 0;
        std::string_view s = Trim(text);
        bool negative = false;
        if (!s.empty() && s.back() == '-') {
            negative = true;
            s = Trim(s.substr(0, s.size() - 1));
        }
        if (!s.empty() && s.front() == '-') {
            negative = true;
            s = Trim(s.substr(1));
        }
        // The first length test counted blanks and signs too. "5-" with 2 implied decimals passes
        // it, but one digit is left here, so the result is 0.
        if (s.size() < n) return 0;
        std::string_view head = s.substr(0, s.size() - n);
        const std::string_view tail = s.substr(s.size() - n);
        if (!head.empty() && head.front() == '+') head.remove_prefix(1);
        for (const char c : head)
            if (!IsDigit(c)) TypeMismatch();
        for (const char c : tail)
            if (!IsDigit(c)) TypeMismatch();
        double value = 0;
        // Both parts hold digits only by now, and the tail has at least one, so an empty head
        // still gives text that parses: "45" with 2 becomes ".45".
        ParsePlain(std::string(head) + "." + std::string(tail), value);
        return negative ? -value : value;
    }

    std::string s(Trim(text));
    // A trailing minus moves to the front, where the parsers expect it: "12.5-" becomes "-12.5".
    if (!s.empty() && s.back() == '-') {
        s.pop_back();
        s = "-" + std::string(Trim(s));
    }
    double value = 0;
    if (ParsePlain(s, value)) return value;
    return vb::CDbl(vb::Variant(ReplaceAll(s, '.', vb::Regional().decimalSeparator)));
}

vb::Variant NormalizeDecimalSeparator(const vb::Variant& value) {
    const char sep = vb::Regional().decimalSeparator;
    if (sep == '.') return value;
    // CStr writes the number with the regional separator, so the result is text even though a
    // number came in.
    if (value.IsNumber()) return vb::Variant(ReplaceAll(vb::CStr(value), sep, '.'));
    if (value.IsString()) {
        const std::string& text = std::get<std::string>(value.Raw());
        if (vb::IsNumericText(text)) return vb::Variant(ReplaceAll(text, sep, '.'));
    }
    return value;
}

vb::Decimal RoundHalfUp(double value, long decimals) {
    const double factor = std::pow(10.0, static_cast<double>(decimals));
    const vb::Decimal f = vb::Decimal::FromDouble(factor);
    // Adding a half before the floor sends halves upward for both signs: 267.5 becomes 268, and
    // -2.5 becomes -2.
    const vb::Decimal halfUp =
        vb::Decimal::FromDouble(value * factor) + vb::Decimal::FromDouble(0.5);
    return Floor(vb::Decimal::FromDouble(halfUp.ToDouble())) / f;
}

vb::Decimal TruncateDecimals(double value, long decimals) {
    const double factor = std::pow(10.0, static_cast<double>(decimals));
    return Floor(vb::Decimal::FromDouble(value * factor)) / vb::Decimal::FromDouble(factor);
}

}  // namespace tavo::MMath
