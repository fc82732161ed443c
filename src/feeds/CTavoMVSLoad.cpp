/*
 * Loads a client, rate or summary file of the mainframe feed into the database. A load checks its
 * input, registers itself for a tracking id, opens a transaction, stores the reader's records one
 * by one through a lent table object, and ends in Finish, which completes the registry row and
 * commits. CFeedLoadSteps carries the status, log entries, transaction and registry row of one
 * load, while this class keeps the connection, settings, file name, count, last error and cancel
 * flag between loads. Registration must come before the transaction and the parameters entry,
 * because both the stored rows and the entry use the tracking id. The client and rate loads
 * replace what is stored and so ask first, whereas the summary load only adds.
 */
#include "feeds/CTavoMVSLoad.h"

#include <array>
#include <exception>
#include <filesystem>
#include <system_error>

#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "clients/CTableClient.h"
#include "feedfiles/CTavoMVSClientFile.h"
#include "feedfiles/CTavoMVSRateFile.h"
#include "feedfiles/CTavoMVSSummaryFile.h"
#include "feedfiles/MFeedFields.h"
#include "feeds/MFeedCalendar.h"
#include "host/Host.h"
#include "rates/CTableRate.h"
#include "usage/CTableLoadTracking.h"
#include "usage/CTableSummary.h"
#include "vb/Cp1252.h"
#include "vb/Currency.h"
#include "vb/Format.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// Shared by the refused replace questions and by CancelBatch, so a caller sees the same reason for
// either; a stopped duplicate load has its own text.
constexpr const char* kCancelled = "User cancelled loading.";
// A record with this account code is not a client. The check before the load and the loading loop
// must both skip it, or a file holding nothing else would pass the check and empty the client
// table.
constexpr const char* kConfigurationRecord = "TAVO CONFIGURATION RECORD";

/// Whether a rate line closes a group of the codes above it (flag 6 "T" or "S").
bool IsSubtotalLine(const CTavoMVSRateFile& Line) {
    const std::string flag6 = Line.Field_RateValueX(6);
    return flag6 == "T" || flag6 == "S";
}

}  // namespace

CTavoMVSLoad::CTavoMVSLoad() = default;

CTavoMVSLoad::~CTavoMVSLoad() = default;

// Gives a table object the load's own connection, so that its changes fall inside the load's
// transaction and are rolled back with it.
template <class Table>
void CTavoMVSLoad::Lend(Table& Data) const {
    Data.SetAdoConnectionRef(conn_);
    Data.SetConfigSettingsRef(settings_);
}

bool CTavoMVSLoad::LoadGroupBegin() {
    return group_.Begin(conn_, settings_, events_, lastErrorMessage_);
}

bool CTavoMVSLoad::LoadGroupEnd() {
    group_.End();
    return true;
}

// The types are compared as whole values, not as bits: 3 is not "client and rate" but an unknown
// type. An unknown type returns before any load starts, so the count and the error text of the
// previous load remain.
bool CTavoMVSLoad::LoadFileFromMVS(long LoadType) {
    if (LoadType == EAdminLoadMVS_Client)
        return group_.Run(conn_, settings_, events_, lastErrorMessage_, [this] { return LoadClientFile(); });
    if (LoadType == EAdminLoadMVS_Rate)
        return group_.Run(conn_, settings_, events_, lastErrorMessage_, [this] { return LoadRateFile(); });
    if (LoadType == EAdminLoadMVS_Summary)
        return group_.Run(conn_, settings_, events_, lastErrorMessage_, [this] { return LoadSummaryFile(); });
    return false;
}

bool CTavoMVSLoad::CheckInputs(CFeedLoadSteps& Steps) {
    return Steps.CheckInputs(fileName_, settings_ != nullptr, lastErrorMessage_);
}

// The second button, No, is the default, so pressing Enter keeps the existing data. Any answer
// other than Yes counts as No.
bool CTavoMVSLoad::Confirm(const std::string& Prompt) const {
    return host::MsgBox(Prompt, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) ==
           host::vbYes;
}

// Needs a registered load, since it prints the tracking id. The connection string goes through the
// redaction because the entry is written to the log.
void CTavoMVSLoad::ParametersEntry(CFeedLoadSteps& Steps) const {
    Steps.InformationEntry(
        "Load Parameters\r\n\r\nInput Filename: " + fileName_ +
        "\r\nDatabase Connection: " + ado::RedactConnectionString(conn_->ConnectionString()) +
        "\r\nLoad Tracking ID: " + std::to_string(Steps.LoadTrackingUID()));
}

// The registry row is updated before the commit, so the row and the data become permanent
// together. When the update is refused, the load is abandoned and its rows are not kept, even
// though every record was stored without error.
bool CTavoMVSLoad::Finish(CFeedLoadSteps& Steps, const char* FileType, vb::Date StartDate,
                          vb::Date EndDate) {
    Steps.Status("Updating audit table...");
    CFeedLoadSteps::LoadFacts facts;
    facts.FileType = FileType;
    facts.FileName = fileName_;
    facts.StartDate = StartDate;
    facts.EndDate = EndDate;
    facts.SourceSystem = "OS/390";
    facts.SourceFeed = "TAVOMVS";
    // Both counts come from the same counter, so a record the load skips, such as the
    // configuration record, appears in neither.
    facts.RecordCount = recsLoadedCount_;
    facts.RecsLoaded = recsLoadedCount_;
    facts.LoadGroupUID = group_.Id();
    std::string reason;
    if (!Steps.UpdateRegistry(facts, reason)) {
        Steps.Status("Unable to update audit table...");
        Steps.EarlyFailure(lastErrorMessage_, "Unable to update audit table: " + reason);
        Steps.Abandon();
        return false;
    }
    Steps.Status("Performing batch update on " + std::to_string(recsLoadedCount_) + " records...");
    // The results entry is written only after this commit, so it never reports records that were
    // rolled back.
    const int32_t id = Steps.Commit();
    Steps.Status("Loading complete.");
    Steps.InformationEntry(
        "Load Results\r\n\r\nNumber of Records Loaded: " + std::to_string(recsLoadedCount_) +
        "\r\nSource System: OS/390\r\nSource Feed: TAVO MVS\r\nLoad Tracking ID: " +
        std::to_string(id));
    return true;
}

// The rate and summary loads end here when the loop was left by the cancel flag; the client load
// uses the steps' own Cancel instead.
bool CTavoMVSLoad::CancelBatch(CFeedLoadSteps& Steps) {
    Steps.EarlyFailure(lastErrorMessage_, kCancelled);
    Steps.Status("Cancelling batch update...");
    Steps.Abandon();
    return false;
}

// Reads with a reader of its own, so the load's reader stays before its first record, and stops at
// the first record the load would store. It has to run before anything is removed, and after
// registration, because a failure here abandons the registered load.
template <class Reader, class Stores>
bool CTavoMVSLoad::CheckHoldsRecords(CFeedLoadSteps& Steps, const char* NoRecordsText,
                                     Stores StoresRecord) {
    std::error_code ec;
    // Only a size that was really read as zero passes at once. If the size cannot be read, ec is
    // set and the probe below decides.
    if (std::filesystem::file_size(fileName_, ec) == 0 && !ec) return true;
    Reader probe;
    if (probe.FileOpen(fileName_))
        while (probe.FileMoveNext())
            if (StoresRecord(probe)) return true;
    Steps.EarlyFailure(lastErrorMessage_, NoRecordsText);
    Steps.Abandon();
    return false;
}

// ---- Client file ------------------------------------------------------------------

bool CTavoMVSLoad::LoadClientFile() {
    // Both are reset at the start because the object can be used for several loads and callers
    // read them afterwards.
    recsLoadedCount_ = 0;
    lastErrorMessage_.clear();
    CFeedLoadSteps steps("Process: Client File Load", conn_, settings_, events_);
    // The checks run first, so a load with missing input never gets a registry row.
    if (!CheckInputs(steps) || !steps.Register(group_.Id(), lastErrorMessage_)) return false;
    // The question comes after registration here, so a No must also abandon the load; the rate
    // load asks before it registers and needs no such step.
    if (!Confirm("Warning: Existing Client data will be overwritten with information from TAVO "
                 "MVS, including Budget and Actual figures.\r\n\r\nAre you sure you want to "
                 "continue?")) {
        steps.EarlyFailure(lastErrorMessage_, kCancelled);
        steps.Abandon();
        return false;
    }
    CTavoMVSClientFile reader;
    if (!reader.FileOpen(fileName_)) {
        steps.EarlyFailure(lastErrorMessage_, "Unable to open file '" + fileName_ + "'");
        steps.Abandon();
        return false;
    }
    if (!CheckHoldsRecords<CTavoMVSClientFile>(
            steps, "The file holds no client records.", [](const CTavoMVSClientFile& r) {
                return r.Field_AccountCode() != kConfigurationRecord;
            }))
        return false;
    CTableClient clients;
    Lend(clients);
    // Pass nullptr when lastErrorMessage_ already holds the reason, or the exception when it does
    // not. The reader is declared outside the try block so that the handler can still report the
    // line being read.
    const auto fail = [&](const std::exception* error) {
        return steps.Fail(lastErrorMessage_, error, reader.FileLineNumber(), reader.FileLineText(),
                          "\r\n\r\n");
    };
    try {
        // The removal below must be inside the transaction: a later failure or cancel then brings
        // the old clients back.
        steps.BeginTransaction();
        steps.Status("Removing existing Client data...");
        if (!clients.RemoveAllClients()) {
            lastErrorMessage_ = clients.LastErrorMessage();
            return fail(nullptr);
        }
        CTableLoadTracking registry;
        Lend(registry);
        registry.SetClientDateDeleted();
        steps.Status("Loading records...");
        // A flag left set by an earlier cancelled load would end the loop before its first record.
        cancelLoad_ = false;
        ParametersEntry(steps);
        // The files carry no year: their figures are this year's and last year's.
        const long thisYear = vb::Year(host::Today());
        const long load = steps.LoadTrackingUID();
        // The flag is tested before the read, so a cancelled load does not move on to another
        // record.
        while (!cancelLoad_ && reader.FileMoveNext()) {
            const std::string account = reader.Field_AccountCode();
            if (account != kConfigurationRecord) {
                std::array<std::string, 8> actions;
                for (long i = 1; i <= 8; ++i)
                    actions[static_cast<std::size_t>(i - 1)] = reader.Field_ActionCode(i);
                // From here on, written carries the first refusal forward: the budget and contact
                // steps are skipped once it is false, and one test below handles them all.
                bool written = clients.AddClient(load, account, reader.Field_RateTable(),
                                                 reader.Field_Description(1), 1,
                                                 reader.Field_AltAccountCode(), actions);
                // Each client gets periods 0 to 13 for two years, 28 budget rows in all. A file
                // loaded in 2024 stores its current figures under 2024 and its prior ones under
                // 2023, whatever year the file was produced in.
                for (long year : {ETavoMVSClientYear_Current, ETavoMVSClientYear_Prior}) {
                    const long budgetYear =
                        year == ETavoMVSClientYear_Current ? thisYear : thisYear - 1;
                    for (long p = 0; written && p <= 13; ++p)
                        written = clients.AddClientBudget(
                            load, account, "", budgetYear, p,
                            vb::Currency::FromDouble(reader.Field_ClientBudget(year, p)),
                            vb::Currency(),
                            vb::Currency::FromDouble(reader.Field_ClientActual(year, p)),
                            vb::Currency());
                }
                // The first description line serves three times: as the client's description, as
                // the contact name and as the first of the five address lines.
                if (written) {
                    CTableClient::Contact contact;
                    contact.ContactName = reader.Field_Description(1);
                    for (long n = 1; n <= 5; ++n)
                        contact.AddressLines[static_cast<std::size_t>(n - 1)] =
                            reader.Field_Description(n);
                    long contactIdx = 0;
                    written = clients.AddClientContact(load, account, contactIdx, contact);
                }
                if (!written) {
                    lastErrorMessage_ = clients.LastErrorMessage();
                    return fail(nullptr);
                }
                // Counts clients, not rows, and only once the client, its budgets and its contact
                // are all written.
                ++recsLoadedCount_;
            }
            // Runs for the skipped configuration record too, so the percentage follows the file.
            // This call is where a listener can set the cancel flag.
            steps.Progress(reader.FilePercentDone(), cancelLoad_);
        }
        reader.FileClose();
        if (cancelLoad_) return steps.Cancel(lastErrorMessage_);
        // The file carries no dates, so the day of the load stands as both ends of the registered
        // range.
        const vb::Date today = host::Today();
        return Finish(steps, "Client", today, today);
    } catch (const std::exception& e) {
        return fail(&e);
    }
}

// ---- Rate file --------------------------------------------------------------------

bool CTavoMVSLoad::LoadRateFile() {
    // Unlike the other loads, this one checks only the file itself before asking; the connection
    // and settings are left to Register. Until then nothing is registered, so the early exits have
    // nothing to abandon.
    recsLoadedCount_ = 0;
    lastErrorMessage_.clear();
    CFeedLoadSteps steps("Process: Rate File Load", conn_, settings_, events_);
    if (fileName_.empty())
        return steps.EarlyFailure(lastErrorMessage_, "The filename was not specified.");
    if (!CFeedLoadSteps::IsExistingFile(fileName_))
        return steps.EarlyFailure(lastErrorMessage_, "The file '" + fileName_ + "' was not found.");
    // The question must tell the user what happens to the rate groups, which depends on the
    // subtotal setting.
    const std::string groups = useSubtotals_
                                   ? "The subtotals from the host system rate file will be used "
                                     "as the Rate Groups."
                                   : "The Rate Groupings will be retained and not deleted.";
    if (!Confirm("Warning: Existing Rate information will be removed.\r\n\r\n" + groups +
                 "\r\n\r\nAre you sure you want to continue?"))
        return steps.EarlyFailure(lastErrorMessage_, kCancelled);
    CTavoMVSRateFile reader;
    if (!reader.FileOpen(fileName_))
        return steps.EarlyFailure(lastErrorMessage_, "Unable to open file '" + fileName_ + "'");
    // The references are checked by the registry: without them no id is given.
    if (!steps.Register(group_.Id(), lastErrorMessage_)) return false;
    // With subtotals in use, a file of subtotal lines alone is refused, as it would leave groups
    // without a single rate code. With them off, any record counts, because subtotal lines are
    // then stored as ordinary rate codes.
    if (!CheckHoldsRecords<CTavoMVSRateFile>(
            steps, "The file holds no rate records.",
            [this](const CTavoMVSRateFile& r) { return !useSubtotals_ || !IsSubtotalLine(r); }))
        return false;
    CTableRate rates;
    Lend(rates);
    const auto fail = [&](const std::exception* error) {
        return steps.Fail(lastErrorMessage_, error, reader.FileLineNumber(), reader.FileLineText(),
                          "\r\n\r\n");
    };
    // A refused rate code or group ends the load with the refusal's own text.
    const auto refused = [&] {
        // The reason is copied before the load is abandoned, so the reported text does not depend
        // on what the rollback does to the table object.
        const std::string reason = rates.LastErrorMessage();
        steps.Status("Cancelling batch update...");
        steps.Abandon();
        return steps.EarlyFailure(lastErrorMessage_, reason);
    };
    try {
        steps.BeginTransaction();
        if (!rates.RemoveAllRates()) {
            lastErrorMessage_ = rates.LastErrorMessage();
            return fail(nullptr);
        }
        // The codes above a subtotal line, since the one before it.
        std::vector<std::string> pending;
        // 1000 is only room set aside; a longer run of codes makes the vector grow.
        if (useSubtotals_) pending.reserve(1000);
        // Taken once, so every rate code of one load bears the same time in its comment.
        const vb::Date now = host::Now();
        const std::string comment = "Loaded from file '" + fileName_ + "' on " +
                                    vb::Format(vb::Variant(now), "Long Date") + " at " +
                                    vb::Format(vb::Variant(now), "Medium Time");
        steps.Status("Loading records...");
        cancelLoad_ = false;
        ParametersEntry(steps);
        while (!cancelLoad_ && reader.FileMoveNext()) {
            // A subtotal line comes after the codes it groups. For codes A and B, a subtotal, code
            // C and another subtotal, the first group gets A and B, the second gets C, and the
            // count is 5. Codes after the last subtotal are stored but join no group.
            if (useSubtotals_ && IsSubtotalLine(reader)) {
                const std::string description = reader.Field_Description();
                long group = 0;
                // The group's short name is the first 12 characters of the description, which is
                // also stored whole. The call fills in group, which then links the pending codes.
                if (!rates.AddRateGroup(0, vb::Left(description, 12), description, group, 0))
                    return refused();
                ++recsLoadedCount_;
                for (const std::string& code : pending)
                    if (!rates.AddRateCodeToRateGroup(code, group)) return refused();
                pending.clear();
            } else {
                const std::string table = reader.Field_RateTable();
                const std::string code = reader.Field_RateCode();
                // The code is first added with its keys alone, and UpdateRateCode then fills in
                // the values; a refusal of either step ends the whole load.
                if (!rates.AddRateCode(steps.LoadTrackingUID(), table, code)) return refused();
                RateCodeValues values;
                values.RateIndex = MFeedFields::WholeNumber("rate index", reader.Field_RateIndex());
                values.Description = reader.Field_Description();
                values.RateValue = reader.Field_RateValue();
                values.ResourceValue = reader.Field_ResourceValue();
                values.DiscountDollars = reader.Field_DiscountDollars();
                values.Discount = reader.Field_Discount();
                values.DiscountIndex = reader.Field_DiscountIndex();
                values.Factor = 0;
                for (long i = 1; i <= 10; ++i)
                    values.Flags[static_cast<std::size_t>(i - 1)] = reader.Field_RateValueX(i);
                // The file supplies ten flags, at indexes 0 to 9; the eleventh is fixed.
                values.Flags[10] = "N";
                // These dates are not read from the file: every loaded code gets the same wide
                // range of validity.
                values.EffectiveDate = vb::MakeDate(1980, 1, 1);
                values.TerminationDate = vb::MakeDate(2039, 12, 31);
                values.Comments = comment;
                values.DetailDescription = values.Description;
                if (!rates.UpdateRateCode(table, code, values)) return refused();
                // Collected only when subtotals are in use, since nothing would ever clear the
                // list otherwise.
                if (useSubtotals_) pending.push_back(code);
                ++recsLoadedCount_;
            }
            steps.Progress(reader.FilePercentDone(), cancelLoad_);
        }
        reader.FileClose();
        if (cancelLoad_) return CancelBatch(steps);
        const vb::Date today = host::Today();
        return Finish(steps, "Rate", today, today);
    } catch (const std::exception& e) {
        return fail(&e);
    }
}

// ---- Summary file -----------------------------------------------------------------

bool CTavoMVSLoad::LoadSummaryFile() {
    // Nothing stored is removed here, so there is no replace question; the duplicate check on the
    // first record takes its place.
    recsLoadedCount_ = 0;
    lastErrorMessage_.clear();
    CFeedLoadSteps steps("Process: Summary File Load", conn_, settings_, events_);
    if (!CheckInputs(steps)) return false;
    CTavoMVSSummaryFile reader;
    // Lets the reader fetch calendar periods through this load's connection and settings. It is
    // set before the file is opened, so it is in place for the first record.
    reader.SetCalendarSource([this](std::vector<SummaryCalendarPeriod>& Rows) {
        return MFeedCalendar::ReadPeriods(conn_, settings_, Rows);
    });
    if (!reader.FileOpen(fileName_))
        return steps.EarlyFailure(lastErrorMessage_, "Unable to open file '" + fileName_ + "'");
    CTableSummary table;
    Lend(table);
    const auto fail = [&](const std::exception* error) {
        return steps.Fail(lastErrorMessage_, error, reader.FileLineNumber(), reader.FileLineText(),
                          "\r\n\r\n");
    };
    try {
        // The first record is read ahead for the duplicate check, and current tells whether the
        // reader stands on a record still to be stored. The loop therefore reads at its end, or
        // the first record would be lost. An empty file skips the check and the loop and finishes
        // with a count of 0.
        bool current = reader.FileMoveNext();
        // A file without records registers the empty date as its range.
        const vb::Date firstStart = current ? reader.Field_StartDate() : vb::Date::NoDate();
        const vb::Date firstEnd = current ? reader.Field_EndDate() : vb::Date::NoDate();
        if (current) {
            const bool duplicate = table.DuplicateRecordCheck(
                reader.Field_AccountCode(4), reader.Field_RateTable(), reader.Field_RateCode(),
                firstStart, firstEnd, vb::Date::NoDate(), vb::Date::NoDate(), "0",
                reader.Field_ResourceUnits());
            // False has two meanings: with an empty message there is no duplicate, with a text the
            // check itself failed.
            if (!duplicate && !table.LastErrorMessage().empty())
                return steps.EarlyFailure(lastErrorMessage_, table.LastErrorMessage());
            // Only the first record is compared. With no listener nobody can object, and the
            // duplicate data is loaded.
            if (duplicate) {
                cancelLoad_ = false;
                if (events_)
                    events_->SummaryDuplicateData(firstStart, firstEnd, reader.Field_SourceSystem(),
                                                  cancelLoad_);
                if (cancelLoad_)
                    return steps.EarlyFailure(lastErrorMessage_,
                                              "User stopped duplicate data loading.");
            }
        }
        // Registration waits until the duplicate question is settled, so a load stopped there
        // leaves no registry row.
        if (!steps.Register(group_.Id(), lastErrorMessage_)) return false;
        steps.BeginTransaction();
        steps.Status("Loading records...");
        cancelLoad_ = false;
        ParametersEntry(steps);
        const vb::Date today = host::Today();
        // One row is reused for the whole file. The fields set here hold for all records, so a
        // field that varies by record must be set inside the loop, or it keeps the value of the
        // record before.
        SummaryRow row;
        row.LoadTrackingUID = steps.LoadTrackingUID();
        row.Shift = "0";
        row.UsageStartDate = row.UsageEndDate = vb::Date::NoDate();
        row.RunDate = today;
        while (current && !cancelLoad_) {
            row.StartDate = reader.Field_StartDate();
            row.EndDate = reader.Field_EndDate();
            row.Year = reader.Field_Year();
            row.Period = MFeedFields::WholeNumber("period", reader.Field_Period());
            // Stores the length of the account code at each of the four levels; the level 4 code
            // is the one stored as the row's account code.
            for (long level = 1; level <= 4; ++level)
                row.LenLevel[static_cast<std::size_t>(level - 1)] =
                    static_cast<int32_t>(vb::Utf8Length(reader.Field_AccountCode(level)));
            row.AccountCode = reader.Field_AccountCode(4);
            row.RateTable = reader.Field_RateTable();
            row.RateCode = reader.Field_RateCode();
            for (long i = 1; i <= 9; ++i)
                row.BillFlag[static_cast<std::size_t>(i - 1)] = reader.Field_BillFlag(i);
            row.RateValue = reader.Field_RateValue();
            row.ResourceUnits = reader.Field_ResourceUnits();
            row.BreakId = reader.Field_BreakId();
            row.MoneyValue = vb::Currency::FromDouble(reader.Field_MoneyValue());
            if (!table.AddSummaryRecord(row)) {
                lastErrorMessage_ =
                    "Unable to add Summary record to Summary table: " + table.LastErrorMessage();
                steps.Status("Cancelling batch update...");
                return fail(nullptr);
            }
            ++recsLoadedCount_;
            // Reported before the next read, so the percentage belongs to the record just stored.
            steps.Progress(reader.FilePercentDone(), cancelLoad_);
            current = reader.FileMoveNext();
        }
        reader.FileClose();
        if (cancelLoad_) return CancelBatch(steps);
        // The registered range is that of the first record, even if later records carry other
        // dates.
        return Finish(steps, "Summary", firstStart, firstEnd);
    } catch (const std::exception& e) {
        return fail(&e);
    }
}

}  // namespace tavo
