#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavo::vb {

/// The OLE Automation DECIMAL: a 96-bit unsigned mantissa, a sign and a scale
/// (0 to 28 digits after the point). Conversion from Double goes through 15
/// significant digits, as the VB run time does, so 2.675 becomes exactly 2.675.
class Decimal {
public:
    Decimal() = default;
    static Decimal FromInt64(int64_t v);
    /// Double through 15 significant digits; raises overflow (6) beyond the range.
    static Decimal FromDouble(double v);
    /// Invariant text ("-123.45", optional exponent); nullopt when not a number.
    static std::optional<Decimal> Parse(const std::string& invariantText);

    double ToDouble() const;
    /// Invariant text without trailing zeros after the point ("2.5", "-3", "0").
    std::string ToString() const;

    /// Rounds to `digits` after the point, halves away from zero.
    Decimal RoundHalfUp(int digits) const;
    /// Rounds to `digits` after the point, halves to even (VB `Round`, `CDec`).
    Decimal RoundHalfEven(int digits) const;
    /// Cuts to `digits` after the point.
    Decimal Truncate(int digits) const;
    /// Rounds to `digits` after the point toward minus infinity.
    Decimal Floor(int digits) const;

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    friend Decimal operator/(const Decimal& a, const Decimal& b);
    friend int Compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return Compare(a, b) < 0; }

    bool IsNegative() const { return negative_ && !IsZero(); }
    bool IsZero() const { return hi_ == 0 && lo_ == 0; }
    int Scale() const { return scale_; }

private:
    friend class DecimalAccess;
    uint32_t hi_ = 0;   // high 32 bits of the mantissa
    uint64_t lo_ = 0;   // low 64 bits of the mantissa
    uint8_t scale_ = 0;
    bool negative_ = false;
};

}  // namespace tavo::vb
