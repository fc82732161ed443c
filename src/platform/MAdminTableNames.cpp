/*
 * Turns a numeric table id into the names the administration code uses for that table: the
 * database name, the default-data file name and the display name. All of them come from one
 * constant array that is indexed directly by the id, so its rows must stay in the order of the ids
 * in EAdminTable. The id is range-checked before each access to the array, and an unknown id
 * yields an empty text instead of a read past its end.
 */
#include "platform/MAdminTableNames.h"

#include <array>
#include <string_view>

namespace tavo::MAdminTableNames {
namespace {

// The suffix is what follows "TAVO" in the database; an empty display marks an entry without a
// name for users. The views point at string literals, so they stay valid for the whole run.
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

}  // namespace

// Both ends are included. Id 0 and negative ids are refused here, which keeps the later cast to an
// unsigned index in range.
bool IsKnown(long tableId) {
    return tableId >= EAdminTable_First && tableId <= EAdminTable_Last;
}

// Id 8 has the suffix "ClientBudget" and gives "TAVOClientBudget".
std::string PhysicalName(long tableId) {
    if (!IsKnown(tableId)) return {};
    return "TAVO" + std::string(kTables[static_cast<std::size_t>(tableId)].suffix);
}

std::string InputFileName(long tableId) {
    if (!IsKnown(tableId)) return {};
    // Must come before the general rule: ids 29 and 30 have the same physical name, so without
    // this line both would read the same default-data file.
    if (tableId == EAdminTable_ReportReportingServices) return "TAVOReportReportingServices";
    return PhysicalName(tableId);
}

std::string DisplayName(long tableId) {
    if (!IsKnown(tableId)) return {};
    return std::string(kTables[static_cast<std::size_t>(tableId)].display);
}

// The list 8, 30, 7 gives "Client Budget, Client": id 30 has an empty display name and leaves no
// stray separator.
std::string Descriptive(const std::vector<long>& tableList) {
    std::string text;
    for (long id : tableList) {
        std::string name = DisplayName(id);
        if (name.empty()) continue;
        // Tests the text built so far, not the position in the list, so a skipped first id does
        // not put a comma in front.
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text.empty() ? "No tables" : text;
}

}  // namespace tavo::MAdminTableNames
