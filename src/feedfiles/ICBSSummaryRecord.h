#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vb/OleDate.h"

namespace tavo {

/// One record of the server summary file: a summarised charge (200106 and
/// 200306 summary lines) or a link to a detail record ("DetailUID" lines).
///
/// The record keeps its raw line (Windows-1252 bytes) and cuts each field out
/// of it when its getter is called, so a reader pays only for the fields it
/// asks for. Columns are 1-based; a column beyond the end of the line reads
/// as a blank. A date part that is no number raises the run time's type
/// mismatch (13); numbers that are no number read as 0.
///
/// This base class is also usable on its own as an empty record: its getters
/// give 0, "" or the zero date (1899-12-30), `Clear` and `SetSourceSystem` do
/// nothing and `InitializeFromInputRecord` gives False.
class ICBSSummaryRecord {
  public:
    virtual ~ICBSSummaryRecord() = default;

    /// The 128-character account code, untrimmed; `Idx` is ignored.
    virtual std::string AccountCode(int32_t Idx) const;
    /// Bill flag `Idx` (one character), "" outside the record's flags.
    virtual std::string BillFlag(int32_t Idx) const;
    virtual int32_t BreakId() const;
    virtual int32_t DetailUID() const;
    virtual vb::Date EndDate() const;
    /// Account-code level length `Idx`, 1 to 4; 0 for any other index.
    virtual int32_t LenLevel(int32_t Idx) const;
    virtual double MoneyValue() const;
    virtual std::string Period() const;
    virtual std::string RateCode() const;
    virtual std::string RateTable() const;
    virtual double RateValue() const;
    virtual double ResourceUnits() const;
    virtual vb::Date RunDate() const;
    virtual std::string Shift() const;
    virtual std::string SourceSystem() const;
    virtual void SetSourceSystem(const std::string& Value);
    virtual vb::Date StartDate() const;
    virtual vb::Date UsageEndDate() const;
    virtual vb::Date UsageStartDate() const;
    virtual std::string Year() const;
    /// Resets the record: no line, source system "Host".
    virtual void Clear();
    /// Takes a line given as UTF-8 text; True when the record kept it.
    virtual bool InitializeFromInputRecord(const std::string& inputRecord);
    /// The same for a line's Windows-1252 bytes, as the file reads them.
    virtual bool TakeLine(std::string_view Bytes);
};

/// One row of the accounting calendar, for the period lookup of 200106 lines.
struct SummaryCalendarPeriod {
    std::string Period;  // the period number as text
    int32_t Year = 0;    // the accounting year the period belongs to
    vb::Date Begin;
    vb::Date End;
};

/// What the summary line records share: the kept line and source system, and
/// the fields at the columns both summary layouts use.
class CBSSummaryLineRecord : public ICBSSummaryRecord {
  public:
    std::string SourceSystem() const override { return sourceSystem_; }
    void SetSourceSystem(const std::string& Value) override { sourceSystem_ = Value; }
    void Clear() override;
    bool InitializeFromInputRecord(const std::string& inputRecord) override;
    /// The raw line kept (Windows-1252 bytes), "" when none is.
    const std::string& Line() const { return line_; }

  protected:
    CBSSummaryLineRecord() { line_.reserve(512); }

    /// The Windows-1252 bytes of `width` columns from `column`, blank-padded.
    std::string Text(std::size_t column, std::size_t width) const;
    /// The same with the blanks at both ends trimmed off.
    std::string TrimmedText(std::size_t column, std::size_t width) const;
    /// The YYYYMMDD date at `column` (parts roll over; 13 when not numbers).
    /// The YYYYMMDD date at `column`; a part that is no number raises 13
    /// naming `field` and the date's bytes.
    vb::Date DateAt(std::size_t column, std::string_view field) const;
    /// An 18-column number with `decimals` implied decimals at `column`.
    double ImpliedAt(std::size_t column, int decimals) const;
    /// The one-digit field at `column`, `otherwise` when it is no digit.
    int32_t DigitAt(std::size_t column, int32_t otherwise) const;

    std::string line_;
    std::string sourceSystem_ = "Host";
};

/// The charge fields of a summary line, at the columns of its layout.
class CBSSummaryChargeRecord : public CBSSummaryLineRecord {
  public:
    std::string AccountCode(int32_t Idx) const override;
    std::string BillFlag(int32_t Idx) const override;
    int32_t BreakId() const override;
    vb::Date EndDate() const override;
    int32_t LenLevel(int32_t Idx) const override;
    double MoneyValue() const override;
    std::string RateCode() const override;
    std::string RateTable() const override;
    double RateValue() const override;
    double ResourceUnits() const override;
    vb::Date RunDate() const override;
    std::string Shift() const override;
    vb::Date StartDate() const override;
    bool TakeLine(std::string_view Bytes) override;

  protected:
    /// Where the fields that move between the two layouts stand.
    struct Layout {
        const char* version;
        int32_t billFlags;
        std::size_t rateValue, resourceUnits, moneyValue, breakId;
    };
    static constexpr Layout Layout200106{"200106", 9, 192, 210, 228, 246};
    static constexpr Layout Layout200306{"200306", 11, 194, 212, 230, 248};

    explicit CBSSummaryChargeRecord(const Layout& layout) : layout_(layout) { Clear(); }

  private:
    const Layout& layout_;
};

/// Summary lines of format version 200106: nine bill flags; the period comes
/// from the accounting calendar handed over with `InitializeCalendarLookup`.
class CBSSummaryRecord200106 : public CBSSummaryChargeRecord {
  public:
    CBSSummaryRecord200106() : CBSSummaryChargeRecord(Layout200106) {}

    /// The period of the first calendar row holding StartDate (both ends
    /// inclusive), else StartDate's month number.
    std::string Period() const override;
    /// The accounting year of the calendar row that gives the period, else
    /// StartDate's calendar year.
    std::string Year() const override;
    vb::Date UsageEndDate() const override { return vb::Date::NoDate(); }
    vb::Date UsageStartDate() const override { return vb::Date::NoDate(); }

    /// Keeps a copy of the calendar rows, in the order given.
    void InitializeCalendarLookup(const std::vector<SummaryCalendarPeriod>& CalendarRows);

  private:
    const SummaryCalendarPeriod* LookupPeriod() const;

    std::vector<SummaryCalendarPeriod> calendar_;
};

/// Summary lines of format version 200306: eleven bill flags, the period and
/// year and the usage dates on the line.
class CBSSummaryRecord200306 : public CBSSummaryChargeRecord {
  public:
    CBSSummaryRecord200306() : CBSSummaryChargeRecord(Layout200306) {}

    /// Columns 282-283, trimmed.
    std::string Period() const override;
    /// Columns 284-287, trimmed.
    std::string Year() const override;
    vb::Date UsageEndDate() const override;
    vb::Date UsageStartDate() const override;
};

/// "DetailUID" lines: a detail unique id and its span of dates; every
/// charge field is empty or 0, the shift "1", the break id 1.
class CBSSummaryRecordDetailUID : public CBSSummaryLineRecord {
  public:
    CBSSummaryRecordDetailUID() { Clear(); }

    int32_t BreakId() const override { return 1; }
    /// Columns 11-20; characters before "0" (blank, sign, punctuation) count
    /// as "0", so the number must be right-aligned or zero-filled.
    int32_t DetailUID() const override;
    /// Columns 31-38 after trimming; no date when they are blank.
    vb::Date EndDate() const override;
    std::string Period() const override { return "0"; }
    vb::Date RunDate() const override { return vb::Date::NoDate(); }
    std::string Shift() const override { return "1"; }
    /// Columns 22-29 after trimming; no date when they are blank.
    vb::Date StartDate() const override;
    vb::Date UsageEndDate() const override { return vb::Date::NoDate(); }
    vb::Date UsageStartDate() const override { return vb::Date::NoDate(); }
    std::string Year() const override { return "0"; }
    bool TakeLine(std::string_view Bytes) override;

  private:
    vb::Date LinkDate(std::size_t column) const;
};

}  // namespace tavo
