#pragma once

#include <string>

namespace tavo::test {

/// Builds a fixed-column feed line from its fields, on its own (independent of
/// the writers): a line of blanks, each field put at its 1-based column.
class FeedLine {
  public:
    explicit FeedLine(std::size_t length) : line_(length, ' ') {}
    FeedLine& Put(std::size_t column, const std::string& text) {
        if (line_.size() < column - 1 + text.size()) line_.resize(column - 1 + text.size(), ' ');
        line_.replace(column - 1, text.size(), text);
        return *this;
    }
    const std::string& Text() const { return line_; }

  private:
    std::string line_;
};

/// Text padded on the right (or cut) to `width`.
inline std::string Left(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}
/// Text padded on the left to `width`.
inline std::string Right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text.substr(0, width)
                                : std::string(width - text.size(), ' ') + text;
}

/// A resource of the detail and resource-utilisation lines: ",code,value" in
/// 31 columns (value and sign 21 columns, as given). Text fields stand at their
/// full widths, so they are written as held: left-aligned.
inline std::string Resource(const std::string& code, const std::string& valueAndSign) {
    return "," + Left(code, 8) + "," + Left(valueAndSign, 21);
}

/// The header part of a fixed-column detail line (columns 1 to the count) of
/// `version`; 200306 carries the two accounting dates.
inline std::string DetailLine(const std::string& version, const std::string& start,
                              const std::string& end, const std::string& startTime,
                              const std::string& endTime, const std::string& count) {
    const bool v2003 = version == "200306";
    FeedLine l(v2003 ? 381 : 363);
    l.Put(1, "991,").Put(5, "SYSTEMAB").Put(13, "," + version + " ,");
    l.Put(22, "0000000042,0000000007,0000000003,5,");
    l.Put(57, Left("SYS-ID", 32) + "," + Left("WORK-ID", 32) + ",");
    l.Put(123, start + "," + end + "," + startTime + "," + endTime + ",");
    const std::size_t shift = v2003 ? 177 : 159;
    if (v2003) l.Put(159, "20030601,20030630,");
    l.Put(shift, "A,2,").Put(shift + 4, Left("ACCT.01", 128) + "," + Left("AUD1", 8) + ",");
    l.Put(shift + 202, "," + count);
    return l.Text();
}

/// A 200306 summary line of account `account` and rate code `rate`, units `units` (5 decimals).
inline std::string SummaryLine(const std::string& account, const std::string& rate, long units,
                               const std::string& start = "20050301") {
    FeedLine l(303);
    l.Put(1, "SUMMARY").Put(9, "004004000000").Put(21, Left(account, 128));
    l.Put(149, "TBL1").Put(158, Left(rate, 8)).Put(166, "1");
    l.Put(167, start).Put(175, "20050331").Put(183, "YNNNNNNNNNN");
    l.Put(194, Right(std::to_string(12500000), 18));
    l.Put(212, Right(std::to_string(units), 18));
    l.Put(230, Right("1234", 18)).Put(248, "1");
    l.Put(262, "200306").Put(268, "20050402").Put(276, "101500");
    l.Put(282, " 3").Put(284, "2005").Put(288, "20050301").Put(296, "20050331");
    return l.Text();
}

/// A line linking the summary lines above it to detail record `uid`.
inline std::string DetailUIDLine(int uid, const std::string& start, const std::string& end) {
    return FeedLine(38)
        .Put(1, "DetailUID")
        .Put(11, Right(std::to_string(uid), 10))
        .Put(22, start)
        .Put(31, end)
        .Text();
}

}  // namespace tavo::test
