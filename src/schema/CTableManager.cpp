#include "schema/CTableManager.h"

#include <array>
#include <string_view>

#include "host/Host.h"
#include "platform/IDBInfo.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

struct TableName {
    std::string_view suffix;
    std::string_view display;
};

// Indexed by id; entry 0 is unused.
constexpr std::array<TableName, EAdminTable_Last + 1> kTables{{
    {"", ""},
    {"AuditClient", "AuditClient"},
    {"AuditClientContact", "AuditClientContact"},
    {"AuditClientContactNumber", "AuditClientContactNumber"},
    {"AuditRate", "AuditRate"},
    {"AuditTransaction", "AuditTransaction"},
    {"Calendar", "Calendar"},
    {"Client", "Client"},
    {"ClientBudget", "Client Budget"},
    {"ClientContact", "Client Contact"},
    {"ClientContactNumber", "Client Contact Number"},
    {"Config", "Configuration Information"},
    {"ConfigAccountLevel", "Configuration - Account Levels"},
    {"ConfigOptions", "Configuration Options"},
    {"CPUNormalization", "CPU Normalization"},
    {"Detail", "Detail"},
    {"Ident", "Identifiers"},
    {"DetailIdent", "Detail Identifiers"},
    {"Headline", "Headline"},
    {"InpSrcMachineList", "Input Source Machine List"},
    {"InpSrcCategory", "Input Source Category"},
    {"InpSrcCategorySource", "Input Source Source Mapping"},
    {"Language", "Language"},
    {"LoadTracking", "Load Tracking"},
    {"Rate", "Rate"},
    {"RateGroup", "Rate Group"},
    {"RateIdentifiers", "Rate Identifiers"},
    {"RateToRateGroup", "Rate To Rate Group"},
    {"RateShift", "Rate Shift"},
    {"Report", "Report"},
    {"Report", ""},  // ReportReportingServices: the same table as Report
    {"ReportGroup", "Report Group"},
    {"ReportStart", "Report Start"},
    {"ReportToReportGroup", "Report To Report Group"},
    {"ReportCustomFields", "Report Custom Fields"},
    {"ResourceUtilization", "Resource Utilization"},
    {"Summary", "Summary"},
    {"SummaryDaily", "Summary Daily"},
    {"SummaryToDetail", "Summary To Detail"},
    {"Transaction", "Transaction"},
    {"User", "User"},
    {"UserConfigOptions", "User Configuration Options"},
    {"UserFavorites", "User Favorites"},
    {"UserGroup", "User Group"},
    {"UserGroupConfigOptions", "User Group Configuration Options"},
    {"UserToUserGroup", "User To User Group"},
    {"UserGroupAccountCode", "User Group Account Code"},
    {"UserGroupReport", "User Group Report"},
    {"UserGroupAccountStructure", "User Group Account Structure"},
    {"ReportDistributionCycle", "Report Distribution Cycle"},
    {"ReportDistribution", "Report Distribution"},
    {"ReportDistributionParm", "Report Distribution Parameter"},
    {"ReportDistributionType", "Report Distribution Type"},
}};

bool Known(long id) {
    return id >= EAdminTable_First && id <= EAdminTable_Last;
}

constexpr std::size_t kMaxQuotedStatement = 80;

}  // namespace

std::string CTableManager::PhysicalName(long tableId) {
    if (!Known(tableId)) return {};
    return "TAVO" + std::string(kTables[static_cast<std::size_t>(tableId)].suffix);
}

std::string CTableManager::DisplayName(long tableId) {
    if (!Known(tableId)) return {};
    return std::string(kTables[static_cast<std::size_t>(tableId)].display);
}

std::string CTableManager::GetTableName(long tableId) const {
    if (!Known(tableId)) {
        host::MsgBox("Internal: GetTableName: Unknown table " + std::to_string(tableId),
                     host::vbCritical | host::vbOKOnly);
        return {};
    }
    return PhysicalName(tableId);
}

std::string CTableManager::GetInputFileName(long tableId) const {
    if (!Known(tableId)) {
        host::MsgBox("Internal: GetInputFileName: Unknown FileName " + std::to_string(tableId),
                     host::vbCritical | host::vbOKOnly);
        return {};
    }
    if (tableId == EAdminTable_ReportReportingServices) return "TAVOReportReportingServices";
    return PhysicalName(tableId);
}

std::string CTableManager::TableListDescriptive(const std::vector<long>& tableList) const {
    std::string text;
    for (long id : tableList) {
        std::string name = DisplayName(id);
        if (name.empty()) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text.empty() ? "No tables" : text;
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
