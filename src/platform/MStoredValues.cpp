/*
 * Builds the SQL that finds stored values the driver would not read as stored, and words the
 * message for such a value. The dialect supplies either one expression per column, kept in step
 * with a list of the columns, or the parts of a single flag for the whole row. What a column's
 * expression yields then goes with that column into MisfitText, which chooses among three
 * explanations by the literal's shape and the column's type.
 */
#include "platform/MStoredValues.h"

#include "ado/Field.h"
#include "ado/Fields.h"
#include "platform/IDBInfo.h"

namespace tavo::MStoredValues {
namespace {

/// What a column of the type `AdoType` holds, as the misfit text names it.
std::string ValuesOf(int AdoType) {
    switch (AdoType) {
        case ado::adTinyInt:
        case ado::adSmallInt:
            return "a 16-bit integer";
        case ado::adInteger:
            return "a 32-bit integer";
        case ado::adBigInt:
            return "a 64-bit integer";
        case ado::adBoolean:
            return "0 or 1";
        case ado::adSingle:
        case ado::adDouble:
            return "a floating-point number";
        case ado::adCurrency:
        case ado::adDecimal:
        case ado::adNumeric:
            return "a number";
        case ado::adDBTimeStamp:
            return "a date and time to the second";
        case ado::adDBDate:
            return "a date";
        case ado::adDBTime:
            return "a time of day";
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            return "binary data";
        default:
            return "a text";
    }
}

constexpr std::size_t kLongestLiteral = 60;

/// Whether `Literal` is the literal IDBInfo::FormatStoredValueMisfit gives
/// of a text that holds a NUL character: "CAST(X'<its bytes>' AS TEXT)".
bool IsTextWithNul(const std::string& Literal) {
    return Literal.starts_with("CAST(X'") && Literal.ends_with("' AS TEXT)");
}

/// Whether `Literal`, the value of a column of the type `AdoType`, is a date
/// before the year 100 ('0050-01-01 10:00:00').
bool IsDateBeforeFirstYear(int AdoType, const std::string& Literal) {
    if (AdoType != ado::adDBTimeStamp && AdoType != ado::adDBDate && AdoType != ado::adDate)
        return false;
    if (Literal.size() < 6 || Literal[0] != '\'' || Literal[5] != '-') return false;
    for (std::size_t i = 1; i < 5; ++i)
        if (Literal[i] < '0' || Literal[i] > '9') return false;
    // Four digits compare as text in the same order as numbers: '0050-01-01' gives "0050", which
    // is below "0100", while the year 0100 itself is not early.
    return Literal.compare(1, 4, "0100") < 0;
}

}  // namespace

void MisfitColumns(const ado::Fields& Shape, const IDBInfo& Dialect,
                   std::vector<std::string>& Expressions, std::vector<Column>& Columns) {
    for (long c = 0; c < Shape.Count(); ++c) {
        const ado::Field& field = Shape.Item(c);
        const int type = static_cast<int>(field.Type());
        std::string test =
            Dialect.FormatStoredValueMisfit(Dialect.FormatReservedWord(field.Name()), type);
        // The first empty expression ends the whole search, not just this column. Both lists grow
        // together below, so equal positions match if the caller passes them in step.
        if (test.empty()) return;
        Expressions.push_back(std::move(test));
        Columns.push_back(Column{c, field.Name(), type});
    }
}

std::string MisfitFlag(const ado::Fields& Shape, const IDBInfo& Dialect) {
    std::string any;
    for (long c = 0; c < Shape.Count(); ++c) {
        const ado::Field& field = Shape.Item(c);
        const std::string test = Dialect.FormatStoredValueSuspect(
            Dialect.FormatReservedWord(field.Name()), static_cast<int>(field.Type()));
        // One column without a test drops the flag for the whole row, even when earlier columns
        // had one.
        if (test.empty()) return {};
        any += (any.empty() ? "" : " OR ") + test;
    }
    // Tests a and b give "CASE WHEN a OR b THEN 1 END"; without an ELSE the other rows yield NULL.
    return any.empty() ? any : "CASE WHEN " + any + " THEN 1 END";
}

std::string MisfitText(const Column& Column, const vb::Variant& Literal) {
    std::string text = vb::CStr(Literal);
    // Both checks come before the cut, which would remove the ending that IsTextWithNul looks for.
    const bool nul = IsTextWithNul(text);
    const bool early = IsDateBeforeFirstYear(Column.Type, text);
    if (text.size() > kLongestLiteral) {
        // With a two-byte character at positions 59 and 60, the byte at 60 is a continuation byte,
        // so the cut moves back to 59 and drops the character whole.
        std::size_t cut = kLongestLiteral;  // not inside a UTF-8 character
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "...";
    }
    if (nul)
        return text +
               ", a text that holds a NUL character, which is read only up to that character, "
               "so it is not read as stored";
    if (early)
        return text +
               ", a date before the year 100, where the program's dates begin, so it is not "
               "read as stored";
    return text + ", which is not " + ValuesOf(Column.Type) +
           " as its column's type is, so it is not read as stored";
}

}  // namespace tavo::MStoredValues
