/*
 * Answers database session calls without a database. Operations that run something become a
 * FakeCall handed to the shared provider's Reply, and the FakeResult that comes back is turned
 * into a cursor, a row count, output values or an exception. Apart from the auto-commit switch,
 * they pass the reply through Report first, so a failing reply throws before a result is built or
 * a caller's output changes. Property reads skip Reply and take the provider's mutex themselves.
 * Timeouts have no effect here.
 */
#include "FakeSession.h"

#include "ComError.h"
#include "ConnectionString.h"
#include "Errors.h"
#include "MemoryCursor.h"
#include "Properties.h"

namespace tavo::ado {

namespace {
/// The prepared statement of a fake session: each array is one recorded call.
class FakeStatement : public IProviderStatement {
  public:
    FakeStatement(std::shared_ptr<FakeProvider> provider, std::string sql)
        : provider_(std::move(provider)), sql_(std::move(sql)) {}

    // Records one call per batch of at most `arraySize` rows: 5 rows with an `arraySize` of 2 give
    // calls of 2, 2 and 1 rows and return 5. `arraySize` must be above 0, or `start` would not
    // advance. A failing batch throws out of the loop, so later batches are not recorded and no
    // count is returned.
    long ExecuteArray(const std::vector<Row>& rows, std::size_t arraySize, long,
                      Errors& errors) override {
        long affected = 0;
        for (std::size_t start = 0; start < rows.size(); start += arraySize) {
            std::size_t end = std::min(rows.size(), start + arraySize);
            FakeCall call{FakeCall::ExecuteArray, sql_, {rows.begin() + start, rows.begin() + end}};
            FakeResult reply = provider_->Reply(std::move(call));
            FakeSession::Report(reply, "SQLExecute", errors);
            affected += static_cast<long>(end - start);
        }
        return affected;
    }

  private:
    std::shared_ptr<FakeProvider> provider_;
    std::string sql_;
};
}  // namespace

void FakeSession::Report(const FakeResult& reply, const std::string& what, Errors& errors) {
    // Records are copied before the failure test so that informational ones also reach the caller
    // of a successful call.
    for (const Error& e : reply.Records) errors.Add(e);
    if (!reply.Fails) return;
    // Gives the exception a record to be built from when the script supplied none. A failure
    // already in `errors` from an earlier call also suppresses this generic record.
    if (!errors.HasFailure())
        errors.Add(Error(DB_E_ERRORSINCOMMAND, what + " failed.", "TavoFake", "HY000", -1));
    throw ComError::FromErrors(errors, what + " failed.");
}

std::unique_ptr<IProviderCursor> FakeSession::Execute(const std::string& sql,
                                                      const std::vector<Parameter>& params, long,
                                                      long& rowsAffected, Errors& errors) {
    Row values;
    for (const Parameter& p : params) values.push_back(p.Value());
    FakeCall call{FakeCall::Execute, sql, {}};
    // Without parameters Values stays empty; ExecuteProcedure records one empty row in that case.
    if (!params.empty()) call.Values.push_back(std::move(values));
    FakeResult reply = provider_->Reply(std::move(call));
    Report(reply, "SQLExecDirect", errors);
    rowsAffected = reply.RecordsAffected;
    if (reply.Fields.empty()) return nullptr;
    // A reply with fields counts as a row-returning statement, so its RecordsAffected is replaced
    // by -1, the unknown count.
    rowsAffected = -1;
    return std::make_unique<MemoryCursor>(std::move(reply.Fields), reply.Rows);
}

std::unique_ptr<IProviderStatement> FakeSession::Prepare(const std::string& sql,
                                                         const std::vector<Parameter>&,
                                                         Errors& errors) {
    FakeResult reply = provider_->Reply(FakeCall{FakeCall::Prepare, sql, {}});
    Report(reply, "SQLPrepare", errors);
    // The statement shares ownership of the provider and so may outlive this session.
    return std::make_unique<FakeStatement>(provider_, sql);
}

void FakeSession::SetAutoCommit(bool autoCommit, Errors&) {
    provider_->Reply(
        FakeCall{autoCommit ? FakeCall::AutoCommitOn : FakeCall::AutoCommitOff, {}, {}});
}

void FakeSession::EndTransaction(bool commit, long, Errors& errors) {
    FakeResult reply = provider_->Reply(FakeCall{
        commit ? FakeCall::Commit : FakeCall::Rollback, commit ? "COMMIT" : "ROLLBACK", {}});
    Report(reply, "SQLEndTran", errors);
}

// Records the arguments as call text, such as SQLTables(NULL,dbo,Orders,NULL). An absent argument
// becomes NULL, while an empty string leaves nothing between the commas. Unlike Execute, this
// returns a cursor even when the reply has no fields.
std::unique_ptr<IProviderCursor> FakeSession::CatalogQuery(CatalogFunction function,
                                                           const std::vector<CatalogArgument>& args,
                                                           Errors& errors) {
    std::string text = std::string(CatalogFunctionName(function)) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ",";
        text += args[i] ? *args[i] : std::string("NULL");
    }
    text += ")";
    FakeResult reply = provider_->Reply(FakeCall{FakeCall::Catalog, text, {}});
    Report(reply, CatalogFunctionName(function), errors);
    return std::make_unique<MemoryCursor>(std::move(reply.Fields), reply.Rows);
}

std::string FakeSession::CurrentCatalog() {
    // Held until the text has been copied out, because `catalog` points into the provider's own
    // properties.
    std::lock_guard lock(provider_->mutex_);
    const Property* catalog = provider_->properties_.Find("Current Catalog");
    return catalog && catalog->Value().IsString() ? vb::CStr(catalog->Value()) : std::string();
}

std::unique_ptr<IProviderCursor> FakeSession::ExecuteProcedure(const std::string& callText,
                                                               std::vector<Parameter>& params,
                                                               long, Errors& errors) {
    Row values;
    for (const Parameter& p : params) values.push_back(p.Value());
    FakeResult reply = provider_->Reply(FakeCall{FakeCall::Procedure, callText, {values}});
    Report(reply, "SQLExecDirect", errors);
    for (Parameter& p : params) {
        if (p.Direction() != adParamOutput && p.Direction() != adParamInputOutput &&
            p.Direction() != adParamReturnValue)
            continue;
        // Starting from Null means an output the reply does not name cannot keep its input value.
        // If several outputs match the name, the last one wins.
        p.Value(vb::Variant::Null());
        for (const auto& [name, value] : reply.Outputs)
            if (EqualsNoCase(name, p.Name())) p.Value(value);
    }
    if (reply.Fields.empty()) return nullptr;
    return std::make_unique<MemoryCursor>(std::move(reply.Fields), reply.Rows);
}

void FakeSession::ReadProperties(Properties& properties) {
    std::lock_guard lock(provider_->mutex_);
    for (const Property& p : provider_->properties_) properties.Set(p.Name(), p.Value());
}

}  // namespace tavo::ado
