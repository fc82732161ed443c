#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rates/CRateDataAccess.h"
#include "vb/Currency.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

/// The eleven one-character option flags of a rate code or shift, RateValue1
/// at index 0 to RateValue11 at index 10, stored as the caller gives them.
using RateFlags = std::array<std::string, 11>;

/// Every column of one rate code but its keys (table `TAVORate`).
struct RateCodeValues {
    long RateIndex = 0;
    std::string Description;
    double RateValue = 0, ResourceValue = 0, DiscountDollars = 0, Discount = 0,
           DiscountIndex = 0, Factor = 0;
    RateFlags Flags;
    /// Year 100 ("no date") is stored as NULL.
    vb::Date EffectiveDate = vb::Date::NoDate(), TerminationDate = vb::Date::NoDate();
    std::string Comments, DetailDescription, CurrencySymbol;
};

/// The values of one rate shift (table `TAVORateShift`) but its keys.
struct RateShiftValues {
    vb::Currency RateValue;
    std::string Description;
    RateFlags Flags;
    /// Year 100 ("no date") is stored as NULL.
    vb::Date EffDate = vb::Date::NoDate(), TermDate = vb::Date::NoDate();
    std::string Comments;
};

/// The data-access class of the rate model: rate codes of rate tables with
/// their option flags (`TAVORate`), the rate group tree and the one group of
/// each code (`TAVORateGroup`, `TAVORateToRateGroup`), code lists and
/// identifier arrays, whole rate tables and the shifts 2 to 9 of a code
/// (`TAVORateShift`).
///
/// Rules shared by every member:
/// - Reference checks come first ("The ADO Connection reference has not been
///   set.", "The Config Settings reference has not been set."); then
///   `LastErrorMessage` is emptied. A member that calls another member shares
///   its `LastErrorMessage`.
/// - A run-time error (a refused statement included) ends a member with its
///   failure value and the "Err#" text.
/// - No member begins a transaction of its own except where a member says so
///   (writes of several statements that must not be left half done); those run
///   as a savepoint inside a caller's transaction.
/// - Lists are `vb::Variant`s holding text arrays indexed (column, row), both
///   from 1, with their row count; a list without rows is True with count 0.
///
/// Members marked "for web pages" have no caller in the library. A caller that
/// exposes them over a network must check the user's rights itself: the
/// library checks none.
class CTableRate : public CRateDataAccess {
  public:
    CTableRate();

    // ---- Rate codes ------------------------------------------------------------

    /// Adds `RateCode` to `RateTable` (both refused when blank) with index =
    /// the table's largest + 1 and RateValue5 "2", every other column NULL or
    /// its default. True at once, changing nothing, when the table holds the
    /// code. A code without a group link is linked to "All Unassigned" (made
    /// when missing); a code that already has a link keeps it.
    bool AddRateCode(long LoadTrackingUID, const std::string& RateTable,
                     const std::string& RateCode);
    /// Reads one code. False with an error text, and `Values` unchanged, when
    /// the code is not there. NULLs read as 0, "" and "no date" (year 100).
    bool GetRateCode(const std::string& RateTable, const std::string& RateCode,
                     RateCodeValues& Values);
    /// The number of codes of a rate table; 0 on failure.
    long GetRateCodeCount(const std::string& RateTable);
    /// Whether the rate table holds the code.
    bool RateCodeExists(const std::string& RateTable, const std::string& RateCode);
    /// True when another code of the table (compared trimmed, in capitals)
    /// holds `RateIndex`; `RateCodeIndexExistsIn` then gets that code as
    /// stored. Every row with that index is looked at.
    bool RateIndexExists(const std::string& RateTable, const std::string& RateCode, long RateIndex,
                         std::string& RateCodeIndexExistsIn);
    /// Removes the code with its shifts from the table, and its group link when
    /// no other table holds it; in one transaction. Removing a code that is
    /// not there succeeds.
    bool RemoveRateCode(const std::string& RateTable, const std::string& RateCode);
    /// Writes every column of the code. "Rate index must be greater than 0."
    /// below 0; "Rate index '<i>' is already used by rate code '<code>'" when
    /// another code of the table holds it. A code that is not there: True,
    /// nothing changed.
    bool UpdateRateCode(const std::string& RateTable, const std::string& RateCode,
                        const RateCodeValues& Values);
    /// The editor's write of a rate code: only the columns whose value in
    /// `Values` differs from `Read` (the code as the editor read it), so what
    /// another user changed meanwhile in other columns stays. The index check
    /// of `UpdateRateCode` when the index changes; "The rate code '<code>' of
    /// rate table '<table>' no longer exists." when the row is gone.
    bool UpdateRateCodeChanges(const std::string& RateTable, const std::string& RateCode,
                               const RateCodeValues& Read, const RateCodeValues& Values);

    // ---- Rate groups -------------------------------------------------------------

    /// Makes `RateGroup` the one group of the code (in every rate table). The
    /// existing link is updated in place, so no failure leaves the code
    /// without a link. "Rate code cannot be blank.", "Rate group must be
    /// greater than 0."; "Rate group <n> no longer exists." (the link as it
    /// was) for a group without a row.
    bool AddRateCodeToRateGroup(const std::string& RateCode, long RateGroup);
    /// The group of `GroupTitle` under `ParentUID`, made when missing (number
    /// one more than the largest and than every number handed out or removed
    /// before, so a removed group's number never names another; PrintIndex 0
    /// becomes the largest + 1, or 0 in an empty table). An existing group is returned unchanged.
    /// Under a parent other than 0 that has no row: "Rate group <n> no longer exists." and nothing
    /// added.
    bool AddRateGroup(long ParentUID, const std::string& GroupTitle,
                      const std::string& GroupTitleLong, long& RateGroupUID, long PrintIndex);
    /// Points an existing link at another group (a code without a link keeps
    /// none). "Rate group <n> no longer exists." (the link as it was) for a
    /// group without a row.
    bool ChangeRateCodeGroup(const std::string& RateCode, long RateGroup);
    /// The codes of a group, each once (trimmed), with the description of the
    /// first row met: columns (1) RateCode, (2) Description.
    bool GetRateCodesForRateGroup(long RateGroup, vb::Variant& ListRet, long& ListCntRet);
    /// The code's group; -1 when it has none or on failure.
    long GetRateGroupForRateCode(const std::string& RateCode);
    /// For web pages: RateGroup, GroupTitleLong of every group by PrintIndex.
    std::shared_ptr<ado::Recordset> GetRateGroupsAll();
    /// For web pages: the same for one group.
    std::shared_ptr<ado::Recordset> GetRateGroupsForRateGroupID(int16_t RateGroupID);
    /// For web pages: the number of groups holding a code with identifiers.
    long GetRateGroupCount();
    /// For web pages: the group of a PrintIndex (the first row); 0 when none.
    /// A group number outside the 16-bit range fails with the overflow text.
    int16_t GetRateGroupID(int16_t PrintIndex);
    /// The children of a group by PrintIndex: (1) RateGroup, (2) GroupTitle,
    /// (3) GroupTitleLong, (4) PrintIndex, trimmed.
    bool GetRateGroupList(long ParentUID, vb::Variant& ListRet, long& ListCntRet);
    /// Every group and every code linked to a group, in one read (for the
    /// rate group tree). `GroupsRet`: (1) RateGroup, (2) ParentUID, (3)
    /// GroupTitle, (4) GroupTitleLong, (5) PrintIndex of every group, by
    /// parent, then PrintIndex, then number; titles as stored. `LinksRet`:
    /// (1) RateGroup, (2) RateCode as stored, (3) Description (trimmed, of
    /// the first rate table by name) of every linked code that a rate table
    /// holds, by group, then code, each code once.
    bool GetRateGroupTree(vb::Variant& GroupsRet, long& GroupCntRet, vb::Variant& LinksRet,
                          long& LinkCntRet);
    /// The codes linked to an existing group other than "All Unassigned" (made
    /// when missing), as stored: a one-dimensional list from 1. False, with
    /// an empty list, when "All Unassigned" cannot be read or made.
    bool GetRateGroupExcludeList(vb::Variant& ListRet, long& ListCntRet);
    /// The group of that title under that parent; -1 when none.
    long GetRateGroupUID(long ParentUID, const std::string& GroupTitle);
    /// The top-level group "All Unassigned", made when missing and remembered;
    /// -1 on failure.
    long GetUnassignedRateGroup();
    /// Whether the group of that title under that parent exists.
    bool RateGroupExists(long ParentUID, const std::string& GroupTitle);
    /// Removes every group, and forgets the remembered unassigned group. No
    /// removed group's number comes again, here and in the two removals below.
    bool RemoveAllRateGroups();
    /// Removes every code-to-group link.
    bool RemoveAllRateCodeToRateGroups();
    /// Removes one group's row (children and links stay) and forgets the
    /// remembered unassigned group.
    bool RemoveRateGroup(long RateGroup);
    /// The tree window's removal of a group: as `RemoveRateGroup`, only while
    /// the stored group holds no group and no code of a rate table, else "All
    /// rate codes and rate groups underneath of this rate group must first be
    /// removed." and nothing removed, whatever the window showed. A group
    /// already gone is no failure.
    bool RemoveEmptyRateGroup(long RateGroup);
    /// Sends the code to "All Unassigned", in one transaction, so a failure
    /// leaves its link as it was; only while the code is linked to
    /// `RateGroup`, else "Rate code '<code>' is no longer in rate group <n>."
    /// and the link stays where another administrator put it.
    bool RemoveRateCodeFromRateGroup(const std::string& RateCode, long RateGroup);
    /// Writes parent, title and description, and PrintIndex when it is not 0.
    bool UpdateRateGroup(long RateGroup, long ParentUID, const std::string& GroupTitle,
                         const std::string& GroupDescription, long PrintIndex);
    /// A group's title and description as the tree window shows them.
    struct RateGroupValues {
        std::string Title;
        std::string Description;
    };
    /// A group's title and description as stored (untrimmed, as
    /// `GetRateGroupTree` gives them). "Rate group <n> no longer exists." when
    /// no row has the number.
    bool GetRateGroup(long RateGroup, RateGroupValues& Values);
    /// The tree window's write of a group: only what differs from `Read` (the
    /// group as the window shows it), so a rename keeps the description
    /// another administrator gave it, and the other way round. "Rate group
    /// <n> no longer exists." when the row is gone.
    bool UpdateRateGroupChanges(long RateGroup, const RateGroupValues& Read,
                                const RateGroupValues& Values);
    /// Writes a PrintIndex; a Variant holding the success. "Rate group <n> no
    /// longer exists." when the row is gone.
    vb::Variant UpdateRateGroupPrintIndex(long RateGroup, long RateGroupPrintIndex);

    // ---- Code lists and identifier arrays ------------------------------------------

    /// The codes of one rate table ("" for all) by table and index: (1)
    /// RateTable, (2) RateCode, (3) RateIndex, (4) RateValue in the user's
    /// number format, (5) Description, (6) the long title of the code's group
    /// ("" when it has none), not trimmed.
    bool GetRateCodeList(const std::string& RateTable, vb::Variant& ListRet, long& ListCntRet);
    /// For web pages: per rate group (GroupOrRate "G") or per rate code (any
    /// other value; left out: "R") the identifiers occurring with it, as nested
    /// (0 to 1, 0 to n-1) arrays. No rows: True, count 0, `ListRet` Empty.
    bool GetRateCodeIdentifiersArray(vb::Variant& ListRet,
                                     const vb::Variant& GroupOrRate = vb::Variant(),
                                     int16_t* ListRateCntRet = nullptr);
    /// For web pages: `GetRateCodeIdentifiersArray` per group; the third
    /// argument is left as it is.
    bool GetRateGroupIdentifiersArray(vb::Variant& ListRet, int16_t* ListRateCntRet = nullptr,
                                      int16_t* ListIdentCntRet = nullptr);
    /// For web pages: RateCode, Description of the table "STANDARD" (only the
    /// negative rate values with `CreditOnly`) as a GetRows array; Empty when none.
    vb::Variant GetRateCodeListArray(bool CreditOnly = false);
    /// For web pages: `GetRateCodeListArray(true)`.
    vb::Variant GetCreditRateCodes();
    /// For web pages: the first eight codes of a group by index, without codes
    /// beginning "SUBT": RateCode, RateIndex, DecimalPlacesFlag.
    std::shared_ptr<ado::Recordset> GetRateCodesTop8(int16_t RateGroupID);
    /// For web pages: RateCode, Description, RateIndex of the table's codes
    /// that have identifiers.
    std::shared_ptr<ado::Recordset> GetRateCodesWIdentifiers(const std::string& RateTable);
    /// For web pages: RateGroupID, GroupTitleLong, RateCode, RateIndex,
    /// DecimalPlacesFlag, PrintIndex.
    std::shared_ptr<ado::Recordset> GetRateGroupsWIdentifiers();
    /// For web pages: RateGroupID, GroupTitleLong, IdentNumber, IdentName, PrintIndex.
    std::shared_ptr<ado::Recordset> GetRateGroupsAndIdentifiers();

    // ---- Rate tables ------------------------------------------------------------------

    /// The names of all rate tables, trimmed, ascending: a one-dimensional
    /// list from 1.
    bool GetRateTableList(vb::Variant& ListRet, long& ListCntRet);
    /// For web pages: RateCode, Description of one table by index.
    std::shared_ptr<ado::Recordset> GetRateCodesForRateTable(const std::string& RateTable);
    /// Copies a table's codes and shifts under a new name, in one transaction;
    /// "The rate table '<name>' already exists." for a listed name in any
    /// letter case.
    bool DuplicateRateTable(const std::string& RateTable, const std::string& NewRateTable);
    /// Removes a rate table's shifts and codes (group links stay).
    bool RemoveRateTable(const std::string& RateTable);
    /// Removes every rate code and every group link (shifts and groups stay).
    bool RemoveAllRates();
    /// Removes the codes one load created, each as `RemoveRateCode`.
    bool RemoveLoad(long LoadTrackingUID);

    // ---- Rate shifts ---------------------------------------------------------------------

    /// Adds one shift. "Shift code must be between 1 and 9." unless
    /// `ShiftCode` is a whole number 1 to 9.
    bool AddRateShift(const std::string& RateTable, const std::string& RateCode,
                      const std::string& ShiftCode, const RateShiftValues& Values);
    /// Rewrites one shift (a shift that is not there: True, nothing changed).
    bool UpdateRateShift(const std::string& RateTable, const std::string& RateCode, long RateShift,
                         const RateShiftValues& Values);
    /// The shifts 2 to 9 of a code as 8 rows of 19 columns (1 RateTable, 2
    /// RateCode, 3 ShiftCode, 4 RateValue, 5 Description, 6-16 RateValue1-11,
    /// 17 EffDate, 18 TermDate, 19 Comments), defaults where nothing is stored
    /// ("0", "01/01/1980", "12/31/2030"). Stored shifts outside 2 to 9 are
    /// ignored. The defaults stay in the list on failure.
    bool GetRateShiftList(const std::string& RateTable, const std::string& RateCode,
                          vb::Variant& ListRet, long& ListCntRet);
    /// Writes such a list back row by row (insert or update); rows whose shift
    /// code is not 2 to 9 are left alone. Stops at the first failing row.
    bool UpdateRateShiftList(const vb::Variant& RateShiftList, long RateShiftListCnt);
    /// The editor's write of such a list, read as `ReadList`, in one
    /// transaction: a stored shift gets only the columns whose text differs
    /// from the row read; a shift read with the values of one not stored, and
    /// not stored now, is added as `UpdateRateShiftList` adds it. A shift read
    /// with values of its own that another administrator removed meanwhile
    /// stays removed when the list leaves it as read; when the list changes
    /// it, nothing is written: "Shift <n> of rate code '<code>' of rate table
    /// '<table>' was removed by another administrator.". "The rate code
    /// '<code>' of rate table '<table>' no longer exists." (nothing written)
    /// when the code of the list is gone. A failing row leaves nothing written.
    bool UpdateRateShiftListChanges(const vb::Variant& ReadList, const vb::Variant& RateShiftList,
                                    long RateShiftListCnt);
    /// Removes every shift of the code in the table.
    bool RemoveAllRateShiftsFromRateCode(const std::string& RateTable,
                                         const std::string& RateCode);
    /// The shift window's removal of every shift of the code in the table,
    /// given the shift list as the window read it (`GetRateShiftList`): the
    /// shifts go, in one transaction, only while each stored shift 2 to 9
    /// holds the values read (a shift read as not stored, the values of one
    /// not stored). Otherwise nothing is removed: "Shift <n> of rate code
    /// '<code>' of rate table '<table>' was changed by another
    /// administrator.".
    bool RemoveAllRateShiftsAsRead(const std::string& RateTable, const std::string& RateCode,
                                   const vb::Variant& ReadList, long ReadCnt);
    /// Removes one shift of the code in the table.
    bool RemoveRateShiftFromRateCode(const std::string& RateTable, const std::string& RateCode,
                                     const std::string& RateShift);

  private:
    enum Table : std::size_t { Rate, RateGroup, RateToRateGroup, RateShift, RateIdentifiers, Ident };

    std::shared_ptr<ado::Recordset> Recordset(const std::string& Sql);
    bool LinkRateCode(const std::string& RateCode, long RateGroup);
    /// Keeps the number of a group about to be removed from coming again;
    /// False with the configuration's text.
    bool KeepRateGroupTaken(long Group);
    /// False with "Rate group <n> no longer exists." when no row has the number.
    bool RateGroupStored(long RateGroup);
    std::string ShiftValuesSql(const RateShiftValues& Values) const;
    /// The column names and SQL literals of a rate code's values.
    std::vector<std::pair<std::string, std::string>> RateCodeColumns(const RateCodeValues& Values);
    /// The column names and SQL literals of a shift's values.
    std::vector<std::pair<std::string, std::string>> ShiftColumns(const RateShiftValues& Values);
    /// Whether the table holds that shift of the code.
    bool ShiftStored(const std::string& RateTable, const std::string& RateCode,
                     const std::string& ShiftCode, bool& Stored);
    /// "The rate code '<code>' of rate table '<table>' no longer exists." and False.
    bool RateCodeGone(const std::string& RateTable, const std::string& RateCode);
    /// "Shift <n> of rate code '<code>' of rate table '<table>' was <what> by
    /// another administrator." and False.
    bool ShiftChangedMeanwhile(const std::string& RateTable, const std::string& RateCode,
                               long Shift, const char* What);

    long unassignedGroup_ = 0;
};

}  // namespace tavo
