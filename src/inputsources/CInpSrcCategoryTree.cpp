/*
 * Loads categories and members from the database and flattens them into one depth-first list. Read
 * fills two vectors in statement order and then indexes them by parent and by category; Children
 * and Members look up those indexes, and Nodes walks them from the root id 0. The pointers handed
 * out lead into the vectors, so they hold only until the next Read or the end of the tree.
 */
#include "inputsources/CInpSrcCategoryTree.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

// Fields are taken by their place in the statement's column list.
std::string Text(ado::Recordset& rs, long field) {
    return vb::CStr(MAdoHelper::GetFieldValue(rs.Fields(field)));
}

int32_t Number(ado::Recordset& rs, long field) {
    return vb::CLng(MAdoHelper::GetFieldValue(rs.Fields(field)));
}

// A missing or closed recordset counts as one without rows.
bool Open(const std::shared_ptr<ado::Recordset>& rs) {
    return rs && rs->State() == ado::adStateOpen;
}

}  // namespace

void CInpSrcCategoryTree::Read(ado::Connection& Conn, const std::string& CategoryTable,
                               const std::string& MemberTable) {
    // Cleared before the first query, so a read that raises does not leave the previous tree
    // behind.
    categories_.clear();
    members_.clear();
    childrenOf_.clear();
    membersOf_.clear();
    auto rs = Conn.Execute("SELECT CategoryUID, Name, ParentUID FROM " + CategoryTable +
                           " ORDER BY ParentUID, Name");
    // The struct's order differs from the statement's: ParentUID, column 2, comes before Name,
    // column 1.
    for (; Open(rs) && !rs->Eof(); rs->MoveNext())
        categories_.push_back({Number(*rs, 0), Number(*rs, 2), Text(*rs, 1)});
    // A multimap keeps equal keys in insertion order, which carries the statement's name order
    // over to Children. Positions are stored because, unlike pointers, they survive a copy of the
    // tree.
    for (std::size_t i = 0; i < categories_.size(); ++i)
        childrenOf_.emplace(categories_[i].ParentUID, i);
    if (MemberTable.empty()) return;
    rs = Conn.Execute("SELECT CategoryUID, SrcUID, Description, TargetMachine FROM " + MemberTable +
                      " ORDER BY CategoryUID");
    for (; Open(rs) && !rs->Eof(); rs->MoveNext())
        members_.push_back({Number(*rs, 0), Text(*rs, 1), Text(*rs, 2), Text(*rs, 3)});
    for (std::size_t i = 0; i < members_.size(); ++i)
        membersOf_.emplace(members_[i].CategoryUID, i);
}

std::vector<const CInpSrcCategoryTree::Category*> CInpSrcCategoryTree::Children(
    int32_t CategoryId) const {
    std::vector<const Category*> children;
    // An unknown id gives an empty range and so an empty list.
    const auto [first, last] = childrenOf_.equal_range(CategoryId);
    for (auto it = first; it != last; ++it) children.push_back(&categories_[it->second]);
    return children;
}

std::vector<const CInpSrcCategoryTree::Member*> CInpSrcCategoryTree::Members(
    int32_t CategoryId) const {
    std::vector<const Member*> members;
    const auto [first, last] = membersOf_.equal_range(CategoryId);
    for (auto it = first; it != last; ++it) members.push_back(&members_[it->second]);
    return members;
}

// Only what can be reached from id 0 is listed; a category whose parent is absent is left out with
// its branch. Id 0 counts as entered from the start, so a stored category 0 cannot restart the
// walk at the root.
std::vector<CInpSrcCategoryTree::Node> CInpSrcCategoryTree::Nodes() const {
    std::vector<Node> nodes;
    std::unordered_set<int32_t> entered{0};
    AddBranch(0, "", nodes, entered);
    return nodes;
}

void CInpSrcCategoryTree::AddBranch(int32_t id, const std::string& path, std::vector<Node>& nodes,
                                    std::unordered_set<int32_t>& entered) const {
    for (const Member* member : Members(id)) nodes.push_back({nullptr, member, id, path});
    for (const Category* child : Children(id)) {
        // The set is shared by the whole walk. With rows 1 under 0, 2 under 1 and 1 again under 2,
        // the second 1 is skipped and the recursion ends.
        if (!entered.insert(child->CategoryUID).second) continue;
        const std::string childPath = path + "\\" + child->Name;
        nodes.push_back({child, nullptr, id, childPath});
        AddBranch(child->CategoryUID, childPath, nodes, entered);
    }
}

}  // namespace tavo
