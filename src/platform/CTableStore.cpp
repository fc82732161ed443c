/*
 * Shared base for data-access classes that run SQL over a borrowed connection and report failure
 * through a Boolean and one stored error text. A derived class sets the connection and settings
 * first, passes the reference checks, then does its work inside the guard, which turns exceptions
 * into that text. The statement helpers throw and don't catch, so they rely on that guard. The id
 * and row-holding helpers build on the settings object and on counted updates.
 */
#include "platform/CTableStore.h"

#include <utility>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "vb/RuntimeError.h"

namespace tavo {

void CTableStore::SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) {
    conn_ = std::move(Conn);
}

// Only the first name is tested, so the names must be prefixed together or not at all. With prefix
// "app_", "Users" and "Roles" become "app_Users" and "app_Roles"; a second call sees "app_" at the
// front and changes nothing.
void CTableStore::KeepSettings(CConfigSettings* Settings, std::span<std::string> tables) {
    settings_ = Settings;
    if (!settings_ || tables.empty()) return;
    const std::string prefix = settings_->DatabaseObjectPrefix();
    if (prefix.empty() || tables.front().compare(0, prefix.size(), prefix) == 0) return;
    for (std::string& table : tables) table = prefix + table;
}

bool CTableStore::CheckConnection() {
    if (!conn_) {
        lastErrorMessage_ = "The ADO Connection reference has not been set.";
        return false;
    }
    lastErrorMessage_.clear();
    return true;
}

bool CTableStore::CheckReferences() {
    if (!CheckConnection()) return false;
    if (settings_) return true;
    lastErrorMessage_ = "The Config Settings reference has not been set.";
    return false;
}

bool CTableStore::Fail(const std::exception& error) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
    // Exceptions of other types are wrapped under a fixed error number, so that the message
    // builder gets a run-time error either way.
    const vb::RuntimeError other(vb::ErrInvalidProcedureCall, error.what());
    lastErrorMessage_ = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other,
                                                      conn_ ? &conn_->Errors() : nullptr);
    return false;
}

bool CTableStore::Guarded(const std::function<bool()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return Fail(e);
    }
}

bool CTableStore::Tested() {
    if (!settings_) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
    if (conn_->Errors().Count() == 0) return true;
    // The copy fixes the records before the dialect is fetched, so the verdict rests on what the
    // preceding statement left.
    const ado::Errors records = conn_->Errors();
    const std::shared_ptr<IDBInfo> dbInfo = settings_->DBInfo();
    return !MAdoHelper::HasAdoErrors(dbInfo.get(), records);
}

bool CTableStore::TableExists(const std::string& table) {
    // Thrown outside the try, so a missing settings object reaches the caller instead of reading
    // as "no table".
    if (!settings_) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
    // A failure of the question, also a missing dialect, counts as no table.
    try {
        const std::shared_ptr<IDBInfo> dbInfo = settings_->DBInfo();
        return dbInfo && dbInfo->ObjectExists(table, EDBObjectTypes_Table);
    } catch (const std::exception&) {
        return false;
    }
}

bool CTableStore::TakeNextId(const MIdCounters::IdCounter& Counter, const std::string& LargestSql,
                             int32_t& Id) {
    // The settings object is used unchecked, so CheckReferences must have succeeded before. Its
    // error text is copied because callers read only this object's.
    if (settings_->TakeNextId(Counter, LargestSql, Id)) return true;
    lastErrorMessage_ = settings_->LastErrorMessage();
    return false;
}

bool CTableStore::KeepIdTaken(const MIdCounters::IdCounter& Counter, int32_t Id) {
    if (settings_->KeepIdTaken(Counter, Id)) return true;
    lastErrorMessage_ = settings_->LastErrorMessage();
    return false;
}

bool CTableStore::RowHeld(const std::string& Table, const std::string& KeyColumn, int32_t Id) {
    // Setting the key to itself changes no data, yet the matching row is locked and counted: for
    // id 7 the statement ends in "WHERE ReportID=7" when called through ReportHeld.
    return ExecuteCounting("UPDATE " + Table + " SET " + KeyColumn + "=" + KeyColumn + " WHERE " +
                           KeyColumn + "=" + std::to_string(Id)) != 0;
}

bool CTableStore::ReportHeld(const std::string& ReportTable, int32_t ReportID) {
    return RowHeld(ReportTable, "ReportID", ReportID);
}

bool CTableStore::RequireReport(const std::string& ReportTable, int32_t ReportID) {
    if (ReportHeld(ReportTable, ReportID)) return true;
    lastErrorMessage_ = "Report " + std::to_string(ReportID) + " does not exist.";
    return false;
}

void CTableStore::Execute(const std::string& sql) {
    conn_->Execute(sql, nullptr, ado::adCmdText | ado::adExecuteNoRecords);
}

long CTableStore::ExecuteCounting(const std::string& sql) {
    long affected = -1;
    conn_->Execute(sql, &affected, ado::adCmdText | ado::adExecuteNoRecords);
    return affected;
}

bool CTableStore::FillList(const std::string& sql, int columns,
                           const std::function<Row(ado::Recordset&)>& row, vb::Variant& ListRet,
                           long& ListCntRet) {
    ListRet = vb::Variant();
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    // The row bound 1 to 0 makes an array without rows, which is also what a query that fails at
    // once returns; without a connection the result stays Empty.
    vb::VariantArray list({{1, columns}, {1, 0}});
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = conn_->Execute(sql);
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // The record is converted before the array grows, so an exception here leaves no blank
            // last row. The callback must return at least `columns` values.
            Row values = row(*rs);
            list.RedimPreserve(++count);
            for (int c = 1; c <= columns; ++c) list.At(c, count) = std::move(values[c - 1]);
        }
        return true;
    });
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

}  // namespace tavo
