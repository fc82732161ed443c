#include "platform/CDBArrayLiteral.h"

#include <charconv>
#include <cmath>

namespace tavo {

namespace {

/// Writes `value` as `width` digits (zero-padded) at `out`.
char* Digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

}  // namespace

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
    const vb::DateParts d = vb::SplitDate(Value);
    char buf[24];
    char* p = buf;
    *p++ = '"';
    p = Digits(p, d.year, 4);
    *p++ = '-';
    p = Digits(p, d.month, 2);
    *p++ = '-';
    p = Digits(p, d.day, 2);
    *p++ = ' ';
    p = Digits(p, d.hour, 2);
    *p++ = ':';
    p = Digits(p, d.minute, 2);
    *p++ = ':';
    p = Digits(p, d.second, 2);
    *p++ = '"';
    text_.append(buf, p);
}

void CDBArrayLiteral::AddText(std::string_view Value) {
    Separate();
    text_ += '"';
    std::size_t from = 0;
    for (std::size_t i = 0; i < Value.size(); ++i) {
        if (Value[i] != '"' && Value[i] != '\\') continue;
        text_.append(Value.data() + from, i - from);
        text_ += '\\';
        from = i;
    }
    text_.append(Value.data() + from, Value.size() - from);
    text_ += '"';
}

void CDBArrayLiteral::Rewind(Position At) {
    if (At.Length < text_.size()) text_.resize(At.Length);
    count_ = At.Count;
}

std::string CDBArrayLiteral::Take() {
    text_ += '}';
    std::string out = std::move(text_);
    Clear();
    return out;
}

}  // namespace tavo
