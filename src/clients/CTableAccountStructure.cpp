/*
 * Reads, writes, renames and removes account code structures, each stored as nothing but its
 * numbered level rows, all carrying the structure's name and start position. A second table links
 * user groups to structures by the same name, so renaming and removing touch both tables. Callers
 * pass levels as a two-row list that is turned into Level values before a write begins. Writes
 * follow one path: check the connection and names, open a transaction inside Guarded, execute, ask
 * Tested(), and only then commit. The two Get methods only query and hand back 1-based lists with
 * a count.
 */
#include "clients/CTableAccountStructure.h"

#include <string>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "host/Host.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "vb/Information.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr const char* kBlankName = "Account Structure Name cannot be blank.";

vb::Variant Value(ado::Recordset& rs, const char* name) {
    return MAdoHelper::GetFieldValue(rs.Fields(name));
}

}  // namespace

CTableAccountStructure::CTableAccountStructure()
    : CTableFrame({EAdminTable_ConfigAccountLevel, EAdminTable_UserGroupAccountStructure}) {}

CTableAccountStructure::~CTableAccountStructure() = default;

// The caller supplies the text for a blank name, which lets a rename say whether the old or the
// new name is missing.
bool CTableAccountStructure::CheckName(const std::string& name, const char* blankText) {
    if (IsBlank(name)) return Refuse(blankText);
    return true;
}

// Replaces whatever levels the name already has, without asking whether the structure exists.
// Since a structure has no row of its own, a ListCnt of 0 leaves no structure of that name in the
// level table.
bool CTableAccountStructure::DefineAccountStructure(const std::string& AccountStructureName,
                                                    long StartOffset, const vb::Variant& List,
                                                    long ListCnt) {
    if (!CheckReferences() || !CheckName(AccountStructureName, kBlankName)) return false;
    // Both ends are allowed: 1 and 128 pass, 0 and 129 are refused.
    if (StartOffset < 1 || StartOffset > 128)
        return Refuse("Start Offset must be between 1 and 128.");
    std::vector<Level> levels;
    // The whole list is converted before the transaction opens, so a bad length is refused while
    // the old levels are still untouched.
    if (!ReadLevels(List, ListCnt, levels)) return false;
    return Guarded([&] {
        ado::Transaction tx(*conn_);
        WriteLevels(AccountStructureName, StartOffset, levels);
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

// Deletes the old levels, then inserts the new ones, so it must run inside the caller's
// transaction; otherwise a failing insert would leave the structure partly written. Level numbers
// come from the list order, and the start position is repeated on every row: offset 5 with lengths
// 3 and 2 gives rows (5, 1, 3) and (5, 2, 2) for position, level and length.
void CTableAccountStructure::WriteLevels(const std::string& name, long startOffset,
                                         const std::vector<Level>& levels) {
    const std::string literal = Literal(name);
    Execute("DELETE FROM " + Table(LevelTable) + " WHERE AccountStructureName=" + literal);
    long number = 0;
    for (const Level& level : levels)
        Execute("INSERT INTO " + Table(LevelTable) +
                " (AccountStructureName, StartPosition, AccountLevel, AccountLength, "
                "AccountDescription) VALUES (" +
                literal + "," + std::to_string(startOffset) + "," + std::to_string(++number) + "," +
                std::to_string(level.length) + "," + Literal(level.description) + ")");
}

// Expects the length in row 1 and the description in row 2, with entries counted from 1. Levels
// are appended, so the caller passes an empty vector. With a count of 0 the Variant is never
// opened as an array.
bool CTableAccountStructure::ReadLevels(const vb::Variant& list, long count,
                                        std::vector<Level>& levels) {
    return Guarded([&] {
        for (long n = 1; n <= count; ++n) {
            const vb::VariantArray& rows = list.Array();
            const vb::Variant& length = rows.At(1, n);
            if (length.IsNull() || !vb::IsNumeric(length))
                return Refuse("Level length must be numeric.");
            levels.push_back({vb::CLng(length), vb::CStr(rows.At(2, n))});
        }
        return true;
    });
}

// Saves an edit only if the stored structure still equals what the caller read before editing.
// ReadList and ReadOffset are that earlier state, List and StartOffset the wanted one; an empty
// ReadList means the caller is creating a new structure.
bool CTableAccountStructure::UpdateAccountStructureChanges(const std::string& AccountStructureName,
                                                           long ReadOffset,
                                                           const vb::Variant& ReadList,
                                                           long ReadCnt, long StartOffset,
                                                           const vb::Variant& List, long ListCnt) {
    if (!CheckReferences() || !CheckName(AccountStructureName, kBlankName)) return false;
    if (StartOffset < 1 || StartOffset > 128)
        return Refuse("Start Offset must be between 1 and 128.");
    std::vector<Level> read, levels;
    if (!ReadLevels(ReadList, ReadCnt, read) || !ReadLevels(List, ListCnt, levels)) return false;
    // A moved offset alone counts as a change, but only when there are levels, because without
    // rows nothing would carry the offset.
    const bool changed = levels != read || (!levels.empty() && StartOffset != ReadOffset);
    // Kept outside the lambda so that the refusal is reported after the transaction object has
    // been destroyed, not while it is still open.
    std::string refusal;
    const bool done = Guarded([&] {
        const std::string structure =
            " WHERE AccountStructureName=" + Literal(AccountStructureName);
        ado::Transaction tx(*conn_);
        // Writing first takes the write lock (SQLite) or the rows' locks
        // (PostgreSQL) before the levels are read, so a save of another
        // administrator either comes wholly before this one or waits for it.
        Execute("UPDATE " + Table(LevelTable) + " SET StartPosition=StartPosition" + structure);
        long storedOffset = 0;
        std::vector<Level> stored;
        auto rs = Query("SELECT StartPosition, AccountLength, AccountDescription FROM " +
                        Table(LevelTable) + structure + " ORDER BY AccountLevel");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // The first row is enough, as WriteLevels gives all levels of a structure the same
            // start position.
            if (stored.empty()) storedOffset = vb::CLng(Value(*rs, "StartPosition"));
            // Trimmed just as GetAccountStructure trims, so a list read through it compares equal
            // to unchanged rows.
            stored.push_back({vb::CLng(Value(*rs, "AccountLength")),
                              vb::Trim(vb::CStr(Value(*rs, "AccountDescription")))});
        }
        // Without a change of its own the save writes nothing, and only a
        // structure gone is told.
        if (!read.empty() && stored.empty())
            refusal = "The account code structure '" + AccountStructureName + "' no longer exists.";
        else if (changed && read.empty() && !stored.empty())
            refusal = "Account Code Structure '" + AccountStructureName + "' already exists.";
        else if (changed && (stored != read || (!stored.empty() && storedOffset != ReadOffset)))
            refusal = "Account code structure '" + AccountStructureName +
                      "' was changed by another administrator; reopen it.";
        // Example: two administrators read lengths 3 and 2, and the first saves 3 and 3. The
        // second's changed save finds stored levels that differ from its read list and ends here,
        // before anything is rewritten.
        if (!refusal.empty()) return false;
        // The levels are written anew, numbered 1 to n (also over numbers an
        // earlier build left with a gap).
        if (changed) WriteLevels(AccountStructureName, StartOffset, levels);
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
    if (!refusal.empty()) return Refuse(refusal);
    return done;
}

bool CTableAccountStructure::GetAccountStructure(const std::string& AccountStructureName,
                                                 long& StartOffset, vb::Variant& List,
                                                 long& ListCnt) {
    // The outputs are reset before the checks, so a refused call leaves offset 0 and an empty list
    // instead of old values. A name without rows is not refused; it also gives a count of 0.
    StartOffset = 0;
    List = vb::Variant(EmptyList(2));
    ListCnt = 0;
    if (!CheckConnection() || !CheckName(AccountStructureName, kBlankName)) return false;
    vb::VariantArray levels = EmptyList(2);
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = Query("SELECT * FROM " + Table(LevelTable) + " WHERE AccountStructureName=" +
                        Literal(AccountStructureName) + " ORDER BY AccountLevel");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            if (count == 0) StartOffset = vb::CLng(Value(*rs, "StartPosition"));
            // The entry number is the last dimension, so the list can grow row by row; the layout
            // is the one ReadLevels takes.
            levels.RedimPreserve(++count);
            levels.At(1, count) = Value(*rs, "AccountLength");
            levels.At(2, count) = vb::Trim(vb::CStr(Value(*rs, "AccountDescription")));
        }
        return true;
    });
    List = vb::Variant(std::move(levels));
    ListCnt = count;
    return done;
}

bool CTableAccountStructure::GetAccountStructureList(vb::Variant& List, long& ListCnt) {
    // Bounds 1 to 0 make an empty 1-based array, which then grows by one for each name.
    List = vb::Variant(vb::VariantArray({{1, 0}}));
    ListCnt = 0;
    if (!CheckConnection()) return false;
    vb::VariantArray names({{1, 0}});
    long count = 0;
    const bool done = Guarded([&] {
        // DISTINCT is needed because the name is repeated on each level row.
        auto rs = Query("SELECT DISTINCT AccountStructureName FROM " + Table(LevelTable) +
                        " ORDER BY AccountStructureName");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            names.RedimPreserve(++count);
            names.At(count) = vb::CStr(Value(*rs, "AccountStructureName"));
        }
        return true;
    });
    List = vb::Variant(std::move(names));
    ListCnt = count;
    return done;
}

bool CTableAccountStructure::RemoveAccountStructure(const std::string& AccountStructureName) {
    if (!CheckReferences() || !CheckName(AccountStructureName, kBlankName)) return false;
    return Guarded([&] {
        const std::string where = " WHERE AccountStructureName=" + Literal(AccountStructureName);
        std::string groups;
        // Grouping names each GroupID once in the question, even if it has several link rows.
        auto rs = Query("SELECT GroupID FROM " + Table(LinkTable) + where + " GROUP BY GroupID");
        for (; rs && !rs->Eof(); rs->MoveNext())
            groups += " " + vb::Trim(vb::CStr(Value(*rs, "GroupID")));
        // The question comes before the transaction, so no lock waits for the user.
        if (!groups.empty()) {
            // "No" is the default button, so pressing Enter at once keeps the structure.
            const host::MsgBoxResult answer = host::MsgBox(
                "The GroupID(s): " + groups +
                    " are still using this structure.  Deleting this structure will remove the "
                    "structure from those Group IDs.\r\n\r\nAre you sure you want to continue?",
                host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
            if (answer != host::vbYes)
                return Refuse("User cancelled account code structure deletion.");
        }
        ado::Transaction tx(*conn_);
        // Links and levels go in the same transaction, so the links found above are not left
        // naming a structure whose levels are gone.
        if (!groups.empty()) Execute("DELETE FROM " + Table(LinkTable) + where);
        Execute("DELETE FROM " + Table(LevelTable) + where);
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

bool CTableAccountStructure::RenameAccountStructure(const std::string& OldAccountStructureName,
                                                    const std::string& NewAccountStructureName) {
    if (!CheckReferences() ||
        !CheckName(OldAccountStructureName, "Old Account Structure Name cannot be blank.") ||
        !CheckName(NewAccountStructureName, "New Account Structure Name cannot be blank."))
        return false;
    return Guarded([&] {
        // Names are compared trimmed and in upper case, here in code and not by the database, so
        // "Main" and " MAIN" count as the same structure.
        const std::string newKey = vb::UCase(vb::Trim(NewAccountStructureName));
        const std::string oldKey = vb::UCase(vb::Trim(OldAccountStructureName));
        ado::Transaction tx(*conn_);
        auto rs = Query("SELECT DISTINCT AccountStructureName FROM " + Table(LevelTable));
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const std::string key =
                vb::UCase(vb::Trim(vb::CStr(Value(*rs, "AccountStructureName"))));
            // A match with the old name is let through, which allows a change of case only:
            // renaming "Main" to "MAIN" meets its own row and goes on. Renaming "Main" to "Other"
            // is refused if "OTHER" exists.
            if (key == newKey && key != oldKey)
                return Refuse("Account Code Structure '" + NewAccountStructureName +
                              "' already exists.");
        }
        // The name is what joins the two tables, so both must change before the commit or the
        // groups would lose their structure.
        for (TableIndex table : {LevelTable, LinkTable})
            Execute("UPDATE " + Table(table) +
                    " SET AccountStructureName=" + Literal(NewAccountStructureName) +
                    " WHERE AccountStructureName=" + Literal(OldAccountStructureName));
        if (!Tested()) return false;
        tx.commit();
        return true;
    });
}

}  // namespace tavo
