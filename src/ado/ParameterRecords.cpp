/*
 * Stores parameter rows as fixed-size records in one contiguous buffer that ODBC can read
 * directly. Define computes the offsets and a template record of NULLs, AddRow appends a copy of
 * it, and the setters write a value into the last row together with its length indicator. Value
 * reads a field back through the same offsets. Define comes first and AddRow before a setter;
 * AddRow may move the buffer, which invalidates pointers obtained from Record.
 */
#include "ParameterRecords.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

#include "OdbcParameterArrays.h"

namespace tavo::ado {

namespace {

constexpr std::size_t kDateTextBytes = vb::IsoDateTimeLength;

// Rounds up to a multiple of 8, so the next field's indicator starts aligned: 13 becomes 16, and
// 16 stays 16.
std::size_t Align(std::size_t n) {
    return (n + 7) / 8 * 8;
}

}  // namespace

void ParameterRecords::Define(const std::vector<std::pair<Kind, std::size_t>>& Fields,
                              bool DatesAsText) {
    datesAsText_ = DatesAsText;
    fields_.clear();
    std::size_t offset = 0;
    for (const auto& [kind, maxBytes] : Fields) {
        Field f;
        f.kind = kind;
        switch (kind) {
            case Kind::Integer:
                f.width = sizeof(SQLINTEGER);
                break;
            case Kind::Double:
                f.width = sizeof(SQLDOUBLE);
                break;
            case Kind::DateTime:
                f.width = DatesAsText ? kDateTextBytes + 1 : sizeof(SQL_TIMESTAMP_STRUCT);
                break;
            case Kind::Text:
                f.width = maxBytes + 1;
                break;
        }
        // The indicator precedes its value. With an 8-byte SQLLEN, an Integer has its indicator at
        // 0 and its value at 8, ending at 12; a 10-byte Text then starts at 16, has its value at
        // 24 and ends at 35, giving a record of 40 bytes.
        f.lengthOffset = offset;
        f.offset = offset + sizeof(SQLLEN);
        offset = Align(f.offset + f.width);
        fields_.push_back(f);
    }
    recordSize_ = offset;
    empty_.assign(recordSize_, 0);
    for (const Field& f : fields_) {
        const SQLLEN null = SQL_NULL_DATA;
        std::memcpy(empty_.data() + f.lengthOffset, &null, sizeof null);
    }
    rows_ = 0;
    data_.clear();
}

void ParameterRecords::AddRow() {
    // Doubling keeps reallocations rare: with 40-byte records and 80 bytes held, a third row grows
    // the buffer to 160. After Clear the old bytes are still there, and the copy below overwrites
    // them with NULLs.
    if ((rows_ + 1) * recordSize_ > data_.size())
        data_.resize(std::max<std::size_t>(data_.size() * 2, (rows_ + 1) * recordSize_));
    std::memcpy(data_.data() + rows_ * recordSize_, empty_.data(), recordSize_);
    ++rows_;
}

void ParameterRecords::SetLength(std::size_t F, int64_t Length) {
    const SQLLEN length = static_cast<SQLLEN>(Length);
    // Needs at least one row, since rows_ - 1 would wrap around at zero. The indicator is copied
    // bytewise because the buffer is plain char storage.
    std::memcpy(Record(rows_ - 1) + fields_[F].lengthOffset, &length, sizeof length);
}

void ParameterRecords::SetNull(std::size_t F) {
    SetLength(F, SQL_NULL_DATA);
}

void ParameterRecords::SetInteger(std::size_t F, int32_t Value) {
    const SQLINTEGER v = Value;
    std::memcpy(Slot(F), &v, sizeof v);
    SetLength(F, sizeof v);
}

void ParameterRecords::SetDouble(std::size_t F, double Value) {
    const SQLDOUBLE v = Value;
    std::memcpy(Slot(F), &v, sizeof v);
    SetLength(F, sizeof v);
}

void ParameterRecords::SetDateTime(std::size_t F, vb::Date Value) {
    char* slot = Slot(F);
    if (datesAsText_) {
        vb::WriteIsoDateTime(slot, Value);
        // The terminator fills the extra byte Define reserved and is not counted in the length.
        slot[kDateTextBytes] = '\0';
        SetLength(F, static_cast<int64_t>(kDateTextBytes));
        return;
    }
    const SQL_TIMESTAMP_STRUCT ts = odbc::TimestampOf(Value);
    std::memcpy(slot, &ts, sizeof ts);
    SetLength(F, sizeof ts);
}

bool ParameterRecords::SetText(std::size_t F, std::string_view Value) {
    // One byte is kept for the terminator: a width of 11 takes 10 bytes of text and refuses 11.
    if (Value.size() + 1 > fields_[F].width) return false;
    char* slot = Slot(F);
    std::memcpy(slot, Value.data(), Value.size());
    slot[Value.size()] = '\0';
    SetLength(F, static_cast<int64_t>(Value.size()));
    return true;
}

vb::Variant ParameterRecords::Value(std::size_t Row, std::size_t F) const {
    const Field& f = fields_[F];
    const char* record = Record(Row);
    SQLLEN length = 0;
    std::memcpy(&length, record + f.lengthOffset, sizeof length);
    // Tested before the slot is read, because SetNull changes the indicator alone and leaves the
    // old value bytes in place.
    if (length == SQL_NULL_DATA) return vb::Variant::Null();
    const char* slot = record + f.offset;
    switch (f.kind) {
        case Kind::Integer: {
            SQLINTEGER v;
            std::memcpy(&v, slot, sizeof v);
            return vb::Variant(static_cast<int32_t>(v));
        }
        case Kind::Double: {
            SQLDOUBLE v;
            std::memcpy(&v, slot, sizeof v);
            return vb::Variant(static_cast<double>(v));
        }
        case Kind::DateTime: {
            if (datesAsText_) {
                vb::Date d;
                vb::ParseIsoDateTime(std::string(slot, kDateTextBytes), d);
                return vb::Variant(d);
            }
            SQL_TIMESTAMP_STRUCT ts;
            std::memcpy(&ts, slot, sizeof ts);
            return vb::Variant(
                vb::MakeDate(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
        }
        case Kind::Text:
            // The length comes from the indicator, so zero bytes inside the text are kept.
            return vb::Variant(std::string(slot, static_cast<std::size_t>(length)));
    }
    return vb::Variant::Null();
}

}  // namespace tavo::ado
