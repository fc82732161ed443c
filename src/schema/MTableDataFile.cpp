/*
 * Turns column values into comma-separated text records and back into SQL literals. On the way
 * out, ValueText gives a value's text, EncodeRecord joins the fields and Writer appends the record
 * to a file; on the way in, ReadLines splits the bytes, DecodeRecord splits a line and SqlLiteral
 * picks a literal by column type. Writer begins in Windows-1252 and rewrites the whole file as
 * marked UTF-8 when a record does not fit. Close has to end the writing, because it may still
 * convert the file and its result covers the last buffered bytes.
 */
#include "schema/MTableDataFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "ado/Field.h"
#include "platform/MAdoHelper.h"
#include "utilities/MMath.h"
#include "utilities/MReplaceFile.h"
#include "vb/Cp1252.h"
#include "vb/Information.h"
#include "vb/OleDate.h"
#include "vb/Strings.h"

namespace tavo::MTableDataFile {
namespace {

// Drops surrounding blanks (spaces and tabs) of a record.
std::string TrimLine(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const std::size_t last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

// "\\" -> "\", "\n" -> CR LF; any other backslash stands for itself.
std::string Unescape(const std::string& text) {
    if (text.find('\\') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Taking the pair at once keeps its second character from starting another escape: two
        // backslashes followed by n give one backslash and an n, not a line break.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == 'n')) {
            out += text[i + 1] == 'n' ? "\r\n" : "\\";
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool IsTextType(int t) {
    return t == ado::adChar || t == ado::adWChar || t == ado::adVarChar || t == ado::adVarWChar ||
           t == ado::adLongVarChar || t == ado::adLongVarWChar || t == ado::adBSTR;
}

// CHAR columns: the database pads their values with blanks to the width.
bool IsFixedWidthText(int t) {
    return t == ado::adChar || t == ado::adWChar;
}

bool IsNumberType(int t) {
    return t == ado::adInteger || t == ado::adDouble || t == ado::adDecimal ||
           t == ado::adNumeric || t == ado::adTinyInt || t == ado::adUnsignedTinyInt ||
           t == ado::adSmallInt || t == ado::adBigInt || t == ado::adSingle || t == ado::adCurrency;
}

// [+-]? (digits [. digits*] | . digits) [(e|E) [+-]? digits]: one pass, no backtracking.
bool IsNumberText(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Digits on both sides of the point are added up, so "5." and ".5" pass while "." and "" do
    // not.
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Leftover characters reject the text, as in "12abc" or "1,5".
    return i == text.size();
}

bool IsDateType(int t) {
    return t == ado::adDate || t == ado::adDBDate || t == ado::adDBTimeStamp;
}

}  // namespace

// Appends one line per CR, LF or CR LF, and for each the offset in Bytes just past its line break,
// counted with the mark. "a\r\nb" gives "a" and "b" with ends 3 and 4.
void ReadLines(std::string_view Bytes, std::vector<std::string>& Lines,
               std::vector<std::size_t>& Ends) {
    const bool marked = Bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    const bool utf8 = marked || vb::IsUnmarkedUtf8(Bytes);
    std::size_t start = marked ? kUtf8Mark.size() : 0;
    // The loop runs one step past the last byte to deliver an unterminated last line; input that
    // is empty or ends in a line break therefore yields a final empty line.
    for (std::size_t i = start; i <= Bytes.size(); ++i) {
        if (i < Bytes.size() && Bytes[i] != '\r' && Bytes[i] != '\n') continue;
        const std::string_view line = Bytes.substr(start, i - start);
        Lines.push_back(utf8 ? std::string(line) : vb::Cp1252ToUtf8(line));
        if (i + 1 < Bytes.size() && Bytes[i] == '\r' && Bytes[i + 1] == '\n') ++i;
        Ends.push_back(std::min(i + 1, Bytes.size()));
        start = i + 1;
    }
}

// Empties an existing file. A failed open does not throw: the reason is stored and the stream
// stays failed, so Put then answers NotWritten.
Writer::Writer(std::filesystem::path File)
    : file_(std::move(File)), out_(file_, std::ios::binary | std::ios::trunc) {
    if (!out_) Fail();
}

bool Writer::Fail() {
    // Read before anything else can change it. Put, SwitchToUtf8 and Close zero errno beforehand
    // so that an older error is not reported as theirs.
    const int error = errno;
    reason_ = error != 0 ? std::generic_category().message(error) : "The file could not be written";
    return false;
}

Writer::Outcome Writer::Write(const std::string& Record) {
    if (!utf8_) {
        std::string bytes;
        char32_t bad = 0;
        if (vb::TryUtf8ToCp1252(Record, bytes, bad)) {
            // Tracks whether the Windows-1252 bytes so far would also pass as UTF-8, which Close
            // needs to know. One failing record settles it for the file, and checking record by
            // record is enough because the line break between records cannot be part of a
            // multi-byte sequence.
            if (bytesAreUtf8_ && !vb::IsAscii(bytes)) {
                beyondAscii_ = true;
                bytesAreUtf8_ = vb::IsUtf8(bytes);
            }
            return Put(bytes);
        }
        // Tested before the switch, so a malformed record is refused without converting the file.
        if (bad == vb::kNotUtf8 || !vb::IsUtf8(Record)) return Outcome::NotUtf8;
        if (!SwitchToUtf8()) return Outcome::NotWritten;
    } else if (!vb::IsUtf8(Record)) {
        return Outcome::NotUtf8;
    }
    return Put(Record);
}

Writer::Outcome Writer::Put(const std::string& Bytes) {
    errno = 0;
    out_ << Bytes << "\r\n";
    if (!out_) {
        Fail();
        return Outcome::NotWritten;
    }
    // Counts the record plus its CR LF; SwitchToUtf8 copies exactly this many bytes.
    written_ += Bytes.size() + 2;
    return Outcome::Written;
}

// The bytes written so far are Windows-1252: they are copied behind the mark
// into a second file, made with the permission bits of the first, which then
// takes its place.
bool Writer::SwitchToUtf8() {
    errno = 0;
    // Closing flushes the buffer, so the copy below finds all the bytes counted in written_.
    out_.close();
    if (!out_) return Fail();
    std::string made;
    if (!MReplaceFile::MakeTemporary(file_.string(), 0, made, reason_)) return false;
    const std::filesystem::path converted = made;
    std::uintmax_t size = MTableDataFile::kUtf8Mark.size();
    {
        std::ifstream in(file_, std::ios::binary);
        std::ofstream to(converted, std::ios::binary | std::ios::trunc);
        to << kUtf8Mark;
        std::string chunk(std::size_t{1} << 16, '\0');
        // Windows-1252 has one byte per character, so a chunk boundary cannot split one. With
        // nothing written yet, the new file gets just the mark.
        for (std::uintmax_t left = written_; left > 0 && in && to;) {
            in.read(chunk.data(),
                    static_cast<std::streamsize>(std::min<std::uintmax_t>(left, chunk.size())));
            const std::string text = vb::Cp1252ToUtf8(
                std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
            to << text;
            size += text.size();
            left -= static_cast<std::uintmax_t>(in.gcount());
        }
        to.close();
        // A source shorter than written_ fails its read and lands here too. The target is closed
        // first so that a failed flush is noticed, and the first file is still in place.
        if (!in || !to) {
            Fail();
            std::error_code ec;
            std::filesystem::remove(converted, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(converted, file_, ec);
    if (ec) {
        reason_ = ec.message();
        std::filesystem::remove(converted, ec);
        return false;
    }
    out_.clear();
    // Append mode makes later records follow the converted ones instead of truncating them.
    out_.open(file_, std::ios::binary | std::ios::app);
    if (!out_) return Fail();
    written_ = size;
    utf8_ = true;
    return true;
}

bool Writer::Close() {
    // Windows-1252 that a reader would take for UTF-8 would not read back.
    if (!utf8_ && bytesAreUtf8_ && beyondAscii_ && out_.is_open() && !SwitchToUtf8()) return false;
    errno = 0;
    out_.close();
    return out_ ? true : Fail();
}

// The result holds no raw line break, so a record stays on one line. The text say "a,b" becomes
// "say ""a,b""", while an empty value stays empty without quotes.
std::string EncodeField(const std::string& Value) {
    std::string text;
    text.reserve(Value.size());
    bool quote = false;
    for (std::size_t i = 0; i < Value.size(); ++i) {
        const char c = Value[i];
        switch (c) {
            case '\\':
                text += "\\\\";
                break;
            case '\r':
                // CR LF counts as one break; a lone CR or LF gets the same mark, so all three read
                // back as CR LF.
                if (i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
                text += "\\n";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\0':
                text += ' ';
                quote = true;
                break;
            case '"':
                text += "\"\"";
                quote = true;
                break;
            case ',':
            // Blanks force quotes because DecodeRecord trims the ends of the line.
            case ' ':
                text += c;
                quote = true;
                break;
            default:
                text += c;
        }
    }
    return quote ? "\"" + text + "\"" : text;
}

std::string EncodeRecord(const std::vector<std::string>& Fields) {
    std::string record;
    for (std::size_t i = 0; i < Fields.size(); ++i) {
        if (i > 0) record += ',';
        record += EncodeField(Fields[i]);
    }
    return record;
}

// Undoes EncodeRecord and also accepts looser input. A blank line gives no fields, and nothing is
// added after a trailing comma: "a," gives one field.
std::vector<std::string> DecodeRecord(const std::string& Line) {
    const std::string line = TrimLine(Line);
    std::vector<std::string> fields;
    std::size_t pos = 0;
    const std::size_t n = line.size();
    while (pos < n) {
        std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string::npos) start = n;
        std::size_t quoteAt = std::string::npos;
        if (start < n && line[start] == '"') {
            quoteAt = start;
        } else {
            const std::size_t comma = line.find(',', pos);
            const std::size_t quote = line.find('"', pos);
            // A quote ahead of the next comma opens a quoted field even after other text, which is
            // dropped: ab"c,d",e gives c,d and e.
            if (quote != std::string::npos && (comma == std::string::npos || quote < comma)) {
                quoteAt = quote;
            } else {
                const std::size_t end = comma == std::string::npos ? n : comma;
                fields.push_back(Unescape(line.substr(pos, end - pos)));
                pos = comma == std::string::npos ? n : comma + 1;
                continue;
            }
        }
        // A quoted field: up to the next quote that is not doubled, then past the next ",".
        std::string text;
        std::size_t i = quoteAt + 1;
        for (; i < n; ++i) {
            if (line[i] != '"') {
                text += line[i];
                continue;
            }
            if (i + 1 < n && line[i + 1] == '"') {
                text += '"';
                ++i;
                continue;
            }
            break;
        }
        fields.push_back(Unescape(text));
        // Text between the closing quote and the next comma is ignored. Without a closing quote,
        // the field takes the rest of the line.
        const std::size_t comma = i < n ? line.find(',', i) : std::string::npos;
        pos = comma == std::string::npos ? n : comma + 1;
    }
    return fields;
}

std::string ValueText(const vb::Variant& Value, int AdoType) {
    const vb::Variant value = MAdoHelper::NullToEmptyOfType(Value, AdoType);
    switch (value.Type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            return "";
        case vb::VarType::Date:
            // The ISO form is the one SqlLiteral tries first when reading the date back.
            return vb::ToIsoDateTime(vb::CDate(value));
        case vb::VarType::Boolean:
            return vb::CBool(value) ? "True" : "False";
        case vb::VarType::String:
            // The padding of a fixed-width column is not part of its value: a
            // product that does not pad would keep it as trailing blanks.
            return IsFixedWidthText(AdoType) ? vb::RTrim(vb::CStr(value)) : vb::CStr(value);
        default:
            // IsNumberText accepts a point as the only decimal sign; a comma left here would make
            // SqlLiteral produce 0.
            return vb::CStr(MMath::NormalizeDecimalSeparator(vb::CStr(value)));
    }
}

// Literal is assigned only when the result is Made. Unreadable content does not fail: a number
// falls back to 0 and a date to NULL.
LiteralResult SqlLiteral(const std::string& Field, int AdoType, const IDBInfo& DBInfo,
                         std::string& Literal) {
    if (IsTextType(AdoType)) {
        Literal = "'" + MAdoHelper::QuoteSqlString(Field) + "'";
        return LiteralResult::Made;
    }
    if (IsNumberType(AdoType)) {
        const std::string text = vb::Trim(Field);
        if (!IsNumberText(text)) {
            Literal = "0";
            return LiteralResult::Made;
        }
        if (text.size() > kMaxNumberLength) return LiteralResult::NumberTooLong;
        // Goes into the statement unquoted, which relies on IsNumberText having admitted nothing
        // but digits, signs, a point and an exponent.
        Literal = text;
        return LiteralResult::Made;
    }
    if (IsDateType(AdoType)) {
        vb::Date date;
        const bool isDate =
            vb::ParseIsoDateTime(vb::Trim(Field), date) || vb::ParseDateText(vb::Trim(Field), date);
        Literal = isDate && !date.IsNoDate() ? DBInfo.FormatDateTimeUS(date) : "NULL";
        return LiteralResult::Made;
    }
    if (AdoType == ado::adBoolean) {
        const std::string text = vb::UCase(vb::Trim(Field));
        // Empty, "0" and "false" in any case are false; other text, such as "-1" or "yes", is
        // true.
        const bool truth = text == "TRUE" || (!text.empty() && text != "FALSE" && text != "0");
        Literal = truth ? "'1'" : "'0'";
        return LiteralResult::Made;
    }
    // Reached by column types outside the four groups above; the caller has to deal with them.
    return LiteralResult::NoLiteralForType;
}

}  // namespace tavo::MTableDataFile
