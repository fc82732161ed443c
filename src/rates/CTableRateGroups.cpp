/*
 * Keeps the tree of rate groups and the links that put rate codes into them. A group is a row with
 * a parent number, where parent 0 is the top level; links live in a table of their own, so
 * removing a group does not by itself remove them. The changing methods check the references and
 * arguments first and then run their SQL inside Guarded, with Refuse supplying the message when a
 * rule is broken. The number of the group for unassigned codes is cached in unassignedGroup_,
 * which must be dropped whenever group rows are deleted or a transaction that may have made that
 * group is rolled back.
 */
#include "rates/CTableRate.h"

#include <unordered_set>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/MIdCounters.h"
#include "rates/CRateDataAccess_p.h"

namespace tavo {

using namespace rates_detail;

namespace {

// Doubles as a lookup key: GetUnassignedRateGroup compares stored titles with this exact text.
// Changing it would make an uncached lookup miss the existing group and add a second one.
constexpr const char* kUnassignedTitle = "All Unassigned";
constexpr const char* kGroupAboveZero = "Rate group must be greater than 0.";
constexpr const char* kParentNotNegative = "The parent UID must be greater than or equal to 0.";
constexpr const char* kNoTitle = "No group title was specified.";

std::string GroupGone(long Group) {
    return "Rate group " + std::to_string(Group) + " no longer exists.";
}

}  // namespace

// ---- Finding and making groups --------------------------------------------------------

bool CTableRate::KeepRateGroupTaken(long Group) {
    // Kept taken before the row goes: a later group never gets the number, so
    // a window that shows the removed group never reaches another, nor does a
    // new group take over the links and children the removed one left.
    if (Group <= 0 || settings_->KeepIdTaken(MIdCounters::RateGroup, static_cast<int32_t>(Group)))
        return true;
    // Numbers of zero or below return true above without touching the counter, so only a failed
    // KeepIdTaken gets here. Callers must then stop before their DELETE.
    return Refuse(settings_->LastErrorMessage());
}

// Searches by title and parent together, so the same title may stand under different parents. The
// result -1 means "not found" as well as "failed"; a caller that must tell them apart has to look
// at lastErrorMessage_, as AddRateGroup does.
long CTableRate::GetRateGroupUID(long ParentUID, const std::string& GroupTitle) {
    if (!CheckConnection()) return -1;
    if (ParentUID < 0) return Refuse(kParentNotNegative, -1L);
    if (IsBlank(GroupTitle)) return Refuse(kNoTitle, -1L);
    return Guarded(-1L, [&] {
        auto rs = Query("SELECT RateGroup FROM " + Name(RateGroup) +
                        " WHERE GroupTitle = " + Text(GroupTitle) +
                        " AND  ParentUID = " + std::to_string(ParentUID));
        return rs->Eof() ? -1L : static_cast<long>(vb::CLng(Value(*rs, "RateGroup")));
    });
}

// Also false when the title is blank or the lookup fails, so false alone does not prove that the
// group is missing.
bool CTableRate::RateGroupExists(long ParentUID, const std::string& GroupTitle) {
    return GetRateGroupUID(ParentUID, GroupTitle) != -1;
}

// Adding a title its parent already has succeeds and returns the existing number; the long title
// and print index passed in are then not written. Otherwise the order is: check the parent, settle
// the print index, take a number, insert.
bool CTableRate::AddRateGroup(long ParentUID, const std::string& GroupTitle,
                              const std::string& GroupTitleLong, long& RateGroupUID,
                              long PrintIndex) {
    if (!CheckReferences()) return false;
    RateGroupUID = -1;
    if (ParentUID < 0) return Refuse(kParentNotNegative);
    if (IsBlank(GroupTitle)) return Refuse(kNoTitle);
    const long existing = GetRateGroupUID(ParentUID, GroupTitle);
    if (existing >= 0) {
        RateGroupUID = existing;
        return true;
    }
    // The lookup gives -1 for a missing group and for a failed query. A message marks the second
    // case, and going on to insert then could store the same title twice.
    if (!lastErrorMessage_.empty()) return false;
    return Guarded(false, [&] {
        // Parent 0 has no row of its own, so only positive parents are looked up. A group under a
        // missing parent could not be reached from the top level.
        if (ParentUID > 0 && !RateGroupStored(ParentUID)) return false;
        // Print index 0 asks for the last place. The maximum is taken over all groups, not just
        // the siblings: with a largest index of 7 the new group gets 8. MAX over an empty table
        // yields Null, and the first group then gets 0.
        if (PrintIndex == 0) {
            auto rs = Query("SELECT MAX(PrintIndex) AS MaxPrintIndex FROM " + Name(RateGroup));
            const vb::Variant largest = rs->Eof() ? vb::Variant::Null()
                                                  : rs->Fields("MaxPrintIndex").Value();
            PrintIndex = largest.IsNull() ? 0 : vb::CLng(largest) + 1;
        }
        int32_t number = 0;
        // Draws on the same RateGroup counter that KeepRateGroupTaken marks before a delete.
        // Taking MAX(RateGroup) + 1 directly instead would hand out the number of a removed last
        // group again.
        if (!settings_->TakeNextId(MIdCounters::RateGroup,
                                   "SELECT MAX(RateGroup) AS MaxRateGroup FROM " + Name(RateGroup),
                                   number))
            return Refuse(settings_->LastErrorMessage());
        // Set before the INSERT runs, so the return value, not this number, tells the caller
        // whether the group was stored.
        RateGroupUID = number;
        Execute("INSERT INTO " + Name(RateGroup) +
                " (ParentUID, RateGroup, GroupTitle, GroupTitleLong, PrintIndex) VALUES (" +
                std::to_string(ParentUID) + ", " + std::to_string(RateGroupUID) + ", " +
                Text(GroupTitle) + ", " + Text(GroupTitleLong) + ", " +
                std::to_string(PrintIndex) + ")");
        return NoProviderError();
    });
}

// Finds the top-level group by its title, makes it on first need and remembers its number. Later
// calls return the remembered number without a query, which is why the methods that delete group
// rows set the field to 0. Callers take a result of zero or less as failure.
long CTableRate::GetUnassignedRateGroup() {
    if (unassignedGroup_ > 0) return unassignedGroup_;
    if (!CheckConnection()) return -1;
    vb::Variant list;
    long count = 0;
    if (!GetRateGroupList(0, list, count)) return -1;
    for (long row = 1; row <= count; ++row) {
        // The columns are those of GetRateGroupList: 1 holds the group number and 2 the title,
        // already trimmed there, so padding in the stored title does not spoil the comparison.
        if (vb::CStr(list.Array().At(2, row)) != kUnassignedTitle) continue;
        unassignedGroup_ = vb::CLng(list.Array().At(1, row));
        return unassignedGroup_;
    }
    long number = -1;
    // The last argument 0 lets AddRateGroup choose a print index after the largest one.
    // AddRateGroup also repeats the title lookup, so a group stored since the list was read is
    // reused.
    if (!AddRateGroup(0, kUnassignedTitle, "All unassigned rate codes", number, 0)) return -1;
    unassignedGroup_ = number;
    return number;
}

// ---- Links of rate codes --------------------------------------------------------------------

bool CTableRate::RateGroupStored(long Group) {
    // Has no guard of its own, so call it inside a Guarded body. On false the message is already
    // set and the caller only has to pass the false on.
    if (!Query("SELECT RateGroup FROM " + Name(RateGroup) +
               " WHERE RateGroup=" + std::to_string(Group))
             ->Eof())
        return true;
    return Refuse(GroupGone(Group));
}

// Leaves the code linked to the given group whatever the starting point: no link means an insert,
// a link to the same group means nothing to write, and a link elsewhere is updated. Moving a code
// from group 4 to group 9 therefore changes its row and does not add a second. Errors thrown here
// are left to the caller's Guarded.
bool CTableRate::LinkRateCode(const std::string& RateCode, long Group) {
    if (!RateGroupStored(Group)) return false;
    auto rs = Query("SELECT RateGroup FROM " + Name(RateToRateGroup) +
                    " WHERE RateCode = " + Text(RateCode));
    if (!rs->Eof()) {
        if (vb::CLng(Value(*rs, "RateGroup")) == Group) return true;
        // The link is moved in place, so no failure can leave the code without one.
        Execute("UPDATE " + Name(RateToRateGroup) + " SET RateGroup=" + std::to_string(Group) +
                " WHERE RateCode=" + Text(RateCode));
        return NoProviderError();
    }
    Execute("INSERT INTO " + Name(RateToRateGroup) + " (RateCode, RateGroup) VALUES (" +
            Text(RateCode) + ", " + std::to_string(Group) + ")");
    return NoProviderError();
}

// Serves for a first placement and for a move alike. RemoveRateCodeFromRateGroup calls it inside
// its own transaction, so there the write lasts only if that transaction is committed.
bool CTableRate::AddRateCodeToRateGroup(const std::string& RateCode, long Group) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateCode)) return Refuse("Rate code cannot be blank.");
    if (Group <= 0) return Refuse(kGroupAboveZero);
    return Guarded(false, [&] { return LinkRateCode(RateCode, Group); });
}

// Moves an existing link and never inserts one; a code that has no link yet needs
// AddRateCodeToRateGroup.
bool CTableRate::ChangeRateCodeGroup(const std::string& RateCode, long Group) {
    if (!CheckReferences()) return false;
    if (RateCode.empty()) return Refuse("Rate code must be specified.");
    if (Group < 0) return Refuse(kGroupAboveZero);
    return Guarded(false, [&] {
        if (!RateGroupStored(Group)) return false;
        Execute("Update " + Name(RateToRateGroup) + " SET  RateGroup=" + std::to_string(Group) +
                " WHERE RateCode=" + Text(RateCode));
        return NoProviderError();
    });
}

// Removing a code means moving it to the unassigned group, not deleting its link. If Group already
// is the unassigned group, the link stays as it is and the call succeeds.
bool CTableRate::RemoveRateCodeFromRateGroup(const std::string& RateCode, long Group) {
    if (!CheckReferences()) return false;
    if (RateCode.empty()) return Refuse("Rate code must be specified.");
    if (Group < 0) return Refuse(kGroupAboveZero);
    const long remembered = unassignedGroup_;
    const bool done = Guarded(false, [&] {
        // Covers the check of the link, the possible creation of the unassigned group and the
        // move. A return before the commit undoes them together, so a failed move does not leave a
        // newly made group behind.
        ado::Transaction tx(*conn_);
        // A code another administrator moved meanwhile stays where he put it.
        auto link = Query("SELECT RateGroup FROM " + Name(RateToRateGroup) +
                          " WHERE RateCode=" + Text(RateCode));
        if (link->Eof() || vb::CLng(Value(*link, "RateGroup")) != Group)
            return Refuse("Rate code '" + vb::RTrim(RateCode) + "' is no longer in rate group " +
                          std::to_string(Group) + ".");
        // This call and the next one catch their errors in guards of their own, so a failure
        // arrives as a return value and not as an exception. Both results must be tested before
        // the commit.
        const long unassigned = GetUnassignedRateGroup();
        if (unassigned <= 0) return Refuse("Unable to put rate code into unassigned group");
        if (!AddRateCodeToRateGroup(RateCode, unassigned)) return false;
        tx.commit();
        return true;
    });
    // A group made inside the rolled-back transaction is gone again.
    if (!done) unassignedGroup_ = remembered;
    return done;
}

// Returns -1 for a code without a link as well as on failure. The group itself is not looked up,
// so a link left behind by a removed group still yields that group's number.
long CTableRate::GetRateGroupForRateCode(const std::string& RateCode) {
    if (!CheckConnection()) return -1;
    if (IsBlank(RateCode)) return Refuse("Rate code cannot be blank.", -1L);
    return Guarded(-1L, [&] {
        auto rs = Query("SELECT RateGroup FROM " + Name(RateToRateGroup) +
                        " WHERE RateCode=" + Text(RateCode));
        return rs->Eof() ? -1L : static_cast<long>(vb::CLng(Value(*rs, "RateGroup")));
    });
}

// ---- Changing and removing groups ------------------------------------------------------------

bool CTableRate::UpdateRateGroup(long Group, long ParentUID, const std::string& GroupTitle,
                                 const std::string& GroupDescription, long PrintIndex) {
    if (!CheckReferences()) return false;
    if (Group < 0) return Refuse(kGroupAboveZero);
    return Guarded(false, [&] {
        // Print index 0 means "leave the stored index alone", because the column is then left out
        // of the SET list; this method therefore cannot store index 0. The blank after the
        // description keeps WHERE apart from it when the optional part is missing.
        Execute("Update " + Name(RateGroup) + " SET ParentUID=" + std::to_string(ParentUID) +
                ", GroupTitle=" + Text(GroupTitle) + ", GroupTitleLong=" +
                Text(GroupDescription) + " " +
                (PrintIndex != 0 ? ",PrintIndex=" + std::to_string(PrintIndex) + " " : "") +
                "WHERE RateGroup=" + std::to_string(Group));
        return NoProviderError();
    });
}

bool CTableRate::GetRateGroup(long Group, RateGroupValues& Values) {
    if (!CheckConnection()) return false;
    return Guarded(false, [&] {
        auto rs = Query("SELECT GroupTitle, GroupTitleLong FROM " + Name(RateGroup) +
                        " WHERE RateGroup=" + std::to_string(Group));
        // Refused before Values is touched, so the caller's old contents stay when the group is
        // gone.
        if (rs->Eof()) return Refuse(GroupGone(Group));
        Values.Title = TextOf(*rs, "GroupTitle");
        Values.Description = TextOf(*rs, "GroupTitleLong");
        return true;
    });
}

bool CTableRate::UpdateRateGroupChanges(long Group, const RateGroupValues& Read,
                                        const RateGroupValues& Values) {
    if (!CheckReferences()) return false;
    if (Group < 0) return Refuse(kGroupAboveZero);
    return Guarded(false, [&] {
        // Takes the texts the caller read earlier next to the ones it wants now, where
        // UpdateRateGroup writes its columns without any comparison. Both sides go through Text,
        // so they are compared in the form in which they would appear in SQL.
        CChangedColumns changes;
        changes.Compare("GroupTitle", Text(Read.Title), Text(Values.Title));
        changes.Compare("GroupTitleLong", Text(Read.Description), Text(Values.Description));
        // A result of 0 is read as a missing row, so Write must not return 0 merely because the
        // two sets of texts are equal.
        if (changes.Write(*conn_, Name(RateGroup), "RateGroup=" + std::to_string(Group)) == 0)
            return Refuse(GroupGone(Group));
        return NoProviderError();
    });
}

vb::Variant CTableRate::UpdateRateGroupPrintIndex(long Group, long RateGroupPrintIndex) {
    lastErrorMessage_.clear();
    if (!CheckReferences()) return vb::Variant(false);
    if (Group <= 0) return vb::Variant(Refuse("The RateGroup field was not specified."));
    if (RateGroupPrintIndex <= 0)
        return vb::Variant(Refuse("The RateGroup PrintIndex field was not specified."));
    return vb::Variant(Guarded(false, [&] {
        // Starts at -1 so that only a count of 0 actually reported for the statement is taken as a
        // missing group.
        long matched = -1;
        // Goes to the connection directly because the number of matched rows is needed here; an
        // UPDATE that finds no row is not an error to the provider.
        conn_->Execute("UPDATE " + Name(RateGroup) +
                           " SET PrintIndex=" + std::to_string(RateGroupPrintIndex) +
                           " WHERE RateGroup=" + std::to_string(Group),
                       &matched, ado::adCmdText | ado::adExecuteNoRecords);
        if (matched == 0) return Refuse(GroupGone(Group));
        return NoProviderError();
    }));
}

// Deletes the group's row alone. Child groups and links keep referring to its number, and
// GetRateGroupExcludeList treats such links as unassigned. RemoveEmptyRateGroup is the variant
// that refuses while something is still under the group.
bool CTableRate::RemoveRateGroup(long Group) {
    if (!CheckReferences()) return false;
    // The group being removed may be the unassigned one, so the next use has to look it up again.
    unassignedGroup_ = 0;
    return Guarded(false, [&] {
        if (!KeepRateGroupTaken(Group)) return false;
        Execute("DELETE FROM " + Name(RateGroup) + " WHERE RateGroup=" + std::to_string(Group));
        return NoProviderError();
    });
}

bool CTableRate::RemoveEmptyRateGroup(long Group) {
    if (!CheckReferences()) return false;
    unassignedGroup_ = 0;
    const std::string number = std::to_string(Group);
    return Guarded(false, [&] {
        ado::Transaction tx(*conn_);
        // Decided on the stored rows: a group or a code another administrator
        // put under it meanwhile would be left without a place in the tree.
        const bool holds =
            !Query("SELECT RateGroup FROM " + Name(RateGroup) + " WHERE ParentUID=" + number)
                 ->Eof() ||
            !Query("SELECT RateCode FROM " + Name(RateToRateGroup) + " WHERE RateGroup=" + number +
                   " AND RateCode IN (SELECT RateCode FROM " + Name(Rate) + ")")
                 ->Eof();
        // Links count only if their code still has a rate row, so links left over from removed
        // rates do not block the removal. When a child group is found, the second query is not
        // run.
        if (holds)
            return Refuse(
                "All rate codes and rate groups underneath of this rate group must first be "
                "removed.");
        if (!KeepRateGroupTaken(Group)) return false;
        Execute("DELETE FROM " + Name(RateGroup) + " WHERE RateGroup=" + number);
        if (!NoProviderError()) return false;
        tx.commit();
        return true;
    });
}

bool CTableRate::RemoveAllRateGroups() {
    if (!CheckReferences()) return false;
    unassignedGroup_ = 0;
    return Guarded(false, [&] {
        // Must be read before the DELETE, which would leave nothing to take a maximum of. With
        // groups 3, 8 and 12 only 12 is passed on to be kept taken; an already empty table gives
        // Null and skips that step.
        auto rs = Query("SELECT MAX(RateGroup) AS MaxRateGroup FROM " + Name(RateGroup));
        const vb::Variant largest =
            rs->Eof() ? vb::Variant::Null() : rs->Fields("MaxRateGroup").Value();
        if (!largest.IsNull() && !KeepRateGroupTaken(vb::CLng(largest))) return false;
        Execute("DELETE FROM " + Name(RateGroup));
        return NoProviderError();
    });
}

bool CTableRate::RemoveAllRateCodeToRateGroups() {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        // Clears the links without moving the codes to the unassigned group, so
        // GetRateGroupForRateCode answers -1 for them until they are linked again.
        Execute("DELETE FROM " + Name(RateToRateGroup));
        return NoProviderError();
    });
}

// ---- Lists --------------------------------------------------------------------------------------

bool CTableRate::GetRateGroupList(long ParentUID, vb::Variant& ListRet, long& ListCntRet) {
    // Lists the direct children of one parent, not the whole subtree; parent 0 gives the top
    // level. The empty list is delivered first so that a missing connection does not leave the
    // caller with old rows.
    ListBuilder list(4);
    list.Deliver(ListRet, ListCntRet);
    if (!CheckConnection()) return false;
    const bool done = Guarded(false, [&] {
        auto rs = Query("SELECT * FROM " + Name(RateGroup) + " WHERE ParentUID=" +
                        std::to_string(ParentUID) + " ORDER BY PrintIndex");
        for (; !rs->Eof(); rs->MoveNext()) {
            const long row = list.AddRow();
            list.At(1, row) = TextOf(*rs, "RateGroup");
            list.At(2, row) = Trimmed(*rs, "GroupTitle");
            list.At(3, row) = Trimmed(*rs, "GroupTitleLong");
            list.At(4, row) = Trimmed(*rs, "PrintIndex");
        }
        return true;
    });
    list.Deliver(ListRet, ListCntRet);
    return done;
}

bool CTableRate::GetRateCodesForRateGroup(long Group, vb::Variant& ListRet, long& ListCntRet) {
    ListBuilder list(2);
    list.Deliver(ListRet, ListCntRet);
    if (!CheckConnection()) return false;
    const std::string& rate = Name(Rate);
    const std::string& link = Name(RateToRateGroup);
    const bool done = Guarded(false, [&] {
        auto rs = Query("SELECT " + rate + ".RateCode, " + rate + ".Description FROM " + rate +
                        ", " + link + " WHERE  " + rate + ".RateCode = " + link +
                        ".RateCode AND " + link + ".RateGroup=" + std::to_string(Group) +
                        " ORDER BY " + rate + ".RateCode");
        // A code with several rate rows comes back once per row, and only the first is kept. The
        // set holds trimmed codes, so two rows that differ only in padding also count as one.
        std::unordered_set<std::string> listed;
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string code = Trimmed(*rs, "RateCode");
            if (!listed.insert(code).second) continue;
            const long row = list.AddRow();
            list.At(1, row) = std::move(code);
            list.At(2, row) = Trimmed(*rs, "Description");
        }
        return true;
    });
    list.Deliver(ListRet, ListCntRet);
    return done;
}

bool CTableRate::GetRateGroupExcludeList(vb::Variant& ListRet, long& ListCntRet) {
    // Lists the codes that already have a place in an existing group other than the unassigned
    // one. Although it only reads links, it can create the unassigned group through the call
    // below. The single column has index 0, unlike the other lists, which start at 1.
    ListBuilder list(0);
    list.Deliver(ListRet, ListCntRet);
    if (!CheckConnection()) return false;
    const long unassigned = GetUnassignedRateGroup();
    // Without it every placed code would count as placed in another group.
    if (unassigned <= 0) {
        list.Deliver(ListRet, ListCntRet);
        return false;
    }
    const bool done = Guarded(false, [&] {
        // Links to a removed group count as unassigned: those codes may be placed again.
        auto rs = Query("SELECT RateCode FROM " + Name(RateToRateGroup) + " WHERE RateGroup <> " +
                        std::to_string(unassigned) + " AND RateGroup IN (SELECT RateGroup FROM " +
                        Name(RateGroup) + ")");
        for (; !rs->Eof(); rs->MoveNext()) list.At(0, list.AddRow()) = TextOf(*rs, "RateCode");
        return true;
    });
    list.Deliver(ListRet, ListCntRet);
    return done;
}

// ---- Members for web pages ------------------------------------------------------------------------

std::shared_ptr<ado::Recordset> CTableRate::GetRateGroupsAll() {
    return Recordset("SELECT RateGroup, GroupTitleLong FROM " + Name(RateGroup) +
                     " ORDER BY PrintIndex");
}

// Filters on the group number itself, whereas GetIdentifiersForRateGroup compares its parameter of
// the same name with the print index.
std::shared_ptr<ado::Recordset> CTableRate::GetRateGroupsForRateGroupID(int16_t RateGroupID) {
    return Recordset("SELECT RateGroup, GroupTitleLong FROM " + Name(RateGroup) +
                     " WHERE RateGroup = " + std::to_string(RateGroupID) + " ORDER BY PrintIndex");
}

// Translates a print index into a group number, with 0 for "none" and for failure. The explicit
// int16_t is needed because the literal 0 alone would make the result type int.
int16_t CTableRate::GetRateGroupID(int16_t PrintIndex) {
    if (!CheckConnection()) return 0;
    return Guarded<int16_t>(0, [&] {
        auto rs = Query("SELECT RateGroup FROM " + Name(RateGroup) +
                        " WHERE PrintIndex=" + std::to_string(PrintIndex));
        return rs->Eof() ? int16_t{0} : vb::CInt(Value(*rs, "RateGroup"));
    });
}

long CTableRate::GetRateGroupCount() {
    if (!CheckConnection()) return 0;
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& ident = Name(Ident);
    const std::string& link = Name(RateToRateGroup);
    return Guarded(0L, [&] {
        // Counts groups that hold at least one rate code with a known identifier, not all stored
        // groups. The joins repeat a group for each code and identifier, so DISTINCT is essential:
        // two codes with three identifiers each give six rows but one group.
        auto rs = Query("SELECT COUNT(DISTINCT " + link + ".RateGroup) as RateGroups FROM " + rate +
                        " INNER JOIN " + ids + " ON " + rate + ".RateCode = " + ids +
                        ".RateCode INNER JOIN " + ident + " ON " + ids + ".IdentNumber = " +
                        ident + ".IdentNumber INNER JOIN " + link + " ON " + rate +
                        ".RateCode = " + link + ".RateCode");
        return rs->Eof() ? 0L : static_cast<long>(vb::CLng(Value(*rs, "RateGroups")));
    });
}

}  // namespace tavo
