/*
 * Keeps report distribution cycles, the requests inside a cycle and the parameter values of a
 * request in database tables, and works out which parameters a report offers for a request. The
 * connection and the settings must be set before the writes. Statements run inside Guarded, and
 * refusals go through lastErrorMessage_, which some members read back to tell "not found" from
 * "failed". Adding or changing a request or a parameter value first holds the cycle's row in a
 * transaction, so the cycle cannot vanish halfway. ListParameters joins both sides: the report's
 * definition file names the parameters and the tables supply their values.
 */
#include "reports/CTableReportDistribution.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <vector>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "reports/CTableReport.h"
#include "reports/MReportFormatter.h"
#include "reports/MReportRows.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

namespace fs = std::filesystem;
using MSqlText::Literal;
using Row = std::vector<vb::Variant>;
using MReportRows::IsBlank;
using MReportRows::Number;
using MReportRows::Trimmed;
using MReportRows::Untrimmed;

// The recordset must stand on a row: with an empty result the read raises, and the callers rely on
// that to notice a missing row.
int32_t WholeNumber(ado::Recordset& rs, const char* name) {
    return vb::CLng(MAdoHelper::GetFieldValue(rs.Fields(name)));
}

std::string Upper(std::string text) {
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which a plain char holding a non-ASCII byte can have. The change is made byte by byte, so it
    // suits the plain English words and parameter names it is compared with.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// True for a single or a double quote at any place: "Month's end" is refused as a cycle name,
// "Month end" is not. This is a rule about names only; other texts may hold quotes and go through
// Literal.
bool HoldsQuote(const std::string& text) {
    return text.find_first_of("'\"") != std::string::npos;
}

/// The value of a request's user or group column: NULL for a blank id.
std::string IdOrNull(const std::string& id) {
    // A blank id must become NULL and not '', because GetReportDistributionList tells user
    // requests from group requests by IS NOT NULL. An empty text stored here would list the
    // request a second time with no name beside it.
    return IsBlank(id) ? "NULL" : Literal(id);
}

/// Whether the web site offers a parameter: the custom or standard control
/// or the show marker exists and the no-show marker does not. A name that
/// would leave the controls folder has no control files.
bool OfferedByTheWebSite(const fs::path& controls, const std::string& name) {
    // Checked before any path is built from the name. The marker files are made from the same name
    // with another extension, so this one test stands for them too.
    if (!MReportFormatter::StaysInItsFolder("PARAM" + name + ".ascx")) return false;
    const auto exists = [&](std::initializer_list<std::string> names) {
        return !MReportFormatter::FindCaseless(controls, names).empty();
    };
    // For a parameter named REGION this looks for PARAMREGION.ascx under CUSTOM, then under
    // STANDARD, then for PARAMREGION.txt under PlaceHolders/Show, and stops at the first one
    // found.
    const bool control = exists({"CUSTOM", "PARAM" + name + ".ascx"}) ||
                         exists({"STANDARD", "PARAM" + name + ".ascx"}) ||
                         exists({"PlaceHolders", "Show", "PARAM" + name + ".txt"});
    return control && !exists({"PlaceHolders", "NoShow", "PARAM" + name + ".txt"});
}

}  // namespace

CTableReportDistribution::CTableReportDistribution() {
    const CTableManager registry;
    // The id at position i gives the name kept in tables_[i], and the rest of the code reads
    // tables_ by the Table enumerators, so this list must stay in the enumerators' order. Swapping
    // two ids would still compile and send statements to the wrong table. A missing id would
    // compile as well and be looked up as 0.
    constexpr std::array<long, TableCount> ids{
        EAdminTable_Report, EAdminTable_ReportDistribution, EAdminTable_ReportDistributionCycle,
        EAdminTable_ReportDistributionParm, EAdminTable_ReportDistributionType};
    for (std::size_t i = 0; i < ids.size(); ++i) tables_[i] = registry.GetTableName(ids[i]);
}

void CTableReportDistribution::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, tables_);
}

// The result is false without exception, so a member can refuse with a single return statement.
// CycleRefused, whose true means "refused", negates it.
bool CTableReportDistribution::Refuse(const std::string& message) {
    lastErrorMessage_ = message;
    return false;
}

// Success is what Tested reports after the statement ran; how many rows the statement touched is
// not looked at. Members that must know whether a row was there hold the row first or use the
// count from CChangedColumns::Write.
bool CTableReportDistribution::ExecuteTested(const std::string& sql) {
    Execute(sql);
    return Tested();
}

// ---- Lists ------------------------------------------------------------------------

bool CTableReportDistribution::GetReportDistributionCycleList(vb::Variant& ListRet,
                                                              long& ListCntRet) {
    // The order of the texts in Row decides the column each one gets in the list, and the 3 passed
    // to FillList matches their number; change them together.
    return FillList(
        "SELECT * FROM " + tables_[ReportDistributionCycle] + " ORDER BY ReportCycleID", 3,
        [](ado::Recordset& rs) {
            return Row{Trimmed(rs, "ReportCycleID"), Trimmed(rs, "ReportCycleName"),
                       Trimmed(rs, "ReportCycleDescription")};
        },
        ListRet, ListCntRet);
}

bool CTableReportDistribution::GetReportDistributionList(int32_t ReportCycleID,
                                                         vb::Variant& ListRet, long& ListCntRet) {
    // Emptied before the checks, so a call that is refused does not leave the list of an earlier
    // call with the caller.
    ListRet = vb::Variant();
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    // Needed here because settings_ is dereferenced just below to get the dialect's concatenation
    // operator; the other two lists build their SQL without the settings.
    if (settings_ == nullptr) return Refuse("The Config Settings reference has not been set.");
    const std::string concat = settings_->DBInfo()->FunctionConcat();
    const std::string& distribution = tables_[ReportDistribution];
    const std::string& report = tables_[Report];
    // The inner join leaves out a request whose report is no longer in the catalogue. ReportID
    // stands in both tables and so has to carry its table name, as the columns in the title do.
    const std::string join = " FROM " + distribution + " INNER JOIN " + report + " ON " +
                             distribution + ".ReportID = " + report + ".ReportID";
    const std::string title =
        "(" + report + ".ReportFile " + concat + " ' - ' " + concat + " " + report + ".ReportName)";
    const std::string cycle = Number(ReportCycleID);
    // One half lists requests by user, the other by group, with the id in the same second column.
    // A request 7 holding both user U1 and group G1 gives two rows, (7, U1, title) and (7, G1,
    // title). UNION drops rows that are equal in all three columns, so the same text in both ids
    // gives one row.
    const std::string sql = "SELECT RequestID, " + distribution + ".UserID, " + title + join +
                            " WHERE " + distribution +
                            ".UserID IS NOT NULL AND ReportCycleID = " + cycle +
                            " UNION SELECT RequestID, GroupID, " + title + join + " WHERE " +
                            distribution + ".GroupID IS NOT NULL AND ReportCycleID = " + cycle;
    return FillList(
        sql, 3,
        [](ado::Recordset& rs) {
            Row row;
            // Read by position, from 0, because the second column is UserID in one half of the
            // union and GroupID in the other, and the title expression has no name of its own.
            for (long c = 0; c < 3; ++c)
                row.push_back(vb::Trim(vb::CStr(MAdoHelper::GetFieldValue(rs.Fields(c)))));
            return row;
        },
        ListRet, ListCntRet);
}

bool CTableReportDistribution::GetReportDistributionTypes(vb::Variant& ListRet, long& ListCntRet) {
    // No order is asked for, so the rows come as the database returns them. The third column is
    // filled with an empty text to give this list three columns like the other two.
    return FillList(
        "SELECT * FROM " + tables_[ReportDistributionType], 3,
        [](ado::Recordset& rs) {
            return Row{Trimmed(rs, "TypeID"), Trimmed(rs, "TypeValue"), std::string()};
        },
        ListRet, ListCntRet);
}

// The cycle argument has no influence on the number. The result of Guarded is dropped, since next
// stays 0 unless a number was taken: a caller must read 0 as failure and find the reason in
// lastErrorMessage_.
int32_t CTableReportDistribution::GetNextRequestID(int32_t /*ReportCycleID*/) {
    if (!CheckConnection()) return 0;
    int32_t next = 0;
    if (!settings_) {
        Refuse("The Config Settings reference has not been set.");
        return 0;
    }
    // Request numbers come from one counter over every cycle: a number
    // another administrator's request had, removed meanwhile, never names a
    // new request that a window showing the old one would reach.
    Guarded([&] {
        return TakeNextId(MIdCounters::Request,
                          "SELECT Max(RequestID) FROM " + tables_[ReportDistribution], next);
    });
    return next;
}

// ---- Cycles -----------------------------------------------------------------------

bool CTableReportDistribution::ReportCycleNameExists(const std::string& ReportCycleName) {
    // False has two meanings: no cycle has the name, or the look-up failed. A caller that goes on
    // to write must also see that lastErrorMessage_ is empty, as AddReportCycle does. Whether
    // letter case counts is left to the database's own text comparison.
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT ReportCycleName FROM " + tables_[ReportDistributionCycle] +
                                 " WHERE ReportCycleName = " + Literal(ReportCycleName));
        return !rs->Eof();
    });
}

bool CTableReportDistribution::AddReportCycle(const std::string& ReportCycleName,
                                              int32_t& ReportCycleIDRet) {
    if (!CheckReferences()) return false;
    if (IsBlank(ReportCycleName)) return Refuse("The ReportCycle Name field cannot be blank.");
    const std::string name = vb::Left(ReportCycleName, MaxReportCycleNameLength);
    if (ReportCycleNameExists(ReportCycleName))
        return Refuse("The Report Cycle name already exists.");
    if (HoldsQuote(ReportCycleName))
        return Refuse("The Report Cycle name can not have Single or Double quotes.");
    // ReportCycleNameExists also returns false when its query failed. The text it left behind is
    // the only sign of that, and without this line a cycle could be added although its name was
    // never compared.
    if (!lastErrorMessage_.empty()) return false;
    return Guarded([&] {
        // The id is taken only after all the refusals above, so a refused name uses up no number.
        if (!TakeNextId(MIdCounters::ReportCycle,
                        "SELECT MAX(ReportCycleID) AS LastReportCycleID FROM " +
                            tables_[ReportDistributionCycle],
                        ReportCycleIDRet))
            return false;
        // A new cycle starts with an empty description and LinkType 1. CycleRefused asks for URLs
        // only with LinkType 2, so the cycle can be saved without any until that type is chosen.
        return ExecuteTested("INSERT INTO " + tables_[ReportDistributionCycle] +
                             " (ReportCycleID, ReportCycleName, ReportCycleDescription, "
                             "LinkType) VALUES (" +
                             Number(ReportCycleIDRet) + ", " + Literal(name) + ", '', 1)");
    });
}

bool CTableReportDistribution::GetReportCycle(
    int32_t ReportCycleID, std::string& ReportCycleName, std::string& ReportCycleDescription,
    std::string& EmailFromAddress, std::string& EmailSubject, std::string& EmailText,
    std::string& WebSiteTAVO, std::string& WebSiteReports, int32_t& LinkType,
    std::string& MailServer, int32_t& UserSelectable, std::string& EmailAdminAddress) {
    if (!CheckConnection()) return false;
    if (ReportCycleID <= 0) return Refuse("ReportCycle ID was not specified");
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[ReportDistributionCycle] +
                                 " WHERE ReportCycleID = " + Number(ReportCycleID));
        // Read every column before any output changes: a missing row raises.
        std::string name = Untrimmed(*rs, "ReportCycleName");
        std::string description = Untrimmed(*rs, "ReportCycleDescription");
        std::string from = Untrimmed(*rs, "EmailFromAddress");
        std::string subject = Untrimmed(*rs, "EmailSubject");
        std::string text = Untrimmed(*rs, "EmailText");
        std::string tavo = Untrimmed(*rs, "WebSiteTAVO");
        std::string reports = Untrimmed(*rs, "WebSiteReports");
        const int32_t link = WholeNumber(*rs, "LinkType");
        std::string server = Untrimmed(*rs, "MailServer");
        const int32_t selectable = WholeNumber(*rs, "UserSelectable");
        // This is the last read that can raise, so it may go straight into the output. Reading a
        // further column below this line would break the rule that a failed call leaves all
        // outputs as they were; put new reads above it.
        EmailAdminAddress = Untrimmed(*rs, "EmailAdminAddress");
        ReportCycleName = std::move(name);
        ReportCycleDescription = std::move(description);
        EmailFromAddress = std::move(from);
        EmailSubject = std::move(subject);
        EmailText = std::move(text);
        WebSiteTAVO = std::move(tavo);
        WebSiteReports = std::move(reports);
        LinkType = link;
        MailServer = std::move(server);
        UserSelectable = selectable;
        return true;
    });
}

// An empty result can mean a refused id, a missing cycle, a failed query or a stored name that is
// empty; lastErrorMessage_ tells a failure from an empty name.
std::string CTableReportDistribution::GetReportCycleName(int32_t ReportCycleID) {
    if (!CheckConnection()) return {};
    if (ReportCycleID <= 0) {
        Refuse("ReportCycle ID was not specified");
        return {};
    }
    std::string name;
    Guarded([&] {
        auto rs = conn_->Execute("SELECT ReportCycleName FROM " + tables_[ReportDistributionCycle] +
                                 " WHERE ReportCycleID = " + Number(ReportCycleID));
        // Reading from an empty result raises, which ends the lambda with name still empty.
        name = Untrimmed(*rs, "ReportCycleName");
        return true;
    });
    return name;
}

// The checks shared by both cycle updates; true means refused, with the reason in
// lastErrorMessage_. It may query the database and does no error handling itself, so it has to be
// called inside Guarded, as both callers do.
bool CTableReportDistribution::CycleRefused(int32_t ReportCycleID,
                                            const std::string& ReportCycleName, int32_t LinkType,
                                            const std::string& WebSiteTAVO,
                                            const std::string& WebSiteReports) {
    if (ReportCycleID <= 0) return !Refuse("ReportCycle ID was not specified");
    if (IsBlank(ReportCycleName)) return !Refuse("The ReportCycleName field cannot be blank.");
    if (HoldsQuote(ReportCycleName))
        return !Refuse("The Report Cycle name can not have Single or Double quotes.");
    // The URLs matter only for LinkType 2, and then only as far as the cycle's stored requests
    // need them. A cycle without requests yields no rows below, so it passes with both URLs blank.
    if (LinkType != 2) return false;
    const std::string& cycle = tables_[ReportDistributionCycle];
    const std::string& distribution = tables_[ReportDistribution];
    auto rs = conn_->Execute("SELECT TypeValue as ReportDistributionType FROM " + cycle +
                             " INNER JOIN " + distribution + " ON " + cycle +
                             ".ReportCycleID = " + distribution + ".ReportCycleID INNER JOIN " +
                             tables_[ReportDistributionType] + " ON ReportFormat = TypeID WHERE " +
                             cycle + ".ReportCycleID = " + Number(ReportCycleID));
    // One row comes per request, and the first one whose type lacks its URL decides the refusal. A
    // type stored as "Link to File" becomes "LINK TO FILE" and needs WebSiteReports; one
    // containing "Link to Web Site" needs WebSiteTAVO. Types with none of the three phrases ask
    // for nothing.
    for (; !rs->Eof(); rs->MoveNext()) {
        const std::string type = Upper(Untrimmed(*rs, "ReportDistributionType"));
        const bool linksToReport = type.find("LINK TO REPORT") != std::string::npos ||
                                   type.find("LINK TO FILE") != std::string::npos;
        if (linksToReport && IsBlank(WebSiteReports))
            return !Refuse("The Reports URL field cannot be blank.");
        if (type.find("LINK TO WEB SITE") != std::string::npos && IsBlank(WebSiteTAVO))
            return !Refuse("The TAVO Server URL field cannot be blank.");
    }
    return false;
}

// Call this inside an open transaction, before writing rows that name the cycle: the hold on the
// row is what makes a removal of the cycle in another program wait. The callers take the cycle
// first and look at the report second; keep that order in new writes, as the removals begin with
// the cycle's row too.
bool CTableReportDistribution::CycleHeld(int32_t ReportCycleID) {
    if (RowHeld(tables_[ReportDistributionCycle], "ReportCycleID", ReportCycleID)) return true;
    return Refuse("Report cycle " + Number(ReportCycleID) + " no longer exists.");
}

// Writes all the columns, whatever they held before, so values another user saved since the caller
// read the cycle are replaced. UpdateReportCycleChanges is the variant that leaves untouched
// columns alone.
bool CTableReportDistribution::UpdateReportCycle(
    int32_t ReportCycleID, const std::string& ReportCycleName,
    const std::string& ReportCycleDescription, const std::string& EmailFromAddress,
    const std::string& EmailSubject, const std::string& EmailText, const std::string& WebSiteTAVO,
    const std::string& WebSiteReports, int32_t LinkType, const std::string& MailServer,
    int32_t UserSelectable, const std::string& EmailAdminAddress) {
    if (!CheckReferences()) return false;
    const std::string id = Number(ReportCycleID);
    return Guarded([&] {
        if (CycleRefused(ReportCycleID, ReportCycleName, LinkType, WebSiteTAVO, WebSiteReports))
            return false;
        return ExecuteTested(
            "UPDATE " + tables_[ReportDistributionCycle] +
            " SET ReportCycleName = " + Literal(ReportCycleName) + ", ReportCycleDescription = " +
            Literal(ReportCycleDescription) + ", EmailFromAddress = " + Literal(EmailFromAddress) +
            ", EmailSubject = " + Literal(EmailSubject) + ", EmailText = " + Literal(EmailText) +
            ", WebSiteTAVO = " + Literal(WebSiteTAVO) +
            ", WebSiteReports = " + Literal(WebSiteReports) + ", LinkType = " + Number(LinkType) +
            ", MailServer = " + Literal(MailServer) +
            ", UserSelectable = " + Number(UserSelectable) +
            ", EmailAdminAddress = " + Literal(EmailAdminAddress) + " WHERE ReportCycleID = " + id);
    });
}

bool CTableReportDistribution::UpdateReportCycleChanges(int32_t ReportCycleID,
                                                        const ReportCycleValues& Read,
                                                        const ReportCycleValues& Values) {
    if (!CheckReferences()) return false;
    // Set inside the lambda and looked at after Guarded has returned, so that a vanished row gets
    // its own message while other failures keep theirs.
    bool gone = false;
    const bool done = Guarded([&] {
        if (CycleRefused(ReportCycleID, Values.Name, Values.LinkType, Values.WebSiteTAVO,
                         Values.WebSiteReports))
            return false;
        CChangedColumns changes;
        // Pairs each column with the value as read and the value to store. The pointers refer to
        // the caller's two structures, which outlive the lambda. A new text column needs a line
        // here, or a change to it is never written.
        const std::pair<const char*, std::pair<const std::string*, const std::string*>> texts[] = {
            {"ReportCycleName", {&Read.Name, &Values.Name}},
            {"ReportCycleDescription", {&Read.Description, &Values.Description}},
            {"EmailFromAddress", {&Read.EmailFromAddress, &Values.EmailFromAddress}},
            {"EmailSubject", {&Read.EmailSubject, &Values.EmailSubject}},
            {"EmailText", {&Read.EmailText, &Values.EmailText}},
            {"WebSiteTAVO", {&Read.WebSiteTAVO, &Values.WebSiteTAVO}},
            {"WebSiteReports", {&Read.WebSiteReports, &Values.WebSiteReports}},
            {"MailServer", {&Read.MailServer, &Values.MailServer}},
            {"EmailAdminAddress", {&Read.EmailAdminAddress, &Values.EmailAdminAddress}}};
        // Both sides are compared in the form they take in SQL. If Read.Name and Values.Name are
        // both "Daily", the name stays out of the update, and a name another user stored meanwhile
        // survives.
        for (const auto& [column, values] : texts)
            changes.Compare(column, Literal(*values.first), Literal(*values.second));
        changes.Compare("LinkType", Number(Read.LinkType), Number(Values.LinkType));
        changes.Compare("UserSelectable", Number(Read.UserSelectable),
                        Number(Values.UserSelectable));
        gone = changes.Write(*conn_, tables_[ReportDistributionCycle],
                             "ReportCycleID = " + Number(ReportCycleID)) == 0;
        // A missing row yields false here without a message; the text is set after Guarded.
        return !gone && Tested();
    });
    if (gone) return Refuse("Report cycle " + Number(ReportCycleID) + " no longer exists.");
    return done;
}

bool CTableReportDistribution::RemoveReportCycle(int32_t ReportCycleID) {
    if (!CheckReferences()) return false;
    // Only 0 counts as not given. A negative number goes through to the deletes, unlike in the
    // members that add or change rows, which refuse everything below 1.
    if (ReportCycleID == 0) return Refuse("The ReportCycleID was not specified.");
    const std::string where = " WHERE ReportCycleID = " + Number(ReportCycleID);
    return Guarded([&] {
        // The id is kept taken first, so that no later cycle gets it.
        if (!KeepIdTaken(MIdCounters::ReportCycle, ReportCycleID)) return false;
        ado::Transaction tx(*conn_);
        // The cycle's row is held before its requests are removed: a request
        // or parameter written for the cycle in another program has then
        // either ended and is removed here, or waits and finds the cycle gone.
        // A cycle that is not stored still removes what names its number.
        RowHeld(tables_[ReportDistributionCycle], "ReportCycleID", ReportCycleID);
        // One condition serves all three tables, as each has a ReportCycleID column. The cycle's
        // own row goes last, after the rows that name it. If a delete fails, the return comes
        // before the commit, so none of the three removals is committed.
        for (const Table table :
             {ReportDistribution, ReportDistributionParm, ReportDistributionCycle}) {
            if (!ExecuteTested("DELETE FROM " + tables_[table] + where)) return false;
        }
        tx.commit();
        // Asked again after the commit, so that an error the commit itself left on the connection
        // also makes the removal fail.
        return Tested();
    });
}

// ---- Requests ---------------------------------------------------------------------

bool CTableReportDistribution::GetReportDistribution(int32_t ReportCycleID, int32_t RequestID,
                                                     std::string& UserId, std::string& GroupID,
                                                     int32_t& ReportID, int32_t& ReportFormat) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[ReportDistribution] +
                                 " WHERE ReportCycleID = " + Number(ReportCycleID) +
                                 " AND RequestID = " + Number(RequestID));
        // Group ids are stored trimmed; a fixed-width column pads them on
        // reading. A user id is handed on as the column holds it: one stored
        // with blanks before ids were trimmed names a user of its own.
        std::string user = Untrimmed(*rs, "UserID");
        std::string group = Trimmed(*rs, "GroupID");
        const int32_t report = WholeNumber(*rs, "ReportID");
        // As the last read that can raise, this one fills its output directly. For a request that
        // is not stored the first read above raises, and all four outputs keep their values.
        ReportFormat = WholeNumber(*rs, "ReportFormat");
        UserId = std::move(user);
        GroupID = std::move(group);
        ReportID = report;
        return true;
    });
}

bool CTableReportDistribution::AddReportDistribution(int32_t ReportCycleID, int32_t RequestID,
                                                     const RequestValues& Values) {
    if (!CheckReferences()) return false;
    if (ReportCycleID <= 0) return Refuse("Report Cycle ID was not specified");
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        if (!CycleHeld(ReportCycleID)) return false;
        if (!RequireReport(tables_[Report], Values.ReportID)) return false;
        // Looked up while the cycle's row is held, so two programs adding the same number to one
        // cycle run one after the other and the second finds the first one's row.
        // UpdateReportDistribution differs on this point: it overwrites a stored request instead
        // of refusing.
        auto rs = conn_->Execute("SELECT RequestID FROM " + tables_[ReportDistribution] +
                                 " WHERE ReportCycleID = " + Number(ReportCycleID) +
                                 " AND RequestID = " + Number(RequestID));
        if (!rs->Eof())
            return Refuse("Request " + Number(RequestID) + " of report cycle " +
                          Number(ReportCycleID) + " already exists.");
        if (!ExecuteTested("INSERT INTO " + tables_[ReportDistribution] +
                           " (UserID, GroupID, ReportID, ReportFormat, ReportCycleID, "
                           "RequestID) VALUES (" +
                           IdOrNull(Values.UserId) + ", " + IdOrNull(Values.GroupID) + ", " +
                           Number(Values.ReportID) + ", " + Number(Values.ReportFormat) + ", " +
                           Number(ReportCycleID) + ", " + Number(RequestID) + ")"))
            return false;
        tx.commit();
        return true;
    });
}

bool CTableReportDistribution::UpdateReportDistributionChanges(int32_t ReportCycleID,
                                                               int32_t RequestID,
                                                               const RequestValues& Read,
                                                               const RequestValues& Values) {
    if (!CheckReferences()) return false;
    if (ReportCycleID <= 0) return Refuse("Report Cycle ID was not specified");
    bool gone = false;
    const bool done = Guarded([&] {
        ado::Transaction tx(*conn_);
        // Holds the cycle although the request row already exists, so that a removal of the whole
        // cycle cannot run between the check and the update.
        if (!CycleHeld(ReportCycleID)) return false;
        // A report chosen anew may have been removed since the window listed it.
        if (Values.ReportID != Read.ReportID && !RequireReport(tables_[Report], Values.ReportID))
            return false;
        CChangedColumns changes;
        // Ids are compared after blanks have become NULL: "" as read and "  " as entered both turn
        // into NULL and count as unchanged, while "U1" changed to "" writes NULL.
        changes.Compare("UserID", IdOrNull(Read.UserId), IdOrNull(Values.UserId));
        changes.Compare("GroupID", IdOrNull(Read.GroupID), IdOrNull(Values.GroupID));
        changes.Compare("ReportID", Number(Read.ReportID), Number(Values.ReportID));
        changes.Compare("ReportFormat", Number(Read.ReportFormat), Number(Values.ReportFormat));
        gone = changes.Write(*conn_, tables_[ReportDistribution],
                             "ReportCycleID = " + Number(ReportCycleID) +
                                 " AND RequestID = " + Number(RequestID)) == 0;
        // Both cases leave before the commit. The message for a missing request is set further
        // down, once the transaction object has gone out of scope.
        if (gone || !Tested()) return false;
        tx.commit();
        return true;
    });
    if (gone)
        return Refuse("Request " + Number(RequestID) + " of report cycle " + Number(ReportCycleID) +
                      " no longer exists.");
    return done;
}

bool CTableReportDistribution::UpdateReportDistribution(int32_t ReportCycleID, int32_t RequestID,
                                                        const std::string& UserId,
                                                        const std::string& GroupID,
                                                        int32_t ReportID, int32_t ReportFormat) {
    if (!CheckReferences()) return false;
    if (ReportCycleID <= 0) return Refuse("Report Cycle ID was not specified");
    return Guarded([&] {
        // The ids are turned into SQL before the transaction opens, so an error raised while
        // quoting them ends the call with no transaction begun.
        const std::string user = IdOrNull(UserId);
        const std::string group = IdOrNull(GroupID);
        const std::string where = " WHERE ReportCycleID = " + Number(ReportCycleID) +
                                  " AND RequestID = " + Number(RequestID);
        ado::Transaction tx(*conn_);
        if (!CycleHeld(ReportCycleID)) return false;
        if (!RequireReport(tables_[Report], ReportID)) return false;
        auto rs = conn_->Execute("SELECT * FROM " + tables_[ReportDistribution] + where);
        // Adds the request or overwrites it, depending on whether the number is stored in the
        // cycle: the first call for request 5 of cycle 2 inserts it, a second call updates that
        // row. The held cycle row keeps another such write from slipping in between the look-up
        // and the statement.
        const bool written =
            rs->Eof()
                ? ExecuteTested("INSERT INTO " + tables_[ReportDistribution] +
                                " (UserID, GroupID, ReportID, ReportFormat, ReportCycleID, "
                                "RequestID) VALUES (" +
                                user + ", " + group + ", " + Number(ReportID) + ", " +
                                Number(ReportFormat) + ", " + Number(ReportCycleID) + ", " +
                                Number(RequestID) + ")")
                : ExecuteTested("UPDATE " + tables_[ReportDistribution] + " SET UserID = " + user +
                                ", GroupID = " + group + ", ReportID = " + Number(ReportID) +
                                ", ReportFormat = " + Number(ReportFormat) + where);
        if (!written) return false;
        tx.commit();
        return true;
    });
}

bool CTableReportDistribution::RemoveReportDistribution(int32_t ReportCycleID, int32_t RequestID) {
    if (!CheckReferences()) return false;
    if (ReportCycleID == 0) return Refuse("The ReportCycleID was not specified.");
    const std::string where =
        " WHERE ReportCycleID = " + Number(ReportCycleID) + " AND RequestID = " + Number(RequestID);
    return Guarded([&] {
        // The number is kept taken first, so that no later request gets it.
        if (!KeepIdTaken(MIdCounters::Request, RequestID)) return false;
        ado::Transaction tx(*conn_);
        // The cycle's row is held first, as the cycle's removal holds it before
        // it removes requests and parameters: the two removals never hold a row
        // the other waits for, and one waits for the other. A request whose
        // cycle is not stored is still removed.
        RowHeld(tables_[ReportDistributionCycle], "ReportCycleID", ReportCycleID);
        // The condition names no report, so parameter values kept for any report under this
        // request go too, including those of a report the request named earlier.
        // RemoveReportDistParms is the narrower removal, for one report.
        if (!ExecuteTested("DELETE FROM " + tables_[ReportDistributionParm] + where)) return false;
        if (!ExecuteTested("DELETE FROM " + tables_[ReportDistribution] + where)) return false;
        tx.commit();
        return Tested();
    });
}

// ---- Parameters -------------------------------------------------------------------

bool CTableReportDistribution::GetReportDistributionParmValue(int32_t ReportCycleID,
                                                              int32_t RequestID, int32_t ReportID,
                                                              const std::string& ParmName,
                                                              std::string& ParmValue) {
    // Cleared first, so a caller never takes an earlier value for this parameter's.
    ParmValue.clear();
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[ReportDistributionParm] +
                                 " WHERE ReportCycleID = " + Number(ReportCycleID) +
                                 " AND RequestID = " + Number(RequestID) + " AND ReportID = " +
                                 Number(ReportID) + " AND ParmName = " + Literal(ParmName));
        // No stored row ends with false and no message, while a failed query ends with false and a
        // message; ListParameters depends on this difference. A row that holds an empty value
        // returns true with "".
        if (rs->Eof()) return false;
        ParmValue = Untrimmed(*rs, "ParmValue");
        return true;
    });
}

bool CTableReportDistribution::UpdateReportParameters(int32_t ReportCycleID, int32_t RequestID,
                                                      int32_t ReportID, const std::string& ParmName,
                                                      const std::string& ParmValue) {
    if (!CheckReferences()) return false;
    if (ReportCycleID <= 0) return Refuse("Report Cycle ID was not specified");
    return Guarded([&] {
        const std::string name = Literal(ParmName);
        const std::string value = Literal(ParmValue);
        ado::Transaction tx(*conn_);
        if (!CycleHeld(ReportCycleID)) return false;
        if (!RequireReport(tables_[Report], ReportID)) return false;
        // Deleting and inserting replaces the value whether or not one was stored, and leaves one
        // row for the name even if there were several. Both statements are in one transaction, so
        // if the insert fails the removal of the old value is not committed.
        if (!ExecuteTested("DELETE FROM " + tables_[ReportDistributionParm] +
                           " WHERE ReportCycleID = " + Number(ReportCycleID) +
                           " AND RequestID = " + Number(RequestID) +
                           " AND ReportID = " + Number(ReportID) + " AND ParmName = " + name))
            return Refuse("Delete failed for request: " + Number(RequestID));
        if (!ExecuteTested("INSERT INTO " + tables_[ReportDistributionParm] +
                           " (ReportCycleID, RequestID, ReportID, ParmName, ParmValue) VALUES (" +
                           Number(ReportCycleID) + ", " + Number(RequestID) + ", " +
                           Number(ReportID) + ", " + name + ", " + value + ")"))
            return false;
        tx.commit();
        return Tested();
    });
}

bool CTableReportDistribution::RemoveReportDistParms(int32_t ReportCycleID, int32_t RequestID,
                                                     int32_t ReportID) {
    if (!CheckReferences()) return false;
    if (ReportCycleID == 0) return Refuse("The ReportCycleID was not specified.");
    return Guarded([&] {
        // A single statement, so no transaction is opened. The cycle is not held either, which
        // lets the values be removed even when the cycle is no longer stored. The request's own
        // row stays.
        return ExecuteTested("DELETE FROM " + tables_[ReportDistributionParm] +
                             " WHERE ReportCycleID = " + Number(ReportCycleID) +
                             " AND RequestID = " + Number(RequestID) +
                             " AND ReportID = " + Number(ReportID));
    });
}

bool CTableReportDistribution::GetReportDistributionParmList(int32_t ReportCycleID,
                                                             int32_t RequestID, int32_t ReportID,
                                                             vb::Variant& ListNameRet,
                                                             vb::Variant& ListValueRet,
                                                             long& ListCntRet) {
    ListNameRet = vb::Variant();
    ListValueRet = vb::Variant();
    ListCntRet = 0;
    std::vector<Parameter> parameters;
    const bool done = GetReportDistributionParms(ReportCycleID, RequestID, ReportID, parameters);
    // The bounds are 1 to 2 for the first dimension and 1 to 0, so empty, for the second.
    // RedimPreserve then grows the second one per parameter: the third name ends up at (1, 3),
    // with an empty text at (2, 3).
    vb::VariantArray names({{1, 2}, {1, 0}});
    vb::VariantArray values({{1, 2}, {1, 0}});
    long count = 0;
    for (const Parameter& p : parameters) {
        ++count;
        names.RedimPreserve(count);
        values.RedimPreserve(count);
        names.At(1, count) = p.name;
        values.At(1, count) = p.value;
        names.At(2, count) = std::string();
        values.At(2, count) = std::string();
    }
    // Filled in even when the call failed, so the caller gets the parameters listed before the
    // error along with a false result. Whether a value was stored or is a default is not passed
    // on; GetReportDistributionParms gives that.
    ListNameRet = vb::Variant(std::move(names));
    ListValueRet = vb::Variant(std::move(values));
    ListCntRet = count;
    return done;
}

bool CTableReportDistribution::GetReportDistributionParms(int32_t ReportCycleID, int32_t RequestID,
                                                          int32_t ReportID,
                                                          std::vector<Parameter>& Parameters) {
    Parameters.clear();
    // ListParameters takes a message found after a value look-up as a sign of failure, so a text
    // left over from an earlier call must not remain.
    lastErrorMessage_.clear();
    return Guarded([&] { return ListParameters(ReportCycleID, RequestID, ReportID, Parameters); });
}

bool CTableReportDistribution::ListParameters(int32_t ReportCycleID, int32_t RequestID,
                                              int32_t ReportID,
                                              std::vector<Parameter>& parameters) {
    std::unique_ptr<IReportFormatter> formatter = MReportFormatter::Create();
    CTableConfigOptions options;
    options.SetAdoConnectionRef(conn_);
    options.SetConfigSettingsRef(settings_);
    CTableReport reports;
    reports.SetAdoConnectionRef(conn_);
    reports.SetConfigSettingsRef(settings_);
    std::string reportName, reportFile, description, templateFile;
    // The catalogue object keeps its own error text, so a failure there has to be copied over by
    // hand. This is also where a call without a connection ends, which is why conn_ is tested
    // before its errors are read.
    if (!reports.GetReport(ReportID, reportName, reportFile, description, templateFile)) {
        std::string text = "Unable to retrieve report for report: " + Number(ReportID);
        // A read the database refused (not a report that is not there) says
        // why, and so shows a lost connection as one.
        if (conn_ && conn_->Errors().HasFailure()) text += "\r\n" + reports.LastErrorMessage();
        return Refuse(text);
    }
    // A definition path that would leave its report folder is read nowhere.
    const bool inFolder = MReportFormatter::StaysInItsFolder(reportFile);
    // Because of the && a path outside its folder never reaches the formatter; it simply counts as
    // not loaded in either folder.
    const auto load = [&](const std::string& folder) {
        return inFolder && formatter->Load(folder + reportFile);
    };
    vb::Variant custom;
    // The custom folder is tried first, so a definition there takes the place of a standard one
    // with the same file name. The standard location is looked up only if that load failed.
    if (options.GetConfigOptionValue("LocationCustomReports", custom) &&
        !load(MReportFormatter::FolderOf(vb::CStr(custom)))) {
        vb::Variant standard;
        if (options.GetConfigOptionValue("LocationStandardReports", standard)) {
            const std::string folder = MReportFormatter::FolderOf(vb::CStr(standard));
            if (!load(folder)) return Refuse("Unable to retrieve report: " + folder);
        }
    }
    // The path is empty when the folder is not found on this machine. The test against the site's
    // controls is then left out below, and parameters are listed by their definition alone.
    const fs::path controls = MReportFormatter::FindCaseless(
        MReportFormatter::ServerFolder(),
        {"Server", "Web", "TAVOReporting", "TAVOPARAMETERS", "TAVOCOMPONENTS"});
    const int32_t defined = formatter->ParameterCount();
    for (int32_t i = 0; i < defined; ++i) {
        const IReportFormatter::Parameter p = formatter->GetParameterCOM(i);
        const std::string upper = Upper(p.Name);
        // Constant and hidden parameters are left out, except one named YEAR in any letter case.
        // YEAR must still pass the control test on the next line.
        if (upper != "YEAR" && (p.ConstantType || p.Hide)) continue;
        if (!controls.empty() && !OfferedByTheWebSite(controls, p.Name)) continue;
        // Starts out marked as stored; the branch below takes that back when no row is found.
        Parameter listed{p.Name, std::string(), true};
        if (!GetReportDistributionParmValue(ReportCycleID, RequestID, ReportID, p.Name,
                                            listed.value)) {
            // A message means the look-up failed, and the list ends there with the parameters
            // gathered so far. No message means only that nothing is stored for this name.
            if (!lastErrorMessage_.empty()) return false;
            // The && binds tighter than the ?:, so "1" is used only for INVOICELEVEL with request
            // number 0. The same parameter for request 12 without a stored value gets "".
            listed.value = upper == "INVOICELEVEL" && RequestID == 0 ? "1" : "";
            listed.stored = false;
        }
        parameters.push_back(std::move(listed));
    }
    return true;
}

}  // namespace tavo
