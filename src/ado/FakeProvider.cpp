/*
 * Stands in for a database: it logs the calls it receives and answers them from scripted rules. A
 * process-wide table maps DSN names to fakes; Connect hands out sessions tied to their fake, and
 * their calls come back through Reply, which logs first and then looks for a rule. The route table
 * and each fake have separate mutexes, so scripting, calls and inspection may happen on different
 * threads. Rules must be in place before the statement they answer.
 */
#include "FakeProvider.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "ComError.h"
#include "ConnectionString.h"
#include "Errors.h"
#include "FakeSession.h"

namespace tavo::ado {

namespace {
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// Guards the map of Routes(); callers lock it before touching the map and hold it while they use a
// reference or iterator into it.
std::mutex& RoutesMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::shared_ptr<FakeProvider>>& Routes() {
    static std::map<std::string, std::shared_ptr<FakeProvider>> routes;
    return routes;
}
}  // namespace

FakeResult FakeResult::Table(const std::vector<std::string>& names, std::vector<Row> rows) {
    std::vector<FieldInfo> fields;
    for (const std::string& name : names)
        fields.push_back(FieldInfo{name, adVarChar, 255, 0, 0, true});
    return Table(std::move(fields), std::move(rows));
}

FakeResult FakeResult::ProcedureColumns(const std::vector<FakeProcedureColumn>& columns) {
    std::vector<Row> rows;
    std::map<std::string, int32_t> ordinals;
    for (const FakeProcedureColumn& c : columns) {
        // A new procedure name starts at 0 in the map, so rows for "p;1", "p;1", "q;1" get the
        // ordinals 0, 1, 0. The name is compared exactly and the schema plays no part.
        const int32_t ordinal = ordinals[c.Procedure]++;
        // The nineteen values follow the order of the column names passed to Table below; a change
        // to one list needs the same change in the other.
        rows.push_back(Row{vb::Variant("Acct"), vb::Variant(c.Schema), vb::Variant(c.Procedure),
                           vb::Variant(c.Name), vb::Variant(int32_t{c.ColumnType}),
                           vb::Variant(int32_t{c.SqlType}), vb::Variant("type"),
                           vb::Variant(static_cast<int32_t>(c.Size)),
                           vb::Variant(static_cast<int32_t>(c.Size)), vb::Variant(int32_t{0}),
                           vb::Variant(int32_t{10}), vb::Variant(int32_t{c.Nullable ? 1 : 0}),
                           vb::Variant::Null(), vb::Variant::Null(), vb::Variant(int32_t{c.SqlType}),
                           vb::Variant::Null(), vb::Variant::Null(), vb::Variant(ordinal),
                           vb::Variant(c.Nullable ? "YES" : "NO")});
    }
    return Table({"PROCEDURE_CAT", "PROCEDURE_SCHEM", "PROCEDURE_NAME", "COLUMN_NAME", "COLUMN_TYPE",
                  "DATA_TYPE", "TYPE_NAME", "COLUMN_SIZE", "BUFFER_LENGTH", "DECIMAL_DIGITS",
                  "NUM_PREC_RADIX", "NULLABLE", "REMARKS", "COLUMN_DEF", "SQL_DATA_TYPE",
                  "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION", "IS_NULLABLE"},
                 std::move(rows));
}

FakeResult FakeResult::Table(std::vector<FieldInfo> fields, std::vector<Row> rows) {
    FakeResult r;
    r.Fields = std::move(fields);
    r.Rows = std::move(rows);
    return r;
}

FakeResult FakeResult::Affected(long records) {
    FakeResult r;
    r.RecordsAffected = records;
    return r;
}

FakeResult FakeResult::Failure(const std::string& description, const std::string& sqlState,
                               long nativeError) {
    FakeResult r;
    r.Fails = true;
    long number = sqlState == "42S02" ? DB_E_NOTABLE : DB_E_ERRORSINCOMMAND;
    // A native code of 0 is turned into -1, because a failed call's record must carry a code other
    // than 0.
    r.Records.emplace_back(number, description, "TavoFake (" + sqlState + ")", sqlState,
                           nativeError == 0 ? -1 : nativeError);
    return r;
}

FakeProvider::FakeProvider(std::string dbmsName) {
    properties_.Set("DBMS Name", std::move(dbmsName));
    properties_.Set("DBMS Version", "");
    properties_.Set("Driver Name", "TavoFake");
    properties_.Set("Driver Version", "");
    properties_.Set("Data Source Name", "");
    properties_.Set("User Name", "");
    properties_.Set("Current Catalog", "");
    properties_.Set("Server Name", "");
}

void FakeProvider::Register(const std::string& dsn, std::shared_ptr<FakeProvider> provider) {
    std::lock_guard lock(RoutesMutex());
    if (provider) {
        // Names are stored in upper case, so "SqlDsn" and "SQLDSN" share one route, and
        // registering again replaces the earlier provider.
        Routes()[Upper(dsn)] = std::move(provider);
    } else {
        Routes().erase(Upper(dsn));
    }
}

std::shared_ptr<FakeProvider> FakeProvider::Registered(const std::string& dsn) {
    if (dsn.empty()) return nullptr;
    std::lock_guard lock(RoutesMutex());
    auto it = Routes().find(Upper(dsn));
    // Returns a shared owner, so the provider stays alive for the caller even if its route is
    // removed meanwhile.
    return it == Routes().end() ? nullptr : it->second;
}

void FakeProvider::UnregisterAll() {
    std::lock_guard lock(RoutesMutex());
    Routes().clear();
}

void FakeProvider::SetProviderName(std::string name) {
    std::lock_guard lock(mutex_);
    providerName_ = std::move(name);
}

void FakeProvider::SetProperty(const std::string& name, vb::Variant value) {
    std::lock_guard lock(mutex_);
    properties_.Set(name, std::move(value));
}

void FakeProvider::FailConnect(Error record) {
    std::lock_guard lock(mutex_);
    // Records add up: two calls before one Connect make that single attempt report both, in this
    // order.
    connectFailure_.push_back(std::move(record));
}

void FakeProvider::Script(const std::string& sqlPart, FakeResult result, int times) {
    std::lock_guard lock(mutex_);
    // The text is put in upper case once here because Reply compares against an upper-case
    // statement. Rules are tried in the order they were added, so a specific one belongs before a
    // general one; an empty part matches any statement.
    rules_.push_back(Rule{Upper(sqlPart), std::move(result), times});
}

std::vector<FakeCall> FakeProvider::Calls() const {
    std::lock_guard lock(mutex_);
    // Hands out a copy made under the lock, so later calls do not alter what the caller holds.
    return calls_;
}

std::vector<std::string> FakeProvider::Statements() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const FakeCall& c : calls_) {
        // Catalog, procedure and array calls are left out here; Calls() has them.
        if (c.What == FakeCall::Execute || c.What == FakeCall::Prepare) out.push_back(c.Text);
    }
    return out;
}

void FakeProvider::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::string FakeProvider::Name() const {
    std::lock_guard lock(mutex_);
    return providerName_;
}

std::string FakeProvider::ShareKey(const std::string&) const {
    return {};
}

std::unique_ptr<IProviderSession> FakeProvider::Connect(const std::string& odbcConnectionString,
                                                        long, Errors& errors) {
    std::vector<Error> failure;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(FakeCall{FakeCall::Connect, odbcConnectionString, {}});
        // The swap empties the stored failure, so it hits one attempt and the next Connect
        // succeeds. The attempt itself is already logged either way.
        failure.swap(connectFailure_);
    }
    if (!failure.empty()) {
        for (const Error& e : failure) errors.Add(e);
        throw ComError::FromErrors(errors, "SQLDriverConnect failed.");
    }
    // shared_from_this needs a fake that is owned by a shared_ptr; for one on the stack it throws
    // std::bad_weak_ptr.
    return std::make_unique<FakeSession>(shared_from_this());
}

FakeResult FakeProvider::Reply(FakeCall call) {
    std::lock_guard lock(mutex_);
    // Text and kind are read before the call is moved into the log below.
    const std::string text = Upper(call.Text);
    // Switching auto-commit is logged but uses up no rule, whereas commits and rollbacks are
    // matched by their text.
    const bool matchable =
        call.What != FakeCall::AutoCommitOff && call.What != FakeCall::AutoCommitOn;
    calls_.push_back(std::move(call));
    if (!matchable) return {};
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (text.find(it->part) == std::string::npos) continue;
        // Copied before the rule may be erased, which would destroy the original.
        FakeResult reply = it->result;
        // With `times` 2 the count goes 2, 1, 0 and the rule is removed on its second use, letting
        // a later rule for the same text take over. A count that starts at 0 skips the decrement
        // and stays unlimited. Returning at once avoids using the erased iterator.
        if (it->remaining > 0 && --it->remaining == 0) rules_.erase(it);
        return reply;
    }
    return {};
}

}  // namespace tavo::ado
