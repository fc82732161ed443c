/*
 * Reads and writes the text file that describes the fields of a bulk-copy data file: a version
 * line, a field count, then one line per field. Read splits each field line with Tokens and checks
 * it before adding it to Fields, while Write produces the same layout with Escape and Padded, so a
 * change to the quoting on one side needs its counterpart on the other. ForColumns builds a format
 * in memory from column names. Read and Write return false with the reason in lastError_.
 */
#include "platform/CBCPFormatFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tavo {

namespace {

// Makes control characters visible so that a terminator fits on one line: CR LF becomes the four
// characters \r\n. Each escape here has its reverse in Tokens; one added only here would make Read
// refuse the line.
std::string Escape(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}

/// Splits a field line into its tokens: blank-separated words, or texts
/// between double quotes with their escapes undone. False for an unclosed
/// quote or an unknown escape.
bool Tokens(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string token;
        // A bare word runs to the next blank and its backslashes stay as they are; escapes count
        // only between quotes.
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') token += line[i++];
            out.push_back(token);
            continue;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                token += c;
                continue;
            }
            // A backslash at the very end of the line has nothing to escape, and reading on would
            // pass the end of the text.
            if (i >= line.size()) return false;
            switch (line[i++]) {
                case 't':
                    token += '\t';
                    break;
                case 'n':
                    token += '\n';
                    break;
                case 'r':
                    token += '\r';
                    break;
                case '0':
                    token += '\0';
                    break;
                case '\\':
                    token += '\\';
                    break;
                case '"':
                    token += '"';
                    break;
                default:
                    return false;
            }
        }
        if (!closed) return false;
        // A quoted token is kept even when empty, so "" still counts as a column of the line.
        out.push_back(token);
    }
    return true;
}

// True only when the whole text is a number that fits: "12x" and an empty text fail. The value may
// have been changed even on false, as "12x" leaves 12 in it.
bool ToLong(const std::string& text, long& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Ends the column with at least one blank, even for a text that fills or exceeds the width;
// otherwise Tokens would join it to the next column. "SQLCHAR" at width 14 gets 7 blanks.
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

bool CBCPFormatFile::Fail(const std::string& text) {
    lastError_ = text;
    return false;
}

// Fields is emptied first and filled line by line, so after a failure it may hold the fields
// before the bad line; use it only when the result is true.
bool CBCPFormatFile::Read(const std::filesystem::path& Path) {
    lastError_.clear();
    Fields.clear();
    std::ifstream in(Path, std::ios::binary);
    if (!in) return Fail("Unable to open format file '" + Path.string() + "'");
    const std::string name = Path.filename().string();
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The binary mode leaves the CR of a CR LF line end in place, and it would otherwise
        // become part of the last token.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Blank lines at the end would upset the comparison with the field count below; blank lines
    // between fields are kept and refused.
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    auto lineError = [&](std::size_t index, const std::string& what) {
        return Fail("Line " + std::to_string(index + 1) + " of format file " + name + ": " + what);
    };
    if (lines.size() < 2) return Fail("Format file " + name + " has no version and field count.");
    Version = lines[0];
    long count = 0;
    if (!ToLong(lines[1], count) || count < 1) return lineError(1, "not a field count");
    // At least two lines are certain here, so the subtraction cannot wrap. A count of 3 needs
    // exactly 5 lines.
    if (lines.size() - 2 != static_cast<std::size_t>(count))
        return lineError(1, "the file has " + std::to_string(lines.size() - 2) +
                                " field lines for a count of " + std::to_string(count));
    std::vector<std::string> t;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        // The eighth token, the collation, may be absent.
        if (!Tokens(lines[i], t) || (t.size() != 7 && t.size() != 8))
            return lineError(i, "not a field line");
        TBCPFormatField f;
        if (!ToLong(t[0], f.HostOrder) || !ToLong(t[2], f.PrefixLength) ||
            !ToLong(t[3], f.Length) || !ToLong(t[5], f.ServerOrder) || f.Length < 0 ||
            f.ServerOrder < 0)
            return lineError(i, "not a field line");
        // Lines count from index 0 and the first field stands at index 2, so its number must be 1.
        // The fields must therefore be listed in file order without gaps.
        if (f.HostOrder != static_cast<long>(i - 1))
            return lineError(i, "field " + t[0] + " stands at position " + std::to_string(i - 1));
        f.HostType = t[1];
        if (f.HostType != "SQLCHAR" || f.PrefixLength != 0)
            return lineError(i, "only character fields (SQLCHAR, prefix length 0) are supported");
        f.Terminator = t[4];
        // The terminator is the sole mark of where a field ends, as neither a prefix nor the
        // length is used to find it.
        if (f.Terminator.empty()) return lineError(i, "the field has no terminator");
        f.Name = t[6];
        if (t.size() == 8) f.Collation = t[7];
        Fields.push_back(std::move(f));
    }
    return true;
}

bool CBCPFormatFile::Write(const std::filesystem::path& Path) {
    lastError_.clear();
    // The text is completed before the file is opened, because opening empties it; a field without
    // a terminator thus leaves an existing file untouched.
    std::ostringstream text;
    text << Version << "\r\n" << Fields.size() << "\r\n";
    for (const TBCPFormatField& f : Fields) {
        if (f.Terminator.empty())
            return Fail("Field " + std::to_string(f.HostOrder) + " (" + f.Name +
                        ") of the format has no terminator.");
        text << Padded(std::to_string(f.HostOrder), 8) << Padded(f.HostType, 14)
             << Padded(std::to_string(f.PrefixLength), 8) << Padded(std::to_string(f.Length), 8)
             << Padded("\"" + Escape(f.Terminator) + "\"", 11)
             << Padded(std::to_string(f.ServerOrder), 6) << Padded(f.Name, 30)
             << (f.Collation.empty() ? "\"\"" : f.Collation) << "\r\n";
    }
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << text.str();
    // Closing writes out what is still buffered, so the test comes after it and also catches a
    // failure at that point.
    out.close();
    if (!out) return Fail("Unable to write format file '" + Path.string() + "'");
    return true;
}

// Three names with a comma as separator give the terminators comma, comma, CR LF. Members not set
// here keep their defaults. An empty list gives a format without fields, which Read would refuse
// once written, as it wants a count of at least 1.
CBCPFormatFile CBCPFormatFile::ForColumns(const std::vector<std::string>& Names,
                                          const std::string& Separator) {
    CBCPFormatFile format;
    for (std::size_t i = 0; i < Names.size(); ++i) {
        TBCPFormatField f;
        f.HostOrder = static_cast<long>(i + 1);
        f.Terminator = i + 1 == Names.size() ? "\r\n" : Separator;
        f.ServerOrder = static_cast<long>(i + 1);
        f.Name = Names[i];
        format.Fields.push_back(std::move(f));
    }
    return format;
}

}  // namespace tavo
