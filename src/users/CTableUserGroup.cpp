#include "users/CTableUserGroup.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/CTableConfigOptions.h"
#include "platform/IDBInfo.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "schema/CTableManager.h"
#include "users/CHash.h"
#include "users/MUserIds.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using MSqlText::Literal;
using MSqlText::UpperLiteral;

using Row = std::vector<vb::Variant>;

constexpr const char* kBlankUser = "UserID cannot be blank.";
constexpr const char* kBlankGroup = "GroupID cannot be blank.";

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

std::string Text(ado::Recordset& rs, const char* name) {
    return vb::CStr(Value(rs, name));
}

std::string Trimmed(ado::Recordset& rs, const char* name) {
    return vb::Trim(Text(rs, name));
}

// One row of the group lists, all columns trimmed.
Row GroupRow(ado::Recordset& rs) {
    return Row{Trimmed(rs, "GroupID"),      Trimmed(rs, "GroupFullName"),
               Trimmed(rs, "GroupType"),    Trimmed(rs, "TransactionSecurity"),
               Trimmed(rs, "RateSecurity"), Trimmed(rs, "ClientSecurity")};
}

std::string NoUser(const std::string& UserId) {
    return "User '" + UserId + "' does not exist.";
}

std::string NoGroup(const std::string& GroupID) {
    return "Group '" + GroupID + "' does not exist.";
}

bool IsBlank(const std::string& text) {
    return vb::Trim(text).empty();
}

std::string Flag(bool value) {
    return value ? "'Y'" : "'N'";
}

// The characters of a UTF-8 text that Windows-1252 cannot hold, each once.
std::string CharactersWithoutCode(const std::string& text) {
    std::string missing;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string ch = text.substr(i, length);
        i += length;
        if (ch != "?" && vb::Utf8ToCp1252(ch) == "?" && missing.find(ch) == std::string::npos)
            missing += ch;
    }
    return missing;
}

}  // namespace

CTableUserGroup::CTableUserGroup() {
    const CTableManager registry;
    constexpr std::array<long, TableCount> ids{EAdminTable_User,
                                               EAdminTable_UserConfigOptions,
                                               EAdminTable_UserGroup,
                                               EAdminTable_UserGroupReport,
                                               EAdminTable_UserGroupAccountCode,
                                               EAdminTable_UserGroupAccountStructure,
                                               EAdminTable_UserGroupConfigOptions,
                                               EAdminTable_UserToUserGroup,
                                               EAdminTable_Client,
                                               EAdminTable_Report,
                                               EAdminTable_ConfigAccountLevel,
                                               EAdminTable_ReportDistribution,
                                               EAdminTable_ReportDistributionParm,
                                               EAdminTable_UserFavorites};
    for (std::size_t i = 0; i < ids.size(); ++i) tables_[i] = registry.GetTableName(ids[i]);
}

CTableUserGroup::~CTableUserGroup() = default;

void CTableUserGroup::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, tables_);
}

// ---- Shared steps ---------------------------------------------------------------

bool CTableUserGroup::TableExists(Table table) {
    return CTableStore::TableExists(tables_[table]);
}

long CTableUserGroup::DeleteIfTableExists(Table table, const std::string& where) {
    if (!TableExists(table)) return 0;
    return ExecuteCounting("DELETE FROM " + tables_[table] + (where.empty() ? "" : " WHERE " + where));
}

std::vector<std::string> CTableUserGroup::StoredUserIds(Table table) {
    std::vector<std::string> ids;
    auto rs = conn_->Execute("SELECT DISTINCT UserID FROM " + tables_[table] +
                             " WHERE UserID IS NOT NULL");
    for (; rs && !rs->Eof(); rs->MoveNext()) ids.push_back(Text(*rs, "UserID"));
    return ids;
}

std::string CTableUserGroup::UserCondition(Table table, const std::string& UserId,
                                           const std::string& column) {
    const std::vector<std::string> users = StoredUserIds(User);
    std::vector<std::string> named = MUserIds::Matching(users, UserId);
    if (table != User) {
        // Rows of another table belong to the user when they hold one of his
        // stored forms, or fold to it without being another user's own form.
        std::vector<std::string> targets = named;
        if (targets.empty()) targets.push_back(UserId);
        named.clear();
        for (const std::string& id : StoredUserIds(table)) {
            const bool own = std::find(targets.begin(), targets.end(), id) != targets.end();
            const bool anothers = std::find(users.begin(), users.end(), id) != users.end();
            if (own || (!anothers && !MUserIds::Matching(targets, id).empty()))
                named.push_back(id);
        }
    }
    if (named.empty()) return "1=0";
    std::string list;
    for (const std::string& id : named) list += (list.empty() ? "" : ", ") + Literal(id);
    return column + " IN (" + list + ")";
}

bool CTableUserGroup::ListUserCondition(Table table, const std::string& UserId,
                                        const std::string& column, std::string& condition,
                                        vb::Variant& ListRet, long& ListCntRet) {
    ListRet = vb::Variant();
    ListCntRet = 0;
    return CheckConnection() && Guarded([&] {
               condition = UserCondition(table, UserId, column);
               return true;
           });
}

std::string CTableUserGroup::StoredUserId(const std::string& UserId) {
    const std::vector<std::string> named = MUserIds::Matching(StoredUserIds(User), UserId);
    return named.empty() ? MUserIds::Trimmed(UserId) : named.front();
}

bool CTableUserGroup::Touched(long affected, const std::string& text) {
    if (affected != 0) return true;
    lastErrorMessage_ = text;
    return false;
}

bool CTableUserGroup::GroupStored(const std::string& GroupID) {
    auto rs = conn_->Execute("SELECT GroupID FROM " + tables_[UserGroup] +
                             " WHERE GroupID=" + Literal(GroupID));
    if (rs && !rs->Eof()) return true;
    lastErrorMessage_ = NoGroup(GroupID);
    return false;
}

bool CTableUserGroup::PasswordRefused(const std::string& Password) {
    const std::string missing = CharactersWithoutCode(Password);
    if (missing.empty()) return false;
    lastErrorMessage_ = "The password holds characters that cannot be stored: " + missing;
    return true;
}

CTableConfigOptions& CTableUserGroup::Options() {
    if (!options_) options_ = std::make_unique<CTableConfigOptions>();
    options_->SetAdoConnectionRef(conn_);
    options_->SetConfigSettingsRef(settings_);
    return *options_;
}

// ---- Groups ---------------------------------------------------------------------

bool CTableUserGroup::AddGroup(const std::string& GroupID, const std::string& GroupFullName,
                               EGroupType GroupType, const std::string& TransactionSecurity,
                               const std::string& RateSecurity, const std::string& ClientSecurity,
                               const std::string& AccountStructureName) {
    if (!CheckConnection()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        auto existing = conn_->Execute("SELECT * FROM " + tables_[UserGroup] +
                                       " WHERE GroupID = " + Literal(GroupID));
        if (existing && !existing->Eof()) {
            lastErrorMessage_ = "Group ID '" + GroupID + "' already exists.";
            return false;
        }
        Execute("INSERT INTO " + tables_[UserGroup] +
                " (GroupID, GroupFullName, TransactionSecurity, RateSecurity, ClientSecurity, "
                "GroupType) VALUES (" +
                Literal(GroupID) + ", " + Literal(GroupFullName) + ", " +
                Literal(TransactionSecurity) + ", " + Literal(RateSecurity) + ", " +
                Literal(ClientSecurity) + ", " +
                Literal(std::to_string(static_cast<int32_t>(GroupType))) + ")");
        std::string structure = AccountStructureName;
        auto levels = conn_->Execute("SELECT * FROM " + tables_[ConfigAccountLevel]);
        for (; levels && !levels->Eof(); levels->MoveNext()) {
            structure = Text(*levels, "AccountStructureName");
            if (vb::UCase(vb::Trim(structure)) == "STANDARD") break;
        }
        Execute("INSERT INTO " + tables_[UserGroupAccountStructure] +
                " (GroupID, AccountStructureName , GroupDefault) VALUES (" + Literal(GroupID) +
                ", " + Literal(structure) + ", 1)");
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::AddClientToGroup(const std::string& AccountCode, const std::string& GroupID) {
    if (!CheckReferences()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = "Group ID cannot be blank.";
        return false;
    }
    return Guarded([&] {
        const std::string code = settings_->DBInfo()->FormatEmptyString(vb::RTrim(AccountCode));
        if (!GroupStored(GroupID)) return false;
        Execute("INSERT INTO " + tables_[UserGroupAccountCode] +
                " (GroupID, AccountCode) VALUES (" + Literal(GroupID) + ", " + Literal(code) + ")");
        return Tested();
    });
}

bool CTableUserGroup::AddReportToGroup(int32_t ReportID, const std::string& GroupID) {
    if (!CheckConnection()) return false;
    if (ReportID <= 0) {
        lastErrorMessage_ = "ReportID was not specified: (" + std::to_string(ReportID) + ")";
        return false;
    }
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        if (!GroupStored(GroupID)) return false;
        // A row of a report that is gone would restrict the group to reports
        // it cannot run.
        if (!RequireReport(tables_[Report], ReportID)) return false;
        Execute("INSERT INTO " + tables_[UserGroupReport] +
                " (GroupID, ReportID, ReportExecute) VALUES (" + Literal(GroupID) + ", " +
                std::to_string(ReportID) + ", 'Y')");
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::AddUserToGroup(const std::string& UserId, const std::string& GroupID) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    return Guarded([&] {
        if (MUserIds::Matching(StoredUserIds(User), UserId).empty()) {
            lastErrorMessage_ = NoUser(UserId);
            return false;
        }
        if (!GroupStored(GroupID)) return false;
        const std::string member = StoredUserId(UserId);
        const std::string where = UserCondition(UserToUserGroup, UserId);
        ado::Transaction tx(*conn_);
        Execute("DELETE FROM " + tables_[UserToUserGroup] + " WHERE " + where);
        Execute("INSERT INTO " + tables_[UserToUserGroup] + " (UserID, GroupID) VALUES (" +
                Literal(member) + ", " + Literal(GroupID) + ")");
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::GetGroup(const std::string& GroupID, std::string& GroupFullName,
                               EGroupType& GroupType, std::string& TransactionSecurity,
                               std::string& RateSecurity, std::string& ClientSecurity,
                               std::string& /*AccountStructureName*/,
                               std::string& TransSplitAccountCode,
                               int16_t& TransMaxAccountLevelListbox) {
    if (!CheckConnection()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[UserGroup] +
                                 " WHERE GroupID=" + Literal(GroupID));
        if (!rs || rs->Eof()) return false;
        GroupFullName = Trimmed(*rs, "GroupFullName");
        const vb::Variant type = rs->Fields("GroupType").Value();
        GroupType = type.IsNull() ? EGroupType_Normal : static_cast<EGroupType>(vb::CLng(type));
        TransactionSecurity = Trimmed(*rs, "TransactionSecurity");
        RateSecurity = Trimmed(*rs, "RateSecurity");
        ClientSecurity = Trimmed(*rs, "ClientSecurity");
        vb::Variant option;
        TransSplitAccountCode =
            Options().GetUserGroupConfigOptionValue(GroupID, "TransSplitAccountCode", option)
                ? vb::CStr(option)
                : "Y";
        TransMaxAccountLevelListbox =
            Options().GetUserGroupConfigOptionValue(GroupID, "TransMaxAccountLevelListbox", option)
                ? vb::CInt(option)
                : int16_t{0};
        return true;
    });
}

bool CTableUserGroup::GetGroupList(vb::Variant& ListRet, long& ListCntRet) {
    return FillList("SELECT * FROM " + tables_[UserGroup] + " ORDER BY GroupFullName", 6, GroupRow,
                    ListRet, ListCntRet);
}

// ---- Users ----------------------------------------------------------------------

bool CTableUserGroup::AddUser(const std::string& UserId, const std::string& Password,
                              const std::string& UserFullName, bool FullPathOnFavoritesPageFlag,
                              bool FullPathOnSavedReportsFlag, int16_t CrystalViewer,
                              const std::string& EmailToAddress) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    if (PasswordRefused(Password)) return false;
    const std::string id = MUserIds::Trimmed(UserId);
    return Guarded([&] {
        const std::string key = MUserIds::Folded(id);
        for (const std::string& stored : StoredUserIds(User)) {
            if (MUserIds::Folded(stored) != key) continue;
            lastErrorMessage_ = "User ID '" + id + "' already exists.";
            return false;
        }
        const std::string stored =
            IsBlank(Password) ? std::to_string(NoPasswordHash) : CHash::StoredForm(Password);
        Execute("INSERT INTO " + tables_[User] +
                " (UserID, Password, SessionID, UserFullName, UserFlag1, UserFlag2, CrystalViewer, "
                "EmailToAddress) VALUES (" +
                Literal(id) + ", " + Literal(stored) + ",0, " + Literal(UserFullName) +
                ", " + Flag(FullPathOnFavoritesPageFlag) + ", " + Flag(FullPathOnSavedReportsFlag) +
                ", " + std::to_string(CrystalViewer) + ", " + Literal(EmailToAddress) + " )");
        return true;
    });
}

bool CTableUserGroup::DomainUserNameExists(const std::string& UserId,
                                           const std::string& DomainUserName,
                                           vb::Variant& UserIDReturned) {
    UserIDReturned = std::string();
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    if (IsBlank(DomainUserName)) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT UserId AS ExistUserID FROM " + tables_[User] +
                                 " WHERE UPPER(DomainUserName) = " + UpperLiteral(DomainUserName) +
                                 " AND NOT (" +
                                 UserCondition(User, UserId) + ")");
        if (!rs || rs->Eof()) return false;
        UserIDReturned = Trimmed(*rs, "ExistUserID");
        return true;
    });
}

vb::Variant CTableUserGroup::GetUserVariant(std::string& UserId) {
    int32_t session = 0;
    std::string hash, name, domain, email;
    bool favorites = false, saved = false;
    int16_t viewer = 0;
    if (!GetUser(UserId, hash, session, name, favorites, saved, viewer, domain, email))
        return vb::Variant(vb::VariantArray({{0, -1}}));
    vb::VariantArray values({{0, 7}});
    values.At(0) = hash;
    values.At(1) = std::to_string(session);
    values.At(2) = name;
    values.At(3) = std::string(favorites ? "Y" : "N");
    values.At(4) = std::string(saved ? "Y" : "N");
    values.At(5) = std::to_string(viewer);
    values.At(6) = domain;
    values.At(7) = email;
    return vb::Variant(std::move(values));
}

bool CTableUserGroup::GetUser(const std::string& UserId, std::string& PasswordHash,
                              int32_t& SessionID,
                              std::string& UserFullName, bool& FullPathOnFavoritesPageFlag,
                              bool& FullPathOnSavedReportsFlag, int16_t& CrystalViewer,
                              std::string& DomainUserName, std::string& EmailToAddress) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[User] + " WHERE " +
                                 UserCondition(User, UserId));
        if (!rs || rs->Eof()) return false;
        const std::string hash = Trimmed(*rs, "Password");
        const int32_t session = vb::CLng(Value(*rs, "SessionID"));
        const int16_t viewer = vb::CInt(Value(*rs, "CrystalViewer"));
        PasswordHash = hash;
        SessionID = session;
        CrystalViewer = viewer;
        UserFullName = Text(*rs, "UserFullName");
        FullPathOnFavoritesPageFlag = Text(*rs, "UserFlag1") == "Y";
        FullPathOnSavedReportsFlag = Text(*rs, "UserFlag2") == "Y";
        DomainUserName = Text(*rs, "DomainUserName");
        EmailToAddress = Text(*rs, "EmailToAddress");
        return true;
    });
}

bool CTableUserGroup::RequireUser(const std::string& UserId) {
    std::string hash, fullName, domainAccount, email;
    int32_t session = 0;
    bool favorites = false, savedReports = false;
    int16_t viewer = 0;
    if (GetUser(UserId, hash, session, fullName, favorites, savedReports, viewer, domainAccount,
                email))
        return true;
    if (lastErrorMessage_.empty()) lastErrorMessage_ = NoUser(UserId);
    return false;
}

bool CTableUserGroup::GetUserList(vb::Variant& ListRet, long& ListCntRet) {
    const bool read = FillList(
        "SELECT * FROM " + tables_[User] + " ORDER BY UserID", 9,
        [](ado::Recordset& rs) {
            return Row{Trimmed(rs, "UserID"),      Text(rs, "Password"),      Text(rs, "SessionID"),
                       Text(rs, "UserFullName"),   Text(rs, "UserFlag1"),     Text(rs, "UserFlag2"),
                       Text(rs, "DomainUserName"), Text(rs, "EmailToAddress"), Text(rs, "UserID")};
        },
        ListRet, ListCntRet);
    if (ListCntRet == 0) return read;
    vb::VariantArray& rows = ListRet.Array();
    std::vector<std::string> stored;
    for (long r = 1; r <= ListCntRet; ++r) stored.push_back(vb::CStr(rows.At(9, r)));
    const std::map<std::string, std::string> keys = MUserIds::ListKeys(stored);
    for (long r = 1; r <= ListCntRet; ++r) rows.At(9, r) = keys.at(vb::CStr(rows.At(9, r)));
    return read;
}

// ---- What a group may see ---------------------------------------------------------

bool CTableUserGroup::GetClientListForGroup(const std::string& GroupID, vb::Variant& ListRet,
                                            long& ListCntRet) {
    return FillList(
        "SELECT AccountCode FROM " + tables_[UserGroupAccountCode] +
            " WHERE GroupID=" + Literal(GroupID),
        2,
        [this](ado::Recordset& rs) {
            const std::string code = Text(rs, "AccountCode");
            if (IsBlank(code)) return Row{std::string(), std::string("All Clients")};
            auto client = conn_->Execute("SELECT AccountName FROM " + tables_[Client] +
                                         " WHERE AccountCode = " + Literal(code));
            return Row{code,
                       client && !client->Eof() ? Text(*client, "AccountName") : std::string()};
        },
        ListRet, ListCntRet);
}

bool CTableUserGroup::GetReportListForGroup(const std::string& GroupID, vb::Variant& ListRet,
                                            long& ListCntRet) {
    return FillList(
        "SELECT ReportID, ReportName FROM " + tables_[Report] +
            " WHERE ReportID IN (SELECT ReportID FROM " + tables_[UserGroupReport] +
            " WHERE GroupID=" + Literal(GroupID) + ")",
        2,
        [](ado::Recordset& rs) {
            return Row{Trimmed(rs, "ReportID"), Trimmed(rs, "ReportName")};
        },
        ListRet, ListCntRet);
}

bool CTableUserGroup::GetUserListForGroup(const std::string& GroupID, vb::Variant& ListRet,
                                          long& ListCntRet) {
    return FillList(
        "SELECT UserID, UserFullName FROM " + tables_[User] +
            " WHERE UPPER(UserID) IN (SELECT UPPER(UserID) FROM " + tables_[UserToUserGroup] +
            " WHERE GroupID=" + Literal(GroupID) + ") ORDER BY UserID",
        2,
        [](ado::Recordset& rs) {
            return Row{Trimmed(rs, "UserID"), Trimmed(rs, "UserFullName")};
        },
        ListRet, ListCntRet);
}

bool CTableUserGroup::GetListsOfAllGroups(GroupLists& Lists) {
    Lists = GroupLists{};
    if (!CheckConnection()) return false;
    const auto read = [this](const std::string& sql, auto&& row,
                             std::map<std::string, std::vector<GroupListRow>>& list) {
        auto rs = conn_->Execute(sql);
        for (; rs && !rs->Eof(); rs->MoveNext()) list[Trimmed(*rs, "GroupID")].push_back(row(*rs));
    };
    const bool done = Guarded([&] {
        // Each user once per group whose members name it in any letter case,
        // keyed as the user list keys him: an id stored with blanks stays
        // apart from the same id without them.
        const std::map<std::string, std::string> keys = MUserIds::ListKeys(StoredUserIds(User));
        read(
            "SELECT m.GroupID, u.UserID, u.UserFullName FROM " + tables_[User] +
                " u JOIN (SELECT DISTINCT GroupID, UPPER(UserID) AS MemberID FROM " +
                tables_[UserToUserGroup] +
                ") m ON UPPER(u.UserID) = m.MemberID ORDER BY m.GroupID, u.UserID",
            [&keys](ado::Recordset& rs) {
                const std::string stored = Text(rs, "UserID");
                const auto key = keys.find(stored);
                return GroupListRow{key != keys.end() ? key->second : stored,
                                    Trimmed(rs, "UserFullName")};
            },
            Lists.users);
        read(
            "SELECT g.GroupID, r.ReportID, r.ReportName FROM " + tables_[Report] +
                " r JOIN (SELECT DISTINCT GroupID, ReportID FROM " + tables_[UserGroupReport] +
                ") g ON r.ReportID = g.ReportID ORDER BY g.GroupID, r.ReportID",
            [](ado::Recordset& rs) {
                return GroupListRow{Trimmed(rs, "ReportID"), Trimmed(rs, "ReportName")};
            },
            Lists.reports);
        read(
            "SELECT a.GroupID, a.AccountCode, c.AccountName FROM " + tables_[UserGroupAccountCode] +
                " a LEFT JOIN " + tables_[Client] +
                " c ON c.AccountCode = a.AccountCode ORDER BY a.GroupID, a.AccountCode",
            [](ado::Recordset& rs) {
                const std::string code = Text(rs, "AccountCode");
                if (IsBlank(code)) return GroupListRow{std::string(), std::string("All Clients")};
                return GroupListRow{code, Text(rs, "AccountName")};
            },
            Lists.clients);
        return true;
    });
    if (!done) Lists = GroupLists{};
    return done;
}

bool CTableUserGroup::GetGroupListForUser(const std::string& UserId, vb::Variant& ListRet,
                                          long& ListCntRet) {
    std::string member;
    if (!ListUserCondition(UserToUserGroup, UserId, "UserID", member, ListRet, ListCntRet))
        return false;
    return FillList(
        "SELECT GroupID, GroupType, GroupFullName, TransactionSecurity, RateSecurity, "
        "ClientSecurity FROM " +
            tables_[UserGroup] + " WHERE GroupID IN (SELECT GroupID FROM " +
            tables_[UserToUserGroup] + " WHERE " + member + ") ORDER BY GroupID",
        6, GroupRow, ListRet, ListCntRet);
}

std::string CTableUserGroup::AccessColumn(int16_t AccessType) {
    switch (AccessType) {
        case EAccessType_Client:
            return "ClientSecurity";
        case EAccessType_Rate:
            return "RateSecurity";
        case EAccessType_Transaction:
            return "TransactionSecurity";
        case EAccessType_GroupType:
            return "GroupType";
        default:
            return {};
    }
}

std::string CTableUserGroup::GetAccessForGroup(const std::string& GroupID, int16_t AccessType) {
    if (!CheckConnection()) return {};
    const std::string column = AccessColumn(AccessType);
    if (column.empty()) {
        lastErrorMessage_ = "AccessType " + std::to_string(AccessType) + " is not 1 to 4.";
        return {};
    }
    std::string value;
    Guarded([&] {
        auto rs = conn_->Execute("SELECT " + column + " FROM " + tables_[UserGroup] +
                                 " WHERE GroupID=" + Literal(GroupID));
        value = vb::NzStr(rs->Fields(0L).Value());
        return true;
    });
    return value;
}

std::string CTableUserGroup::GetAccessForUser(const std::string& UserId, int16_t AccessType) {
    if (!CheckConnection()) return {};
    const std::string column = AccessColumn(AccessType);
    if (column.empty()) {
        lastErrorMessage_ = "AccessType " + std::to_string(AccessType) + " is not 1 to 4.";
        return {};
    }
    const std::string& groups = tables_[UserGroup];
    const std::string& members = tables_[UserToUserGroup];
    std::string value;
    Guarded([&] {
        auto rs = conn_->Execute("SELECT MAX(" + groups + "." + column + ") FROM " + groups +
                                 " INNER JOIN " + members + " ON " + groups +
                                 ".GroupID = " + members + ".GroupID  WHERE " +
                                 UserCondition(UserToUserGroup, UserId, members + ".UserID"));
        value = vb::Trim(vb::NzStr(rs->Fields(0L).Value()));
        return true;
    });
    return value;
}

// ---- Account code structures --------------------------------------------------------

bool CTableUserGroup::GetAcctStructureListForUser(const std::string& UserId, vb::Variant& ListRet,
                                                  long& ListCntRet) {
    const std::string& links = tables_[UserGroupAccountStructure];
    const std::string& members = tables_[UserToUserGroup];
    const std::string& groups = tables_[UserGroup];
    std::vector<std::pair<vb::Variant, vb::Variant>> copy;
    std::string member;
    const bool read =
        ListUserCondition(UserToUserGroup, UserId, members + ".UserID", member, ListRet,
                          ListCntRet) &&
        FillList(
            "SELECT " + links + ".AccountStructureName, " + links + ".GroupDefault  FROM " +
                members + " INNER JOIN " + groups + " ON " + members + ".GroupID = " + groups +
                ".GroupID  INNER JOIN " + links + " ON " + groups + ".GroupID = " + links +
                ".GroupID  WHERE " + member,
            2,
            [&copy](ado::Recordset& rs) {
                copy.emplace_back(rs.Fields("AccountStructureName").Value(),
                                  rs.Fields("GroupDefault").Value());
                return Row{Text(rs, "AccountStructureName"), Text(rs, "GroupDefault")};
            },
            ListRet, ListCntRet);
    if (!read) return false;
    vb::VariantArray rows({{0, 1}, {0, static_cast<long>(copy.size()) - 1}});
    for (std::size_t r = 0; r < copy.size(); ++r) {
        rows.At(0, static_cast<long>(r)) = copy[r].first;
        rows.At(1, static_cast<long>(r)) = copy[r].second;
    }
    rowCopy_ = vb::Variant(std::move(rows));
    return true;
}

bool CTableUserGroup::GetAcctStructureListForUserForWeb(const vb::Variant& UserId,
                                                        vb::Variant& ListRet) {
    const std::string id = vb::CStr(UserId);
    vb::Variant list;
    long count = 0;
    if (!GetAcctStructureListForUser(id, list, count)) {
        lastErrorMessage_ = "Invalid call to GetAcctStructureListForUser";
        return false;
    }
    ListRet = rowCopy_;
    return true;
}

std::shared_ptr<ado::Recordset> CTableUserGroup::LevelsForUser(const std::string& UserId,
                                                               const std::string& condition) {
    if (!CheckConnection()) return nullptr;
    const std::string& users = tables_[User];
    const std::string& members = tables_[UserToUserGroup];
    const std::string& links = tables_[UserGroupAccountStructure];
    const std::string& levels = tables_[ConfigAccountLevel];
    std::shared_ptr<ado::Recordset> result;
    Guarded([&] {
        result = conn_->Execute(
            "SELECT " + levels + ".* FROM " + users + " INNER JOIN " + members + " ON UPPER(" +
            users + ".UserID) = UPPER(" + members + ".UserID) INNER JOIN " + links + " ON " +
            members + ".GroupID =" + links + ".GroupID INNER JOIN " + levels + " ON " + levels +
            ".AccountStructureName = " + links + ".AccountStructureName WHERE " +
            UserCondition(User, UserId, users + ".UserID") + " and " + condition + " ORDER BY " + levels +
            ".AccountLevel");
        return true;
    });
    return result;
}

std::shared_ptr<ado::Recordset> CTableUserGroup::GetAcctStructureForUser(
    const std::string& AccountStructureName, const std::string& UserId) {
    return LevelsForUser(UserId, tables_[UserGroupAccountStructure] +
                                     ".AccountStructureName =" + Literal(AccountStructureName));
}

std::shared_ptr<ado::Recordset> CTableUserGroup::GetDefaultAcctStructureForUser(
    const std::string& UserId) {
    return LevelsForUser(UserId, "GroupDefault = 1");
}

std::shared_ptr<ado::Recordset> CTableUserGroup::GetAcctStructureForUserandAcctLen(
    const std::string& AccountStructureName, const std::string& UserId, int16_t AccountLength) {
    return LevelsForUser(UserId, "AccountLength > " + std::to_string(AccountLength) + " and " +
                                     tables_[UserGroupAccountStructure] +
                                     ".AccountStructureName =" + Literal(AccountStructureName));
}

std::shared_ptr<ado::Recordset> CTableUserGroup::GetDefaultAcctStructureForUserandAcctLen(
    const std::string& UserId, int16_t AccountLength) {
    return LevelsForUser(
        UserId, "AccountLength > " + std::to_string(AccountLength) + " and GroupDefault = 1");
}

bool CTableUserGroup::GetAcctStructureListForGroup(const std::string& GroupID, vb::Variant& ListRet,
                                                   long& ListCntRet) {
    return FillList(
        "SELECT AccountStructureName, GroupDefault FROM " + tables_[UserGroupAccountStructure] +
            " WHERE GroupID=" + Literal(GroupID),
        2,
        [](ado::Recordset& rs) {
            return Row{Text(rs, "AccountStructureName"), Text(rs, "GroupDefault")};
        },
        ListRet, ListCntRet);
}

// ---- Access and removal ------------------------------------------------------------

int16_t CTableUserGroup::GetViewerForUser(const std::string& UserId) {
    if (!CheckConnection()) return 0;
    if (!settings_) {
        ownSettings_ = std::make_unique<CConfigSettings>();
        ownSettings_->Load();
        SetConfigSettingsRef(ownSettings_.get());
    }
    int16_t viewer = 0;
    Guarded([&] {
        auto rs = conn_->Execute("SELECT CrystalViewer FROM " + tables_[User] + " WHERE " +
                                 UserCondition(User, UserId));
        const vb::Variant stored = rs->Fields(0L).Value();
        if (stored.IsNull()) return true;
        const int16_t value = vb::CInt(stored);
        viewer = value >= 2 ? value : settings_->DefaultCrystalViewer();
        return true;
    });
    return viewer;
}

bool CTableUserGroup::IsGroupOfType(const std::string& GroupID, EGroupType GroupType) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        int32_t type = EGroupType_Normal;
        auto rs = conn_->Execute("SELECT GroupType FROM " + tables_[UserGroup] +
                                 " WHERE GroupID=" + Literal(GroupID));
        if (rs && !rs->Eof() && !rs->Fields(0L).Value().IsNull())
            type = vb::CLng(rs->Fields(0L).Value());
        return type == static_cast<int32_t>(GroupType);
    });
}

bool CTableUserGroup::RemoveGroup(const std::string& GroupID) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        const std::string where = "GroupID=" + Literal(GroupID);
        for (Table table : {UserToUserGroup, UserGroupAccountCode, UserGroupReport,
                            UserGroupConfigOptions, UserGroupAccountStructure})
            DeleteIfTableExists(table, where);
        const long removed = DeleteIfTableExists(UserGroup, where);
        if (!Tested()) return false;
        if (!Touched(removed, NoGroup(GroupID))) return false;
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::RemoveUser(const std::string& UserId) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        // His favourites go too: a later user of the same id starts without them.
        for (Table table : {UserToUserGroup, UserConfigOptions, UserFavorites})
            if (TableExists(table)) DeleteIfTableExists(table, UserCondition(table, UserId));
        // His e-mail requests go with him: none is sent to a removed user, and
        // a later user of the same id starts without any.
        if (TableExists(ReportDistribution)) {
            const std::string mine = UserCondition(ReportDistribution, UserId);
            auto requests = conn_->Execute("SELECT DISTINCT ReportCycleID, RequestID FROM " +
                                           tables_[ReportDistribution] + " WHERE " + mine);
            std::vector<std::string> keys;
            for (; requests && !requests->Eof(); requests->MoveNext())
                keys.push_back("ReportCycleID=" + Text(*requests, "ReportCycleID") +
                               " AND RequestID=" + Text(*requests, "RequestID"));
            for (const std::string& key : keys) DeleteIfTableExists(ReportDistributionParm, key);
            DeleteIfTableExists(ReportDistribution, mine);
        }
        const long removed = DeleteIfTableExists(User, UserCondition(User, UserId));
        if (!Tested()) return false;
        if (!Touched(removed, NoUser(UserId))) return false;
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::GetDistributionRequestCount(const std::string& UserId, long& Count) {
    Count = 0;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        if (!TableExists(ReportDistribution)) return true;
        auto rs = conn_->Execute("SELECT COUNT(*) FROM " + tables_[ReportDistribution] +
                                 " WHERE " + UserCondition(ReportDistribution, UserId));
        Count = vb::CLng(rs->Fields(0L).Value());
        return true;
    });
}

bool CTableUserGroup::RemoveClientFromGroup(const std::string& AccountCode,
                                            const std::string& GroupID) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        const std::string code = settings_->DBInfo()->FormatEmptyString(vb::RTrim(AccountCode));
        const long removed = DeleteIfTableExists(
            UserGroupAccountCode, "AccountCode=" + Literal(code) + " AND GroupID =" + Literal(GroupID));
        if (!Tested()) return false;
        return Touched(removed, IsBlank(AccountCode)
                                    ? "Group '" + GroupID + "' does not allow all clients."
                                    : "Group '" + GroupID + "' does not allow account code '" +
                                          vb::RTrim(AccountCode) + "'.");
    });
}

bool CTableUserGroup::RemoveReportFromGroup(int32_t ReportID, const std::string& GroupID) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const long removed = DeleteIfTableExists(
            UserGroupReport,
            "ReportID=" + std::to_string(ReportID) + " AND GroupID =" + Literal(GroupID));
        if (!Tested()) return false;
        return Touched(removed, "Group '" + GroupID + "' does not allow report " +
                                    std::to_string(ReportID) + ".");
    });
}

bool CTableUserGroup::RemoveReportFromGroupUnlessLast(int32_t ReportID, const std::string& GroupID,
                                                      bool& IsLast) {
    IsLast = false;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const std::string group = "GroupID =" + Literal(GroupID);
        const std::string report = std::to_string(ReportID);
        ado::Transaction tx(*conn_);
        if (TableExists(UserGroupReport))
            // Writing first takes the write lock (SQLite) or the locks of the
            // group's rows (PostgreSQL), so another administrator's removal
            // from the group comes wholly before this one or waits for it.
            Execute("UPDATE " + tables_[UserGroupReport] +
                    " SET ReportExecute=ReportExecute WHERE " + group);
        const long removed =
            DeleteIfTableExists(UserGroupReport, "ReportID=" + report + " AND " + group);
        if (!Tested()) return false;
        if (!Touched(removed, "Group '" + GroupID + "' does not allow report " + report + "."))
            return false;
        std::string left = "SELECT COUNT(*) FROM " + tables_[UserGroupReport] + " WHERE " + group;
        if (TableExists(Report))
            left += " AND ReportID IN (SELECT ReportID FROM " + tables_[Report] + ")";
        auto rs = conn_->Execute(left);
        if (vb::CLng(rs->Fields(0L).Value()) == 0) {
            IsLast = true;
            lastErrorMessage_ =
                "Report " + report + " is the last report allowed to group '" + GroupID + "'.";
            return false;
        }
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::RemoveAllReportsFromGroup(const std::string& GroupID) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        DeleteIfTableExists(UserGroupReport, "GroupID =" + Literal(GroupID));
        return Tested();
    });
}

bool CTableUserGroup::RemoveUserFromGroup(const std::string& UserId, const std::string& GroupID) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const long removed = DeleteIfTableExists(
            UserToUserGroup,
            UserCondition(UserToUserGroup, UserId) + " AND GroupID =" + Literal(GroupID));
        if (!Tested()) return false;
        return Touched(removed, "User '" + UserId + "' is not a member of group '" + GroupID + "'.");
    });
}

bool CTableUserGroup::RemoveUserSession(const std::string& UserId) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        const long changed = ExecuteCounting("UPDATE " + tables_[User] +
                                             " Set SessionID=NULL WHERE " +
                                             UserCondition(User, UserId));
        if (!Tested()) return false;
        return Touched(changed, NoUser(UserId));
    });
}

bool CTableUserGroup::RemoveAllUsers() {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        DeleteIfTableExists(UserToUserGroup, "");
        DeleteIfTableExists(UserFavorites, "");
        DeleteIfTableExists(User, "");
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

// ---- Updates ------------------------------------------------------------------------

bool CTableUserGroup::UpdateGroup(const std::string& GroupID, const std::string& GroupFullName,
                                  EGroupType GroupType, const std::string& TransactionSecurity,
                                  const std::string& RateSecurity,
                                  const std::string& ClientSecurity,
                                  const std::string& /*AccountStructureName*/,
                                  const std::string& TransSplitAccountCode,
                                  int16_t TransMaxAccountLevelListbox) {
    if (!CheckConnection()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    const bool updated = Guarded([&] {
        const long changed = ExecuteCounting(
            "UPDATE " + tables_[UserGroup] + " Set GroupFullName=" + Literal(GroupFullName) +
            ", GroupType=" + Literal(std::to_string(static_cast<int32_t>(GroupType))) +
            ", TransactionSecurity=" + Literal(TransactionSecurity) +
            ", RateSecurity=" + Literal(RateSecurity) + ", ClientSecurity=" +
            Literal(ClientSecurity) + " WHERE GroupID=" + Literal(GroupID));
        if (!Tested()) return false;
        return Touched(changed, NoGroup(GroupID));
    });
    if (!updated) return false;
    bool result = true;
    const std::pair<const char*, vb::Variant> options[] = {
        {"TransSplitAccountCode", vb::Variant(TransSplitAccountCode)},
        {"TransMaxAccountLevelListbox", vb::Variant(TransMaxAccountLevelListbox)}};
    for (const auto& [name, value] : options) {
        if (Options().SetUserGroupConfigOptionValue(GroupID, name, value)) continue;
        host::MsgBox("Unable to add group configuration option '" + std::string(name) +
                         "' for group '" + GroupID + "': " + options_->LastErrorMessage(),
                     host::vbCritical);
        result = false;
    }
    return result;
}

bool CTableUserGroup::UpdateGroupChanges(const std::string& GroupID, const GroupValues& Read,
                                         const GroupValues& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        CChangedColumns changes;
        changes.Compare("GroupFullName", Literal(Read.FullName), Literal(Values.FullName));
        changes.Compare("GroupType", Literal(std::to_string(static_cast<int32_t>(Read.Type))),
                        Literal(std::to_string(static_cast<int32_t>(Values.Type))));
        changes.Compare("TransactionSecurity", Literal(Read.TransactionSecurity),
                        Literal(Values.TransactionSecurity));
        changes.Compare("RateSecurity", Literal(Read.RateSecurity), Literal(Values.RateSecurity));
        changes.Compare("ClientSecurity", Literal(Read.ClientSecurity),
                        Literal(Values.ClientSecurity));
        if (!Touched(changes.Write(*conn_, tables_[UserGroup], "GroupID=" + Literal(GroupID)),
                     NoGroup(GroupID)))
            return false;
        const std::tuple<const char*, vb::Variant, vb::Variant> options[] = {
            {"TransSplitAccountCode", vb::Variant(Read.TransSplitAccountCode),
             vb::Variant(Values.TransSplitAccountCode)},
            {"TransMaxAccountLevelListbox", vb::Variant(Read.TransMaxAccountLevelListbox),
             vb::Variant(Values.TransMaxAccountLevelListbox)}};
        for (const auto& [name, before, after] : options) {
            if (vb::CStr(before) == vb::CStr(after)) continue;
            if (Options().SetUserGroupConfigOptionValue(GroupID, name, after)) continue;
            lastErrorMessage_ = "Unable to write group configuration option '" + std::string(name) +
                                "' for group '" + GroupID + "': " + options_->LastErrorMessage();
            return false;
        }
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::UpdateGroupAccountStructureChanges(
    const std::string& GroupID, const std::vector<GroupStructure>& Read,
    const std::vector<GroupStructure>& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    const auto holds = [](const std::vector<GroupStructure>& list, const std::string& name) {
        return std::any_of(list.begin(), list.end(),
                           [&](const GroupStructure& s) { return s.first == name; });
    };
    const auto defaults = [](const std::vector<GroupStructure>& list) {
        std::vector<std::string> names;
        for (const auto& [name, isDefault] : list)
            if (isDefault) names.push_back(name);
        return names;
    };
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        if (!GroupStored(GroupID)) return false;
        const std::string& links = tables_[UserGroupAccountStructure];
        const std::string group = "GroupID=" + Literal(GroupID);
        for (const auto& [name, isDefault] : Read)
            if (!holds(Values, name))
                Execute("DELETE FROM " + links + " WHERE " + group +
                        " AND AccountStructureName=" + Literal(name));
        for (const auto& [name, isDefault] : Values) {
            if (holds(Read, name)) continue;
            auto stored = conn_->Execute("SELECT GroupID FROM " + links + " WHERE " + group +
                                         " AND AccountStructureName=" + Literal(name));
            if (stored && !stored->Eof()) continue;
            Execute("INSERT INTO " + links +
                    " (GroupID, AccountStructureName, GroupDefault) VALUES (" + Literal(GroupID) +
                    ", " + Literal(name) + ", 0)");
        }
        // The default moves only when the editor chose another one.
        const std::vector<std::string> chosen = defaults(Values);
        if (chosen != defaults(Read)) {
            Execute("UPDATE " + links + " SET GroupDefault=0 WHERE " + group);
            for (const std::string& name : chosen)
                Execute("UPDATE " + links + " SET GroupDefault=1 WHERE " + group +
                        " AND AccountStructureName=" + Literal(name));
        }
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

bool CTableUserGroup::UpdateGroupAccountStructure(const std::string& GroupID,
                                                  const vb::Variant& ListRet, long ListCntRet) {
    if (!CheckConnection()) return false;
    if (IsBlank(GroupID)) {
        lastErrorMessage_ = kBlankGroup;
        return false;
    }
    return Guarded([&] {
        std::vector<std::pair<std::string, int16_t>> rows;
        for (long i = 1; i <= ListCntRet; ++i)
            rows.emplace_back(vb::CStr(ListRet.Array().At(i, 0)),
                              vb::CInt(ListRet.Array().At(i, 1)));
        ado::Transaction tx(*conn_);
        const std::string& links = tables_[UserGroupAccountStructure];
        Execute("DELETE FROM " + links + " WHERE GroupID=" + Literal(GroupID));
        for (const auto& [name, groupDefault] : rows)
            Execute("INSERT INTO " + links +
                    " (GroupID, AccountStructureName, GroupDefault) VALUES (" + Literal(GroupID) +
                    ", " + Literal(name) + ", " + std::to_string(groupDefault) + ")");
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

vb::Variant CTableUserGroup::UpdateUserFromWeb(const vb::Variant& UserId,
                                               const vb::Variant& UserFullName,
                                               const vb::Variant& FullPathOnFavoritesPageFlag,
                                               const vb::Variant& FullPathOnSavedReportsFlag,
                                               const vb::Variant& CrystalViewer,
                                               const vb::Variant& DomainUserName,
                                               const vb::Variant& EmailToAddress) {
    const std::string id = vb::CStr(UserId);
    const std::string name = vb::CStr(UserFullName);
    const bool favorites = vb::CStr(FullPathOnFavoritesPageFlag) == "Y";
    const bool saved = vb::CStr(FullPathOnSavedReportsFlag) == "Y";
    const int16_t viewer = vb::CInt(CrystalViewer);
    const std::string domain = vb::CStr(DomainUserName);
    const std::string email = vb::CStr(EmailToAddress);
    if (UpdateUser(id, name, favorites, saved, viewer, domain, email))
        return vb::Variant(std::string());
    return vb::Variant(lastErrorMessage_);
}

bool CTableUserGroup::UpdateUser(const std::string& UserId, const std::string& UserFullName,
                                 bool FullPathOnFavoritesPageFlag, bool FullPathOnSavedReportsFlag,
                                 int16_t CrystalViewer, const std::string& DomainUserName,
                                 const std::string& EmailToAddress) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    return Guarded([&] {
        const long changed = ExecuteCounting(
            "UPDATE " + tables_[User] + " SET UserFullName=" + Literal(UserFullName) +
            ", UserFlag1=" + Flag(FullPathOnFavoritesPageFlag) +
            ", UserFlag2=" + Flag(FullPathOnSavedReportsFlag) +
            " , CrystalViewer=" + std::to_string(CrystalViewer) +
            ", DomainUserName=" + Literal(DomainUserName) +
            ", EmailToAddress=" + Literal(EmailToAddress) + " WHERE " +
            UserCondition(User, UserId));
        if (!Tested()) return false;
        return Touched(changed, NoUser(UserId));
    });
}

bool CTableUserGroup::UpdateUserChanges(const std::string& UserId, const UserValues& Read,
                                        const UserValues& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    return Guarded([&] {
        CChangedColumns changes;
        changes.Compare("UserFullName", Literal(Read.FullName), Literal(Values.FullName));
        changes.Compare("UserFlag1", Flag(Read.FullPathOnFavoritesPageFlag),
                        Flag(Values.FullPathOnFavoritesPageFlag));
        changes.Compare("UserFlag2", Flag(Read.FullPathOnSavedReportsFlag),
                        Flag(Values.FullPathOnSavedReportsFlag));
        changes.Compare("CrystalViewer", std::to_string(Read.CrystalViewer),
                        std::to_string(Values.CrystalViewer));
        changes.Compare("DomainUserName", Literal(Read.DomainUserName),
                        Literal(Values.DomainUserName));
        changes.Compare("EmailToAddress", Literal(Read.EmailToAddress),
                        Literal(Values.EmailToAddress));
        const long matched = changes.Write(*conn_, tables_[User], UserCondition(User, UserId));
        if (!Tested()) return false;
        return Touched(matched, NoUser(UserId));
    });
}

bool CTableUserGroup::UpdateUserPassword(const std::string& UserId, const std::string& Password) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    if (IsBlank(Password)) {
        lastErrorMessage_ = "The password cannot be blank.";
        return false;
    }
    if (PasswordRefused(Password)) return false;
    return Guarded([&] {
        const long changed = ExecuteCounting("UPDATE " + tables_[User] + " SET Password=" +
                                             Literal(CHash::StoredForm(Password)) + " WHERE " +
                                             UserCondition(User, UserId));
        if (!Tested()) return false;
        return Touched(changed, NoUser(UserId));
    });
}

bool CTableUserGroup::CheckUserPassword(const std::string& UserId, const std::string& Password) {
    if (!CheckConnection()) return false;
    if (IsBlank(UserId)) {
        lastErrorMessage_ = kBlankUser;
        return false;
    }
    std::string stored;
    const bool matches = Guarded([&] {
        auto rs = conn_->Execute("SELECT Password FROM " + tables_[User] + " WHERE " +
                                 UserCondition(User, UserId));
        if (!rs || rs->Eof()) {
            // An unknown id costs what a known one costs.
            CHash::VerifyAgainstDummy(Password);
            return false;
        }
        stored = Trimmed(*rs, "Password");
        return CHash::VerifyPassword(Password, stored);
    });
    if (!matches || !CHash::IsLegacyForm(stored) || CHash::WritesLegacyForm()) return matches;
    // The legacy form gives way to the salted one now that the password is
    // known; only while the row still holds the form that was checked.
    Guarded([&] {
        ExecuteCounting("UPDATE " + tables_[User] + " SET Password=" +
                        Literal(CHash::HashPassword(Password)) + " WHERE " +
                        UserCondition(User, UserId) + " AND Password=" + Literal(stored));
        return true;
    });
    if (!lastErrorMessage_.empty())
        lastErrorMessage_ = "The password matched; its stored form could not be renewed: " +
                            lastErrorMessage_;
    return true;
}

}  // namespace tavo
