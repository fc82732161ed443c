#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavo {

namespace ado {
class Connection;
}

/// The input-source category tree in memory: the category table read once
/// (ordered by parent and name) and, when asked, the membership table read
/// once (ordered by category). Gives the tree as one depth-first list of
/// nodes in the order the windows and the export files show it: under each
/// category its members first, in the order read, then its sub-categories by
/// name, each directly followed by its own branch. A category is never
/// entered twice, so stored data that loops ends that branch.
class CInpSrcCategoryTree {
  public:
    struct Category {
        int32_t CategoryUID = 0;
        int32_t ParentUID = 0;
        std::string Name;
    };
    struct Member {
        int32_t CategoryUID = 0;
        std::string SrcUID;
        std::string Description;
        std::string TargetMachine;
    };
    /// One node of the depth-first list: a category (`member` null) or a
    /// member (`category` null), below the category `parentId` (0: the root),
    /// with the category path of the node's category ("\A\B"; for a member,
    /// the path of the category it stands in, "" at the root).
    struct Node {
        const Category* category = nullptr;
        const Member* member = nullptr;
        int32_t parentId = 0;
        std::string path;
    };

    /// Reads the tables `CategoryTable` and (when not "") `MemberTable`; raises
    /// the ado layer's error when a read fails.
    void Read(ado::Connection& Conn, const std::string& CategoryTable,
              const std::string& MemberTable);

    /// The sub-categories of `CategoryId`, by name.
    std::vector<const Category*> Children(int32_t CategoryId) const;
    /// The members of `CategoryId`, in the order read.
    std::vector<const Member*> Members(int32_t CategoryId) const;
    /// The tree below the root as a depth-first list (see the class).
    std::vector<Node> Nodes() const;

  private:
    void AddBranch(int32_t id, const std::string& path, std::vector<Node>& nodes,
                   std::unordered_set<int32_t>& entered) const;

    std::vector<Category> categories_;
    std::vector<Member> members_;
    std::multimap<int32_t, std::size_t> childrenOf_;
    std::multimap<int32_t, std::size_t> membersOf_;
};

}  // namespace tavo
