#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/CTableStore.h"
#include "vb/Variant.h"

namespace tavo::ado {
class Connection;
class Recordset;
}  // namespace tavo::ado

namespace tavo {

class CConfigSettings;
class CTableConfigOptions;

/// The type of a user group (column `GroupType`).
enum EGroupType : int32_t {
    EGroupType_Normal = 1,
    EGroupType_Administrator = 9,
};

/// Which group column the access members read.
enum EAccessType : int16_t {
    EAccessType_Client = 1,
    EAccessType_Rate = 2,
    EAccessType_Transaction = 3,
    EAccessType_GroupType = 4,
};

/// Levels of the group's right to maintain transactions, stored as the digit's text.
enum ETransactionSecurityType : int16_t {
    ETransactionSecurity_None = 0,
    ETransactionSecurity_All = 9,
};

/// Levels of the group's right to maintain rate codes, stored as text.
enum ERateSecurityType : int16_t {
    ERateSecurity_None = 0,
    ERateSecurity_All = 9,
};

/// Levels of the group's right to maintain clients, stored as text.
enum EClientSecurityType : int16_t {
    EClientSecurity_None = 0,
    EClientSecurity_All = 9,
};

/// The one writer of the access model of the reporting web site: users (with
/// their password hash, web session and report viewer), user groups with their
/// access levels, memberships, and what a group may see (account-code
/// prefixes, reports, account code structures).
///
/// Rules shared by every member:
/// - Without a connection a member fails with "The ADO Connection reference has
///   not been set."; otherwise `LastErrorMessage` is emptied when it starts.
/// - A run-time error (a refused statement included) ends the member with its
///   failure result and the library's "Err#" text in `LastErrorMessage`.
/// - Texts reach SQL quote-doubled; a text holding a NUL character is refused.
/// - User ids are stored trimmed. A user is found by his id without regard
///   to blanks around it or to letter case, letters outside ASCII included:
///   the ids are compared here (`MUserIds`), not by the database, whose
///   folding differs from product to product. An id stored with blanks
///   before ids were trimmed is found by that stored form first.
/// - A change of a named row that touches none fails with a text that says
///   so ("User '<id>' does not exist.", "Group '<id>' does not exist.", …).
/// - Writes of several statements run in one transaction (a savepoint inside
///   a caller's), so a failure leaves the rows as they were.
/// - List members fill `ListRet` with a two-dimensional text array indexed
///   (column, row), both from 1, and `ListCntRet` with the row count; both are
///   emptied first. A list that fails keeps the rows read before the error.
/// - No password reaches a statement, an error text, a message box or a log:
///   only its stored form (`CHash::StoredForm`) is written.
///
/// Members marked "for web pages" have no caller in the library. A caller that
/// exposes them over a network must check the signed-in user's rights itself:
/// the library checks none.
class CTableUserGroup : public CTableStore {
  public:
    CTableUserGroup();
    ~CTableUserGroup();
    CTableUserGroup(const CTableUserGroup&) = delete;
    CTableUserGroup& operator=(const CTableUserGroup&) = delete;

    /// The configuration object (not owned): its dialect, and its object
    /// prefix, put once in front of all eleven table names.
    void SetConfigSettingsRef(CConfigSettings* Settings);

    // ---- Groups, memberships and access rights -------------------------------

    /// Adds a group and one account-structure row marked as its default: the
    /// first structure named STANDARD (blanks removed, any case) of the account
    /// structure table, else the last one read, and `AccountStructureName` only
    /// when that table is empty. Both rows in one transaction. "GroupID cannot
    /// be blank."; "Group ID '<id>' already exists." (nothing written).
    bool AddGroup(const std::string& GroupID, const std::string& GroupFullName,
                  EGroupType GroupType, const std::string& TransactionSecurity,
                  const std::string& RateSecurity, const std::string& ClientSecurity,
                  const std::string& AccountStructureName);
    /// Allows an account-code prefix to the group (trailing blanks removed; ""
    /// stands for all clients). Needs both references; "Group ID cannot be
    /// blank."; "Group '<id>' does not exist." (nothing added) without a group
    /// row, so a later group of that id inherits no right.
    bool AddClientToGroup(const std::string& AccountCode, const std::string& GroupID);
    /// Allows a report to the group. "ReportID was not specified: (<id>)" for
    /// an id of 0 or less; "GroupID cannot be blank."; "Group '<id>' does not
    /// exist." without a group row and "Report <id> does not exist." without
    /// the report in the catalogue (nothing added), both decided in the
    /// transaction that adds the row, which holds the report's row: a removal
    /// of the report by another program waits for it.
    bool AddReportToGroup(int32_t ReportID, const std::string& GroupID);
    /// Adds a user. The password is stored in the form of `CHash::StoredForm`
    /// (salted Argon2id, or the legacy number while the machine setting asks
    /// for it); an empty or blank password stores -1, "no password set", which
    /// no password matches. Refuses a blank id ("UserID cannot be blank."), a password holding
    /// characters without a Windows-1252 code ("The password holds characters
    /// that cannot be stored: " + those characters) and an id taken in any
    /// letter case ("User ID '<id>' already exists."). The id is stored
    /// trimmed. `DomainUserName` is not written.
    bool AddUser(const std::string& UserId, const std::string& Password,
                 const std::string& UserFullName, bool FullPathOnFavoritesPageFlag,
                 bool FullPathOnSavedReportsFlag, int16_t CrystalViewer,
                 const std::string& EmailToAddress);
    /// Makes `GroupID` the user's only group: deletes the user's memberships
    /// (any letter case) and adds one, in one transaction. "UserID cannot be
    /// blank.", "GroupID cannot be blank."; "User '<id>' does not exist." and
    /// "Group '<id>' does not exist." (nothing changed) for a user or a group
    /// without a row, so no membership is left to a later user or group of
    /// that id.
    bool AddUserToGroup(const std::string& UserId, const std::string& GroupID);
    /// True when another user (ids compared in capitals) has the same Windows
    /// account (compared in capitals); `UserIDReturned` is then that user's
    /// trimmed id, else "". A blank account gives false without a message.
    bool DomainUserNameExists(const std::string& UserId, const std::string& DomainUserName,
                              vb::Variant& UserIDReturned);
    /// Reads a group and its two options ("TransSplitAccountCode", "Y" when
    /// unreadable; "TransMaxAccountLevelListbox", 0 when unreadable). No row:
    /// false with an empty `LastErrorMessage` and the arguments unchanged.
    /// `AccountStructureName` is never written.
    bool GetGroup(const std::string& GroupID, std::string& GroupFullName, EGroupType& GroupType,
                  std::string& TransactionSecurity, std::string& RateSecurity,
                  std::string& ClientSecurity, std::string& AccountStructureName,
                  std::string& TransSplitAccountCode, int16_t& TransMaxAccountLevelListbox);
    /// Every group by `GroupFullName`: GroupID, GroupFullName, GroupType,
    /// TransactionSecurity, RateSecurity, ClientSecurity, all trimmed.
    bool GetGroupList(vb::Variant& ListRet, long& ListCntRet);

    // ---- Users -------------------------------------------------------------

    /// For web pages: an array 0..7 of texts (hash, session, full name, the two
    /// flags as "Y"/"N", viewer, domain account, e-mail address), or an array
    /// without elements when `GetUser` fails.
    vb::Variant GetUserVariant(std::string& UserId);
    /// Reads the user (id in any letter case) into the out-arguments, texts
    /// untrimmed, each flag true when stored "Y". No row: false with an empty
    /// `LastErrorMessage` and the arguments unchanged. "UserID cannot be blank.".
    /// `PasswordHash` gets the stored form of the password as text.
    bool GetUser(const std::string& UserId, std::string& PasswordHash, int32_t& SessionID,
                 std::string& UserFullName, bool& FullPathOnFavoritesPageFlag,
                 bool& FullPathOnSavedReportsFlag, int16_t& CrystalViewer,
                 std::string& DomainUserName, std::string& EmailToAddress);
    /// True when a user row has the id (any letter case). Else False with
    /// "User '<id>' does not exist.", or the error that kept it from being
    /// read.
    bool RequireUser(const std::string& UserId);
    /// Every user by id: UserID (trimmed), Password (the hash), SessionID ("0"
    /// for NULL), UserFullName, UserFlag1, UserFlag2, DomainUserName,
    /// EmailToAddress, and UserID as stored (the key that finds this very row
    /// when an id was stored with blanks).
    bool GetUserList(vb::Variant& ListRet, long& ListCntRet);

    // ---- What a group may see ---------------------------------------------

    /// The group's account codes: the code as stored and the name of the client
    /// with exactly that code ("" when none); a blank code gives "" and "All Clients".
    bool GetClientListForGroup(const std::string& GroupID, vb::Variant& ListRet, long& ListCntRet);
    /// The group's allowed reports that are in the catalogue: id and name, trimmed.
    bool GetReportListForGroup(const std::string& GroupID, vb::Variant& ListRet, long& ListCntRet);
    /// The members of the group by user id: id and full name, trimmed.
    bool GetUserListForGroup(const std::string& GroupID, vb::Variant& ListRet, long& ListCntRet);
    /// One row of a group's list: its two texts.
    using GroupListRow = std::array<std::string, 2>;
    /// The lists of every group, by GroupID trimmed.
    struct GroupLists {
        std::map<std::string, std::vector<GroupListRow>> users, reports, clients;
    };
    /// The users, reports and clients of every group, each group's rows as
    /// `GetUserListForGroup` (by user id), `GetReportListForGroup` (by report
    /// id) and `GetClientListForGroup` (by account code) give them, read with
    /// one statement per list for all groups together; a user's first text is
    /// the key `GetUserList` gives him (his stored id, see
    /// `MUserIds::ListKeys`), not his trimmed id. A group without rows has no
    /// entry. On a failure the lists are empty.
    bool GetListsOfAllGroups(GroupLists& Lists);
    /// The user's groups by GroupID, in the six columns of `GetGroupList`. A
    /// failure shows no box: the window that asked says whose groups could
    /// not be read, with `LastErrorMessage` as the reason.
    bool GetGroupListForUser(const std::string& UserId, vb::Variant& ListRet, long& ListCntRet);
    /// For web pages: the group's value of the column chosen by `AccessType`
    /// (1 ClientSecurity, 2 RateSecurity, 3 TransactionSecurity, 4 GroupType);
    /// "" for Null, an unknown `AccessType` or a failure.
    std::string GetAccessForGroup(const std::string& GroupID, int16_t AccessType);
    /// For web pages: the highest value of that column over the user's groups;
    /// "" when the user is in no group or on failure.
    std::string GetAccessForUser(const std::string& UserId, int16_t AccessType);

    // ---- Account code structures -------------------------------------------

    /// The structures of the user's groups: name as stored and GroupDefault as
    /// text. Keeps the rows as the object's row copy, (field, row) from 0. A user
    /// without structures gives true, count 0 and an empty copy.
    bool GetAcctStructureListForUser(const std::string& UserId, vb::Variant& ListRet,
                                     long& ListCntRet);
    /// For web pages: `GetAcctStructureListForUser`, then `ListRet` = the row
    /// copy. On failure "Invalid call to GetAcctStructureListForUser" and
    /// `ListRet` unchanged. Raises the conversion error for a Null `UserId`.
    bool GetAcctStructureListForUserForWeb(const vb::Variant& UserId, vb::Variant& ListRet);
    /// For web pages: the levels of the structure when one of the user's groups
    /// may use it, by AccountLevel; nullptr on failure.
    std::shared_ptr<ado::Recordset> GetAcctStructureForUser(const std::string& AccountStructureName,
                                                            const std::string& UserId);
    /// For web pages: the levels of the user's default structures, by AccountLevel.
    std::shared_ptr<ado::Recordset> GetDefaultAcctStructureForUser(const std::string& UserId);
    /// For web pages: as `GetAcctStructureForUser`, only levels longer than `AccountLength`.
    std::shared_ptr<ado::Recordset> GetAcctStructureForUserandAcctLen(
        const std::string& AccountStructureName, const std::string& UserId, int16_t AccountLength);
    /// For web pages: as `GetDefaultAcctStructureForUser`, only levels longer
    /// than `AccountLength`.
    std::shared_ptr<ado::Recordset> GetDefaultAcctStructureForUserandAcctLen(
        const std::string& UserId, int16_t AccountLength);
    /// The group's structures: name (untrimmed) and GroupDefault as text.
    bool GetAcctStructureListForGroup(const std::string& GroupID, vb::Variant& ListRet,
                                      long& ListCntRet);

    // ---- Access and removal ------------------------------------------------

    /// For web pages: the stored viewer when 2 or more, else the configured
    /// default viewer; 0 for NULL or on failure. Without a configuration object
    /// it makes and loads one of its own, and keeps it.
    int16_t GetViewerForUser(const std::string& UserId);
    /// For web pages: whether the group's type is `GroupType`; a group without
    /// a row or with a Null type counts as type 1.
    bool IsGroupOfType(const std::string& GroupID, EGroupType GroupType);
    /// Deletes the group's memberships, codes, reports, options, structures and
    /// the group row (each table only when it exists), in one transaction.
    /// "Group '<id>' does not exist." (nothing deleted) without a group row.
    bool RemoveGroup(const std::string& GroupID);
    /// Deletes the user's memberships, option rows, favourites, e-mail
    /// distribution requests with their parameters and the user row (each
    /// table only when it exists), in one transaction. "User '<id>' does not
    /// exist." (nothing deleted) without a user row.
    bool RemoveUser(const std::string& UserId);
    /// The number of the user's e-mail distribution requests (0 when the
    /// table does not exist).
    bool GetDistributionRequestCount(const std::string& UserId, long& Count);
    /// Deletes one allowed code of the group. Needs both references. "Group
    /// '<id>' does not allow account code '<code>'." ("… all clients." for a
    /// blank code) when there is no such row.
    bool RemoveClientFromGroup(const std::string& AccountCode, const std::string& GroupID);
    /// "Group '<id>' does not allow report <n>." when there is no such row.
    bool RemoveReportFromGroup(int32_t ReportID, const std::string& GroupID);
    /// `RemoveReportFromGroup` of a report its user removes as one of
    /// several: in one transaction that holds the group's allowed reports,
    /// it decides again whether the report is the last of them that the
    /// report catalogue holds. When it is (another administrator removed the
    /// others since), nothing is removed, `IsLast` is True and the result
    /// False with "Report <n> is the last report allowed to group '<id>'.".
    bool RemoveReportFromGroupUnlessLast(int32_t ReportID, const std::string& GroupID,
                                         bool& IsLast);
    /// Deletes every allowed report of the group; a group without any stays
    /// as it is and the call succeeds.
    bool RemoveAllReportsFromGroup(const std::string& GroupID);
    /// Deletes the user's membership in that group (user id in any letter
    /// case). "User '<id>' is not a member of group '<group>'." without one.
    bool RemoveUserFromGroup(const std::string& UserId, const std::string& GroupID);
    /// For web pages: sets the user's SessionID to NULL. "User '<id>' does not
    /// exist." without a user row.
    bool RemoveUserSession(const std::string& UserId);
    /// For web pages: deletes every membership, every favourite and every
    /// user in one transaction; option rows stay. Needs both references. An
    /// empty user table stays as it is and the call succeeds.
    bool RemoveAllUsers();

    // ---- Updates -----------------------------------------------------------

    /// Writes the group's name, type and three levels; then the two options,
    /// each failure shown in a critical message box ("Unable to add group
    /// configuration option '<name>' for group '<id>': <reason>") and making the
    /// result false with `LastErrorMessage` empty. `AccountStructureName` is not
    /// used. "Group '<id>' does not exist." (no option written) without a group row.
    bool UpdateGroup(const std::string& GroupID, const std::string& GroupFullName,
                     EGroupType GroupType, const std::string& TransactionSecurity,
                     const std::string& RateSecurity, const std::string& ClientSecurity,
                     const std::string& AccountStructureName,
                     const std::string& TransSplitAccountCode, int16_t TransMaxAccountLevelListbox);
    /// A group's values as its editor shows and saves them.
    struct GroupValues {
        std::string FullName;
        EGroupType Type = EGroupType_Normal;
        std::string TransactionSecurity;
        std::string RateSecurity;
        std::string ClientSecurity;
        std::string TransSplitAccountCode;
        int16_t TransMaxAccountLevelListbox = 0;
    };
    /// The editor's write of a group: only the columns and the two options
    /// whose value in `Values` differs from `Read` (the group as the editor
    /// read it), so what another administrator changed meanwhile stays, and a
    /// right nobody touched here is never given back. One transaction.
    /// "Group '<id>' does not exist." (nothing written) without a group row.
    bool UpdateGroupChanges(const std::string& GroupID, const GroupValues& Read,
                            const GroupValues& Values);
    /// One account code structure of a group: its name as stored and whether
    /// it is the group's default.
    using GroupStructure = std::pair<std::string, bool>;
    /// The editor's write of a group's structures: removes the links of the
    /// structures `Read` held and `Values` does not, adds those `Values` holds
    /// and `Read` did not (unless stored meanwhile), and moves the default
    /// only when the editor chose another one; links another administrator
    /// added or removed meanwhile stay as they are. One transaction. "Group
    /// '<id>' does not exist." (nothing written) without a group row.
    bool UpdateGroupAccountStructureChanges(const std::string& GroupID,
                                            const std::vector<GroupStructure>& Read,
                                            const std::vector<GroupStructure>& Values);
    /// Replaces the group's structures by rows 1..ListCntRet of `ListRet`,
    /// indexed (row, column): column 0 the name, column 1 GroupDefault. Every
    /// default is converted first: a bad one refuses the call with the
    /// conversion's error text before anything is deleted. One transaction.
    bool UpdateGroupAccountStructure(const std::string& GroupID, const vb::Variant& ListRet,
                                     long ListCntRet);
    /// For web pages: converts the arguments (each flag true exactly when its
    /// text is "Y") and calls `UpdateUser`; "" on success, else
    /// `LastErrorMessage`. Raises the conversion error for an argument that
    /// cannot be converted; nothing is written then.
    vb::Variant UpdateUserFromWeb(const vb::Variant& UserId, const vb::Variant& UserFullName,
                                  const vb::Variant& FullPathOnFavoritesPageFlag,
                                  const vb::Variant& FullPathOnSavedReportsFlag,
                                  const vb::Variant& CrystalViewer,
                                  const vb::Variant& DomainUserName,
                                  const vb::Variant& EmailToAddress);
    /// Writes the user's name, flags, viewer, domain account and e-mail
    /// address. "User '<id>' does not exist." when no row has that id.
    bool UpdateUser(const std::string& UserId, const std::string& UserFullName,
                    bool FullPathOnFavoritesPageFlag, bool FullPathOnSavedReportsFlag,
                    int16_t CrystalViewer, const std::string& DomainUserName,
                    const std::string& EmailToAddress);
    /// A user's values as his editor shows and saves them.
    struct UserValues {
        std::string FullName;
        bool FullPathOnFavoritesPageFlag = false;
        bool FullPathOnSavedReportsFlag = false;
        int16_t CrystalViewer = 0;
        std::string DomainUserName;
        std::string EmailToAddress;
    };
    /// The editor's write of a user: only the columns whose value in `Values`
    /// differs from `Read` (the user as the editor read him), so what another
    /// administrator changed meanwhile in other columns stays. "User '<id>'
    /// does not exist." when no row has that id.
    bool UpdateUserChanges(const std::string& UserId, const UserValues& Read,
                           const UserValues& Values);
    /// Stores the hash of a new password. Refuses an empty or blank password
    /// ("The password cannot be blank.") and one holding characters without a
    /// Windows-1252 code; nothing changes then. "User '<id>' does not exist."
    /// when no row has that id.
    bool UpdateUserPassword(const std::string& UserId, const std::string& Password);
    /// Whether `Password` is the user's (id in any letter case): true when it
    /// matches the stored form, of either kind. A legacy form that matches is
    /// stored again in the salted form (unless the machine setting keeps the
    /// legacy form); when that fails the result stays true and
    /// `LastErrorMessage` says why. False with an empty `LastErrorMessage` for
    /// a wrong password or an unknown user; "UserID cannot be blank.".
    bool CheckUserPassword(const std::string& UserId, const std::string& Password);

    /// The stored password value of a user whose password was never set.
    static constexpr int32_t NoPasswordHash = -1;

  private:
    enum Table : int {
        User,
        UserConfigOptions,
        UserGroup,
        UserGroupReport,
        UserGroupAccountCode,
        UserGroupAccountStructure,
        UserGroupConfigOptions,
        UserToUserGroup,
        Client,
        Report,
        ConfigAccountLevel,
        ReportDistribution,
        ReportDistributionParm,
        UserFavorites,
        TableCount
    };

    bool TableExists(Table table);
    /// The distinct non-Null ids of the table's UserID column, as stored.
    std::vector<std::string> StoredUserIds(Table table);
    /// A condition on `column` that picks the rows of `table` that belong to
    /// the user `UserId` names (see `MUserIds::Matching`): "<column> IN (...)"
    /// of the stored forms, or "1=0" when there is none. Ids are compared
    /// here, not by the database, so every database agrees.
    std::string UserCondition(Table table, const std::string& UserId,
                              const std::string& column = "UserID");
    /// `UserCondition` for a list member, read before its statement: False
    /// with the reason in `LastErrorMessage`, and the list emptied, when the
    /// stored ids cannot be read.
    bool ListUserCondition(Table table, const std::string& UserId, const std::string& column,
                           std::string& condition, vb::Variant& ListRet, long& ListCntRet);
    /// The stored form of the user `UserId` names, or the trimmed id when no
    /// user has it.
    std::string StoredUserId(const std::string& UserId);
    /// The rows deleted; 0 when the table does not exist.
    long DeleteIfTableExists(Table table, const std::string& where);
    /// False with `text` in `LastErrorMessage` when a change touched no row.
    bool Touched(long affected, const std::string& text);
    /// False with "Group '<id>' does not exist." when no group row has the id.
    bool GroupStored(const std::string& GroupID);
    bool PasswordRefused(const std::string& Password);
    std::string AccessColumn(int16_t AccessType);
    std::shared_ptr<ado::Recordset> LevelsForUser(const std::string& UserId,
                                                  const std::string& condition);
    CTableConfigOptions& Options();

    std::unique_ptr<CConfigSettings> ownSettings_;
    std::unique_ptr<CTableConfigOptions> options_;
    std::array<std::string, TableCount> tables_;
    vb::Variant rowCopy_;
};

}  // namespace tavo
