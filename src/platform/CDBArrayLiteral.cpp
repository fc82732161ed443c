/*
 * Builds the text of one array parameter in a single growing string. text_ holds the opening brace
 * from Clear on and gets its closing one only in Take; each Add method calls Separate first, which
 * uses count_ to place the comma.
 */
#include "platform/CDBArrayLiteral.h"

#include <charconv>
#include <cmath>

namespace tavo {

void CDBArrayLiteral::Clear() {
    text_.assign(1, '{');
    count_ = 0;
}

void CDBArrayLiteral::Separate() {
    if (count_++ > 0) text_ += ',';
}

void CDBArrayLiteral::AddNull() {
    Separate();
    text_ += "NULL";
}

void CDBArrayLiteral::AddInteger(int32_t Value) {
    Separate();
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, Value).ptr;
    text_.append(buf, end);
}

void CDBArrayLiteral::AddDouble(double Value) {
    Separate();
    if (std::isnan(Value)) {
        text_ += "NaN";
    } else if (std::isinf(Value)) {
        text_ += Value < 0 ? "-Infinity" : "Infinity";
    } else {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, Value).ptr;
        text_.append(buf, end);
    }
}

void CDBArrayLiteral::AddTimestamp(vb::Date Value) {
    Separate();
    char buf[vb::IsoDateTimeLength + 2];
    buf[0] = '"';
    vb::WriteIsoDateTime(buf + 1, Value);
    buf[vb::IsoDateTimeLength + 1] = '"';
    text_.append(buf, sizeof buf);
}

void CDBArrayLiteral::AddText(std::string_view Value) {
    Separate();
    text_ += '"';
    std::size_t from = 0;
    for (std::size_t i = 0; i < Value.size(); ++i) {
        if (Value[i] != '"' && Value[i] != '\\') continue;
        text_.append(Value.data() + from, i - from);
        text_ += '\\';
        // The special character itself goes out with the next run: for a"b the pieces are a, a
        // backslash, then "b.
        from = i;
    }
    text_.append(Value.data() + from, Value.size() - from);
    text_ += '"';
}

void CDBArrayLiteral::Rewind(Position At) {
    if (At.Length < text_.size()) text_.resize(At.Length);
    // Without the count, going back to the start would leave a comma after the brace at the next
    // Add.
    count_ = At.Count;
}

std::string CDBArrayLiteral::Take() {
    text_ += '}';
    std::string out = std::move(text_);
    Clear();
    return out;
}

}  // namespace tavo
