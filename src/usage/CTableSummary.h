#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "clients/CTableFrame.h"
#include "platform/CLoadBulkWriter.h"
#include "vb/Currency.h"
#include "vb/OleDate.h"

namespace tavo {

/// One summary record of a loaded feed file, as `AddSummaryRecord` stores it.
struct SummaryRow {
    int32_t LoadTrackingUID = 0;
    int32_t Year = 0;
    int32_t Period = 0;
    std::string Shift;
    std::string AccountCode;
    std::array<int32_t, 4> LenLevel{};  // LenLevel1 to LenLevel4
    std::string RateTable;
    std::string RateCode;
    vb::Date StartDate;                    // accounting start
    vb::Date EndDate;                      // accounting end
    std::array<std::string, 11> BillFlag;  // BillFlag1 to BillFlag11
    double RateValue = 0;
    double ResourceUnits = 0;
    int32_t BreakId = 0;
    vb::Currency MoneyValue;
    vb::Date UsageStartDate;
    vb::Date UsageEndDate;
    vb::Date RunDate;
};

/// The summary usage rows of loads (`TAVOSummary`), the links of a summary
/// load to the detail ids it covers (`TAVOSummaryToDetail`), and the invoice
/// count of web pages. Rows are written one by one as INSERTs or through a
/// bulk loader per load; both paths store the same values: texts of
/// fixed-width feed fields without trailing blanks, the accounting and usage
/// dates as dates, no usage date (year 100) as 1899-01-01, the run date with
/// its time of day, the same doubles.
///
/// `LastErrorMessage` is the statement of the failing member (members clear
/// it when they start), a line break and the failure text. A statement of
/// more than 80 characters is put on the clipboard once, when the failure
/// happens, and the text says so; without an installed clipboard (the
/// headless host) the text carries the statement itself.
class CTableSummary : public CTableFrame {
  public:
    CTableSummary();
    ~CTableSummary();

    std::string LastErrorMessage() const;

    bool UseBulkLoad() const { return useBulkLoad_; }
    void SetUseBulkLoad(bool Value) { useBulkLoad_ = Value; }
    /// How long `DuplicateRecordCheck` waits for another program's lock of
    /// the table: `Seconds`, 0 without limit (CLoadLockWaits), where a load
    /// gives the command time-out stored when it started; unset, the
    /// connection's CommandTimeout.
    void SetLockWaitSeconds(long Seconds) { lockWaitSeconds_ = Seconds; }
    /// The loaders the bulk path makes (tests lend fakes).
    void SetBulkLoaderFactory(CLoadBulkWriter::LoaderFactory Factory);

    /// Writes one summary row. A negative LoadTrackingUID finishes the bulk
    /// load instead (False with an empty text without bulk mode or an open loader).
    bool AddSummaryRecord(const SummaryRow& Row);
    /// Writes one link of a summary load to a detail id with its date range.
    bool AddSummaryToDetailRecord(int32_t SummaryLoadTrackingUID, int32_t DetailUID,
                                  vb::Date StartDate, vb::Date EndDate);
    /// True when a stored row has these values: texts compared without
    /// trailing blanks, dates as dates (no usage date as stored, 1899-01-01),
    /// units within half a unit of the fifth decimal. False when none does,
    /// and False with the error text when the check cannot run. Another
    /// program's lock of the table is waited for as `SetLockWaitSeconds` says.
    bool DuplicateRecordCheck(const std::string& AccountCode, const std::string& RateTable,
                              const std::string& RateCode, vb::Date AcctStartDate,
                              vb::Date AcctEndDate, vb::Date UsageStartDate, vb::Date UsageEndDate,
                              const std::string& Shift, double ResourceUnits);
    /// Deletes the summary rows of a load and its detail links (when that
    /// table exists) in one transaction. "Table '<name>' does not exist" when
    /// the summary table is missing.
    bool RemoveLoad(int32_t LoadTrackingUID);
    /// How many distinct account-code prefixes of `AccountLength` characters
    /// the summary rows hold whose account code begins with an account code
    /// granted to a group of `UserId`, whose end date lies from `StartDate` to
    /// `EndDate` and whose account code lies from `AccountCodeStart` to
    /// `AccountCodeEnd` (bounds included). `UserId` must be the caller's
    /// authenticated user: the count shows what that user may see. User ids
    /// are compared without regard to letter case. 0 on failure.
    int32_t GetGeneratedInvoiceCount(const std::string& UserId, int16_t AccountLength,
                                     const std::string& AccountCodeStart,
                                     const std::string& AccountCodeEnd, vb::Date StartDate,
                                     vb::Date EndDate);

  private:
    /// Clears the failure text and the remembered statement.
    void Start();
    /// Runs `sql` as the remembered statement; a failure keeps it in the text.
    void Remember(const std::string& sql);
    bool Failed(const std::exception& error);

    bool useBulkLoad_ = false;
    CLoadBulkWriter bulk_;
    std::string statement_;
    bool statementOnClipboard_ = false;
    std::optional<long> lockWaitSeconds_;
};

}  // namespace tavo
