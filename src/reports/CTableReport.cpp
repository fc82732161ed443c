/*
 * Reads and changes a catalogue of reports, a tree of report groups and a set of numbered starting
 * groups through SQL built as text. Membership rows tie the catalogue to the tree: MemberType 'R'
 * marks a report in a group, 'G' a group in a parent group. A method first checks its connection
 * or references and its arguments, then does its database work inside Guarded; a refusal puts its
 * text in lastErrorMessage_ and gives false or a null recordset. Simple changes go through Write,
 * lists through FillList, and removing a report or adding one to a group runs in a transaction.
 * The table names in tables_, filled by the constructor, are shared by all these statements.
 */
#include "reports/CTableReport.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "reports/MReportRows.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using MSqlText::Literal;
using Row = std::vector<vb::Variant>;
using MReportRows::IsBlank;
using MReportRows::Number;
using MReportRows::Trimmed;
using MReportRows::Untrimmed;

// Report rows of the catalogue list and of a group's list share their first
// five columns.
Row ReportRow(ado::Recordset& rs) {
    // Callers read these values by position, so their order matters. GetReportListForGroup adds
    // Sequence as a sixth value, and the 5 and 6 given to FillList equal the number of values in
    // each row.
    return Row{Trimmed(rs, "ReportID"), Trimmed(rs, "ReportName"), Trimmed(rs, "ReportFile"),
               Trimmed(rs, "ReportDescription"), Trimmed(rs, "ReportTemplateFile")};
}

// A whole 32-bit number above 0 held by a Variant, or 0 when it holds none.
int32_t PositiveWholeNumber(const vb::Variant& value) {
    // Kinds that hold no single value are sorted out before the conversion, so an unset Variant
    // counts as no number.
    if (value.IsEmpty() || value.IsNull() || value.IsArray() || value.IsObject()) return 0;
    double number = 0;
    try {
        number = vb::CDbl(value);
    } catch (const vb::RuntimeError&) {
        return 0;
    }
    // Written as a negated >= so that NaN, which fails every comparison, is turned away too. 2.5
    // differs from its floor 2 and gives 0, 2147483648 lies above the limit and gives 0,
    // 2147483647 passes. Only after these tests is the cast below certain to fit.
    if (!(number >= 1) || number > std::numeric_limits<int32_t>::max() ||
        number != std::floor(number))
        return 0;
    return static_cast<int32_t>(number);
}

}  // namespace

CTableReport::CTableReport() {
    const CTableManager registry;
    // Entry i becomes tables_[i], and the other methods index tables_ with the Table enumerators,
    // so this order has to follow theirs. Too many entries do not compile, but a forgotten one
    // would be filled with 0 without any message.
    constexpr std::array<long, TableCount> ids{EAdminTable_Report,
                                               EAdminTable_ReportGroup,
                                               EAdminTable_ReportToReportGroup,
                                               EAdminTable_ReportStart,
                                               EAdminTable_ReportCustomFields,
                                               EAdminTable_ReportDistribution,
                                               EAdminTable_ReportDistributionParm,
                                               EAdminTable_UserGroupReport,
                                               EAdminTable_UserFavorites};
    for (std::size_t i = 0; i < ids.size(); ++i) tables_[i] = registry.GetTableName(ids[i]);
}

void CTableReport::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, tables_);
}

// ---- Shared steps -----------------------------------------------------------------

bool CTableReport::Write(std::initializer_list<std::pair<int32_t, const char*>> ids,
                         const std::string& sql, const std::string& noRow, const Needs& needs) {
    // Callers build the SQL text before this method looks at the ids, so a statement with a bad id
    // may exist for a moment but is never run.
    if (!CheckReferences()) return false;
    // The pairs are tested in the order listed and the first id of 0 or less decides the message.
    for (const auto& [id, message] : ids)
        if (id <= 0) return Refuse(message);
    return Guarded([&] {
        // Groups the statement relies on are looked up first, because an INSERT or UPDATE naming a
        // group that is not stored might otherwise go through unnoticed. Missing has already set
        // the message.
        if (Missing(needs)) return false;
        // The number of changed rows is kept because a statement that matches nothing is not an
        // SQL error. An empty noRow switches that test off, as AddReportGroupToGroup does for its
        // INSERT.
        const long changed = ExecuteCounting(sql);
        if (!Tested()) return false;
        // Another user removed the row since the caller read it.
        if (changed == 0 && !noRow.empty()) return Refuse(noRow);
        return true;
    });
}

// The result is false in every case, so that a method can end with "return Refuse(...)". Helpers
// whose true means "stop", such as Missing and ReferencesRefused, return !Refuse(...) instead.
bool CTableReport::Refuse(const std::string& message) {
    lastErrorMessage_ = message;
    return false;
}

// One wording for a group that is not stored, shared by the lookup in Missing and by the methods
// that find no row to change.
std::string CTableReport::GroupGone(int32_t ReportGroupID) {
    return "Report group " + Number(ReportGroupID) + " does not exist.";
}

// Gives true as soon as one group is not stored, with the message naming that group; later ones
// are not looked up. An empty list gives false without a query.
bool CTableReport::Missing(const Needs& needs) {
    for (const int32_t group : needs)
        if (Open("SELECT ReportGroupID FROM " + tables_[ReportGroup] +
                 " WHERE ReportGroupID=" + Number(group))
                ->Eof())
            return !Refuse(GroupGone(group));
    return false;
}

bool CTableReport::WithinGroup(int32_t ReportGroupID, int32_t AncestorID) {
    // Upwards from the group through every parent it has; a group met again
    // (a cycle another writer made) is not followed twice.
    std::set<int32_t> seen{ReportGroupID};
    // Groups still to be climbed from. With 7 in 4 and 4 in 2, WithinGroup(7, 2) takes 7, finds
    // parent 4 and keeps it, then takes 4, finds parent 2 and returns true.
    std::vector<int32_t> next{ReportGroupID};
    while (!next.empty()) {
        const int32_t group = next.back();
        next.pop_back();
        // A group may have several parents, so all rows are walked. MemberType='G' is needed
        // because MemberID also holds report ids, and report 7 is not group 7.
        auto parents = Open("SELECT ReportGroupID FROM " + tables_[ReportToReportGroup] +
                            " WHERE MemberType='G' AND MemberID=" + Number(group));
        for (; !parents->Eof(); parents->MoveNext()) {
            const int32_t parent = vb::CLng(parents->Fields(0L).Value());
            // Only parents are compared with AncestorID, not the starting group itself. Asking
            // whether a group lies within itself is therefore false unless there is a cycle;
            // ChangeReportGroupParent rules out equal ids beforehand.
            if (parent == AncestorID) return true;
            // insert(...).second is true only the first time a parent is met. As each group is
            // queued at most once, the loop ends even on a cycle.
            if (seen.insert(parent).second) next.push_back(parent);
        }
    }
    return false;
}

// Errors are not caught here. The methods of this file that use it are reached from within
// Guarded, and a new caller should keep to that.
std::shared_ptr<ado::Recordset> CTableReport::Open(const std::string& sql) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open(sql, conn_);
    return rs;
}

int32_t CTableReport::NextNumber(const std::string& column, Table table,
                                 const std::string& where) {
    // The largest number in use plus one, so gaps are not filled: 1, 2 and 5 give 6. The condition
    // narrows this to one set of rows, such as the reports of a single group.
    auto rs = Open("SELECT MAX(" + column + ") FROM " + tables_[table] +
                   (where.empty() ? "" : " WHERE " + where));
    if (rs->Eof()) return 1;
    const vb::Variant largest = rs->Fields(0L).Value();
    // MAX over no rows still returns one row, holding Null, so this is the usual way an empty set
    // starts at 1.
    if (largest.IsNull()) return 1;
    const int32_t value = vb::CLng(largest);
    // Adding 1 to the largest int32_t is undefined in C++, so the end of the range is raised as an
    // overflow error instead.
    if (value == std::numeric_limits<int32_t>::max())
        throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    return value + 1;
}

// ---- Catalogue --------------------------------------------------------------------

bool CTableReport::AddReport(const std::string& ReportName, int32_t& ReportIDRet) {
    if (!CheckReferences()) return false;
    if (IsBlank(ReportName)) return Refuse("The Report Name field cannot be blank.");
    // Cut before Literal is applied, so the limit counts characters of the name itself and the cut
    // cannot fall into the quoting.
    const std::string name = vb::Left(ReportName, static_cast<long>(MaxReportNameLength));
    return Guarded([&] {
        // The query tells TakeNextId the largest id stored. ReportIDRet is filled before the row
        // is inserted, so callers have to go by the return value and not by the id.
        if (!TakeNextId(MIdCounters::Report, "SELECT MAX(ReportID) FROM " + tables_[Report],
                        ReportIDRet))
            return false;
        // Only the name is known at this point; file and description start as empty text and are
        // filled by a later update, which insists on a file name.
        Execute("INSERT INTO " + tables_[Report] +
                " (ReportID, ReportName, ReportFile, ReportDescription) VALUES (" +
                Number(ReportIDRet) + " , " + Literal(name) + " ,'', '')");
        return Tested();
    });
}

bool CTableReport::GetReport(int32_t ReportID, std::string& ReportName, std::string& ReportFile,
                             std::string& ReportDescription, std::string& ReportTemplateFile) {
    if (!CheckConnection()) return false;
    if (ReportID <= 0) return Refuse("Report ID was not specified");
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[Report] +
                                 " WHERE ReportID=" + Number(ReportID));
        // The values are read into locals first, and ReportTemplateFile is assigned only once its
        // own read, the last one, has succeeded. A read that throws therefore leaves all four of
        // the caller's strings as they were.
        std::string name = Untrimmed(*rs, "ReportName");
        std::string file = Untrimmed(*rs, "ReportFile");
        std::string description = Untrimmed(*rs, "ReportDescription");
        ReportTemplateFile = Untrimmed(*rs, "ReportTemplateFile");
        ReportName = std::move(name);
        ReportFile = std::move(file);
        ReportDescription = std::move(description);
        return true;
    });
}

std::shared_ptr<ado::Recordset> CTableReport::GetReportForReportFile(
    const std::string& ReportFile) {
    if (!CheckConnection()) return nullptr;
    if (ReportFile.empty()) {
        Refuse("Report File was not specified");
        return nullptr;
    }
    const std::string& report = tables_[Report];
    std::shared_ptr<ado::Recordset> result;
    // Guarded's result is not needed, since result stays null unless Open returns. Null thus means
    // refused or failed, while a recordset already at Eof means that no report uses this file.
    Guarded([&] {
        result = Open("SELECT " + report + ".ReportName FROM " + report + " WHERE " + report +
                      ".ReportFile=" + Literal(ReportFile));
        return true;
    });
    return result;
}

std::shared_ptr<ado::Recordset> CTableReport::GetReportCustomFields(int32_t ReportID) {
    if (!CheckConnection()) return nullptr;
    if (ReportID <= 0) {
        Refuse("Report ID was not specified");
        return nullptr;
    }
    const std::string& report = tables_[Report];
    const std::string& fields = tables_[ReportCustomFields];
    std::shared_ptr<ado::Recordset> result;
    Guarded([&] {
        // The inner join gives one row per custom field, with the report's name repeated on each.
        // A report without custom fields gives an empty recordset, not null.
        result = Open("SELECT " + report + ".ReportName, " + fields + ".* FROM " + report +
                      " INNER JOIN " + fields + " ON " + report + ".ReportID= " + fields +
                      ".ReportID WHERE " + report + ".ReportID=" + Number(ReportID));
        return true;
    });
    return result;
}

bool CTableReport::GetReportList(vb::Variant& ListRet, long& ListCntRet) {
    return FillList("SELECT * FROM " + tables_[Report] + " ORDER BY ReportName", 5, ReportRow,
                    ListRet, ListCntRet);
}

std::string CTableReport::GroupsAllowedReport(const std::string& ReportID) {
    std::string groups;
    // ReportID goes into the statement without quotes, so it has to be the text of a number, as
    // RemoveReport makes it with Number. DISTINCT names a group once even when several rows grant
    // it the report.
    auto rs = Open("SELECT DISTINCT GroupID FROM " + tables_[UserGroupReport] +
                   " WHERE ReportID=" + ReportID + " ORDER BY GroupID");
    for (; !rs->Eof(); rs->MoveNext())
        groups += (groups.empty() ? "" : ", ") + Trimmed(*rs, "GroupID");
    return groups;
}

bool CTableReport::RemoveReport(int32_t ReportID) {
    if (!CheckReferences()) return false;
    if (ReportID == 0) return Refuse("The Report ID was not specified.");
    const std::string id = Number(ReportID);
    return Guarded([&] {
        // The id is kept taken first, so that no later report gets it.
        if (!KeepIdTaken(MIdCounters::Report, ReportID)) return false;
        // The reference checks and the deletes form one unit: each return before tx.commit()
        // leaves the deletes uncommitted. The id above is marked before this point and is not part
        // of the unit.
        ado::Transaction tx(*conn_);
        // The report's row is held before its references are looked at: an
        // addition that names the report in another program has then either
        // ended and is seen here, or waits and finds the report gone. A report
        // that is not stored removes nothing.
        ReportHeld(tables_[Report], ReportID);
        // True means that something still names the report and the message is set.
        if (ReferencesRefused(id)) return false;
        // Rows that name the report go before the report's own row, so that no moment inside the
        // transaction leaves them pointing at nothing.
        Execute("DELETE FROM " + tables_[ReportCustomFields] + " WHERE ReportID=" + id);
        Execute("DELETE FROM " + tables_[ReportDistributionParm] + " WHERE ReportID=" + id);
        // This table is not present in every database, and a DELETE on a table that does not exist
        // would make the whole removal fail.
        if (TableExists(tables_[UserFavorites]))
            Execute("DELETE FROM " + tables_[UserFavorites] + " WHERE ReportID=" + id);
        if (!Tested()) return false;
        Execute("DELETE FROM " + tables_[Report] + " WHERE ReportID=" + id);
        if (!Tested()) return false;
        // Reached only after both Tested() calls have passed, so a failed delete is never
        // committed.
        tx.commit();
        return Tested();
    });
}

bool CTableReport::ReferencesRefused(const std::string& ReportID) {
    // Gives true when the removal has to stop; the first kind of reference found decides the
    // message. MemberType='R' keeps a group that happens to have the same number from blocking the
    // report.
    if (!Open("SELECT * FROM " + tables_[ReportToReportGroup] + " WHERE MemberID=" + ReportID +
              " AND MemberType='R'")
             ->Eof())
        return !Refuse(
            "Report exists in at least one report group. Remove the report from all report "
            "groups first.");
    if (!Open("SELECT * FROM " + tables_[ReportDistribution] + " WHERE ReportID=" + ReportID)
             ->Eof())
        return !Refuse(
            "Report exists in at least one report E-mail distribution group. Remove the "
            "report from all report E-mail distribution groups first.");
    // A group whose allowed reports name this one only would lose its last
    // grant and with it the restriction: no grant row means every report.
    if (!TableExists(tables_[UserGroupReport])) return false;
    const std::string groups = GroupsAllowedReport(ReportID);
    // Without grants nothing can be lost and the removal may go on. Otherwise the message ends
    // with the groups, separated by commas, so that the user knows where to look.
    if (groups.empty()) return false;
    return !Refuse(
        "Report is allowed to at least one user group. Remove the report from the groups' "
        "allowed reports first: " +
        groups);
}

bool CTableReport::UpdateReport(int32_t ReportID, const std::string& ReportName,
                                const std::string& ReportFile,
                                const std::string& ReportDescription,
                                const std::string& ReportTemplateFile) {
    if (!CheckReferences()) return false;
    if (ReportID <= 0) return Refuse("Report ID was not specified");
    if (IsBlank(ReportName)) return Refuse("The ReportName field cannot be blank.");
    if (IsBlank(ReportFile)) return Refuse("The Report File Name field cannot be blank.");
    return Guarded([&] {
        // Writes all four columns, changed or not, so values another user stored in the meantime
        // are replaced. UpdateReportChanges takes the values read earlier as well and compares
        // them first.
        Execute("UPDATE " + tables_[Report] + " Set ReportName=" + Literal(ReportName) +
                ", ReportFile=" + Literal(ReportFile) +
                ", ReportDescription=" + Literal(ReportDescription) +
                ", ReportTemplateFile=" + Literal(ReportTemplateFile) +
                " WHERE ReportID=" + Number(ReportID));
        return Tested();
    });
}

bool CTableReport::UpdateReportChanges(int32_t ReportID, const ReportValues& Read,
                                       const ReportValues& Values) {
    if (!CheckReferences()) return false;
    if (ReportID <= 0) return Refuse("Report ID was not specified");
    if (IsBlank(Values.Name)) return Refuse("The ReportName field cannot be blank.");
    if (IsBlank(Values.File)) return Refuse("The Report File Name field cannot be blank.");
    bool gone = false;
    const bool done = Guarded([&] {
        // Each column is compared as the SQL literal that would be written, old against new, so
        // the comparison and the statement work on the same text.
        CChangedColumns changes;
        changes.Compare("ReportName", Literal(Read.Name), Literal(Values.Name));
        changes.Compare("ReportFile", Literal(Read.File), Literal(Values.File));
        changes.Compare("ReportDescription", Literal(Read.Description),
                        Literal(Values.Description));
        changes.Compare("ReportTemplateFile", Literal(Read.TemplateFile),
                        Literal(Values.TemplateFile));
        // A result of 0 is taken to mean that the report's row is gone. The flag lives outside the
        // lambda because the message is set only after Guarded has returned.
        gone = changes.Write(*conn_, tables_[Report], "ReportID=" + Number(ReportID)) == 0;
        return !gone && Tested();
    });
    // gone also stays false when the lambda ended before setting it; Guarded's own result and
    // message are then passed on unchanged.
    if (!gone) return done;
    lastErrorMessage_ = "Report " + Number(ReportID) + " no longer exists.";
    return false;
}

// ---- Group tree -------------------------------------------------------------------

bool CTableReport::NameOfAnotherGroup(const std::string& ReportGroupName, int32_t ReportGroupID) {
    // Names are compared here, not by the database, whose letter case rules
    // differ from product to product.
    const std::string wanted = vb::UCase(vb::Trim(ReportGroupName));
    // The group's own row is left out, so that a group can keep its name or change only its letter
    // case. AddReportGroup passes 0, which the methods here refuse as a group id, so that no
    // stored group is skipped.
    auto others =
        Open("SELECT ReportGroupID, ReportGroupName FROM " + tables_[ReportGroup] +
             " WHERE ReportGroupID<>" + Number(ReportGroupID) + " ORDER BY ReportGroupID");
    for (; !others->Eof(); others->MoveNext()) {
        const std::string name = Trimmed(*others, "ReportGroupName");
        // Both sides are trimmed and in capitals: a stored "Sales" is met by " SALES ". True means
        // the name is taken, and the message shows the stored spelling and the id of the group
        // holding it.
        if (vb::UCase(name) != wanted) continue;
        lastErrorMessage_ = "The Report Group name '" + ReportGroupName +
                            "' already exists: report group " + Trimmed(*others, "ReportGroupID") +
                            " is named '" + name + "'.";
        return true;
    }
    return false;
}

bool CTableReport::AddReportGroup(const std::string& ReportGroupName,
                                  const std::string& ReportGroupDesc, int32_t& ReportGroupIDRet) {
    if (!CheckReferences()) return false;
    if (IsBlank(ReportGroupName)) return Refuse("The Report Group Name field cannot be blank.");
    // Names are kept as ids are, without the blanks around them, which the
    // duplicate check does not see either.
    const std::string name = vb::Trim(ReportGroupName);
    return Guarded([&] {
        // Checked before an id is taken, so a refused duplicate does not use up a number.
        if (NameOfAnotherGroup(name, /*ReportGroupID=*/0)) return false;
        if (!TakeNextId(MIdCounters::ReportGroup,
                        "SELECT MAX(ReportGroupID) FROM " + tables_[ReportGroup], ReportGroupIDRet))
            return false;
        Execute("INSERT INTO " + tables_[ReportGroup] +
                " (ReportGroupID, ReportGroupName, ReportGroupDesc) VALUES (" +
                Number(ReportGroupIDRet) + " , " + Literal(name) + " ," + Literal(ReportGroupDesc) +
                ")");
        return Tested();
    });
}

bool CTableReport::AddReportGroupToGroup(int32_t ParentGroupID, int32_t ChildGroupId) {
    // Parent 2 and child 7 are stored as MemberID 7, MemberType 'G', ReportGroupId 2, Sequence 0.
    // Both groups have to exist; the empty text in between turns off the test for zero changed
    // rows.
    return Write({{ParentGroupID, "The Parent Group ID field was not specified."},
                  {ChildGroupId, "The Child Group ID field was not specified."}},
                 "INSERT INTO " + tables_[ReportToReportGroup] +
                     " (MemberID, MemberType, ReportGroupId, Sequence) VALUES (" +
                     Number(ChildGroupId) + " , 'G' , " + Number(ParentGroupID) + " , 0)",
                 {}, {ParentGroupID, ChildGroupId});
}

bool CTableReport::AddReportToGroup(int32_t GroupID, int32_t ReportID, int32_t ReportSequence) {
    if (!CheckReferences()) return false;
    if (GroupID <= 0) return Refuse("The Group ID field was not specified.");
    if (ReportID <= 0) return Refuse("The Report ID field was not specified.");
    return Guarded([&] {
        // The checks and the INSERT share one transaction, so that a removal of the same report in
        // another program cannot slip in between. RemoveReport holds the report's row for the same
        // reason.
        ado::Transaction tx(*conn_);
        if (Missing({GroupID})) return false;
        if (!RequireReport(tables_[Report], ReportID)) return false;
        int32_t sequence = ReportSequence;
        // A negative sequence asks for the end of the group: with reports at 1 and 3 the new one
        // gets 4, in a group without reports it gets 1. Subgroups are not counted. 0 or more is
        // stored as given.
        if (sequence < 0)
            sequence = NextNumber("Sequence", ReportToReportGroup,
                                  "ReportGroupID=" + Number(GroupID) + " AND MemberType='R'");
        Execute("INSERT INTO " + tables_[ReportToReportGroup] +
                " (MemberID, MemberType, ReportGroupId, Sequence) VALUES (" + Number(ReportID) +
                " , 'R' , " + Number(GroupID) + " , " + Number(sequence) + ")");
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

bool CTableReport::AddReportStart(int32_t& ReportStartID, int32_t ReportStartGroup) {
    if (!CheckReferences()) return false;
    if (ReportStartGroup <= 0) return Refuse("The Report Start Group was not specified.");
    return Guarded([&] {
        if (Missing({ReportStartGroup})) return false;
        // ReportStartID works both ways: a number above 0 is used as it is, anything else is
        // replaced by the next free number and handed back. It is set before the INSERT, so it
        // means something only when the method returns true.
        if (ReportStartID <= 0) {
            ReportStartID = 1;
            ReportStartID = NextNumber("ReportStartID", ReportStart);
        }
        Execute("INSERT INTO " + tables_[ReportStart] +
                " (ReportStartID, ReportStartGroup) VALUES (" + Number(ReportStartID) + " , " +
                Number(ReportStartGroup) + ")");
        return Tested();
    });
}

// The parameter ReportGroup hides the enumerator of the same name. Inside this method
// tables_[ReportGroup] would index by the group's id, not reach the group table.
bool CTableReport::ChangeReportGroupParent(int32_t ReportGroup, int32_t NewReportGroupParent) {
    if (!CheckReferences()) return false;
    if (ReportGroup <= 0) return Refuse("Report Group was not specified");
    if (NewReportGroupParent <= 0) return Refuse("New Report Group Parent was not specified");
    const std::string group = Number(ReportGroup);
    const std::string parent = Number(NewReportGroupParent);
    // Needs its own test, as WithinGroup compares only parents and would not notice equal ids.
    if (ReportGroup == NewReportGroupParent)
        return Refuse("Report group " + group + " cannot be placed within itself.");
    return Guarded([&] {
        // Decided on the stored memberships, which may differ from the
        // caller's tree.
        if (Missing({ReportGroup, NewReportGroupParent})) return false;
        // The climb starts at the new parent and looks for the group being moved. With 7 in 4 and
        // 4 in 2, moving 2 under 7 climbs from 7 to 4 to 2 and is refused; it would cut the branch
        // off as a ring.
        if (WithinGroup(NewReportGroupParent, ReportGroup))
            return Refuse("Report group " + parent + " lies within report group " + group +
                          ": a group cannot be placed within itself.");
        // Changes every membership row of the group, so one that sits in several parents has all
        // those rows pointed at the new parent. Its own members are untouched and move along with
        // it.
        const long moved = ExecuteCounting("UPDATE " + tables_[ReportToReportGroup] +
                                           " SET ReportGroupID=" + parent +
                                           " WHERE MemberID=" + group + " AND MemberType='G'");
        if (!Tested()) return false;
        // No row is inserted here: a group without a parent has to be placed with
        // AddReportGroupToGroup.
        if (moved == 0) return Refuse("Report group " + group + " is in no report group.");
        return true;
    });
}

bool CTableReport::ChangeReportStartNumber(int32_t OldReportStartID, int32_t NewReportStartID) {
    // Only the number changes and the row keeps its report group. No changed row means that the
    // old number is not stored.
    return Write({{OldReportStartID, "OldReportStartID ID was not specified"},
                  {NewReportStartID, "OldReportStartID ID was not specified"}},
                 "UPDATE " + tables_[ReportStart] + " SET ReportStartID=" +
                     Number(NewReportStartID) + " WHERE ReportStartID=" + Number(OldReportStartID),
                 "Start group " + Number(OldReportStartID) + " does not exist.");
}

bool CTableReport::GetReportListForGroup(int32_t GroupID, vb::Variant& ListRet,
                                         long& ListCntRet) {
    const std::string& r = tables_[Report];
    const std::string& m = tables_[ReportToReportGroup];
    // The MemberType condition is part of the join's meaning: without it, a subgroup numbered 7
    // would show up as report 7.
    return FillList("SELECT " + r + ".ReportID, " + r + ".ReportName, " + r + ".ReportFile, " + r +
                        ".ReportDescription, " + r + ".ReportTemplateFile, " + m +
                        ".Sequence FROM " + r + "," + m + " WHERE " + r + ".ReportID = " + m +
                        ".MemberID AND " + m + ".ReportGroupID = " + Number(GroupID) + " AND " +
                        m + ".MemberType = 'R' ORDER BY " + m + ".Sequence",
                    6,
                    [](ado::Recordset& rs) {
                        Row row = ReportRow(rs);
                        row.emplace_back(Trimmed(rs, "Sequence"));
                        return row;
                    },
                    ListRet, ListCntRet);
}

int32_t CTableReport::GetReportGroupCount() {
    if (!CheckConnection()) return 0;
    int32_t count = 0;
    Guarded([&] {
        // Counts membership rows, not distinct groups: one placed in two parents counts twice.
        // Groups that serve as a starting group are left out, and so are groups with no parent,
        // which have no such row.
        auto rs = conn_->Execute("SELECT COUNT(*) As GroupCount FROM " +
                                 tables_[ReportToReportGroup] +
                                 " WHERE (MemberType = 'G') AND NOT MemberID IN (SELECT "
                                 "ReportStartGroup FROM " +
                                 tables_[ReportStart] + ")");
        count = vb::CLng(rs->Fields(0L).Value());
        return true;
    });
    return count;
}

bool CTableReport::GetReportGroupList(int32_t ParentGroupID, vb::Variant& ListRet,
                                      long& ListCntRet) {
    const std::string& g = tables_[ReportGroup];
    const std::string& m = tables_[ReportToReportGroup];
    // Gives the direct children only; deeper levels are reached by calling again with a child's
    // id. Sequence belongs to the membership, so the same group may stand at different places
    // under different parents.
    return FillList("SELECT " + g + ".ReportGroupID, " + g + ".ReportGroupName, " + g +
                        ".ReportGroupDesc, " + m + ".Sequence FROM " + g + "," + m + " WHERE " +
                        g + ".ReportGroupID = " + m + ".MemberID AND " + m +
                        ".ReportGroupID = " + Number(ParentGroupID) + " AND " + m +
                        ".MemberType = 'G' ORDER BY " + m + ".Sequence",
                    4,
                    [](ado::Recordset& rs) {
                        return Row{Trimmed(rs, "ReportGroupID"), Trimmed(rs, "ReportGroupName"),
                                   Trimmed(rs, "ReportGroupDesc"), Trimmed(rs, "Sequence")};
                    },
                    ListRet, ListCntRet);
}

bool CTableReport::GetReportStart(const vb::Variant& ReportStartID, int32_t& ReportStartGroup) {
    if (!CheckConnection()) return false;
    // The number arrives as a Variant, so it is reduced to a whole number above 0 before it enters
    // the SQL text; anything else becomes 0 and is refused below.
    const int32_t number = PositiveWholeNumber(ReportStartID);
    if (number <= 0) return Refuse("Report Start ID was not specified");
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[ReportStart] +
                                 " WHERE ReportStartID=" + Number(number));
        ReportStartGroup = vb::CLng(rs->Fields("ReportStartGroup").Value());
        return true;
    });
}

bool CTableReport::GetReportStartList(vb::Variant& ListRet, long& ListCntRet) {
    const std::string& s = tables_[ReportStart];
    const std::string& g = tables_[ReportGroup];
    // The join drops a start whose group is no longer stored, so this list can be shorter than the
    // table.
    return FillList("SELECT " + s + ".ReportStartID, " + g + ".ReportGroupID," + g +
                        ".ReportGroupName," + g + ".ReportGroupDesc FROM " + s + "," + g +
                        " WHERE " + s + ".ReportStartGroup = " + g + ".ReportGroupID ORDER BY " +
                        s + ".ReportStartID",
                    4,
                    [](ado::Recordset& rs) {
                        return Row{Trimmed(rs, "ReportStartID"), Trimmed(rs, "ReportGroupID"),
                                   Trimmed(rs, "ReportGroupName"), Trimmed(rs, "ReportGroupDesc")};
                    },
                    ListRet, ListCntRet);
}

bool CTableReport::RemoveReportGroup(int32_t ReportGroupID) {
    // The id is kept taken before the row goes, so that no later group gets
    // it: a tree that still shows the removed group never reaches another.
    if (ReportGroupID > 0 && CheckReferences() &&
        !Guarded([&] { return KeepIdTaken(MIdCounters::ReportGroup, ReportGroupID); }))
        return false;
    // Deletes the group's own row only; memberships and starts naming it stay, and
    // IsReportGroupReferenced tells whether there are any. An id of 0 or less, or failing
    // references, skips the step above and is reported here by Write.
    return Write(
        {{ReportGroupID, "The Report Group ID was not specified."}},
        "DELETE FROM " + tables_[ReportGroup] + " WHERE ReportGroupID=" + Number(ReportGroupID),
        GroupGone(ReportGroupID));
}

bool CTableReport::ReportGroupStored(int32_t ReportGroupID) {
    if (!CheckConnection()) return false;
    // False can mean not stored as well as a failed check. For a group that is not stored, Missing
    // leaves the matching message in lastErrorMessage_.
    return Guarded([&] { return !Missing({ReportGroupID}); });
}

bool CTableReport::RemoveReportGroupFromGroup(int32_t ParentGroupID, int32_t ChildGroupId) {
    // Removes the link only: the child group, its members and its place in other parents remain.
    return Write({{ParentGroupID, "The Parent Group ID field was not specified."},
                  {ChildGroupId, "The Child Group ID field was not specified."}},
                 "DELETE FROM " + tables_[ReportToReportGroup] +
                     " WHERE ReportGroupID=" + Number(ParentGroupID) +
                     " AND MemberID=" + Number(ChildGroupId) + " AND MemberType='G'",
                 GroupNotIn(ChildGroupId, ParentGroupID));
}

bool CTableReport::RemoveReportFromGroup(int32_t GroupID, int32_t ReportID) {
    // MemberType='R' matters for the delete: taking report 7 out of group 2 must not remove
    // subgroup 7 from it.
    return Write({{GroupID, "The Group ID field was not specified."},
                  {ReportID, "The Report ID field was not specified."}},
                 "DELETE FROM " + tables_[ReportToReportGroup] + " WHERE ReportGroupID=" +
                     Number(GroupID) + " AND MemberID=" + Number(ReportID) + " AND MemberType='R'",
                 ReportNotIn(ReportID, GroupID));
}

bool CTableReport::RemoveStartGroup(int32_t ReportStartID, int32_t ReportStartGroup) {
    const std::string number = Number(ReportStartID);
    // A group above 0 narrows the delete. (3, 8) removes start 3 only while it still belongs to
    // group 8, whereas (3, 0) removes start 3 whatever its group. The message follows the same
    // choice.
    const bool ofGroup = ReportStartGroup > 0;
    return Write({{ReportStartID, "The Report Start ID was not specified."}},
                 "DELETE FROM " + tables_[ReportStart] + " WHERE ReportStartID=" + number +
                     (ofGroup ? " AND ReportStartGroup=" + Number(ReportStartGroup) : ""),
                 "Start group " + number +
                     (ofGroup ? " of report group " + Number(ReportStartGroup) : "") +
                     " does not exist.");
}

bool CTableReport::IsReportGroupReferenced(int32_t ReportGroupID, bool& ReferencedRet) {
    // Set before anything can fail, so that a caller who looks only at this value takes the group
    // as in use and does not remove it on a failed check.
    ReferencedRet = true;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const std::string id = Number(ReportGroupID);
        // Adds up the uses as a parent, as a member of another group and as a starting group. With
        // two members, one parent and one start, the sum is 3 + 1 = 4, so the group is referenced.
        auto rs = conn_->Execute(
            "SELECT (SELECT COUNT(*) FROM " + tables_[ReportToReportGroup] +
            " WHERE ReportGroupID=" + id + " OR (MemberType='G' AND MemberID=" + id +
            ")) + (SELECT COUNT(*) FROM " + tables_[ReportStart] + " WHERE ReportStartGroup=" +
            id + ") AS Uses");
        ReferencedRet = vb::CLng(rs->Fields(0L).Value()) != 0;
        return true;
    });
}

bool CTableReport::GetReportGroup(int32_t ReportGroupID, bool& FoundRet, std::string& NameRet,
                                  std::string& DescRet) {
    FoundRet = false;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = Open("SELECT ReportGroupName, ReportGroupDesc FROM " + tables_[ReportGroup] +
                       " WHERE ReportGroupID=" + Number(ReportGroupID));
        // A group that is not stored is an answer and not a failure: the method returns true,
        // FoundRet stays false and the texts are left alone.
        if (rs->Eof()) return true;
        NameRet = Trimmed(*rs, "ReportGroupName");
        DescRet = Trimmed(*rs, "ReportGroupDesc");
        // Set last, so that it is true only when both texts have been read.
        FoundRet = true;
        return true;
    });
}

bool CTableReport::UpdateReportGroup(int32_t ReportGroupID, const std::string& ReportGroupName,
                                     const std::string& ReportGroupDesc) {
    return UpdateGroupColumns(ReportGroupID, ReportGroupName, ReportGroupDesc);
}

bool CTableReport::UpdateReportGroupName(int32_t ReportGroupID,
                                         const std::string& ReportGroupName) {
    if (!CheckReferences()) return false;
    if (IsBlank(ReportGroupName)) return Refuse("The Report Group Name field cannot be blank.");
    return UpdateGroupColumns(ReportGroupID, ReportGroupName, std::nullopt);
}

bool CTableReport::UpdateReportGroupDesc(int32_t ReportGroupID,
                                         const std::string& ReportGroupDesc) {
    // Passing no name keeps that column out of the UPDATE and skips the duplicate check, so a
    // description can be saved whatever other groups are called.
    return UpdateGroupColumns(ReportGroupID, std::nullopt, ReportGroupDesc);
}

bool CTableReport::UpdateGroupColumns(int32_t ReportGroupID, const std::optional<std::string>& Name,
                                      const std::optional<std::string>& Desc) {
    if (!CheckReferences()) return false;
    if (ReportGroupID <= 0) return Refuse("Report Group ID was not specified");
    const std::string id = Number(ReportGroupID);
    const std::string gone = GroupGone(ReportGroupID);
    return Guarded([&] {
        // Read for two reasons: to report a missing group before the name is checked, and to know
        // the stored name for the comparison below.
        auto own = Open("SELECT ReportGroupName FROM " + tables_[ReportGroup] +
                        " WHERE ReportGroupID=" + id);
        if (own->Eof()) {
            lastErrorMessage_ = gone;
            return false;
        }
        std::vector<std::string> columns;
        if (Name) {
            const std::string name = vb::Trim(*Name);
            // Other groups are searched only when the name really changes. A group whose name was
            // already shared with another can thus still be saved under it, for instance with a
            // new description.
            if (Untrimmed(*own, "ReportGroupName") != name &&
                NameOfAnotherGroup(name, ReportGroupID))
                return false;
            columns.push_back("ReportGroupName=" + Literal(name));
        }
        if (Desc) columns.push_back("ReportGroupDesc=" + Literal(*Desc));
        // The three callers pass a name, a description or both, so the list after Set is never
        // empty. A new caller that passes neither would produce an invalid statement.
        const long changed =
            ExecuteCounting("UPDATE " + tables_[ReportGroup] + " Set " + vb::Join(columns, ", ") +
                            " WHERE ReportGroupID=" + id);
        if (!Tested()) return false;
        // Removed by another user since it was read.
        if (changed == 0) {
            lastErrorMessage_ = gone;
            return false;
        }
        return true;
    });
}

vb::Variant CTableReport::UpdateReportGroupSequence(int32_t ParentGroupID, int32_t GroupID,
                                                    int32_t Sequence) {
    // Write tests the sequence like an id, so 0 is refused although AddReportGroupToGroup stores 0
    // for a new member. Naming the parent as needed gives "does not exist" for a missing parent,
    // instead of the message that the group is not in it.
    return vb::Variant(Write({{ParentGroupID, "The Parent Group ID field was not specified."},
                              {GroupID, "The Group ID field was not specified."},
                              {Sequence, "The Sequence field was not specified."}},
                             "UPDATE " + tables_[ReportToReportGroup] + " SET Sequence=" +
                                 Number(Sequence) + " WHERE MemberID=" + Number(GroupID) +
                                 " AND MemberType = 'G' AND ReportGroupID=" + Number(ParentGroupID),
                             GroupNotIn(GroupID, ParentGroupID), {ParentGroupID}));
}

vb::Variant CTableReport::UpdateReportToGroupReportSequence(int32_t GroupID, int32_t ReportID,
                                                            int32_t ReportSequence) {
    // Changes this one row and shifts no neighbours, so two reports can end up with the same
    // number unless the caller renumbers the others too.
    return vb::Variant(Write({{GroupID, "The Group ID field was not specified."},
                              {ReportID, "The Report ID field was not specified."},
                              {ReportSequence, "The Report Sequence field was not specified."}},
                             "UPDATE " + tables_[ReportToReportGroup] + " SET Sequence=" +
                                 Number(ReportSequence) + " WHERE MemberID=" + Number(ReportID) +
                                 " AND MemberType = 'R' AND ReportGroupID=" + Number(GroupID),
                             ReportNotIn(ReportID, GroupID), {GroupID}));
}

// Takes the member first and the parent second, the reverse of the methods that call it. Both are
// int32_t, so the compiler would not notice a swap.
std::string CTableReport::GroupNotIn(int32_t ReportGroupID, int32_t ParentGroupID) {
    return "Report group " + Number(ReportGroupID) + " is not in report group " +
           Number(ParentGroupID) + ".";
}

std::string CTableReport::ReportNotIn(int32_t ReportID, int32_t ReportGroupID) {
    return "Report " + Number(ReportID) + " is not in report group " + Number(ReportGroupID) + ".";
}

}  // namespace tavo
