/*
 * Copies the Client, Rate or Summary table of a TAVO Desktop Jet database into the caller's
 * database, one table per call of LoadTableFromDesktop. Each load checks its references, opens the
 * desktop file, registers a load tracking row, writes its rows inside one transaction and ends in
 * Finish, Fail or Cancelled. Client and Rate empty their target tables first and so ask the user;
 * Summary only adds rows. The loads share the desktop connection, the record count, the last
 * percentage, the cancel flag and the error text, which Checks resets, so it must run first. Begin
 * and end calls can put several loads in one group.
 */
#include "feeds/CTavoDesktopLoad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <tuple>
#include <vector>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Recordset.h"
#include "clients/CTableClient.h"
#include "feeds/CFeedLoadGroup.h"
#include "feeds/CFeedLoadSteps.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "platform/MBulkCopy.h"
#include "rates/CTableRate.h"
#include "usage/CTableLoadTracking.h"
#include "usage/CTableSummary.h"
#include "utilities/MAppYield.h"
#include "vb/Currency.h"
#include "vb/Format.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// Reported both when the user declines the warning and when a running load is cancelled, so a
// caller sees one text for either.
constexpr const char* kCancelled = "User cancelled loading.";

/// A column of the current desktop row, Null as the empty value of its type.
vb::Variant Value(ado::Recordset& Rows, const std::string& Column) {
    return MAdoHelper::GetFieldValue(Rows.Fields().Item(Column));
}
std::string Text(ado::Recordset& Rows, const std::string& Column) {
    return vb::CStr(Value(Rows, Column));
}
// Used for the client description lines only. Account and rate codes go through Text instead and
// keep any blanks they have, so they are stored and compared exactly as read.
std::string Trimmed(ado::Recordset& Rows, const std::string& Column) {
    return vb::Trim(Text(Rows, Column));
}
// Budget, actual and summary amounts go from the field's variant straight to Currency; rates and
// units use Number, which gives a double.
vb::Currency Money(ado::Recordset& Rows, const std::string& Column) {
    return vb::CCur(Value(Rows, Column));
}
double Number(ado::Recordset& Rows, const std::string& Column) {
    return vb::CDbl(Value(Rows, Column));
}
int32_t Whole(ado::Recordset& Rows, const std::string& Column) {
    return vb::CLng(Value(Rows, Column));
}
vb::Date DateOf(ado::Recordset& Rows, const std::string& Column) {
    return vb::CDate(Value(Rows, Column));
}

/// One row of the desktop rate query: a rate code with the titles of one of
/// its groups ("" when it has none).
struct RateRow {
    // Values stand in the order of kRateColumns, so a position found with RateColumn is valid
    // here.
    std::vector<vb::Variant> rate;  // the Rate table's columns read by the load
    std::string groupTitle;
    std::string groupTitleLong;
};

// The order matters: the sort in LoadRateTable reads positions 0 (RateTable) and 2 (RateIndex)
// directly, and the ten flags are taken from positions 9 to 18. A column put in before those
// shifts them without any compile error.
const std::array<const char*, 19> kRateColumns = {
    "RateTable",     "RateCode",        "RateIndex",  "Description",   "RateValue",
    "ResourceValue", "DiscountDollars", "Discount",   "DiscountIndex", "RateValue1",
    "RateValue2",    "RateValue3",      "RateValue4", "RateValue5",    "RateValue6",
    "RateValue7",    "RateValue8",      "RateValue9", "RateValue10"};

// Position of a column in RateRow::rate, found by exact, case-sensitive comparison. A name not in
// the list gives 19, one past the last value, so callers must pass only listed names.
std::size_t RateColumn(const char* name) {
    return static_cast<std::size_t>(
        std::find_if(kRateColumns.begin(), kRateColumns.end(),
                     [&](const char* c) { return std::string(c) == name; }) -
        kRateColumns.begin());
}

}  // namespace

CTavoDesktopLoad::CTavoDesktopLoad() = default;

// Closes a desktop connection that is still open, for instance when an exception left a load
// before Closing was reached.
CTavoDesktopLoad::~CTavoDesktopLoad() {
    CloseDesktop();
}

// The values are joined into a semicolon-separated string, so each is quoted on the way in. The
// user id and password are trimmed before they are tested, so one made only of blanks counts as
// absent; the file name is taken as given.
std::string CTavoDesktopLoad::BuildConnectionString(const std::string& FileName,
                                                    const std::string& UserID,
                                                    const std::string& Password) {
    std::string text = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                       MAdoHelper::QuoteConnectionValue(FileName);
    const std::string user = vb::Trim(UserID), password = vb::Trim(Password);
    if (user.empty()) return text;  // a password without a user id is not used
    text += ";User ID=" + MAdoHelper::QuoteConnectionValue(user);
    if (!password.empty()) text += ";Password=" + MAdoHelper::QuoteConnectionValue(password);
    return text;
}

// Returns the first value whose key is Data Source in any letter case, or an empty string when
// there is none. For "Provider=P;Data Source=a.mdb" it gives "a.mdb", which the contact comments
// and the registry row then show.
std::string CTavoDesktopLoad::DataSourceOf(const std::string& ConnectionString) {
    for (const auto& [key, value] : ado::ParseConnectionString(ConnectionString))
        if (ado::EqualsNoCase(key, "Data Source")) return value;
    return {};
}

// The form for messages and log entries. The stored string can hold a password, so new messages
// should use this and not desktopConnectionString_.
std::string CTavoDesktopLoad::ShownConnectionString() const {
    return ado::RedactConnectionString(desktopConnectionString_);
}

bool CTavoDesktopLoad::LoadGroupBegin() {
    return group_.Begin(conn_, settings_, events_, lastErrorMessage_);
}

// The result is True whatever the group held; the outcome of each load is told by
// LoadTableFromDesktop.
bool CTavoDesktopLoad::LoadGroupEnd() {
    group_.End();
    return true;
}

// Each load runs inside group_.Run, and its result passes through Closing, so the desktop
// connection is closed after success and failure alike. The load has returned by then, and its
// steps object is already destroyed. An unknown type returns False without starting a load and
// leaves the last error message as it was.
bool CTavoDesktopLoad::LoadTableFromDesktop(long LoadType) {
    if (LoadType == ECbsAdminLoadDesktop_Client)
        return group_.Run(conn_, settings_, events_, lastErrorMessage_,
                          [this] { return Closing(LoadClientTable()); });
    if (LoadType == ECbsAdminLoadDesktop_Rate)
        return group_.Run(conn_, settings_, events_, lastErrorMessage_,
                          [this] { return Closing(LoadRateTable()); });
    if (LoadType == ECbsAdminLoadDesktop_Summary)
        return group_.Run(conn_, settings_, events_, lastErrorMessage_,
                          [this] { return Closing(LoadSummaryTable()); });
    return false;
}

// Clears the results of the previous load, then tests what this one needs. The null test has to
// come before the open test. NeedOpen is False for the Summary load, which therefore goes on
// without testing whether the caller's connection is open.
bool CTavoDesktopLoad::Checks(CFeedLoadSteps& Steps, bool NeedOpen) {
    recsLoadedCount_ = 0;
    lastErrorMessage_.clear();
    lastPercent_ = 0;
    cancelLoad_ = false;
    if (!conn_)
        return Steps.EarlyFailure(lastErrorMessage_,
                                  "The ADO Connection reference has not been set.");
    if (NeedOpen && !MAdoHelper::IsConnectionOpen(conn_))
        return Steps.EarlyFailure(lastErrorMessage_, "The database connection is not open.");
    if (!settings_)
        return Steps.EarlyFailure(lastErrorMessage_,
                                  "The Config Settings reference has not been set.");
    if (desktopConnectionString_.empty())
        return Steps.EarlyFailure(lastErrorMessage_,
                                  "The Desktop database connection string cannot be blank.");
    return true;
}

// Success is judged by the state of the connection and not by the absence of an exception. On
// failure the provider's errors must be read before the reset, because they belong to the
// connection object. User and password are passed empty since the connection string already
// carries them.
bool CTavoDesktopLoad::OpenDesktop(CFeedLoadSteps& Steps) {
    desktop_ = std::make_shared<ado::Connection>();
    try {
        desktop_->Open(desktopConnectionString_, "", "");
    } catch (const std::exception&) {
        // The reason is in the desktop connection's errors.
    }
    if (MAdoHelper::IsConnectionOpen(desktop_)) return true;
    const std::string errors = MAdoHelper::BuildErrorMessage(nullptr, &desktop_->Errors());
    desktop_.reset();
    return Steps.EarlyFailure(lastErrorMessage_,
                              "Unable to open the Desktop connection with connection string '" +
                                  ShownConnectionString() + "'\r\n\r\nErrors:\r\n" + errors);
}

// For use once a load is registered and in its transaction: on failure it records the reason and
// abandons the steps itself. The caller must then just return False on a null result, without
// calling Fail as well. A null recordset counts as a failure just as an exception does.
std::shared_ptr<ado::Recordset> CTavoDesktopLoad::ReadTable(CFeedLoadSteps& Steps,
                                                            const std::string& Table,
                                                            const char* Failure) {
    try {
        auto rows = desktop_->Execute("SELECT * FROM " + Table);
        if (rows) return rows;
    } catch (const std::exception&) {
        // The reason is in the desktop connection's errors.
    }
    Steps.EarlyFailure(lastErrorMessage_,
                       Failure + MAdoHelper::BuildErrorMessage(nullptr, &desktop_->Errors()));
    Steps.Abandon();
    return nullptr;
}

// The load call is this method's argument, so it has finished completely before the connection is
// closed.
bool CTavoDesktopLoad::Closing(bool Result) {
    CloseDesktop();
    return Result;
}

// Can be called repeatedly: without a connection it does nothing. An error on closing is
// swallowed, so it neither changes the load's result nor escapes from the destructor.
void CTavoDesktopLoad::CloseDesktop() {
    if (!desktop_) return;
    try {
        desktop_->Close();
    } catch (const std::exception&) {
        // Nothing is left to undo on the desktop side.
    }
    desktop_.reset();
}

// The common failure path once a load has been registered. An exception from abandoning is held
// back so that the original reason in Text still reaches the caller.
bool CTavoDesktopLoad::Fail(CFeedLoadSteps& Steps, const std::string& Text) {
    try {
        Steps.Abandon();
    } catch (const std::exception&) {
        // The session went with its transaction; the row is removed by the steps' end.
    }
    Steps.EarlyFailure(lastErrorMessage_, Text);
    Steps.Status("Loading failed.");
    return false;
}

// The error text is collected before the other Fail abandons the transaction, as that work on the
// same connection could replace its errors. Desktop errors are added only when there are some,
// since either side may have caused the exception.
bool CTavoDesktopLoad::Fail(CFeedLoadSteps& Steps, const std::exception& Error) {
    std::string text = MBulkCopy::ErrorText(Error, conn_.get());
    if (desktop_ && desktop_->Errors().Count() > 0)
        text += "\r\n" + MAdoHelper::BuildErrorMessage(nullptr, &desktop_->Errors());
    return Fail(Steps, text);
}

// Drops what was written, like Fail, but reports the cancel text and no "Loading failed." status.
// An exception while abandoning is not caught here; it reaches the load's own handler, which calls
// Fail.
bool CTavoDesktopLoad::Cancelled(CFeedLoadSteps& Steps, const char* Status) {
    Steps.Status(Status);
    Steps.Abandon();
    Steps.EarlyFailure(lastErrorMessage_, kCancelled);
    return false;
}

// Called once per source row with the count already updated. The status text goes out at counts
// divisible by ten, including 0 when the first client row is passed over. The percentage event
// goes out only when the figure moves, and it is handed the cancel flag that the loops test before
// the next row.
void CTavoDesktopLoad::Progress(CFeedLoadSteps& Steps, int32_t Total, bool Capped) {
    if (recsLoadedCount_ % 10 == 0) {
        Steps.Status("Loaded " + std::to_string(recsLoadedCount_) + " of " + std::to_string(Total) +
                     " records");
        MAppYield::YieldIfInputPending(false);
    }
    // Halves to even, as the default rounding does.
    long percent =
        static_cast<long>(std::nearbyint(static_cast<double>(recsLoadedCount_) / Total * 100.0));
    // Capped holds the figure at 100 and reports only increases; otherwise any change is reported.
    // With 8 rows, the first gives 12.5, which rounds to 12 and is sent; the third gives 37.5,
    // which rounds to 38.
    if (Capped) percent = std::min(percent, 100L);
    if (Capped ? percent <= lastPercent_ : percent == lastPercent_) return;
    lastPercent_ = percent;
    if (events_) events_->PercentDone(percent, cancelLoad_);
}

// The loads build this once before their loop, so all records of one load carry the same time.
std::string CTavoDesktopLoad::Comment() const {
    const vb::Date now = host::Now();
    return "Loaded from '" + DataSourceOf(desktopConnectionString_) + "' on " +
           vb::Format(vb::Variant(now), "Long Date") + " at " +
           vb::Format(vb::Variant(now), "Medium Time");
}

// Last step of a successful load, called while the transaction is still open. The registry must be
// updated before the commit: if that fails, Fail can still abandon the data along with it. An
// exception from the commit goes to the handler of the calling load.
bool CTavoDesktopLoad::Finish(CFeedLoadSteps& Steps, const char* FileType, vb::Date StartDate,
                              vb::Date EndDate) {
    Steps.Status("Updating audit table...");
    CFeedLoadSteps::LoadFacts facts;
    facts.FileType = FileType;
    facts.FileName = DataSourceOf(desktopConnectionString_);
    facts.KeepFileName = true;
    facts.StartDate = StartDate;
    facts.EndDate = EndDate;
    facts.SourceSystem = facts.SourceFeed = "TAVODT";
    facts.RecordCount = facts.RecsLoaded = recsLoadedCount_;
    facts.LoadGroupUID = group_.Id();
    std::string reason;
    if (!Steps.UpdateRegistry(facts, reason)) {
        Steps.Status("Unable to update audit table...");
        return Fail(Steps, "Unable to update audit table: " + reason);
    }
    Steps.Status("Committing " + std::to_string(recsLoadedCount_) + " records to database...");
    const int32_t id = Steps.Commit();
    Steps.Status("Loading complete.");
    Steps.InformationEntry(
        "Load Results\r\n\r\nNumber of Records Loaded: " + std::to_string(recsLoadedCount_) +
        "\r\nSource System: TAVODT\r\nSource Feed: TAVODT\r\nLoad Tracking ID: " +
        std::to_string(id));
    return true;
}

// ---- Client table -----------------------------------------------------------------

bool CTavoDesktopLoad::LoadClientTable() {
    CFeedLoadSteps steps("Process: Desktop Client Table Load", conn_, settings_, events_);
    // Runs before the question, so the user is not asked to confirm a load that cannot start.
    if (!Checks(steps, /*NeedOpen=*/true)) return false;
    // The second button, No, is the default, so pressing Enter by habit does not overwrite
    // anything. At this point nothing has been opened, registered or deleted.
    if (host::MsgBox("Warning: Existing Client data will be overwritten with information from "
                     "TAVO Desktop, including Budget and Actual figures.\r\n\r\nAre you sure you "
                     "want to continue?",
                     host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) != host::vbYes) {
        lastErrorMessage_ = kCancelled;
        return false;
    }
    // The order saves a tracking row: if the desktop file cannot be opened, Register is not
    // called.
    if (!OpenDesktop(steps) || !steps.Register(group_.Id(), lastErrorMessage_)) return false;
    CTableClient clients;
    clients.SetAdoConnectionRef(conn_);
    clients.SetConfigSettingsRef(settings_);
    try {
        // Must come before the removal, so that the deletions belong to the same transaction as
        // the new records and are given up with them on failure or cancel.
        steps.BeginTransaction();
        steps.Status("Removing existing Client data...");
        if (!clients.RemoveAllClients()) return Fail(steps, clients.LastErrorMessage());
        CTableLoadTracking registry;
        registry.SetAdoConnectionRef(conn_);
        registry.SetConfigSettingsRef(settings_);
        if (!registry.SetClientDateDeleted())
            return Fail(steps, "Unable to set client deletion date.");
        steps.Status("Opening TAVO Desktop database...");
        auto rows = ReadTable(steps, "Client", "Unable to retrieve Desktop Client table records.");
        // ReadTable has already set the message and abandoned the steps.
        if (!rows) return false;
        const int32_t total = static_cast<int32_t>(rows->RecordCount());
        steps.Status("Loading records...");
        const std::string comment = Comment();
        // The desktop database holds no year: its figures are this year's and last year's.
        const long thisYear = vb::Year(host::Today());
        const long load = steps.LoadTrackingUID();
        while (!rows->Eof() && !cancelLoad_) {
            const std::string account = Text(*rows, "AccountCode");
            // The desktop keeps this one record among the clients. It is neither written nor
            // counted, yet it is part of the total: 50 rows with this record among them end at 49
            // of 50, or 98 percent.
            if (account != "TAVO CONFIGURATION RECORD") {
                std::array<std::string, 8> actions;
                for (std::size_t i = 0; i < 8; ++i)
                    actions[i] = Text(*rows, "ActionCode" + std::to_string(i + 1));
                bool written = clients.AddClient(load, account, Text(*rows, "Rate"),
                                                 Trimmed(*rows, "ClientDesc1"), 1,
                                                 Text(*rows, "AltAcctCode"), actions);
                // Writes 28 budget rows per client: periods 0 to 13 for this year (suffix 1) and
                // last year (suffix 2). Period 0 has no number in its column name, so it reads
                // ClientBudget1, while period 3 of last year reads ClientBudget032. The first
                // failed write stops both years and skips the contact, which keeps the error
                // message of that write.
                for (int year = 1; year <= 2; ++year) {
                    const std::string suffix = std::to_string(year);
                    for (long p = 0; written && p <= 13; ++p) {
                        const std::string period =
                            p == 0 ? "" : vb::Format(vb::Variant(static_cast<int32_t>(p)), "00");
                        written = clients.AddClientBudget(
                            load, account, "", year == 1 ? thisYear : thisYear - 1, p,
                            Money(*rows, "ClientBudget" + period + suffix), vb::Currency(),
                            Money(*rows, "ClientActual" + period + suffix), vb::Currency());
                    }
                }
                if (written) {
                    CTableClient::Contact contact;
                    contact.ContactName = Trimmed(*rows, "ClientDesc1");
                    // The first description line served as the client and contact name, so the
                    // address lines come from ClientDesc2 to ClientDesc5.
                    for (std::size_t n = 0; n < 4; ++n)
                        contact.AddressLines[n] =
                            Trimmed(*rows, "ClientDesc" + std::to_string(n + 2));
                    contact.Comments = comment;
                    long contactIdx = 0;
                    written = clients.AddClientContact(load, account, contactIdx, contact);
                }
                if (!written) return Fail(steps, clients.LastErrorMessage());
                ++recsLoadedCount_;
            }
            rows->MoveNext();
            Progress(steps, total, /*Capped=*/true);
        }
        // Tested after the loop too, so a cancel given on the very last row still discards the
        // load.
        if (cancelLoad_) return Cancelled(steps, "Canceling...");
        const vb::Date today = host::Today();
        return Finish(steps, "Client", today, today);
    } catch (const std::exception& e) {
        return Fail(steps, e);
    }
}

// ---- Rate table -------------------------------------------------------------------

bool CTavoDesktopLoad::LoadRateTable() {
    CFeedLoadSteps steps("Process: Desktop Rate Table Load", conn_, settings_, events_);
    if (!Checks(steps, /*NeedOpen=*/true)) return false;
    if (host::MsgBox("Warning: Existing Rate information will be overwritten with information "
                     "from TAVO Desktop.\r\n\r\nAre you sure you want to continue?",
                     host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) != host::vbYes) {
        lastErrorMessage_ = kCancelled;
        return false;
    }
    if (!OpenDesktop(steps)) return false;
    // The rate query: every rate code with each of its groups (LEFT JOIN of
    // Rate, RateToRateGroup and RateGroup), by rate table and rate index.
    std::vector<RateRow> query;
    // The three tables are read and joined in memory before Register, so a failure here needs only
    // a message and has nothing to abandon.
    try {
        auto rates = desktop_->Execute("SELECT * FROM Rate");
        auto links = desktop_->Execute("SELECT * FROM RateToRateGroup");
        auto groups = desktop_->Execute("SELECT * FROM RateGroup");
        std::vector<std::pair<std::string, int32_t>> codeGroups;
        for (; !links->Eof(); links->MoveNext())
            codeGroups.emplace_back(Text(*links, "RateCode"), Whole(*links, "RateGroup"));
        std::vector<std::tuple<int32_t, std::string, std::string>> titles;
        for (; !groups->Eof(); groups->MoveNext())
            titles.emplace_back(Whole(*groups, "RateGroup"), Text(*groups, "GroupTitle"),
                                Text(*groups, "GroupTitleLong"));
        for (; !rates->Eof(); rates->MoveNext()) {
            RateRow row;
            for (const char* column : kRateColumns) row.rate.push_back(Value(*rates, column));
            const std::string code = vb::CStr(row.rate[RateColumn("RateCode")]);
            bool linked = false;
            // Links are matched by rate code alone, so a code found in two rate tables gets the
            // same groups in both.
            for (const auto& [linkCode, group] : codeGroups) {
                if (linkCode != code) continue;
                bool titled = false;
                for (const auto& [id, title, titleLong] : titles) {
                    if (id != group) continue;
                    titled = linked = true;
                    query.push_back({row.rate, title, titleLong});
                }
                // Keeps a link whose group has no title record, as a left join does. A code linked
                // to groups 1 and 7, where only group 1 has a title, gives two rows: one titled
                // and one with empty titles.
                if (!titled) {
                    linked = true;
                    query.push_back(row);
                }
            }
            // A code without links still gives one row, so no rate is lost.
            if (!linked) query.push_back(row);
        }
        // Positions 0 and 2 are RateTable and RateIndex. The index is compared as a number, so 9
        // comes before 10, and the stable sort leaves equal rows in the order they were read.
        std::stable_sort(query.begin(), query.end(), [](const RateRow& a, const RateRow& b) {
            const std::string ta = vb::CStr(a.rate[0]), tb = vb::CStr(b.rate[0]);
            if (ta != tb) return ta < tb;
            return vb::CDbl(a.rate[2]) < vb::CDbl(b.rate[2]);
        });
    } catch (const std::exception&) {
        return steps.EarlyFailure(lastErrorMessage_,
                                  "Unable to open the Desktop recordset: \r\nErrors:\r\n" +
                                      MAdoHelper::BuildErrorMessage(nullptr, &desktop_->Errors()));
    }
    // Counts joined rows, not rate codes: a code in two groups counts twice here and in the number
    // of records loaded.
    const int32_t total = static_cast<int32_t>(query.size());
    if (!steps.Register(group_.Id(), lastErrorMessage_)) return false;
    steps.InformationEntry(
        "Load Parameters\r\n\r\nTAVO Desktop Connection: " + ShownConnectionString() +
        "\r\nDatabase Connection: " + ado::RedactConnectionString(conn_->ConnectionString()) +
        "\r\nLoad Tracking ID: " + std::to_string(steps.LoadTrackingUID()));
    CTableRate rates;
    rates.SetAdoConnectionRef(conn_);
    rates.SetConfigSettingsRef(settings_);
    try {
        steps.BeginTransaction();
        // The links go first because they refer to both rate codes and rate groups.
        if (!rates.RemoveAllRateCodeToRateGroups())
            return Fail(steps, "Unable to remove all rate code to rate group entries: " +
                                   rates.LastErrorMessage());
        if (!rates.RemoveAllRateGroups())
            return Fail(steps,
                        "Unable to remove all rate group entries: " + rates.LastErrorMessage());
        if (!rates.RemoveAllRates())
            return Fail(steps,
                        "Unable to remove all rate code entries: " + rates.LastErrorMessage());
        steps.Status("Loading rate information...");
        const std::string comment = Comment();
        for (const RateRow& row : query) {
            if (cancelLoad_) break;
            const auto at = [&](const char* column) { return row.rate[RateColumn(column)]; };
            const std::string table = vb::CStr(at("RateTable"));
            const std::string code = vb::CStr(at("RateCode"));
            if (!rates.AddRateCode(steps.LoadTrackingUID(), table, code))
                return Fail(steps, "Unable to add Desktop Rate record to Rate table: " +
                                       rates.LastErrorMessage());
            RateCodeValues values;
            values.RateIndex = vb::CLng(at("RateIndex"));
            values.Description = vb::CStr(at("Description"));
            values.RateValue = vb::CDbl(at("RateValue"));
            values.ResourceValue = vb::CDbl(at("ResourceValue"));
            values.DiscountDollars = vb::CDbl(at("DiscountDollars"));
            values.Discount = vb::CDbl(at("Discount"));
            values.DiscountIndex = vb::CDbl(at("DiscountIndex"));
            // Flags 0 to 9 come from RateValue1 to RateValue10, which begin at position 9 of
            // kRateColumns.
            for (std::size_t i = 0; i < 10; ++i)
                values.Flags[i] = vb::CStr(at(kRateColumns[9 + i]));
            // No dates are read from the desktop rates, so every code gets the same fixed span.
            values.EffectiveDate = vb::MakeDate(1980, 1, 1);
            values.TerminationDate = vb::MakeDate(2039, 1, 1);
            values.Comments = comment;
            values.DetailDescription = values.Description;
            if (!rates.UpdateRateCode(table, code, values))
                return Fail(steps, "Unable to update Desktop Rate record in Rate table: " +
                                       rates.LastErrorMessage());
            // An empty title means the row has no group, or one without a title record; the rate
            // code is then stored without a group link.
            if (!row.groupTitle.empty()) {
                long group = 0;
                // The print index is the next free one (AddRateGroup's own rule).
                if (!rates.AddRateGroup(0, row.groupTitle, row.groupTitleLong, group, 0))
                    return Fail(steps, "Unable to update rate group in Rate table: " +
                                           rates.LastErrorMessage());
                if (!rates.AddRateCodeToRateGroup(code, group))
                    return Fail(steps, "Unable to add rate code to rate group in Rate table: " +
                                           rates.LastErrorMessage());
            }
            ++recsLoadedCount_;
            Progress(steps, total, /*Capped=*/true);
        }
        if (cancelLoad_) return Cancelled(steps, "Canceling...");
        const vb::Date today = host::Today();
        return Finish(steps, "Rate", today, today);
    } catch (const std::exception& e) {
        return Fail(steps, e);
    }
}

// ---- Summary table ----------------------------------------------------------------

bool CTavoDesktopLoad::LoadSummaryTable() {
    // Adds to the existing summary records instead of replacing them, hence no warning and no
    // removal step.
    CFeedLoadSteps steps("Process: Desktop Summary Table Load", conn_, settings_, events_);
    if (!Checks(steps, /*NeedOpen=*/false)) return false;
    steps.Status("Opening TAVO Desktop database...");
    if (!OpenDesktop(steps)) return false;
    std::shared_ptr<ado::Recordset> rows;
    // ReadTable is not used here because it abandons the steps, and this load is not yet
    // registered.
    try {
        rows = desktop_->Execute("SELECT * FROM Summary");
    } catch (const std::exception&) {
        // The reason is in the desktop connection's errors.
    }
    if (!rows)
        return steps.EarlyFailure(lastErrorMessage_,
                                  "Unable to open the Desktop recordset: \r\nErrors:\r\n" +
                                      MAdoHelper::BuildErrorMessage(nullptr, &desktop_->Errors()));
    const int32_t total = static_cast<int32_t>(rows->RecordCount());
    if (!steps.Register(group_.Id(), lastErrorMessage_)) return false;
    CTableSummary table;
    table.SetAdoConnectionRef(conn_);
    table.SetConfigSettingsRef(settings_);
    try {
        steps.BeginTransaction();
        steps.Status("Loading records...");
        steps.InformationEntry(
            "Load Parameters\r\n\r\nTAVO Desktop Connection: " + ShownConnectionString() +
            "\r\nDatabase Connection: " + ado::RedactConnectionString(conn_->ConnectionString()) +
            "\r\nLoad Tracking ID: " + std::to_string(steps.LoadTrackingUID()));
        // Both start beyond the expected range so that the first record replaces them. Records of
        // 3 to 5 January and then 1 to 2 January leave 1 January as earliest and 5 January as
        // latest, whatever the order of the rows.
        vb::Date earliest = vb::MakeDate(2100, 1, 1);
        vb::Date latest = vb::MakeDate(1900, 1, 1);
        // One row object serves the whole loop. The fields set before the loop are the same for
        // every record; those set inside must be assigned on each pass, or they would keep the
        // previous record's value.
        SummaryRow row;
        row.LoadTrackingUID = steps.LoadTrackingUID();
        row.Shift = "0";
        row.UsageStartDate = row.UsageEndDate = vb::MakeDate(1899, 12, 31);
        row.RunDate = host::Today();
        while (!rows->Eof() && !cancelLoad_) {
            row.StartDate = DateOf(*rows, "FromDate");
            row.EndDate = DateOf(*rows, "ToDate");
            if (row.StartDate < earliest) earliest = row.StartDate;
            if (latest < row.EndDate) latest = row.EndDate;
            // The calendar year of the start date, so a record from 30 December to 2 January
            // belongs to the earlier year.
            row.Year = vb::Year(row.StartDate);
            row.Period = Whole(*rows, "Period");
            row.AccountCode = Text(*rows, "AccountCode4");
            row.RateTable = Text(*rows, "RateTable");
            row.RateCode = Text(*rows, "RateCode");
            for (std::size_t i = 0; i < 9; ++i)
                row.BillFlag[i] = Text(*rows, "BillFlag" + std::to_string(i + 1));
            row.RateValue = Number(*rows, "RateValue");
            row.ResourceUnits = Number(*rows, "ResourceUnits");
            row.BreakId = Whole(*rows, "BreakId");
            row.MoneyValue = Money(*rows, "MoneyValue");
            // The first record that cannot be added ends the load and abandons those added before
            // it.
            if (!table.AddSummaryRecord(row))
                return Fail(steps, "Unable to add Desktop Summary record to Summary table: " +
                                       table.LastErrorMessage());
            ++recsLoadedCount_;
            Progress(steps, total, /*Capped=*/false);
            rows->MoveNext();
        }
        if (cancelLoad_) return Cancelled(steps, "Cancelling...");
        // An empty table registers the empty date as its start and end.
        if (recsLoadedCount_ == 0) earliest = latest = vb::Date::NoDate();
        return Finish(steps, "Summary", earliest, latest);
    } catch (const std::exception& e) {
        return Fail(steps, e);
    }
}

}  // namespace tavo
