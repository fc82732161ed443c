#include "utilities/CCSVParser.h"

namespace tavo {

void CCSVParser::SetLineToParse(std::string line) {
    line_ = std::move(line);
    pos_ = 0;
}

std::string CCSVParser::GetField() {
    const std::size_t n = line_.size();
    std::size_t pos = pos_;
    if (pos >= n) return {};
    const std::size_t start = pos;
    std::size_t end = start;  // the unquoted value is [start, end)
    // Blanks before an opening quote do not belong to a quoted value.
    while (pos + 1 < n && line_[pos] == ' ') ++pos;
    while (pos < n) {
        const char c = line_[pos];
        if (c == ',') {
            pos_ = pos + 1;
            return line_.substr(start, end - start);
        }
        if (c == '"') break;
        end = ++pos;
    }
    if (pos >= n) {
        pos_ = n;
        return line_.substr(start, end - start);
    }

    // A quoted value: "" inside it is one quote; it ends at the next lone quote.
    std::string value;
    for (++pos; pos < n; ++pos) {
        const char c = line_[pos];
        if (c != '"') {
            value += c;
            continue;
        }
        if (pos + 1 < n && line_[pos + 1] == '"') {
            value += '"';
            ++pos;
            continue;
        }
        const std::size_t comma = line_.find(',', pos + 1);
        pos_ = comma == std::string::npos ? n : comma + 1;
        return value;
    }
    pos_ = n;
    return value;
}

}  // namespace tavo
