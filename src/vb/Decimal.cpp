/*
 * Decimal arithmetic done on integers: mantissas are widened to 384 bits, combined there, and cut
 * back by Fit to 96 bits and a scale of at most 28, with overflow raised when that fails.
 * Addition, subtraction and comparison first bring both mantissas to one scale, while division
 * also rounds on its remainder. Parsing builds a wide mantissa digit by digit, and the conversions
 * from and to double go through text. DecimalAccess links the wide integers with the fields of a
 * Decimal.
 */
#include "vb/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vb/Number_p.h"
#include "vb/RuntimeError.h"

namespace tavo::vb {

namespace {

/// An unsigned integer of 384 bits in 32-bit limbs, least significant first:
/// wide enough for a 96-bit mantissa scaled by 10^56, the widest intermediate
/// of the four operations.
struct Wide {
    static constexpr int Limbs = 12;
    uint32_t w[Limbs] = {};

    static Wide From(uint64_t lo, uint32_t hi) {
        Wide r;
        r.w[0] = static_cast<uint32_t>(lo);
        r.w[1] = static_cast<uint32_t>(lo >> 32);
        r.w[2] = hi;
        return r;
    }
    bool IsZero() const {
        for (uint32_t x : w)
            if (x != 0) return false;
        return true;
    }
    /// True when the value needs more than 96 bits.
    bool Above96() const {
        for (int i = 3; i < Limbs; ++i)
            if (w[i] != 0) return true;
        return false;
    }
    // The largest product plus carry stays below 2^64, so t cannot overflow. A carry out of the
    // top limb raises overflow instead of losing digits.
    void MulSmall(uint32_t m) {
        uint64_t carry = 0;
        for (uint32_t& x : w) {
            uint64_t t = static_cast<uint64_t>(x) * m + carry;
            x = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) throw RuntimeError(ErrOverflow, "Overflow");
    }
    /// Divides in place and returns the remainder.
    uint32_t DivSmall(uint32_t d) {
        uint64_t rem = 0;
        for (int i = Limbs - 1; i >= 0; --i) {
            uint64_t t = (rem << 32) | w[i];
            w[i] = static_cast<uint32_t>(t / d);
            rem = t % d;
        }
        return static_cast<uint32_t>(rem);
    }
    void AddSmall(uint32_t a) {
        uint64_t carry = a;
        for (int i = 0; i < Limbs && carry != 0; ++i) {
            uint64_t t = static_cast<uint64_t>(w[i]) + carry;
            w[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    void MulPow10(int n) {
        // 10^9 is the largest power of ten that fits a limb. For n = 20 this multiplies by it
        // twice and then by small[2], which is 100.
        for (; n >= 9; n -= 9) MulSmall(1000000000u);
        static const uint32_t small[] = {1,      10,      100,      1000,     10000,
                                         100000, 1000000, 10000000, 100000000};
        if (n > 0) MulSmall(small[n]);
    }
    friend int Cmp(const Wide& a, const Wide& b) {
        for (int i = Limbs - 1; i >= 0; --i)
            if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
        return 0;
    }
    friend Wide Add(const Wide& a, const Wide& b) {
        Wide r;
        uint64_t carry = 0;
        for (int i = 0; i < Limbs; ++i) {
            uint64_t t = static_cast<uint64_t>(a.w[i]) + b.w[i] + carry;
            r.w[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        return r;
    }
    /// a - b for a >= b.
    friend Wide Sub(const Wide& a, const Wide& b) {
        Wide r;
        int64_t borrow = 0;
        for (int i = 0; i < Limbs; ++i) {
            // A negative t is brought back into range by adding 2^32, which the next limb pays for
            // as borrow. With a below b the last borrow would be lost.
            int64_t t = static_cast<int64_t>(a.w[i]) - b.w[i] - borrow;
            borrow = t < 0 ? 1 : 0;
            r.w[i] = static_cast<uint32_t>(t + (borrow << 32));
        }
        return r;
    }
    friend Wide Mul(const Wide& a, const Wide& b) {
        Wide r;
        for (int i = 0; i < Limbs; ++i) {
            uint64_t carry = 0;
            for (int j = 0; i + j < Limbs; ++j) {
                // The worst case, (2^32 - 1)^2 + 2 * (2^32 - 1), is exactly 2^64 - 1, so t holds
                // it. Limbs past the twelfth are not computed; the product of two 96-bit mantissas
                // needs six.
                uint64_t t = static_cast<uint64_t>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
                r.w[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
        }
        return r;
    }
    int Bits() const {
        // The zero test comes first because __builtin_clz is undefined for 0. For the value 5 the
        // lowest limb has 29 leading zeros, giving 3 bits.
        for (int i = Limbs - 1; i >= 0; --i)
            if (w[i] != 0) return i * 32 + 32 - __builtin_clz(w[i]);
        return 0;
    }
    bool Bit(int n) const { return (w[n / 32] >> (n % 32)) & 1u; }
    void ShiftLeft1() {
        for (int i = Limbs - 1; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 31);
        w[0] <<= 1;
    }
    /// Quotient and remainder of a / b (b not zero), by binary long division.
    friend Wide DivMod(const Wide& a, const Wide& b, Wide& rem) {
        Wide q;
        rem = Wide{};
        // Brings down one bit of a per step. For 7 / 2 the remainder becomes 1, then 3 less 2,
        // then 3 less 2 again, which sets bits 1 and 0 of q: quotient 3, remainder 1.
        for (int i = a.Bits() - 1; i >= 0; --i) {
            rem.ShiftLeft1();
            if (a.Bit(i)) rem.w[0] |= 1u;
            if (Cmp(rem, b) >= 0) {
                rem = Sub(rem, b);
                q.w[i / 32] |= 1u << (i % 32);
            }
        }
        return q;
    }
    std::string ToDigits() const {
        Wide t = *this;
        std::string s;
        do {
            s += static_cast<char>('0' + t.DivSmall(10));
        } while (!t.IsZero());
        return std::string(s.rbegin(), s.rend());
    }
};

enum class Rounding { HalfEven, HalfAwayFromZero, TowardZero, Floor };

/// Drops `n` digits of `m`, rounding by `mode`; `sticky` says whether digits
/// already dropped before were non-zero.
void DropDigits(Wide& m, int n, Rounding mode, bool negative, bool sticky = false) {
    if (n <= 0) return;
    uint32_t last = 0;
    for (int i = 0; i < n; ++i) {
        // The last digit removed is the rounding digit; those before it are gathered in sticky.
        // Dropping two digits from 1250 by HalfEven gives 5 with sticky false and stays at the
        // even 12, while 1251 sets sticky and gives 13.
        if (i > 0) sticky = sticky || last != 0;
        last = m.DivSmall(10);
    }
    bool up = false;
    switch (mode) {
        case Rounding::HalfEven:
            up = last > 5 || (last == 5 && (sticky || (m.w[0] & 1u)));
            break;
        case Rounding::HalfAwayFromZero:
            up = last >= 5;
            break;
        case Rounding::TowardZero:
            break;
        case Rounding::Floor:
            // The mantissa has no sign, so for a negative number rounding down means a larger
            // mantissa: -1.2 becomes -2.
            up = negative && (last != 0 || sticky);
            break;
    }
    if (up) m.AddSmall(1);
}

}  // namespace

/// Builds a Decimal from a wide mantissa, dropping digits (halves to even) until
/// it fits 96 bits with a scale of at most 28; raises overflow when it cannot.
static Decimal Fit(Wide m, int scale, bool negative, bool sticky = false);

// Lets the functions here, which work on Wide, read and fill the fields of a Decimal. Make takes
// just the lowest three limbs, so callers must first bring m within 96 bits; it also clears the
// sign of zero.
class DecimalAccess {
  public:
    static Wide Mantissa(const Decimal& d) { return Wide::From(d.lo_, d.hi_); }
    static Decimal Make(const Wide& m, int scale, bool negative) {
        Decimal d;
        d.lo_ = static_cast<uint64_t>(m.w[0]) | (static_cast<uint64_t>(m.w[1]) << 32);
        d.hi_ = m.w[2];
        d.scale_ = static_cast<uint8_t>(scale);
        d.negative_ = negative && !m.IsZero();
        return d;
    }
    static bool Negative(const Decimal& d) { return d.negative_; }
};

static Decimal Fit(Wide m, int scale, bool negative, bool sticky) {
    // The inner loop drops all excess digits before one rounding step, so digits are not rounded
    // one by one. If rounding up carries the mantissa to 2^96, the outer loop runs again and drops
    // one more digit. At scale 0 there is no decimal left to drop, and the value overflows.
    while (scale > 28 || (m.Above96() && scale > 0)) {
        uint32_t last = 0;
        do {
            sticky = sticky || last != 0;
            last = m.DivSmall(10);
            --scale;
        } while (scale > 28 || (m.Above96() && scale > 0));
        if (last > 5 || (last == 5 && (sticky || (m.w[0] & 1u)))) m.AddSmall(1);
        sticky = false;
    }
    if (m.Above96()) throw RuntimeError(ErrOverflow, "Overflow");
    return DecimalAccess::Make(m, scale, negative);
}

namespace {

Decimal RoundTo(const Decimal& d, int digits, Rounding mode) {
    if (digits < 0 || digits > 28)
        throw RuntimeError(ErrInvalidProcedureCall, "Invalid procedure call or argument");
    if (digits >= d.Scale()) return d;
    Wide m = DecimalAccess::Mantissa(d);
    bool neg = DecimalAccess::Negative(d);
    DropDigits(m, d.Scale() - digits, mode, neg);
    if (m.Above96()) throw RuntimeError(ErrOverflow, "Overflow");
    return DecimalAccess::Make(m, digits, neg);
}

/// Mantissas of a and b brought to the larger scale of the two.
int Align(const Decimal& a, const Decimal& b, Wide& ma, Wide& mb) {
    ma = DecimalAccess::Mantissa(a);
    mb = DecimalAccess::Mantissa(b);
    int scale = a.Scale() > b.Scale() ? a.Scale() : b.Scale();
    // 1.5 and 2.25 become 150 and 225 at scale 2. Scaling up, rather than down, keeps every digit.
    ma.MulPow10(scale - a.Scale());
    mb.MulPow10(scale - b.Scale());
    return scale;
}

Decimal AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
    Wide ma, mb;
    int scale = Align(a, b, ma, mb);
    bool na = a.IsNegative();
    // A zero b counts as positive even when negated. For 1.5 - 2.25 the signs then differ and 150
    // is below 225, so the smaller is taken from the larger and the result carries b's flipped
    // sign: -0.75.
    bool nb = b.IsNegative() != negateB && !b.IsZero();
    if (na == nb) return Fit(Add(ma, mb), scale, na);
    if (Cmp(ma, mb) >= 0) return Fit(Sub(ma, mb), scale, na);
    return Fit(Sub(mb, ma), scale, nb);
}

Decimal StripTrailingZeros(const Decimal& d) {
    Wide m = DecimalAccess::Mantissa(d);
    int scale = d.Scale();
    while (scale > 0) {
        Wide t = m;
        // DivSmall changes its object, so the division is tried on a copy and m is kept when the
        // digit is not zero. 2.500 goes from 2500 at scale 3 to 25 at scale 1.
        if (t.DivSmall(10) != 0) break;
        m = t;
        --scale;
    }
    return DecimalAccess::Make(m, scale, DecimalAccess::Negative(d));
}

}  // namespace

Decimal Decimal::FromInt64(int64_t v) {
    Decimal d;
    d.negative_ = v < 0;
    // Negating after the cast works for the lowest int64_t too, whose magnitude 2^63 does not fit
    // the signed type.
    d.lo_ = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return d;
}

Decimal Decimal::FromDouble(double v) {
    if (!std::isfinite(v)) throw RuntimeError(ErrOverflow, "Overflow");
    if (v == 0.0) return Decimal{};
    auto parsed = Parse(detail::ScientificText(v, 14));
    if (!parsed) throw RuntimeError(ErrOverflow, "Overflow");
    return StripTrailingZeros(*parsed);
}

std::optional<Decimal> Decimal::Parse(const std::string& text) {
    std::size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    Wide m;
    int scale = 0, digits = 0;
    bool sticky = false, point = false;
    int droppedIntegerDigits = 0;
    uint32_t firstDropped = 0;
    bool anyDropped = false;
    for (; i < n; ++i) {
        char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        // Keep at most 40 significant digits; the rest only decide the rounding.
        if (m.Bits() > 140) {
            // From here on digits no longer enter the mantissa. The first is kept for rounding,
            // later ones only mark sticky, and those before the point are counted because each
            // makes the number ten times larger.
            if (!anyDropped)
                firstDropped = static_cast<uint32_t>(c - '0');
            else
                sticky = sticky || c != '0';
            anyDropped = true;
            if (!point) ++droppedIntegerDigits;
            continue;
        }
        m.MulSmall(10);
        m.AddSmall(static_cast<uint32_t>(c - '0'));
        if (point) ++scale;
    }
    if (digits == 0) return std::nullopt;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == '-' || text[i] == '+')) expNeg = text[i++] == '-';
        if (i >= n) return std::nullopt;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            // The cap keeps a long run of digits from overflowing exponent. It applies before the
            // sign, so 1e-2000 is refused rather than read as zero.
            if (exponent > 1000) return std::nullopt;
        }
        if (expNeg) exponent = -exponent;
    }
    if (i != n) return std::nullopt;
    if (anyDropped) {
        // Put the first dropped digit back as the rounding digit.
        m.MulSmall(10);
        m.AddSmall(firstDropped);
        scale += 1;
        exponent += droppedIntegerDigits;
    }
    if (m.IsZero()) return Decimal{};
    // s is the scale once the exponent is applied: 1.25e1 has scale 2 and exponent 1, so s is 1
    // and the value 12.5. A negative s, as in 5e3, is multiplied out until the scale is 0.
    long s = scale - exponent;
    try {
        if (s < 0) {
            if (s < -60) return std::nullopt;
            m.MulPow10(static_cast<int>(-s));
            s = 0;
        }
        if (s > 400) return Decimal{};
        return Fit(m, static_cast<int>(s), negative, sticky);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

double Decimal::ToDouble() const {
    return detail::InvariantToDouble(ToString());
}

std::string Decimal::ToString() const {
    std::string digits = Wide::From(lo_, hi_).ToDigits();
    int scale = scale_;
    // Pads with zeros until one digit stands before the point: 5 at scale 3 becomes 0005 and is
    // then split into 0.005.
    if (static_cast<int>(digits.size()) <= scale)
        digits = std::string(static_cast<std::size_t>(scale) + 1 - digits.size(), '0') + digits;
    std::string result = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) result += "." + fraction;
    return IsNegative() ? "-" + result : result;
}

Decimal Decimal::RoundHalfUp(int digits) const {
    return RoundTo(*this, digits, Rounding::HalfAwayFromZero);
}
Decimal Decimal::RoundHalfEven(int digits) const {
    return RoundTo(*this, digits, Rounding::HalfEven);
}
Decimal Decimal::Truncate(int digits) const {
    return RoundTo(*this, digits, Rounding::TowardZero);
}
Decimal Decimal::Floor(int digits) const {
    return RoundTo(*this, digits, Rounding::Floor);
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.negative_ = !negative_ && !IsZero();
    return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    return AddSigned(a, b, false);
}
Decimal operator-(const Decimal& a, const Decimal& b) {
    return AddSigned(a, b, true);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Wide m = Mul(DecimalAccess::Mantissa(a), DecimalAccess::Mantissa(b));
    return Fit(m, a.Scale() + b.Scale(), a.IsNegative() != b.IsNegative());
}

Decimal operator/(const Decimal& a, const Decimal& b) {
    if (b.IsZero()) throw RuntimeError(ErrDivisionByZero, "Division by zero");
    // Aim for 28 digits after the point; Fit drops the excess for big quotients.
    Wide ma = DecimalAccess::Mantissa(a);
    // With scales of at most 28 the power lies between 0 and 56, and the whole quotient has scale
    // 28. 2 / 3 gives a q ending in 6 with remainder 2; twice 2 is above 3, so the last digit
    // becomes 7.
    ma.MulPow10(28 - a.Scale() + b.Scale());
    Wide rem;
    Wide q = DivMod(ma, DecimalAccess::Mantissa(b), rem);
    bool negative = a.IsNegative() != b.IsNegative();
    if (!q.Above96()) {
        // Fits at scale 28: round the last digit on the remainder.
        Wide twice = Add(rem, rem);
        int c = Cmp(twice, DecimalAccess::Mantissa(b));
        if (c > 0 || (c == 0 && (q.w[0] & 1u))) q.AddSmall(1);
        // Rounding up may just have carried q to 2^96; it then goes on to Fit, which drops a
        // digit.
        if (!q.Above96()) return StripTrailingZeros(DecimalAccess::Make(q, 28, negative));
    }
    return StripTrailingZeros(Fit(q, 28, negative, !rem.IsZero()));
}

int Compare(const Decimal& a, const Decimal& b) {
    bool na = a.IsNegative(), nb = b.IsNegative();
    if (na != nb) return na ? -1 : 1;
    Wide ma, mb;
    Align(a, b, ma, mb);
    int c = Cmp(ma, mb);
    // Of two negative numbers the one with the larger mantissa is the smaller, so the result is
    // turned round.
    return na ? -c : c;
}

}  // namespace tavo::vb
