/*
 * Loads client rows from a CSV file into the Client table inside one transaction. The first record
 * names the fields, and matching those names against the table's columns gives a map that turns
 * each later record into an INSERT or UPDATE keyed on AccountCode. A load group id is taken and
 * the load registered before the transaction starts; the registry facts are completed just before
 * the commit. Once the transaction part is entered, failures end in one local handler, which
 * completes the error text and passes it to the shared load steps.
 */
#include "feeds/CTavoClientLoad.h"

#include <charconv>
#include <exception>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Fields.h"
#include "ado/Parameter.h"
#include "ado/Recordset.h"
#include "clients/CTableClient.h"
#include "feeds/CFeedLoadSteps.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "platform/MAdminTableNames.h"
#include "platform/MBulkCopy.h"
#include "usage/CTableLoadTracking.h"
#include "utilities/CCSVFile.h"
#include "vb/Decimal.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

/// One field of the file's first record.
struct ColumnEntry {
    // False for a field the table has no column for. Such an entry still holds its place in the
    // map, so positions keep matching the record's fields.
    bool matched = false;
    // Statements are built with this spelling, not with the text of the file's header.
    std::string column;  // the table's own name of the column
    ado::DataTypeEnum type = ado::adVarChar;
};

// Together with IsNumber and the timestamp case this covers the column types the load can write. A
// matched column of another type stops the load at the first data record.
bool IsText(ado::DataTypeEnum type) {
    return type == ado::adChar || type == ado::adVarChar;
}

bool IsNumber(ado::DataTypeEnum type) {
    return type == ado::adDecimal || type == ado::adDouble || type == ado::adInteger ||
           type == ado::adNumeric;
}

// Independent of the user's locale, so the text must already be in the invariant form. The result
// stays 0 when the text does not parse or is out of range, because from_chars then leaves the
// value untouched.
double InvariantDouble(const std::string& invariant) {
    double value = 0;
    std::from_chars(invariant.data(), invariant.data() + invariant.size(), value);
    return value;
}

/// A number of the user's form, written canonically for the column's type; 0
/// for a text that is no number. A whole number beyond 32 bits raises 6.
vb::Variant NumberValue(const std::string& text, ado::DataTypeEnum type) {
    std::string invariant;
    if (!vb::ParseNumericText(text, invariant)) invariant = "0";
    if (type == ado::adInteger)
        return vb::Variant(vb::CLng(vb::Variant(InvariantDouble(invariant))));
    if (type == ado::adDouble) return vb::Variant(InvariantDouble(invariant));
    // The exact decimal is tried first so that digits are not lost on the way through a double;
    // the double is only the fallback for text Decimal::Parse does not take.
    if (auto exact = vb::Decimal::Parse(invariant)) return vb::Variant(*exact);
    return vb::Variant(vb::Decimal::FromDouble(InvariantDouble(invariant)));
}

}  // namespace

CTavoClientLoad::CTavoClientLoad() = default;

CTavoClientLoad::~CTavoClientLoad() = default;

// True is returned only after the commit. The checks up to the registration return before a
// transaction exists, so they bypass the handler used further down.
bool CTavoClientLoad::LoadFromCSVFile(const std::string& CSVFilename, bool OverwriteAll) {
    lastErrorMessage_.clear();
    recordsLoaded_ = 0;
    CFeedLoadSteps steps("Process: TAVO Client Load", conn_, settings_, nullptr);
    if (!conn_)
        return steps.EarlyFailure(lastErrorMessage_,
                                  "The ADO Connection reference has not been set.");
    if (!settings_)
        return steps.EarlyFailure(lastErrorMessage_,
                                  "The Config settings reference has not been set.");
    if (!CFeedLoadSteps::IsExistingFile(CSVFilename))
        return steps.EarlyFailure(lastErrorMessage_,
                                  "Unable to find the file '" + CSVFilename + "'");
    // The group is taken before the load's transaction: the counter's take
    // must not be undone with it.
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn_);
    registry.SetConfigSettingsRef(settings_);
    int32_t group = -1;
    if (!registry.AddLoadGroup(group))
        return steps.EarlyFailure(lastErrorMessage_,
                                  "Unable to get a load group id: " + registry.LastErrorMessage());
    if (!steps.Register(group, lastErrorMessage_)) return false;

    const std::string table =
        settings_->DatabaseObjectPrefix() + MAdminTableNames::PhysicalName(EAdminTable_Client);
    CCSVFile file;
    std::string statement;
    // A reason already set by the failing step is kept; otherwise the text is built from the
    // table, the row, the last statement and the exception. The row counts data records without
    // the header and is raised before a record is processed, so a failure in the third data record
    // reads "Error on row: 3".
    const auto fail = [&](const std::exception* error) {
        if (lastErrorMessage_.empty()) {
            lastErrorMessage_ = "Error while loading table: " + table +
                                "\r\nError on row: " + std::to_string(recordsLoaded_) +
                                "\r\nSQL Statement: " + statement + "\r\n\r\n";
            if (error) lastErrorMessage_ += MBulkCopy::ErrorText(*error, conn_.get());
        }
        return steps.Fail(lastErrorMessage_, nullptr, std::stoll(file.FileLineNumber()),
                          file.FileLineText(), "\r\n\r\n");
    };
    try {
        steps.BeginTransaction();
        // Emptying the table belongs to the same transaction as the inserts, so a later failure
        // can undo both together.
        if (OverwriteAll) {
            CTableClient clients;
            clients.SetAdoConnectionRef(conn_);
            clients.SetConfigSettingsRef(settings_);
            if (!clients.RemoveAllClients()) {
                lastErrorMessage_ =
                    "Unable to empty the Client tables: " + clients.LastErrorMessage();
                return fail(nullptr);
            }
        }
        if (!file.OpenFile(CSVFilename, false)) {
            lastErrorMessage_ =
                "Unable to open file '" + CSVFilename + "': " + file.LastErrorMessage();
            return fail(nullptr);
        }
        // The table's columns, as the catalog names and types them.
        std::vector<std::pair<std::string, ado::DataTypeEnum>> columns;
        {
            // The condition is never true, so no rows come back, only the description of the
            // columns.
            auto rs = conn_->Execute("SELECT * FROM " + table + " WHERE 1=0");
            if (!rs) {
                lastErrorMessage_ = "Unable to get a list of fields for table '" + table + "'";
                return fail(nullptr);
            }
            for (long i = 0; i < rs->Fields().Count(); ++i) {
                const ado::Field& field = rs->Fields(i);
                columns.emplace_back(field.Name(), field.Type());
            }
        }
        std::vector<ColumnEntry> map;
        // Positions in the map, that is in the file's field order; -1 means the file has no such
        // column.
        std::ptrdiff_t accountEntry = -1, loadEntry = -1;
        if (file.ReadRecord()) {
            std::string name;
            while (file.GetField(name)) {
                ColumnEntry entry;
                for (const auto& [column, type] : columns) {
                    // Names are compared without regard to case, so a header "accountcode" finds
                    // the column AccountCode.
                    if (vb::UCase(column) != vb::UCase(name)) continue;
                    entry = {true, column, type};
                    break;
                }
                // The entry is not pushed yet, so the current size is the index it will get: 2 for
                // the third field.
                if (entry.matched && vb::UCase(name) == "ACCOUNTCODE")
                    accountEntry = static_cast<std::ptrdiff_t>(map.size());
                if (entry.matched && vb::UCase(name) == "LOADTRACKINGUID")
                    loadEntry = static_cast<std::ptrdiff_t>(map.size());
                map.push_back(entry);
            }
        }
        const int32_t load = steps.LoadTrackingUID();
        // Rows carry this load's id either way: a column present in the file has its value
        // replaced in place, and an absent one is appended to each statement under this name.
        const std::string loadColumn = loadEntry < 0 ? std::string("LoadTrackingUID") : "";
        long lastPercent = 0;
        // An empty map means that no header was read; no record is then processed and the count
        // stays 0.
        while (!map.empty() && file.ReadRecord()) {
            ++recordsLoaded_;
            std::vector<std::string> insertColumns, updateColumns;
            std::vector<ado::Parameter> insertValues, updateValues;
            std::string account;
            for (std::size_t i = 0; i < map.size(); ++i) {
                std::string text;
                // The field is read before unmatched entries are skipped, since each call moves on
                // to the next field; skipping first would shift the later values into the wrong
                // columns.
                file.GetField(text);
                const ColumnEntry& entry = map[i];
                if (!entry.matched) continue;
                vb::Variant value;
                bool assign = true;
                if (static_cast<std::ptrdiff_t>(i) == loadEntry) {
                    value = vb::Variant(load);
                } else if (IsText(entry.type)) {
                    value = vb::Variant(text);
                    // The account code is the key of the UPDATE, so it goes into the WHERE clause
                    // and not into the SET list. An INSERT still writes it.
                    if (static_cast<std::ptrdiff_t>(i) == accountEntry) {
                        account = text;
                        assign = false;
                    }
                } else if (entry.type == ado::adDBTimeStamp) {
                    // Text that is no date inserts Null in a new row, but leaves the stored date
                    // of an existing client as it is.
                    const bool isDate = !text.empty() && vb::IsDate(vb::Variant(text));
                    value =
                        isDate ? vb::Variant(vb::CDate(vb::Variant(text))) : vb::Variant::Null();
                    assign = isDate;
                } else if (IsNumber(entry.type)) {
                    value = NumberValue(text, entry.type);
                } else {
                    lastErrorMessage_ = "Internal Error: Unknown field type '" +
                                        std::to_string(static_cast<int>(entry.type)) + "'";
                    return fail(nullptr);
                }
                insertColumns.push_back(entry.column);
                insertValues.emplace_back(entry.column, entry.type, ado::adParamInput, 0, value);
                // Names and values are appended in pairs because the markers are positional; the
                // two lists must keep the same order.
                if (assign) {
                    updateColumns.push_back(entry.column);
                    updateValues.emplace_back(entry.column, entry.type, ado::adParamInput, 0,
                                              value);
                }
            }
            if (!loadColumn.empty()) {
                insertColumns.push_back(loadColumn);
                insertValues.emplace_back(loadColumn, ado::adInteger, ado::adParamInput, 0,
                                          vb::Variant(load));
                updateColumns.push_back(loadColumn);
                updateValues.emplace_back(loadColumn, ado::adInteger, ado::adParamInput, 0,
                                          vb::Variant(load));
            }
            bool exists = false;
            // After an overwrite the look-up is skipped and each record is inserted. Otherwise an
            // account that occurs twice in the file is inserted first and updated by its second
            // record, as the look-up sees the transaction's own rows.
            if (!OverwriteAll) {
                statement = "SELECT COUNT(*) FROM " + table + " WHERE AccountCode=?";
                auto rs = conn_->ExecuteWithParameters(
                    statement, {ado::Parameter("AccountCode", ado::adVarChar, ado::adParamInput, 0,
                                               vb::Variant(account))});
                exists = rs && !rs->Eof() && vb::CLng(rs->Fields(0L).Value()) > 0;
            }
            if (exists) {
                // Columns Name and City give "SET Name=?,City=? WHERE AccountCode=?". The list is
                // never empty, because the load tracking column is always in it.
                statement = "UPDATE " + table + " SET " + vb::Join(updateColumns, "=?,") +
                            "=? WHERE AccountCode=?";
                // Added last, since its marker is the last one in the statement.
                updateValues.emplace_back("AccountCode", ado::adVarChar, ado::adParamInput, 0,
                                          vb::Variant(account));
                conn_->ExecuteWithParameters(statement, updateValues, nullptr,
                                             ado::adExecuteNoRecords);
            } else {
                std::string markers;
                // One marker for each column: three columns give "?,?,?".
                for (std::size_t i = 0; i < insertColumns.size(); ++i) markers += i ? ",?" : "?";
                statement = "INSERT INTO " + table + " (" + vb::Join(insertColumns, ",") +
                            ") VALUES (" + markers + ")";
                conn_->ExecuteWithParameters(statement, insertValues, nullptr,
                                             ado::adExecuteNoRecords);
            }
            if (recordsLoaded_ % 250 == 0) host::Yield();
            const long percent = file.PercentRead();
            // Progress is announced only when the whole percentage changes, not for each record;
            // the yield every 250 records covers long stretches without a change.
            if (percent != lastPercent) {
                lastPercent = percent;
                if (events_)
                    events_->ProgressMessage("Loading Client table from '" + CSVFilename + "' (" +
                                             std::to_string(percent) + "%)...");
                host::Yield();
            }
        }
        file.CloseFile();
        CFeedLoadSteps::LoadFacts facts;
        facts.FileType = "Client";
        facts.FileName = CSVFilename;
        facts.KeepFileName = true;
        // The load has no date range of its own, so both ends are set to today.
        facts.StartDate = facts.EndDate = host::Today();
        facts.SourceSystem = facts.SourceFeed = "TAVO";
        facts.RecordCount = facts.RecsLoaded = recordsLoaded_;
        facts.LoadGroupUID = group;
        std::string reason;
        // Cleared so that an exception from the registry update is not reported with the last
        // row's SQL.
        statement.clear();
        // Done before the commit, so a failure here still fails the load along with its rows.
        if (!steps.UpdateRegistry(facts, reason)) {
            lastErrorMessage_ = "Unable to update audit table: " + reason;
            return fail(nullptr);
        }
        const int32_t id = steps.Commit();
        // Written after the commit, so the results entry describes rows that are already
        // committed.
        steps.InformationEntry(
            "Load Results\r\n\r\nNumber of Records Loaded: " + std::to_string(recordsLoaded_) +
            "\r\nSource System: TAVO\r\nSource Feed: " + CSVFilename +
            "\r\nLoad Tracking ID: " + std::to_string(id));
        return true;
    } catch (const std::exception& e) {
        // One bad record ends the whole load; there is no skipping to the next one.
        return fail(&e);
    }
}

}  // namespace tavo
