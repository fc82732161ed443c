#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/CTableStore.h"
#include "vb/Variant.h"

namespace tavo {

/// The report catalogue (one row per report definition, with optional
/// custom-field rows) and the report group tree of the web reporting: numbered
/// start groups at the top, groups nested in groups, and catalogue reports in
/// groups, each membership with a display order.
///
/// Rules shared by every member:
/// - Without a connection a member fails with "The ADO Connection reference
///   has not been set."; the writes also need the configuration object ("The
///   Config Settings reference has not been set."). `LastErrorMessage` is
///   emptied when a call starts.
/// - A run-time error (a refused statement included) ends the member with its
///   failure result and the library's "Err#" text in `LastErrorMessage`. A
///   write whose connection reports an error afterwards returns false with an
///   empty text.
/// - Texts reach SQL quote-doubled; a text holding a NUL character is refused.
///   Ids and numbers are written as decimal numbers.
/// - List members fill `ListRet` with a two-dimensional text array indexed
///   (column, row), both from 1, and `ListCntRet` with the row count; both are
///   emptied first. Names and texts are trimmed, Null reads as "" ("0" for
///   numbers). A list that fails keeps the rows read before the error.
/// - The store enforces no shape on the tree: keeping it well formed is up to
///   the callers; only `ChangeReportGroupParent` refuses a move that would
///   make a cycle. Only `RemoveReport` and `AddReportToGroup` run a
///   transaction of their own.
/// - A change or removal of a tree row that finds no row (another user removed
///   it since the caller read it) fails with a text that names it, nothing
///   written; so do an addition and a change that name a group (or, for
///   `AddReportToGroup`, a report) that does not exist: "Report group <id>
///   does not exist.", "Report <id> does not exist.".
///
/// `GetReportForReportFile`, `GetReportCustomFields` and `GetReportStart` have
/// no caller in the library; they serve web pages. A caller that exposes them
/// over a network must check the signed-in user's rights itself: the library
/// checks none.
class CTableReport : public CTableStore {
  public:
    CTableReport();
    CTableReport(const CTableReport&) = delete;
    CTableReport& operator=(const CTableReport&) = delete;

    /// The configuration object (not owned): its dialect, and its object
    /// prefix, put once in front of all table names.
    void SetConfigSettingsRef(CConfigSettings* Settings);

    // ---- Catalogue --------------------------------------------------------------

    /// Adds a report with a new key: one more than the largest key and than
    /// every key handed out or removed before (1 on a new catalogue), so a
    /// removed report's key never names another; the name cut to 128
    /// characters; file and description empty. "The Report Name field
    /// cannot be blank.".
    bool AddReport(const std::string& ReportName, int32_t& ReportIDRet);
    /// Reads the report's four texts, untrimmed (Null as ""). "Report ID was
    /// not specified" for an id of 0 or less; an id without a row fails with
    /// the error of reading an empty result.
    bool GetReport(int32_t ReportID, std::string& ReportName, std::string& ReportFile,
                   std::string& ReportDescription, std::string& ReportTemplateFile);
    /// For web pages: the names of the reports with exactly that file;
    /// nullptr on failure ("Report File was not specified" for "").
    std::shared_ptr<ado::Recordset> GetReportForReportFile(const std::string& ReportFile);
    /// For web pages: the report's name joined with each of its custom-field
    /// rows (no rows when it has none); nullptr on failure.
    std::shared_ptr<ado::Recordset> GetReportCustomFields(int32_t ReportID);
    /// The catalogue by name: ReportID, ReportName, ReportFile,
    /// ReportDescription, ReportTemplateFile.
    bool GetReportList(vb::Variant& ListRet, long& ListCntRet);
    /// Removes a report (whose id never comes again) that is in no report
    /// group, in no distribution request
    /// and in no user group's allowed reports, with its custom fields, its
    /// request parameters and the users' favourites that name it, in one
    /// transaction (a later report of the same id starts without them). A
    /// report some group is allowed is refused with a text that names those
    /// groups: removing the group's last grant would open every report to it.
    /// The references are looked at in that transaction, after it took the
    /// report's row (`ReportHeld`), so an addition that names the report in
    /// another program is either seen or finds the report gone.
    /// "The Report ID was not specified." for 0.
    bool RemoveReport(int32_t ReportID);
    /// Writes the four texts unchanged; true also when no row has that key.
    bool UpdateReport(int32_t ReportID, const std::string& ReportName,
                      const std::string& ReportFile, const std::string& ReportDescription,
                      const std::string& ReportTemplateFile);
    /// A report's texts as its editor shows and saves them.
    struct ReportValues {
        std::string Name;
        std::string File;
        std::string Description;
        std::string TemplateFile;
    };
    /// The report editor's write: only the texts whose value in `Values`
    /// differs from `Read` (the report as the editor read it), so what
    /// another administrator changed meanwhile stays; refused as
    /// `UpdateReport` refuses, and with "Report <id> no longer exists." when
    /// the row is gone.
    bool UpdateReportChanges(int32_t ReportID, const ReportValues& Read,
                             const ReportValues& Values);

    // ---- Group tree -------------------------------------------------------------

    /// Adds a group with a new key, one more than the largest key and than
    /// every key handed out or removed before (so a removed group's key never
    /// names another), its name stored without the blanks around it. Refuses a blank name and a
    /// name another group has, compared without regard to letter case ("The Report Group name
    /// '<name>' already exists: report group <id> is named '<its name>'.",
    /// nothing written).
    bool AddReportGroup(const std::string& ReportGroupName, const std::string& ReportGroupDesc,
                        int32_t& ReportGroupIDRet);
    /// Places a sub-group under a parent with display order 0; both groups
    /// must exist.
    bool AddReportGroupToGroup(int32_t ParentGroupID, int32_t ChildGroupId);
    /// Places a report in a group. A negative `ReportSequence` asks for the
    /// group's largest report sequence plus one (1 for a group without
    /// reports); 0 or more is stored unchanged. The group and the report must
    /// exist, decided in the transaction that adds the row, which holds the
    /// report's row (`ReportHeld`).
    bool AddReportToGroup(int32_t GroupID, int32_t ReportID, int32_t ReportSequence);
    /// Adds a start group. A `ReportStartID` of 0 or less asks for the largest
    /// number plus one, which is written back. The group must exist.
    bool AddReportStart(int32_t& ReportStartID, int32_t ReportStartGroup);
    /// Moves every sub-group membership of `ReportGroup` under the new parent,
    /// keeping its display order, decided on the stored rows. Refused, nothing written: a group
    /// that does not exist
    /// ("Report group <id> does not exist.", the group or the parent), a
    /// parent that is the group ("Report group <id> cannot be placed within
    /// itself.") or lies within it ("Report group <parent> lies within report
    /// group <id>: a group cannot be placed within itself."), and a group in
    /// no group ("Report group <id> is in no report group.").
    bool ChangeReportGroupParent(int32_t ReportGroup, int32_t NewReportGroupParent);
    /// Renumbers a start group. "Start group <old> does not exist." when no
    /// start group has the old number.
    bool ChangeReportStartNumber(int32_t OldReportStartID, int32_t NewReportStartID);
    /// The reports of a group in display order: ReportID, ReportName,
    /// ReportFile, ReportDescription, ReportTemplateFile, Sequence.
    bool GetReportListForGroup(int32_t GroupID, vb::Variant& ListRet, long& ListCntRet);
    /// The number of sub-group memberships whose member is not a start group;
    /// 0 on failure.
    int32_t GetReportGroupCount();
    /// The sub-groups of a group in display order: ReportGroupID,
    /// ReportGroupName, ReportGroupDesc, Sequence.
    bool GetReportGroupList(int32_t ParentGroupID, vb::Variant& ListRet, long& ListCntRet);
    /// For web pages: the group of the start group with that number. The
    /// number must be a whole 32-bit number above 0 ("Report Start ID was not
    /// specified" otherwise, texts such as "1 OR 1=1" included).
    bool GetReportStart(const vb::Variant& ReportStartID, int32_t& ReportStartGroup);
    /// The start groups by number: ReportStartID, ReportGroupID,
    /// ReportGroupName, ReportGroupDesc.
    bool GetReportStartList(vb::Variant& ListRet, long& ListCntRet);
    /// Deletes the group's own row only; its id is kept from coming again.
    /// "Report group <id> does not exist." when there is none.
    bool RemoveReportGroup(int32_t ReportGroupID);
    /// True when the group is stored; False with "Report group <id> does not
    /// exist." when it is not, or with the error of the look-up.
    bool ReportGroupStored(int32_t ReportGroupID);
    /// Deletes the membership rows of that sub-group under that parent.
    /// "Report group <child> is not in report group <parent>." when there are
    /// none.
    bool RemoveReportGroupFromGroup(int32_t ParentGroupID, int32_t ChildGroupId);
    /// Deletes the membership rows of that report in that group. "Report
    /// <report> is not in report group <group>." when there are none.
    bool RemoveReportFromGroup(int32_t GroupID, int32_t ReportID);
    /// Deletes the start-group row of that number only; with a
    /// `ReportStartGroup` above 0 only while that number still names that
    /// group (a number another user freed may since name a new start group).
    /// "Start group <number> [of report group <group>] does not exist." when
    /// there is no such row.
    bool RemoveStartGroup(int32_t ReportStartID, int32_t ReportStartGroup = 0);
    /// Whether any membership row (as member or as parent) or start-group row
    /// names the group; True when the look-up ran.
    bool IsReportGroupReferenced(int32_t ReportGroupID, bool& ReferencedRet);
    /// Reads a group's name and description, trimmed as the lists give them.
    /// True when the look-up ran; `FoundRet` False when no group has the id.
    bool GetReportGroup(int32_t ReportGroupID, bool& FoundRet, std::string& NameRet,
                        std::string& DescRet);
    /// Writes the group's name, without the blanks around it, and its
    /// description unchanged. A new name that another group has, compared
    /// without regard to letter case, is refused ("The Report Group name
    /// '<name>' already exists: report group <id> is named '<its name>'."),
    /// nothing written; a group keeps its own name however it is written.
    /// "Report group <id> does not exist." when no row has the id.
    bool UpdateReportGroup(int32_t ReportGroupID, const std::string& ReportGroupName,
                           const std::string& ReportGroupDesc);
    /// Writes the group's name only, as `UpdateReportGroup` writes it: the
    /// stored description stays whatever another user made of it. A blank
    /// name is refused ("The Report Group Name field cannot be blank.").
    bool UpdateReportGroupName(int32_t ReportGroupID, const std::string& ReportGroupName);
    /// Writes the group's description only, unchanged: the stored name stays
    /// whatever another user made of it. "Report group <id> does not exist."
    /// when no row has the id.
    bool UpdateReportGroupDesc(int32_t ReportGroupID, const std::string& ReportGroupDesc);
    /// Sets the display order of a sub-group under its parent; a Variant
    /// holding the Boolean result. "Report group <parent> does not exist.",
    /// "Report group <group> is not in report group <parent>.".
    vb::Variant UpdateReportGroupSequence(int32_t ParentGroupID, int32_t GroupID, int32_t Sequence);
    /// Sets the display order of a report in a group; a Variant holding the
    /// Boolean result. "Report group <group> does not exist.", "Report
    /// <report> is not in report group <group>.".
    vb::Variant UpdateReportToGroupReportSequence(int32_t GroupID, int32_t ReportID,
                                                  int32_t ReportSequence);

    /// The longest report name `AddReport` stores.
    static constexpr std::size_t MaxReportNameLength = 128;
    /// The longest group name and description the group table holds.
    static constexpr std::size_t MaxReportGroupNameLength = 255;
    static constexpr std::size_t MaxReportGroupDescLength = 255;

  private:
    enum Table : int {
        Report,
        ReportGroup,
        ReportToReportGroup,
        ReportStart,
        ReportCustomFields,
        ReportDistribution,
        ReportDistributionParm,
        UserGroupReport,
        UserFavorites,
        TableCount
    };
    /// The groups a write names, which must be stored.
    using Needs = std::vector<int32_t>;

    /// Checks the references and the ids (each id with its message, in order),
    /// then, when nothing it `needs` is `Missing`, runs the statement as a
    /// tested write. A statement that changes no row fails with `noRow` when
    /// one is given.
    bool Write(std::initializer_list<std::pair<int32_t, const char*>> ids, const std::string& sql,
               const std::string& noRow = {}, const Needs& needs = {});
    /// The largest value of `column` in `table` (with `where`) plus one, or 1.
    int32_t NextNumber(const std::string& column, Table table, const std::string& where = {});
    std::shared_ptr<ado::Recordset> Open(const std::string& sql);
    bool Refuse(const std::string& message);
    /// "Report group <id> does not exist."
    static std::string GroupGone(int32_t ReportGroupID);
    /// "Report group <id> is not in report group <parent>."
    static std::string GroupNotIn(int32_t ReportGroupID, int32_t ParentGroupID);
    /// "Report <id> is not in report group <group>."
    static std::string ReportNotIn(int32_t ReportID, int32_t ReportGroupID);
    /// True, with the refusal in `lastErrorMessage_` ("Report group <id> does
    /// not exist."), when a group of `needs` is not stored.
    bool Missing(const Needs& needs);
    /// Whether the stored memberships place the group, through any of its
    /// parents, within `AncestorID`.
    bool WithinGroup(int32_t ReportGroupID, int32_t AncestorID);
    /// Writes the group's name (without the blanks around it) when `Name` is
    /// given and its description when `Desc` is given, after the checks of
    /// `UpdateReportGroup`.
    bool UpdateGroupColumns(int32_t ReportGroupID, const std::optional<std::string>& Name,
                            const std::optional<std::string>& Desc);
    /// True, with the refusal in `lastErrorMessage_`, when a group other than
    /// `ReportGroupID` has the name, compared without regard to letter case
    /// or the blanks around it.
    bool NameOfAnotherGroup(const std::string& ReportGroupName, int32_t ReportGroupID);
    /// The user groups whose allowed reports name the report, by GroupID,
    /// joined by ", "; "" when none.
    std::string GroupsAllowedReport(const std::string& ReportID);
    /// True, with the refusal in `lastErrorMessage_`, when a report group, a
    /// distribution request or a user group's allowed reports name the
    /// report.
    bool ReferencesRefused(const std::string& ReportID);

    std::array<std::string, TableCount> tables_;
};

}  // namespace tavo
