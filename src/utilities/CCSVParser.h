#pragma once

#include <string>

namespace tavo {

/// Splits one line of the library's CSV dialect into fields: values are
/// separated by ","; a value may be enclosed in double quotes to protect commas
/// and blanks, and inside quotes a doubled quote stands for one quote; blanks
/// around an unquoted value belong to the value. Anything between a closing
/// quote and the next comma is dropped, as is any text of a field before its
/// opening quote; a value whose closing quote is missing runs to the end of the
/// line. A comma at the very end of the line is followed by no further field.
class CCSVParser {
public:
    /// True when the whole line has been consumed (also for an empty line).
    bool AtEnd() const { return pos_ >= line_.size(); }
    const std::string& LineToParse() const { return line_; }
    /// Sets the line and starts again at its first character.
    void SetLineToParse(std::string line);
    /// The next field; "" when `AtEnd`.
    std::string GetField();

private:
    std::string line_;
    std::size_t pos_ = 0;  // 0-based index of the next character to look at
};

}  // namespace tavo
