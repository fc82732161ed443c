#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "vb/Currency.h"
#include "vb/Decimal.h"
#include "vb/OleDate.h"

namespace tavo::vb {

/// VarType numbers of the VB run time.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,
    Boolean = 11,
    Decimal = 14,
    Byte = 17,
    LongLong = 20,
    Array = 0x2000,
};

/// Base of the objects a Variant can refer to (VB object references).
class Object {
public:
    virtual ~Object() = default;
};

class Variant;

/// A VB array of Variants with one or two dimensions and lower bounds of its own
/// (string arrays cross the interface as (column, row)). Element storage is
/// column-major as in VB: the first index varies fastest.
class VariantArray {
public:
    struct Bound {
        long lower = 0;
        long upper = -1;  // upper < lower: empty dimension
        long Count() const { return upper >= lower ? upper - lower + 1 : 0; }
    };

    VariantArray() = default;
    explicit VariantArray(std::vector<Bound> bounds);

    int Dimensions() const { return static_cast<int>(bounds_.size()); }
    /// LBound/UBound of dimension `dim` (1-based); raises 9 for a missing dimension.
    long LBound(int dim = 1) const;
    long UBound(int dim = 1) const;

    /// Element access; raises 9 (subscript out of range) for a bad index.
    Variant& At(long i);
    const Variant& At(long i) const;
    Variant& At(long i, long j);
    const Variant& At(long i, long j) const;

    /// ReDim Preserve of the last dimension (VB allows only that one to change).
    void RedimPreserve(long newUpper);

    const std::vector<Variant>& Elements() const { return data_; }

private:
    std::size_t Offset(long i, long j) const;
    std::vector<Bound> bounds_;
    std::vector<Variant> data_;
};

struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
};
struct ErrorTag {
    long code = 0;
    friend bool operator==(ErrorTag a, ErrorTag b) { return a.code == b.code; }
};

/// The VB Variant. Holds one of the VB types; conversions follow the VB run time
/// (see the free functions CStr, CLng, ... below). Copying an array copies the
/// array, as VB assignment does; an object reference is shared.
class Variant {
public:
    using Storage = std::variant<std::monostate, NullTag, int16_t, int32_t, float, double, Currency,
                                 Date, std::string, std::shared_ptr<Object>, ErrorTag, bool,
                                 Decimal, uint8_t, int64_t, std::shared_ptr<VariantArray>>;

    Variant() = default;
    Variant(bool v) : v_(v) {}
    Variant(int16_t v) : v_(v) {}
    Variant(int32_t v) : v_(v) {}
    Variant(int64_t v) : v_(v) {}
    Variant(uint8_t v) : v_(v) {}
    Variant(float v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(Currency v) : v_(v) {}
    Variant(Date v) : v_(v) {}
    Variant(Decimal v) : v_(v) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::shared_ptr<Object> v) : v_(std::move(v)) {}
    Variant(VariantArray a) : v_(std::make_shared<VariantArray>(std::move(a))) {}
    Variant(const Variant& other);
    Variant(Variant&&) noexcept = default;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&&) noexcept = default;

    static Variant Null() { return Variant(NullTag{}); }
    static Variant Empty() { return Variant(); }
    static Variant Error(long code) { return Variant(ErrorTag{code}); }

    VarType Type() const;
    bool IsEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool IsNull() const { return std::holds_alternative<NullTag>(v_); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<VariantArray>>(v_); }
    bool IsObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v_); }
    bool IsString() const { return std::holds_alternative<std::string>(v_); }
    /// True for Integer, Long, Single, Double, Currency, Decimal, Byte, LongLong.
    bool IsNumber() const;

    /// The array; raises 13 when the Variant holds no array.
    VariantArray& Array();
    const VariantArray& Array() const;
    std::shared_ptr<Object> ObjectRef() const;

    const Storage& Raw() const { return v_; }

private:
    explicit Variant(NullTag t) : v_(t) {}
    explicit Variant(ErrorTag t) : v_(t) {}
    Storage v_;
};

// Conversions of the VB run time. Each raises RuntimeError 13 (type mismatch) for
// a value that does not convert (Null included, except where noted) and 6
// (overflow) for a number outside the target's range. Text is read with the
// regional settings of RegionalSettings (decimal and group separators, date order).

/// Text of a value: numbers in the shortest VB form ("2.5", "1E+20"), Booleans
/// "True"/"False", dates by the short date format (time only when not midnight,
/// date only when not 1899-12-30); Empty gives ""; Null raises 13.
std::string CStr(const Variant& v);
/// Long with halves to even (2.5 -> 2, 3.5 -> 4); raises 6 outside 32-bit range.
int32_t CLng(const Variant& v);
/// Integer with halves to even; raises 6 outside 16-bit range.
int16_t CInt(const Variant& v);
double CDbl(const Variant& v);
float CSng(const Variant& v);
/// True for any non-zero number, "True"/"False" text (any case) or numeric text.
bool CBool(const Variant& v);
Date CDate(const Variant& v);
Currency CCur(const Variant& v);
Decimal CDec(const Variant& v);
uint8_t CByte(const Variant& v);

/// VB `Val`: reads the leading number of a text, "." decimal only, 0 when none.
double Val(const std::string& text);
/// Null-safe text: Null and Empty give "".
std::string NzStr(const Variant& v);

/// VB `=` comparison of two Variants (numbers numerically, texts binary).
bool VariantEquals(const Variant& a, const Variant& b);

}  // namespace tavo::vb
