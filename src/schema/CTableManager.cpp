/*
 * Looks up names by table id, asks whether a table exists and puts together the text of the last
 * failure. The name lookups go to MAdminTableNames; GetTableName and GetInputFileName first test
 * the id and warn the user in a message box, while the static functions pass the id straight on.
 * LastErrorMessage combines lastError_, lastFunction_ and lastSql_, which the table operations
 * fill as they go, so it has to be read before the next operation clears them.
 */
#include "schema/CTableManager.h"

#include "host/Host.h"
#include "platform/IDBInfo.h"
#include "platform/MAdminTableNames.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

// Compared with the length vb::Utf8Length gives: a statement of exactly 80 is still quoted in the
// text, one of 81 goes to the clipboard.
constexpr std::size_t kMaxQuotedStatement = 80;

}  // namespace

std::string CTableManager::PhysicalName(long tableId) {
    return MAdminTableNames::PhysicalName(tableId);
}

std::string CTableManager::DisplayName(long tableId) {
    return MAdminTableNames::DisplayName(tableId);
}

std::string CTableManager::GetTableName(long tableId) const {
    if (!MAdminTableNames::IsKnown(tableId)) {
        host::MsgBox("Internal: GetTableName: Unknown table " + std::to_string(tableId),
                     host::vbCritical | host::vbOKOnly);
        return {};
    }
    return MAdminTableNames::PhysicalName(tableId);
}

std::string CTableManager::GetInputFileName(long tableId) const {
    if (!MAdminTableNames::IsKnown(tableId)) {
        host::MsgBox("Internal: GetInputFileName: Unknown FileName " + std::to_string(tableId),
                     host::vbCritical | host::vbOKOnly);
        return {};
    }
    return MAdminTableNames::InputFileName(tableId);
}

std::string CTableManager::TableListDescriptive(const std::vector<long>& tableList) const {
    return MAdminTableNames::Descriptive(tableList);
}

std::string CTableManager::LastErrorMessage() const {
    if (lastError_.empty()) return {};
    std::string text = lastError_ + "\r\n\r\n";
    if (!lastFunction_.empty()) text += "Last Function: " + lastFunction_ + "\r\n\r\n";
    if (lastSql_.empty()) return text;
    if (vb::Utf8Length(lastSql_) <= kMaxQuotedStatement) {
        text += "Last SQL Statement: '" + lastSql_ + "'\r\n\r\n";
        return text;
    }
    auto& clipboard = host::ClipboardService();
    clipboard.Clear();
    clipboard.SetText(lastSql_);
    text += "Last SQL Statement: Copied to Windows Clipboard\r\n";
    return text;
}

bool CTableManager::TableExists(const std::string& TableName) {
    bool exists = false;
    try {
        const std::shared_ptr<IDBInfo> db = Dialect();
        // Thrown inside the try so that a missing dialect ends like a failed query: False with a
        // text in lastError_.
        if (!db) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
        exists = db->ObjectExists(TableName, EDBObjectTypes_Table);
    } catch (const std::exception& e) {
        lastError_ = ErrorText(e);
        exists = false;
    }
    lastFunction_ = "Table Manager - TableExists - Exit";
    return exists;
}

}  // namespace tavo
