/*
 * Reads and writes delimited rows in Windows-1252 for callers that hold UTF-8, over a file it
 * opens itself or a stream lent to it. Opening goes through Begin, which closes what was open and
 * copies the format; after that, source_ or sink_ decides whether ReadRow or WriteRow may run.
 * ReadRow gets its fields one by one from ReadUntil, which keeps unread bytes in a buffer between
 * calls, so a row may span several chunks. Row failures return false with a text in lastError_,
 * whereas the static ToText and FromText, which convert between values and field texts, raise.
 */
#include "platform/CBCPDataFile.h"

#include <charconv>

#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

constexpr std::size_t ChunkBytes = 1 << 16;

// With no precision given, std::to_chars yields the shortest text that reads back as the same
// double, whatever the locale.
std::string DoubleText(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

vb::RuntimeError Mismatch(const std::string& text, const char* what) {
    return vb::RuntimeError(vb::ErrTypeMismatch, "'" + text + "' is not " + what);
}

// The whole text must be used up: "12" passes, while "12x", " 12", "+12" and an empty text raise
// the mismatch, as does a number outside the range of T.
template <class T>
T ParseWhole(const std::string& text, const char* what) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) throw Mismatch(text, what);
    return value;
}

vb::Date ParseDate(const std::string& text) {
    std::string plain = text;
    // The bulk-copy form carries milliseconds: "2004-02-29 13:05:09.000".
    const auto dot = plain.rfind('.');
    // "2004-02-29 13:05:09" fills indexes 0 to 18, so only a dot from index 19 on is taken as the
    // start of a fraction and cut off with what follows it.
    if (dot != std::string::npos && dot >= 19) plain.erase(dot);
    vb::Date date;
    if (vb::ParseIsoDateTime(plain, date)) return date;
    // A time of day alone ("13:05:09") is a time on the date origin.
    if (plain.size() == 8 && plain[2] == ':' && plain[5] == ':')
        return vb::TimeSerial(ParseWhole<int>(plain.substr(0, 2), "a time"),
                              ParseWhole<int>(plain.substr(3, 2), "a time"),
                              ParseWhole<int>(plain.substr(6, 2), "a time"));
    throw Mismatch(text, "a date");
}

}  // namespace

// The result of Close is lost here, so a writer that must know whether its last bytes were stored
// calls Close itself.
CBCPDataFile::~CBCPDataFile() {
    Close();
}

bool CBCPDataFile::Fail(const std::string& text) {
    lastError_ = text;
    return false;
}

void CBCPDataFile::Begin(const CBCPFormatFile& Format, const std::string& Name) {
    // Comes before name_ changes, because a failed close reports the earlier file's name. The
    // error text is cleared afterwards so that it does not pass for one of the new file.
    Close();
    lastError_.clear();
    format_ = Format;
    name_ = Name;
}

bool CBCPDataFile::OpenForRead(const std::filesystem::path& Path, const CBCPFormatFile& Format) {
    Begin(Format, Path.filename().string());
    in_.open(Path, std::ios::binary);
    if (!in_) return Fail("Unable to open data file '" + Path.string() + "'");
    source_ = &in_;
    return true;
}

bool CBCPDataFile::OpenForRead(std::istream& Stream, const CBCPFormatFile& Format,
                               const std::string& Name) {
    Begin(Format, Name);
    source_ = &Stream;
    return true;
}

bool CBCPDataFile::OpenForWrite(const std::filesystem::path& Path, const CBCPFormatFile& Format) {
    Begin(Format, Path.filename().string());
    out_.open(Path, std::ios::binary | std::ios::trunc);
    if (!out_) return Fail("Unable to create data file '" + Path.string() + "'");
    sink_ = &out_;
    return true;
}

bool CBCPDataFile::OpenForWrite(std::ostream& Stream, const CBCPFormatFile& Format,
                                const std::string& Name) {
    Begin(Format, Name);
    sink_ = &Stream;
    return true;
}

bool CBCPDataFile::Close() {
    bool ok = true;
    // An own file is closed, which writes out its last buffered bytes, so its state is tested only
    // afterwards. A lent stream is flushed and stays open for its owner.
    if (out_.is_open()) {
        out_.close();
        ok = !out_.fail();
        if (!ok) Fail("Unable to write data file " + name_);
    } else if (sink_ != nullptr) {
        ok = static_cast<bool>(sink_->flush());
        if (!ok) Fail("Unable to write data file " + name_);
    }
    sink_ = nullptr;
    if (in_.is_open()) in_.close();
    source_ = nullptr;
    in_.clear();
    out_.clear();
    buffer_.clear();
    pos_ = 0;
    eof_ = false;
    // Both counts restart here, so RowCount and BytesWritten must be asked before Close.
    rows_ = 0;
    written_ = 0;
    return ok;
}

// Searches the unread bytes from pos_ on and refills the buffer until the terminator turns up, the
// limit is passed or the input ends. False covers the last two cases, which tooLong_ tells apart;
// at the end of the input, the text holds whatever was left.
bool CBCPDataFile::ReadUntil(const std::string& terminator, std::string& text) {
    tooLong_ = false;
    std::size_t searchFrom = pos_;
    for (;;) {
        const std::size_t at = buffer_.find(terminator, searchFrom);
        if (at != std::string::npos && at - pos_ <= MaxFieldBytes) {
            text.assign(buffer_, pos_, at - pos_);
            pos_ = at + terminator.size();
            return true;
        }
        // A field is never held beyond its longest length.
        if (buffer_.size() - pos_ > MaxFieldBytes + terminator.size() ||
            at != std::string::npos) {
            text.clear();
            tooLong_ = true;
            return false;
        }
        if (eof_) {
            text.assign(buffer_, pos_, std::string::npos);
            pos_ = buffer_.size();
            return false;
        }
        // Keep the unread part and the bytes that may start a terminator.
        buffer_.erase(0, pos_);
        // Resumes just early enough to find a terminator split between two chunks: with 10 bytes
        // kept and a two-byte terminator, the search starts at 9, the last old byte. The
        // comparison keeps the unsigned subtraction from wrapping when fewer bytes are left.
        searchFrom =
            buffer_.size() >= terminator.size() ? buffer_.size() - terminator.size() + 1 : 0;
        pos_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + ChunkBytes);
        source_->read(buffer_.data() + had, static_cast<std::streamsize>(ChunkBytes));
        buffer_.resize(had + static_cast<std::size_t>(source_->gcount()));
        // The flag does not end the loop at once: the bytes just read are searched first, and only
        // a miss leads to the end-of-file branch.
        if (source_->gcount() == 0 || source_->eof()) eof_ = true;
    }
}

bool CBCPDataFile::ReadRow(std::vector<FieldText>& Row, bool& AtEnd) {
    AtEnd = false;
    Row.assign(format_.Fields.size(), std::nullopt);
    if (source_ == nullptr) return Fail("The data file is not open for reading.");
    std::string text;
    for (std::size_t i = 0; i < format_.Fields.size(); ++i) {
        const TBCPFormatField& field = format_.Fields[i];
        if (!ReadUntil(field.Terminator, text)) {
            if (tooLong_)
                return Fail("Row " + std::to_string(rows_ + 1) + " of " + name_ + ": field " +
                            std::to_string(i + 1) + " (" + field.Name + ") is longer than " +
                            std::to_string(MaxFieldBytes) + " bytes.");
            // Only an end before the first byte of a row is a regular end. A last row that lacks
            // its final terminator is reported as cut off.
            if (i == 0 && text.empty()) {
                AtEnd = true;
                return false;
            }
            return Fail("Row " + std::to_string(rows_ + 1) + " of " + name_ +
                        ": the file ends inside field " + std::to_string(i + 1) + " (" +
                        field.Name + ").");
        }
        // Row was filled with NULLs, so an empty field needs no assignment; a lone 0 byte becomes
        // the empty text.
        if (text.empty()) continue;
        Row[i] = text == std::string(1, '\0') ? std::string() : vb::Cp1252ToUtf8(text);
    }
    ++rows_;
    return true;
}

bool CBCPDataFile::WriteRow(const std::vector<FieldText>& Row) {
    if (sink_ == nullptr) return Fail("The data file is not open for writing.");
    if (Row.size() != format_.Fields.size())
        return Fail("Row " + std::to_string(rows_ + 1) + " has " + std::to_string(Row.size()) +
                    " fields for a format of " + std::to_string(format_.Fields.size()) + ".");
    // The row is put together in memory and written in one go, so a field refused late leaves no
    // half row behind.
    std::string line;
    for (std::size_t i = 0; i < Row.size(); ++i) {
        const TBCPFormatField& field = format_.Fields[i];
        if (Row[i]) {
            // Preset to the 0 byte that stands for an empty text; the conversion below is skipped
            // for such a text, so the preset remains.
            std::string bytes(1, '\0');
            char32_t bad = 0;
            if (!Row[i]->empty() && !vb::TryUtf8ToCp1252(*Row[i], bytes, bad))
                return Fail("Row " + std::to_string(rows_ + 1) + ", field " +
                            std::to_string(i + 1) + " (" + field.Name +
                            "): " + vb::NotInCp1252Text(bad) + ".");
            // The search runs on the converted bytes because ReadUntil also compares raw file
            // bytes. With a tab as terminator, "a\tb" would come back as two fields.
            if (bytes.find(field.Terminator) != std::string::npos)
                return Fail("Row " + std::to_string(rows_ + 1) + ", field " +
                            std::to_string(i + 1) + " (" + field.Name +
                            "): the value holds the field's terminator.");
            line += bytes;
        }
        // A NULL contributes nothing but this terminator: the fields "A", NULL and "" with tabs
        // between them become A, tab, tab, the 0 byte and the row end.
        line += field.Terminator;
    }
    sink_->write(line.data(), static_cast<std::streamsize>(line.size()));
    if (!*sink_) return Fail("Unable to write data file " + name_);
    written_ += line.size();
    ++rows_;
    return true;
}

CBCPDataFile::FieldText CBCPDataFile::ToText(const vb::Variant& Value) {
    const auto& raw = Value.Raw();
    if (Value.IsNull() || Value.IsEmpty()) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(&raw)) return *s;
    // The fixed fraction matches the bulk-copy form and is removed again by ParseDate.
    if (const auto* d = std::get_if<vb::Date>(&raw)) return vb::ToIsoDateTime(*d) + ".000";
    if (const auto* x = std::get_if<double>(&raw)) return DoubleText(*x);
    if (const auto* x = std::get_if<float>(&raw)) return DoubleText(*x);
    if (const auto* x = std::get_if<bool>(&raw)) return std::string(*x ? "1" : "0");
    if (const auto* x = std::get_if<vb::Decimal>(&raw)) return x->ToString();
    // Takes the stored scaled integer through Decimal instead of double, which keeps binary
    // rounding out of the amount.
    if (const auto* x = std::get_if<vb::Currency>(&raw)) {
        return (vb::Decimal::FromInt64(x->scaled) / vb::Decimal::FromInt64(vb::Currency::Scale))
            .ToString();
    }
    if (const auto* x = std::get_if<int16_t>(&raw)) return std::to_string(*x);
    if (const auto* x = std::get_if<int32_t>(&raw)) return std::to_string(*x);
    if (const auto* x = std::get_if<int64_t>(&raw)) return std::to_string(*x);
    if (const auto* x = std::get_if<uint8_t>(&raw)) return std::to_string(*x);
    throw vb::RuntimeError(vb::ErrTypeMismatch, "the value has no text form");
}

vb::Variant CBCPDataFile::FromText(const FieldText& Text, ado::DataTypeEnum Type) {
    if (!Text) return vb::Variant::Null();
    const std::string& t = *Text;
    switch (Type) {
        case ado::adTinyInt:
        case ado::adUnsignedTinyInt:
        case ado::adSmallInt:
        case ado::adInteger:
            // The four integer types share the 32-bit parse, so a text beyond that range raises a
            // mismatch; adBigInt has its own case for wider numbers.
            return vb::Variant(ParseWhole<int32_t>(t, "a whole number"));
        case ado::adBigInt:
            return vb::Variant(ParseWhole<int64_t>(t, "a whole number"));
        case ado::adSingle:
        case ado::adDouble:
            return vb::Variant(ParseWhole<double>(t, "a number"));
        case ado::adCurrency:
        case ado::adDecimal:
        case ado::adNumeric: {
            auto d = vb::Decimal::Parse(t);
            if (!d) throw Mismatch(t, "a number");
            return vb::Variant(*d);
        }
        case ado::adDate:
        case ado::adDBDate:
        case ado::adDBTime:
        case ado::adDBTimeStamp:
            return vb::Variant(ParseDate(t));
        case ado::adBoolean:
            // Accepts just the two texts that ToText writes; "True" or "-1" raises.
            if (t == "1" || t == "0") return vb::Variant(t == "1");
            throw Mismatch(t, "a Boolean (1 or 0)");
        case ado::adBinary:
        case ado::adVarBinary:
        case ado::adLongVarBinary:
            throw vb::RuntimeError(vb::ErrTypeMismatch, "binary columns are not supported");
        default:
            // Types without a case of their own keep the text unchanged.
            return vb::Variant(t);
    }
}

}  // namespace tavo
