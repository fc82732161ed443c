/*
 * Keeps the category tree as rows that name their parent by id, with 0 as the root, and translates
 * between ids and paths. AddCategory is the one place that inserts a row; AddCategoryPath calls it
 * for each name of a path, and BatchLoadFromFile calls that for each line. Lookups go the same way
 * down: GetCategoryIdFromPath walks the names through GetCategoryId. New ids come from
 * NextCategoryId, and both removals call KeepCategoriesTaken before they delete, so that a removed
 * id is not given out again.
 */
#include "inputsources/CTableInpSrcCategory.h"

#include <limits>
#include <span>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "inputsources/CInpSrcCategoryTree.h"
#include "inputsources/CInpSrcExportFile.h"
#include "inputsources/MInpSrcText.h"
#include "platform/MAdoHelper.h"
#include "platform/MSqlText.h"
#include "schema/CTableManager.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

// Eof is asked only of an open recordset; a null or closed one counts as having no row.
bool HasRow(const std::shared_ptr<ado::Recordset>& rs) {
    return rs && rs->State() == ado::adStateOpen && !rs->Eof();
}

/// The largest value of a MAX(...) AS LastUID query; 0 for no row or NULL.
int32_t Largest(const std::shared_ptr<ado::Recordset>& rs) {
    if (!HasRow(rs)) return 0;
    // MAX over no rows still returns one row, holding NULL, so HasRow alone does not catch an
    // empty table.
    const vb::Variant value = rs->Fields("LastUID").Value();
    return value.IsNull() ? 0 : vb::CLng(value);
}

/// Splits a path at its first name: a leading "\" skipped, the name up to the
/// next "\" or the end. `rest` is what follows that "\" ("" when the name
/// ended the path or the "\" was its last character).
std::string FirstName(const std::string& path, std::string& rest) {
    // "\A\B" has start 1 and end 2, which gives "A" with the rest "B"; "B" then has start 0 and no
    // end, which gives "B" with the rest "". The rest is assigned before the name is cut from the
    // path, so the two arguments must be different strings.
    const std::size_t start = path.starts_with('\\') ? 1 : 0;
    const std::size_t end = path.find('\\', start);
    rest = end == std::string::npos ? "" : path.substr(end + 1);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

// Index 0 is the category table and 1 the membership table, the reverse of CTableInpSrcCatSource.
CTableInpSrcCategory::CTableInpSrcCategory()
    : tables_{CTableManager().GetTableName(EAdminTable_InpSrcCategory),
              CTableManager().GetTableName(EAdminTable_InpSrcCategorySource)} {}

void CTableInpSrcCategory::SetConfigSettingsRef(CConfigSettings* Settings) {
    KeepSettings(Settings, std::span<std::string>(tables_));
}

// The result is 0 on both ways out; the answer is in CategoryId. For "\A\B" with A as 5 under the
// root and B as 9 under 5, it asks for (0, "A"), then (5, "B"), and sets 9.
long CTableInpSrcCategory::TreeGetCategoryIdFromPath(int32_t ParentId, const std::string& PathValue,
                                                     int32_t& CategoryId) {
    std::string path = PathValue;
    int32_t parent = ParentId;
    for (;;) {
        std::string rest;
        const std::string name = FirstName(path, rest);
        const long id = GetCategoryId(parent, name);
        // CategoryId keeps the caller's value here, so the caller must preset one that is no
        // category id, as GetCategoryIdFromPath does with 0.
        if (id < 0) return 0;
        if (rest.empty()) {
            CategoryId = static_cast<int32_t>(id);
            return 0;
        }
        path = rest;
        parent = static_cast<int32_t>(id);
    }
}

// The membership table is asked too, because RemoveCategory and RemoveAllCategories leave
// memberships in place. A new category given such an id would take over the members of the removed
// one. The alias LastUID of the first SELECT names the column for both rows.
bool CTableInpSrcCategory::NextCategoryId(int32_t& id) {
    return TakeNextId(MIdCounters::Category,
                      "SELECT MAX(CategoryUID) AS LastUID FROM " + tables_[0] +
                          " UNION ALL SELECT MAX(CategoryUID) FROM " + tables_[1],
                      id);
}

bool CTableInpSrcCategory::KeepCategoriesTaken(const std::string& where) {
    // Kept taken before the rows go: no later category gets a removed id,
    // which a window that shows the removed one would reach.
    const int32_t largest =
        Largest(conn_->Execute("SELECT MAX(CategoryUID) AS LastUID FROM " + tables_[0] + where));
    // 0 means that no row matched, so there is no id to keep and the removal may go on.
    return largest <= 0 || KeepIdTaken(MIdCounters::Category, largest);
}

std::string CTableInpSrcCategory::Gone(int32_t CategoryId) {
    return "Category " + std::to_string(CategoryId) + " no longer exists.";
}

// AddCategory asks this twice: whether the parent still exists, and whether a failed insert ran
// into an id already in use.
bool CTableInpSrcCategory::CategoryIdTaken(int32_t id) {
    return HasRow(conn_->Execute("SELECT CategoryUID FROM " + tables_[0] +
                                 " WHERE CategoryUID=" + std::to_string(id)));
}

bool CTableInpSrcCategory::AddCategory(int32_t ParentId, const std::string& CategoryName) {
    int32_t ignored = 0;
    return AddCategory(ParentId, CategoryName, ignored);
}

// NewUID is set on success and also when the name already exists under the parent, though the
// result is then False. Every other failure leaves it alone, which AddCategoryPath relies on.
bool CTableInpSrcCategory::AddCategory(int32_t ParentId, const std::string& CategoryName,
                                       int32_t& NewUID) {
    if (!CheckReferences()) return false;
    lastErrorMessage_ = MInpSrcText::TooLong(CategoryName, "category name");
    if (!lastErrorMessage_.empty()) return false;
    return Guarded([&] {
        // Never under a category another administrator removed: the new one
        // would hang in no tree.
        if (ParentId != 0 && !CategoryIdTaken(ParentId)) {
            lastErrorMessage_ = Gone(ParentId);
            return false;
        }
        const std::string name = MSqlText::Literal(CategoryName);
        // Compared in upper case here and not in SQL, so "Tools" and "TOOLS" clash under one
        // parent whatever collation the database has.
        const std::string wanted = vb::UCase(CategoryName);
        auto rs = conn_->Execute("SELECT CategoryUID, Name FROM " + tables_[0] +
                                 " WHERE ParentUID = " + std::to_string(ParentId));
        for (; HasRow(rs); rs->MoveNext()) {
            if (vb::UCase(vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("Name")))) != wanted)
                continue;
            // AddCategoryPath goes on below the existing category with this id.
            NewUID = vb::CLng(rs->Fields("CategoryUID").Value());
            lastErrorMessage_ = "Category name already exists.";
            return false;
        }
        // Another client can store the same id between the draw and the insert. Each round
        // therefore draws anew in a transaction of its own, up to kAddAttempts rounds.
        for (int attempt = 1;; ++attempt) {
            ado::Transaction tx(*conn_);
            int32_t id = 0;
            if (!NextCategoryId(id)) return false;
            try {
                Execute("INSERT INTO " + tables_[0] + " (CategoryUID, Name, ParentUID) VALUES (" +
                        std::to_string(id) + ", " + name + ", " + std::to_string(ParentId) + ")");
            } catch (const std::exception&) {
                // Rolled back before the next query, so that the check does not run inside the
                // failed transaction and a further round can begin its own.
                tx.rollback();
                // Only an id that is now in use is worth another round. Any other error, or the
                // last attempt, goes on to Guarded.
                if (attempt < kAddAttempts && CategoryIdTaken(id)) continue;
                throw;
            }
            if (!Tested()) return false;
            tx.commit();
            // Set after the commit, so the caller does not get the id of a row that was not
            // stored.
            NewUID = id;
            return true;
        }
    });
}

void CTableInpSrcCategory::AddCategoryPath(int32_t ParentId, const std::string& Path) {
    std::string path = Path;
    int32_t parent = ParentId;
    for (;;) {
        std::string rest;
        const std::string name = FirstName(path, rest);
        // The result of AddCategory cannot steer the walk, as it is False for an existing name
        // too; the id does. For "\A\B" with A already stored as 4, the first call gives False and
        // sets 4, and B is added under 4. An id still at -1 means there is no parent to go on
        // with.
        int32_t id = -1;
        AddCategory(parent, name, id);
        // Neither there nor written: the rest of the path is dropped.
        if (id <= 0 || rest.empty()) return;
        path = rest;
        parent = id;
    }
}

bool CTableInpSrcCategory::BatchLoadFromFile(const std::string& FileName) {
    if (!CheckConnection()) return false;
    std::vector<std::string> lines;
    if (!MInpSrcText::ReadLines(FileName, lines, lastErrorMessage_)) return false;
    for (const std::string& line : lines) {
        if (vb::Trim(line).empty() || line.starts_with('#')) continue;
        // Missing parents are created on the way, so a child's line may stand before its parent's.
        // AddCategoryPath gives no result: a path that cannot be stored does not end the load, and
        // True says only that the file was read.
        AddCategoryPath(0, line);
    }
    return true;
}

bool CTableInpSrcCategory::BatchUnloadToFile(const std::string& FileName) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        CInpSrcCategoryTree tree;
        // No membership table is named, as only the paths are written.
        tree.Read(*conn_, tables_[0], std::string());
        return CInpSrcExportFile::Export(
            FileName, "# Automated Export of Input Source Category Tree",
            [&](CInpSrcExportFile& file) {
                for (const CInpSrcCategoryTree::Node& node : tree.Nodes()) {
                    if (!file.WriteLine(node.path,
                                        CInpSrcExportFile::UnwritableCategory(node.path)))
                        return false;
                }
                return true;
            },
            lastErrorMessage_);
    });
}

bool CTableInpSrcCategory::RemoveCategory(int32_t ParentId, int32_t CategoryId) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // Asked before anything is deleted: sub-categories left behind would name a parent that no
        // longer exists and could not be reached by path.
        if (HasRow(conn_->Execute("SELECT * FROM " + tables_[0] +
                                  " WHERE ParentUID=" + std::to_string(CategoryId)))) {
            lastErrorMessage_ = "Category contains sub-categories which must be removed first";
            return false;
        }
        // The same condition serves the marking and the DELETE, so the id kept taken is that of
        // the row removed. The parent must match as well; a category that sits elsewhere is not
        // touched.
        const std::string where = " WHERE ParentUID=" + std::to_string(ParentId) +
                                  " AND CategoryUID=" + std::to_string(CategoryId);
        if (!KeepCategoriesTaken(where)) return false;
        Execute("DELETE FROM " + tables_[0] + where);
        return Tested();
    });
}

bool CTableInpSrcCategory::RemoveAllCategories() {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // An empty condition covers the whole table, so the largest id of all is kept before the
        // rows go.
        if (!KeepCategoriesTaken("")) return false;
        Execute("DELETE FROM " + tables_[0]);
        return Tested();
    });
}

bool CTableInpSrcCategory::RenameCategory(int32_t ParentId, int32_t CategoryId,
                                          const std::string& CategoryName) {
    if (!CheckReferences()) return false;
    lastErrorMessage_ = MInpSrcText::TooLong(CategoryName, "category name");
    if (!lastErrorMessage_.empty()) return false;
    return Guarded([&] {
        // Only a count of 0 says that the row is gone. Where no count is delivered it stays -1,
        // and the rename passes as done.
        long renamed = -1;
        conn_->Execute("UPDATE " + tables_[0] + " Set Name=" + MSqlText::Literal(CategoryName) +
                           " WHERE ParentUID=" + std::to_string(ParentId) +
                           " AND CategoryUID=" + std::to_string(CategoryId),
                       &renamed, ado::adCmdText | ado::adExecuteNoRecords);
        if (!Tested()) return false;
        if (renamed != 0) return true;
        lastErrorMessage_ = Gone(CategoryId);
        return false;
    });
}

bool CTableInpSrcCategory::GetCategoryList(int32_t ParentId,
                                           std::vector<std::vector<std::string>>& ListRet,
                                           long& ListRetCnt) {
    // Emptied before the connection is tested, so a refused call leaves no rows of an earlier one.
    ListRet.clear();
    ListRetCnt = 0;
    if (!CheckConnection()) return false;
    return Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[0] +
                                 " WHERE ParentUID=" + std::to_string(ParentId) + " ORDER BY Name");
        for (; HasRow(rs); rs->MoveNext()) {
            ListRet.push_back({vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("CategoryUID"))),
                               vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("Name")))});
            ++ListRetCnt;
        }
        return true;
    });
}

bool CTableInpSrcCategory::GetCategoryTree(CInpSrcCategoryTree& Tree, bool WithMembers) {
    if (!CheckConnection()) return false;
    return Guarded([&] {
        Tree.Read(*conn_, tables_[0], WithMembers ? tables_[1] : std::string());
        return true;
    });
}

// Gives -1 for no such row, no connection and a failed query alike: the result of Guarded is
// dropped and id keeps its first value. The database compares the name here, so letter case
// follows its collation, unlike the upper-case test in AddCategory.
long CTableInpSrcCategory::GetCategoryId(int32_t ParentId, const std::string& CategoryName) {
    if (!CheckConnection()) return -1;
    long id = -1;
    Guarded([&] {
        auto rs = conn_->Execute("SELECT * FROM " + tables_[0] +
                                 " WHERE ParentUID=" + std::to_string(ParentId) +
                                 " AND Name=" + MSqlText::Literal(CategoryName));
        if (HasRow(rs)) id = vb::CLng(rs->Fields("CategoryUID").Value());
        return true;
    });
    return id;
}

long CTableInpSrcCategory::GetCategoryIdFromPath(const std::string& CategoryPath) {
    lastErrorMessage_.clear();
    // 0 is the root and not the id of a stored category, so a value still 0 after the walk means
    // not found and becomes -1.
    int32_t id = 0;
    TreeGetCategoryIdFromPath(0, CategoryPath, id);
    return id > 0 ? id : -1;
}

}  // namespace tavo
