#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "users/forms/MGroupTreeKeys.h"

namespace tavo {

class CTableUserGroup;

/// One node of the group tree with the exact ids it stands for.
struct GroupTreeNode {
    std::string key;
    std::string parentKey;  ///< "" for the root
    std::string caption;
    int picture = 0;        ///< 1 root and groups, 2 users, 5 folders, 0 none
    bool bold = false;
    bool blue = false;
    MGroupTreeKeys::ENodeType type = MGroupTreeKeys::NodeNone;
    std::string groupId;    ///< the node's group as stored ("" for the root)
    std::string userId;     ///< the key of the user's row in the user list (his stored id)
    int32_t reportId = 0;
    std::string accountCode;  ///< as stored
    bool adminGroup = false;
};

/// Reads the groups with their users, reports and client rows and gives the
/// tree's nodes in order, each after its parent: the root "Groups"; per group
/// (in the store's order) the group, its users, "Reports Allowed" with its
/// reports (or "All Reports": always for an Administrator group, whose
/// reports are not read) and "Clients Allowed" with its client rows (or
/// "None").
class CGroupTreeBuilder {
  public:
    /// The tree's nodes in `nodes`. False, with the root alone in `nodes` and
    /// the reason in the store's `LastErrorMessage`, when a list cannot be
    /// read: a group whose reports or client rows are unknown is not shown as
    /// one that may run every report or sees no client.
    static bool Build(CTableUserGroup& store, std::vector<GroupTreeNode>& nodes);
    /// The children of a group's "Reports Allowed" folder (key `folderKey`,
    /// whose suffix the "All Reports" key takes): one node per allowed report
    /// (id and name), or "All Reports" for a group without any and for an
    /// Administrator group.
    static std::vector<GroupTreeNode> ReportNodes(
        const std::string& folderKey, const std::string& groupId, bool admin,
        const std::vector<std::array<std::string, 2>>& reports);
    /// A client node's caption: the code without trailing blanks and the
    /// name joined by " - ", or whichever of them is not empty.
    static std::string ClientCaption(const std::string& accountCode, const std::string& name);
};

}  // namespace tavo
