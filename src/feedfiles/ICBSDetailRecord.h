#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "vb/OleDate.h"

namespace tavo {

/// One record of the server detail file: who used what and when, and up to
/// 100 resources (a rate code and a value each). Text fields are held at their
/// widths (blank-padded on the right, cut when longer): `AccountCode` 128,
/// `AuditCode` 8, `DayOfWeek` 1, `RecordID` 8, `Shift` 1, `SystemID` and
/// `WorkID` 32, rate codes 8. No date is the year 100.
///
/// One class per line layout parses a raw line into these fields; the file
/// class keeps one object per layout and parses a line only when asked.
class ICBSDetailRecord {
  public:
    static constexpr int MaxResources = 100;

    virtual ~ICBSDetailRecord() = default;

    const std::string& AccountCode() const { return accountCode_; }
    void SetAccountCode(std::string_view Value);
    vb::Date AccountingEndDate() const { return accountingEndDate_; }
    void SetAccountingEndDate(vb::Date Value) { accountingEndDate_ = Value; }
    vb::Date AccountingStartDate() const { return accountingStartDate_; }
    void SetAccountingStartDate(vb::Date Value) { accountingStartDate_ = Value; }
    int32_t Aggregate() const { return aggregate_; }
    void SetAggregate(int32_t Value) { aggregate_ = Value; }
    const std::string& AuditCode() const { return auditCode_; }
    void SetAuditCode(std::string_view Value);
    const std::string& DayOfWeek() const { return dayOfWeek_; }
    void SetDayOfWeek(std::string_view Value);
    int32_t DetailLineNumber() const { return detailLineNumber_; }
    void SetDetailLineNumber(int32_t Value) { detailLineNumber_ = Value; }
    int32_t DetailUID() const { return detailUID_; }
    void SetDetailUID(int32_t Value) { detailUID_ = Value; }
    vb::Date EndDateTime() const { return endDateTime_; }
    void SetEndDateTime(vb::Date Value) { endDateTime_ = Value; }
    const std::string& RecordID() const { return recordID_; }
    void SetRecordID(std::string_view Value);
    int32_t ResourceCount() const { return resourceCount_; }
    /// Ignored outside 0 to 100; resources beyond the count keep their values.
    void SetResourceCount(int32_t Value);
    /// The 8-character code of resource `Idx`; "" outside 1 to 100.
    std::string ResourceRateCode(int32_t Idx) const;
    void SetResourceRateCode(int32_t Idx, std::string_view Value);
    /// The value of resource `Idx`; 0 outside 1 to 100.
    double ResourceValue(int32_t Idx) const;
    void SetResourceValue(int32_t Idx, double Value);
    const std::string& Shift() const { return shift_; }
    void SetShift(std::string_view Value);
    int32_t SortID() const { return sortID_; }
    void SetSortID(int32_t Value) { sortID_ = Value; }
    vb::Date StartDateTime() const { return startDateTime_; }
    /// Also sets `DayOfWeek` to the weekday digit, "0" Sunday to "6" Saturday.
    void SetStartDateTime(vb::Date Value);
    const std::string& SystemID() const { return systemID_; }
    void SetSystemID(std::string_view Value);
    const std::string& WorkID() const { return workID_; }
    void SetWorkID(std::string_view Value);

    /// Blank texts, zeros, no dates, all 100 resources blank with value 0.
    void Clear();
    /// Clears the record and parses a line given as UTF-8 text. A line that
    /// is not a "991" record of the class's own version leaves the record
    /// cleared and gives False. Conversion errors of the line raise the run
    /// time's errors (13 type mismatch, 6 overflow, 9 a negative count).
    bool InitializeFromInputRecord(const std::string& inputRecord);
    /// The same for a line's Windows-1252 bytes, as the file reads them.
    virtual bool ParseLine(std::string_view Bytes) = 0;

    /// The record as a fixed-column line: the 200306 layout with the
    /// accounting dates, else the 200106 columns (the resource-utilisation
    /// file's). Text fields go as held (at their widths), numbers zero-filled,
    /// the sort id as one column, values as MFeedFields::AppendValue writes
    /// them. False with the reason when the count is above 99 (it would not
    /// fit its two columns).
    bool FixedLine(bool AccountingDates, std::string& Line, std::string& Error) const;

    /// The start (`End` false) or end date-time of a fixed-column line, from
    /// the 200106 and 200306 columns (and the resource-utilisation file's):
    /// "24:00:00" as an end time reads as 23:59:59. False when the columns
    /// give no valid date-time.
    static bool FixedDateTime(std::string_view Line, bool End, vb::Date& Out);

  protected:
    /// Columns (1-based) of the fields that move between the fixed layouts.
    struct FixedLayout {
        const char* version;
        bool accountingDates;  // the two dates (18 columns) after the end time
        std::size_t shift, dayOfWeek, accountCode, auditCode, count, firstResource;
    };
    static constexpr FixedLayout Layout200106{"200106", false, 159, 161, 163, 292, 362, 364};
    static constexpr FixedLayout Layout200306{"200306", true, 177, 179, 181, 310, 380, 382};

    ICBSDetailRecord();
    /// How a fixed-column line's start and end are checked.
    enum class DateCheck {
        Strict,              ///< no valid date-time raises 13 naming the field
        UnreadableIsNoDate,  ///< no valid date-time reads as no date
    };
    /// Parses a fixed-column line of `layout`, its start and end checked by `dates`.
    bool ParseFixed(std::string_view line, const FixedLayout& layout, DateCheck dates);
    /// Sets the count read from a line (a negative one raises 9) and blanks
    /// the resources above it.
    void TakeResourceCount(int32_t count);
    void SetTextBytes(std::string& field, std::string_view bytes, std::size_t width);

    std::string accountCode_, auditCode_, dayOfWeek_, recordID_, shift_, systemID_, workID_;
    vb::Date accountingStartDate_, accountingEndDate_, startDateTime_, endDateTime_;
    int32_t aggregate_ = 0, detailLineNumber_ = 0, detailUID_ = 0, resourceCount_ = 0, sortID_ = 0;
    std::array<std::string, MaxResources> rateCodes_;
    std::array<double, MaxResources> values_{};
};

}  // namespace tavo
