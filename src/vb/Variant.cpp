/*
 * Implements the VB Variant and its array type, with the conversions and the equality test built
 * on them. Conversions branch on the stored alternative; text is first parsed into an invariant
 * number or a date, and the integer conversions share one rounding and range check. Decimal,
 * Currency and 64-bit integers have routes of their own beside the one through double, which can't
 * hold all their digits. Copying a Variant copies an array it holds but shares an object. Values
 * that can't be converted raise a RuntimeError, and number text uses the decimal separator in
 * force at the time of the call.
 */
#include "vb/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vb/Format.h"
#include "vb/Information.h"
#include "vb/Number_p.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"

namespace tavo::vb {

namespace {

// Being noreturn lets the functions and lambdas below end in this call without returning a value.
[[noreturn]] void TypeMismatch() {
    throw RuntimeError(ErrTypeMismatch, "Type mismatch");
}
[[noreturn]] void Overflow() {
    throw RuntimeError(ErrOverflow, "Overflow");
}
[[noreturn]] void OutOfRange() {
    throw RuntimeError(ErrSubscriptOutOfRange, "Subscript out of range");
}

// Merges lambdas into one callable for std::visit, where overload resolution picks the branch.
// Each branch should name its alternative's exact type, so that no implicit conversion decides
// between the numeric ones.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

/// Text of a binary floating-point number with `digits` significant digits in
/// the VB form: no trailing zeros, the exponent form ("1E+15", "2.5E-07") from
/// 10^digits upward and below 10^-5, the regional decimal separator.
std::string FloatText(double v, int digits) {
    // Negative zero compares equal too, so it prints as "0" without a sign.
    if (v == 0.0) return "0";
    if (std::isnan(v)) return "1" + std::string(1, Regional().decimalSeparator) + "#QNAN";
    if (std::isinf(v))
        return std::string(v < 0 ? "-" : "") + "1" + Regional().decimalSeparator + "#INF";
    // The exponent is read from text already rounded to `digits` digits, so a value that rounds up
    // to the next power of ten gets the right form.
    const std::string s = detail::ScientificText(v, digits - 1);
    std::size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    bool negative = s[0] == '-';
    std::string mantissa;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (s[i] != '.') mantissa += s[i];
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    const std::string point(1, Regional().decimalSeparator);
    std::string out;
    // With 15 digits, 1E+15 has exponent 15 and takes this form, while 123456789012345 has
    // exponent 14 and is written out. The exponent has at least two digits.
    if (exponent >= digits || exponent < -5) {
        out = mantissa.substr(0, 1);
        if (mantissa.size() > 1) out += point + mantissa.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ex;
    } else if (exponent < 0) {
        // 0.00012 has the mantissa "12" and exponent -4, so three zeros follow the point.
        out = "0" + point + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    } else {
        // 1234.5 has the mantissa "12345" and exponent 3, so four digits stand before the point.
        // For 1200 the mantissa is only "12", and the zeros stripped above are put back.
        auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (mantissa.size() <= intDigits) {
            out = mantissa + std::string(intDigits - mantissa.size(), '0');
        } else {
            out = mantissa.substr(0, intDigits) + point + mantissa.substr(intDigits);
        }
    }
    return negative ? "-" + out : out;
}

// Expects text with "." as its only point and no group separators, since every "." is exchanged.
std::string WithRegionalPoint(std::string s) {
    const char sep = Regional().decimalSeparator;
    if (sep != '.')
        for (char& c : s)
            if (c == '.') c = sep;
    return s;
}

double TextToDouble(const std::string& s) {
    std::string invariant;
    if (!ParseNumericText(s, invariant)) TypeMismatch();
    double d = detail::InvariantToDouble(invariant);
    // A number too large for a double is reported as overflow instead of going on as infinity.
    if (!std::isfinite(d)) Overflow();
    return d;
}

// Goes straight from the text to Decimal, because a detour through double would lose digits beyond
// its precision.
Decimal TextToDecimal(const std::string& s) {
    std::string invariant;
    if (!ParseNumericText(s, invariant)) TypeMismatch();
    auto d = Decimal::Parse(invariant);
    if (!d) Overflow();
    return *d;
}

/// The value as a double for the numeric conversions; Empty is 0, True is -1.
double ToDouble(const Variant& v) {
    // std::visit needs the same return type from every branch, so the branches that only raise
    // state theirs; otherwise it would be deduced as void.
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](NullTag) -> double { TypeMismatch(); },
                          [](int16_t x) { return static_cast<double>(x); },
                          [](int32_t x) { return static_cast<double>(x); },
                          [](float x) { return static_cast<double>(x); },
                          [](double x) { return x; },
                          [](Currency x) { return x.ToDouble(); },
                          [](Date x) { return x.serial; },
                          [](const std::string& x) { return TextToDouble(x); },
                          [](const std::shared_ptr<Object>&) -> double { TypeMismatch(); },
                          [](ErrorTag) -> double { TypeMismatch(); },
                          [](bool x) { return x ? -1.0 : 0.0; },
                          [](const Decimal& x) { return x.ToDouble(); },
                          [](uint8_t x) { return static_cast<double>(x); },
                          [](int64_t x) { return static_cast<double>(x); },
                          [](const std::shared_ptr<VariantArray>&) -> double { TypeMismatch(); },
                      },
                      v.Raw());
}

/// Integer conversion with halves to even inside [lo, hi]; raises 6 outside.
int64_t ToInteger(const Variant& v, int64_t lo, int64_t hi) {
    // Rounds and checks the range as a Decimal. The last step through double is exact because the
    // callers' bounds fit in 32 bits; a wider range would need another way.
    if (const auto* d = std::get_if<Decimal>(&v.Raw())) {
        Decimal r = d->RoundHalfEven(0);
        if (r < Decimal::FromInt64(lo) || Decimal::FromInt64(hi) < r) Overflow();
        return static_cast<int64_t>(std::llround(r.ToDouble()));
    }
    if (const auto* c = std::get_if<Currency>(&v.Raw())) {
        // Division truncates toward zero and the remainder keeps the sign, so each sign has its
        // own line. 2.5 gives q = 2 with half a unit left and stays 2, as q is even; 3.5 becomes 4
        // and -3.5 becomes -4.
        int64_t q = c->scaled / Currency::Scale, r = c->scaled % Currency::Scale;
        if (r * 2 > Currency::Scale || (r * 2 == Currency::Scale && (q & 1))) ++q;
        if (r * 2 < -Currency::Scale || (r * 2 == -Currency::Scale && (q & 1))) --q;
        if (q < lo || q > hi) Overflow();
        return q;
    }
    // Stays in integers, since a double is exact only up to 2^53.
    if (const auto* i = std::get_if<int64_t>(&v.Raw())) {
        if (*i < lo || *i > hi) Overflow();
        return *i;
    }
    double d = std::nearbyint(ToDouble(v));  // halves to even in the default rounding mode
    // The check follows the rounding, so CInt of 32767.5 rounds to 32768 and raises 6. Written as
    // a negated test, it also catches NaN, which fails every comparison.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) Overflow();
    return static_cast<int64_t>(d);
}

// Boolean and Date have a numeric value in comparisons although Variant::IsNumber excludes them.
bool IsNumericKind(const Variant& v) {
    return v.IsNumber() || v.Type() == VarType::Boolean || v.Type() == VarType::Date;
}

}  // namespace

VariantArray::VariantArray(std::vector<Bound> bounds) : bounds_(std::move(bounds)) {
    std::size_t n = 1;
    for (const Bound& b : bounds_) n *= static_cast<std::size_t>(b.Count());
    // Without bounds the product would still be 1, so an array with no dimensions is given zero
    // elements explicitly.
    data_.resize(bounds_.empty() ? 0 : n);
}

long VariantArray::LBound(int dim) const {
    if (dim < 1 || dim > Dimensions()) OutOfRange();
    return bounds_[static_cast<std::size_t>(dim - 1)].lower;
}

long VariantArray::UBound(int dim) const {
    if (dim < 1 || dim > Dimensions()) OutOfRange();
    return bounds_[static_cast<std::size_t>(dim - 1)].upper;
}

// Expects one or two dimensions, which the At overloads check first; with one dimension `j` is
// ignored.
std::size_t VariantArray::Offset(long i, long j) const {
    const Bound& b0 = bounds_[0];
    if (i < b0.lower || i > b0.upper) OutOfRange();
    auto offset = static_cast<std::size_t>(i - b0.lower);
    if (bounds_.size() == 2) {
        const Bound& b1 = bounds_[1];
        if (j < b1.lower || j > b1.upper) OutOfRange();
        // The first index runs fastest. If the first dimension has 3 elements and both lower
        // bounds are 0, element (1, 2) is at 1 + 2 * 3 = 7.
        offset += static_cast<std::size_t>(j - b1.lower) * static_cast<std::size_t>(b0.Count());
    }
    return offset;
}

Variant& VariantArray::At(long i) {
    // The number of indexes must equal the number of dimensions; otherwise the call raises 9, just
    // as for an index outside its bounds.
    if (bounds_.size() != 1) OutOfRange();
    return data_[Offset(i, 0)];
}

const Variant& VariantArray::At(long i) const {
    if (bounds_.size() != 1) OutOfRange();
    return data_[Offset(i, 0)];
}

Variant& VariantArray::At(long i, long j) {
    if (bounds_.size() != 2) OutOfRange();
    return data_[Offset(i, j)];
}

const Variant& VariantArray::At(long i, long j) const {
    if (bounds_.size() != 2) OutOfRange();
    return data_[Offset(i, j)];
}

void VariantArray::RedimPreserve(long newUpper) {
    if (bounds_.empty()) OutOfRange();
    // Only the last upper bound may change. Another dimension would alter the step between columns
    // in Offset, and the kept elements would turn up under other indexes.
    Bound& last = bounds_.back();
    last.upper = newUpper;
    std::size_t n = 1;
    for (const Bound& b : bounds_) n *= static_cast<std::size_t>(b.Count());
    // Column-major storage: the last dimension is the slowest, so its elements
    // are whole trailing blocks and a resize keeps every remaining element in place.
    data_.resize(n);
}

// Arrays have value semantics: the shared pointer copied first is replaced by one to a fresh
// array, so a change through one Variant isn't seen in the other. Arrays nested in elements are
// copied the same way through this constructor. Object references stay shared.
Variant::Variant(const Variant& other) : v_(other.v_) {
    if (auto* a = std::get_if<std::shared_ptr<VariantArray>>(&v_))
        if (*a) *a = std::make_shared<VariantArray>(**a);
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) {
        // The copy is complete before the old value is released. This keeps assignment from an
        // element of this Variant's own array valid, and leaves the old value in place if copying
        // throws.
        Variant copy(other);
        v_ = std::move(copy.v_);
    }
    return *this;
}

VarType Variant::Type() const {
    // Indexed by the position of the alternative in Storage, so the order here must follow the
    // order there. The assertion below compares only the lengths and would not notice two swapped
    // entries.
    static constexpr VarType kTypes[] = {
        VarType::Empty,   VarType::Null,   VarType::Integer,  VarType::Long,
        VarType::Single,  VarType::Double, VarType::Currency, VarType::Date,
        VarType::String,  VarType::Object, VarType::Error,    VarType::Boolean,
        VarType::Decimal, VarType::Byte,   VarType::LongLong, VarType::Array};
    static_assert(std::variant_size_v<Storage> == std::size(kTypes));
    return kTypes[v_.index()];
}

bool Variant::IsNumber() const {
    switch (Type()) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Decimal:
        case VarType::Byte:
        case VarType::LongLong:
            return true;
        default:
            return false;
    }
}

// The reference points into the array held by this Variant and is valid only while the Variant
// keeps it. Any other content, or a null array pointer, raises 13.
VariantArray& Variant::Array() {
    auto* a = std::get_if<std::shared_ptr<VariantArray>>(&v_);
    if (!a || !*a) TypeMismatch();
    return **a;
}

const VariantArray& Variant::Array() const {
    const auto* a = std::get_if<std::shared_ptr<VariantArray>>(&v_);
    if (!a || !*a) TypeMismatch();
    return **a;
}

// Raises 424 only when no object alternative is stored; a null reference is returned as it is.
std::shared_ptr<Object> Variant::ObjectRef() const {
    const auto* o = std::get_if<std::shared_ptr<Object>>(&v_);
    if (!o) throw RuntimeError(ErrObjectRequired, "Object required");
    return *o;
}

// A Single is written with 7 significant digits and a Double with 15, which hides binary noise:
// the Single 0.1 prints as "0.1". Currency goes through Decimal so that its fraction stays exact.
// Empty gives an empty text, whereas Null, objects and arrays raise 13.
std::string CStr(const Variant& v) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return std::string(); },
            [](NullTag) -> std::string { TypeMismatch(); },
            [](int16_t x) { return std::to_string(x); },
            [](int32_t x) { return std::to_string(x); },
            [](float x) { return FloatText(static_cast<double>(x), 7); },
            [](double x) { return FloatText(x, 15); },
            [](Currency x) { return WithRegionalPoint(CDec(Variant(x)).ToString()); },
            [](Date x) { return FormatGeneralDate(x); },
            [](const std::string& x) { return x; },
            [](const std::shared_ptr<Object>&) -> std::string { TypeMismatch(); },
            [](ErrorTag x) { return "Error " + std::to_string(x.code); },
            [](bool x) { return std::string(x ? "True" : "False"); },
            [](const Decimal& x) { return WithRegionalPoint(x.ToString()); },
            [](uint8_t x) { return std::to_string(x); },
            [](int64_t x) { return std::to_string(x); },
            [](const std::shared_ptr<VariantArray>&) -> std::string { TypeMismatch(); },
        },
        v.Raw());
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t CLng(const Variant& v) {
    return static_cast<int32_t>(
        ToInteger(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int16_t CInt(const Variant& v) {
    return static_cast<int16_t>(
        ToInteger(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

uint8_t CByte(const Variant& v) {
    return static_cast<uint8_t>(ToInteger(v, 0, 255));
}

double CDbl(const Variant& v) {
    return ToDouble(v);
}

float CSng(const Variant& v) {
    double d = ToDouble(v);
    // The range is tested on the double, because converting a value beyond float's range would be
    // undefined.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) Overflow();
    return static_cast<float>(d);
}

bool CBool(const Variant& v) {
    if (const auto* b = std::get_if<bool>(&v.Raw())) return *b;
    if (const auto* s = std::get_if<std::string>(&v.Raw())) {
        std::string lower;
        // The words are compared without regard to case. The unsigned char cast is required, as
        // std::tolower is undefined for negative values.
        for (char c : *s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true") return true;
        if (lower == "false") return false;
        // Other text has to be a number: "0" is False, "2" is True, and text that doesn't parse
        // raises 13.
        return TextToDouble(*s) != 0.0;
    }
    if (const auto* d = std::get_if<Decimal>(&v.Raw())) return !d->IsZero();
    return ToDouble(v) != 0.0;
}

Date CDate(const Variant& v) {
    if (const auto* d = std::get_if<Date>(&v.Raw())) return *d;
    // Text is read only as a date here; it isn't tried as a serial number when ParseDateText
    // fails.
    if (const auto* s = std::get_if<std::string>(&v.Raw())) {
        Date d;
        if (!ParseDateText(*s, d)) TypeMismatch();
        return d;
    }
    double serial = ToDouble(v);
    // The range of the Date type: 0100-01-01 to 9999-12-31 23:59:59.
    if (!(serial > -657435.0 && serial < 2958466.0)) Overflow();
    return Date{serial};
}

Currency CCur(const Variant& v) {
    if (const auto* c = std::get_if<Currency>(&v.Raw())) return *c;
    // Decimal and text are scaled in Decimal arithmetic, so that amounts with more digits than a
    // double holds keep their last places.
    if (v.Type() == VarType::Decimal || v.IsString()) {
        Decimal d = v.IsString() ? TextToDecimal(std::get<std::string>(v.Raw()))
                                 : std::get<Decimal>(v.Raw());
        Decimal scaled = (d * Decimal::FromInt64(Currency::Scale)).RoundHalfEven(0);
        if (scaled < Decimal::FromInt64(std::numeric_limits<int64_t>::min()) ||
            Decimal::FromInt64(std::numeric_limits<int64_t>::max()) < scaled)
            Overflow();
        // Reads the whole number back from its text, which keeps all 64 bits where a step through
        // double would round.
        return Currency{std::strtoll(scaled.ToString().c_str(), nullptr, 10)};
    }
    if (const auto* i = std::get_if<int64_t>(&v.Raw())) {
        // Compares with the limits divided by the scale, because multiplying first could overflow
        // a signed integer, which is undefined.
        if (*i > std::numeric_limits<int64_t>::max() / Currency::Scale ||
            *i < std::numeric_limits<int64_t>::min() / Currency::Scale)
            Overflow();
        return Currency{*i * Currency::Scale};
    }
    return Currency::FromDouble(ToDouble(v));
}

// Exact sources convert without a double in between. A Single is first cut to its 7 digits and
// parsed again; otherwise the Single 0.1 would bring along the digits of its binary form,
// 0.100000001....
Decimal CDec(const Variant& v) {
    return std::visit(
        Overloaded{
            [](std::monostate) { return Decimal(); },
            [](NullTag) -> Decimal { TypeMismatch(); },
            [](int16_t x) { return Decimal::FromInt64(x); },
            [](int32_t x) { return Decimal::FromInt64(x); },
            [](float x) {
                // A Single carries 7 significant digits.
                return Decimal::FromDouble(detail::InvariantToDouble(detail::ScientificText(x, 6)));
            },
            [](double x) { return Decimal::FromDouble(x); },
            [](Currency x) {
                return Decimal::FromInt64(x.scaled) / Decimal::FromInt64(Currency::Scale);
            },
            [](Date x) { return Decimal::FromDouble(x.serial); },
            [](const std::string& x) { return TextToDecimal(x); },
            [](const std::shared_ptr<Object>&) -> Decimal { TypeMismatch(); },
            [](ErrorTag) -> Decimal { TypeMismatch(); },
            [](bool x) { return Decimal::FromInt64(x ? -1 : 0); },
            [](const Decimal& x) { return x; },
            [](uint8_t x) { return Decimal::FromInt64(x); },
            [](int64_t x) { return Decimal::FromInt64(x); },
            [](const std::shared_ptr<VariantArray>&) -> Decimal { TypeMismatch(); },
        },
        v.Raw());
}

double Val(const std::string& text) {
    // Val skips blanks, tabs and line feeds anywhere in the text.
    std::string s;
    // Blanks inside a number vanish too, so "1 2" reads as 12.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    std::size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' &&
        (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        // Reading stops at the first character that isn't a digit of the base: "&O178" reads as
        // octal 17, which is 15.
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        std::string digits;
        for (i = 2; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) &&
                    (base == 16 || (s[i] >= '0' && s[i] <= '7'));
             ++i)
            digits += s[i];
        if (digits.empty()) return 0.0;
        unsigned long long u = std::strtoull(digits.c_str(), nullptr, base);
        // Up to four hex digits read as an Integer, up to eight as a Long.
        if (base == 16 && digits.size() <= 4) return static_cast<int16_t>(static_cast<uint16_t>(u));
        // The narrowing casts carry the sign: "&HFFFF" gives -1 and "&H10000" gives 65536. Octal
        // numbers skip both casts and stay positive.
        if (base == 16 && digits.size() <= 8) return static_cast<int32_t>(static_cast<uint32_t>(u));
        return static_cast<double>(u);
    }
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool digits = false, point = false;
    // A second point ends the number, so "1.2.3" gives 1.2. Only "." counts as the point here,
    // whatever the regional separator is.
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            number += s[i];
            digits = true;
        } else if (s[i] == '.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    // A sign or point alone is no number: "-" and "." give 0 rather than an error.
    if (!digits) return 0.0;
    // The exponent may be marked with "d" as well as "e", and both are passed on as "e".
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) exponent += s[j++];
        std::size_t start = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) exponent += s[j++];
        // Without digits after the mark the exponent is dropped, so "1e+" reads as 1.
        if (j > start) number += exponent;
    }
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    double d = detail::InvariantToDouble(number);
    if (!std::isfinite(d)) Overflow();
    return d;
}

// Lets Null pass as an empty text where CStr would raise 13; other values convert as in CStr, with
// the same errors.
std::string NzStr(const Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return "";
    return CStr(v);
}

bool VariantEquals(const Variant& a, const Variant& b) {
    // Null equals nothing, not even another Null. This comes before the array test, so Null
    // against an array gives false instead of raising 13.
    if (a.IsNull() || b.IsNull()) return false;
    if (a.IsArray() || b.IsArray()) TypeMismatch();
    // Objects are equal only when both sides refer to the same instance; an object never equals a
    // plain value.
    if (a.IsObject() || b.IsObject())
        return a.IsObject() && b.IsObject() && a.ObjectRef() == b.ObjectRef();
    if (a.Type() == VarType::Error || b.Type() == VarType::Error)
        return a.Type() == b.Type() && std::get<ErrorTag>(a.Raw()) == std::get<ErrorTag>(b.Raw());
    const bool sa = a.IsString(), sb = b.IsString();
    if (sa && sb) return std::get<std::string>(a.Raw()) == std::get<std::string>(b.Raw());
    // Empty equals both "" and 0.
    if (a.IsEmpty() && b.IsEmpty()) return true;
    if (sa || sb) {
        const Variant& other = sa ? b : a;
        const std::string& text = std::get<std::string>((sa ? a : b).Raw());
        // Text isn't converted to a number here, so "5" and 5 are unequal.
        return other.IsEmpty() && text.empty();
    }
    if (!IsNumericKind(a) && !a.IsEmpty()) return false;
    if (!IsNumericKind(b) && !b.IsEmpty()) return false;
    // When either side is a Decimal or Currency, both are compared as Decimals, since rounding to
    // double could make two different amounts look equal.
    if (a.Type() == VarType::Decimal || b.Type() == VarType::Decimal ||
        a.Type() == VarType::Currency || b.Type() == VarType::Currency)
        return Compare(CDec(a), CDec(b)) == 0;
    // Two 64-bit integers are compared directly: 2^53 and 2^53 + 1 would become the same double.
    if (a.Type() == VarType::LongLong && b.Type() == VarType::LongLong)
        return std::get<int64_t>(a.Raw()) == std::get<int64_t>(b.Raw());
    // Empty counts as 0 and True as -1, so Empty equals False and True equals -1.
    return ToDouble(a) == ToDouble(b);
}

}  // namespace tavo::vb
