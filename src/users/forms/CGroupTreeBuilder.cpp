/*
 * Turns the stored groups into a flat list of tree nodes in which a parent precedes its children,
 * so a caller can attach them in one pass. Build reads the group list first, then the users,
 * reports and clients of all groups in one further call, and finds each group's rows by its id.
 * ReportNodes makes the children of a single reports folder; Build uses it, and a caller can use
 * it alone to refill one folder by the same rules.
 */
#include "users/forms/CGroupTreeBuilder.h"

#include "users/CTableUserGroup.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

using namespace MGroupTreeKeys;

std::string CGroupTreeBuilder::ClientCaption(const std::string& accountCode,
                                             const std::string& name) {
    // Only the code is trimmed, and only on the right: "AB  " with "Smith" gives "AB - Smith",
    // while a code of blanks with "Smith" gives "Smith" without the dash.
    const std::string code = vb::RTrim(accountCode);
    if (code.empty() || name.empty()) return code + name;
    return code + " - " + name;
}

namespace {

/// Adds to `nodes` a node under `parent` that belongs to the group `groupId`.
GroupTreeNode& AddChild(std::vector<GroupTreeNode>& nodes, std::string key, std::string parent,
                        ENodeType type, std::string caption, const std::string& groupId,
                        bool admin) {
    // The returned reference points into the vector, so it holds only until the next node is
    // added. Callers set the extra fields at once.
    GroupTreeNode node;
    node.key = std::move(key);
    node.parentKey = std::move(parent);
    node.type = type;
    node.caption = std::move(caption);
    node.groupId = groupId;
    node.adminGroup = admin;
    nodes.push_back(std::move(node));
    return nodes.back();
}

}  // namespace

std::vector<GroupTreeNode> CGroupTreeBuilder::ReportNodes(
    const std::string& folderKey, const std::string& groupId, bool admin,
    const std::vector<std::array<std::string, 2>>& reports) {
    std::vector<GroupTreeNode> nodes;
    // No stored report rows means that every report is allowed, so an empty list shows "All
    // Reports", not "None". The key reuses the folder key's suffix, which is what follows its
    // first character.
    if (admin || reports.empty())
        AddChild(nodes, AllReportsKey(folderKey.substr(1)), folderKey, NodeAllReports,
                 "All Reports", groupId, admin);
    if (admin) return nodes;
    for (const auto& [id, name] : reports) {
        // The id arrives as text and is kept as a number, so the key and the node's reportId come
        // from the same value.
        const int32_t reportId = static_cast<int32_t>(vb::CLng(vb::Variant(id)));
        AddChild(nodes, MakeReportKey(reportId, groupId), folderKey, NodeReport, name, groupId,
                 admin)
            .reportId = reportId;
    }
    return nodes;
}

bool CGroupTreeBuilder::Build(CTableUserGroup& store, std::vector<GroupTreeNode>& nodes) {
    nodes.clear();
    GroupTreeNode root;
    root.key = RootKey;
    root.caption = "Groups";
    root.picture = 1;
    root.type = NodeGroup;
    nodes.push_back(root);

    vb::Variant groups;
    long groupCount = 0;
    CTableUserGroup::GroupLists lists;
    // Both reads finish before the first group is added, so a failure leaves the root alone.
    // Without groups the second read is skipped.
    if (!store.GetGroupList(groups, groupCount) ||
        (groupCount > 0 && !store.GetListsOfAllGroups(lists)))
        return false;
    using Rows = std::vector<CTableUserGroup::GroupListRow>;
    const auto rowsOf = [](const std::map<std::string, Rows>& list,
                           const std::string& groupId) -> const Rows& {
        // A group without rows is missing from the map; the static empty list gives the returned
        // reference something that outlives the call.
        static const Rows none;
        const auto it = list.find(groupId);
        return it == list.end() ? none : it->second;
    };
    for (long i = 1; i <= groupCount; ++i) {
        const vb::VariantArray& g = groups.Array();
        const std::string groupId = vb::CStr(g.At(1, i));
        const bool admin = vb::CStr(g.At(3, i)) == "9";
        // The folders have no stored id, so the group's row number makes their keys differ: the
        // third group's folders take the suffix "3".
        const std::string suffix = std::to_string(i);
        GroupTreeNode group;
        group.key = MakeGroupKey(groupId, admin);
        group.parentKey = RootKey;
        group.caption = vb::CStr(g.At(2, i));
        group.picture = 1;
        group.type = NodeGroup;
        group.groupId = groupId;
        group.adminGroup = admin;
        nodes.push_back(group);

        const auto child = [&](std::string key, std::string parent, ENodeType type,
                               std::string caption) -> GroupTreeNode& {
            return AddChild(nodes, std::move(key), std::move(parent), type, std::move(caption),
                            groupId, admin);
        };

        for (const auto& [userId, name] : rowsOf(lists.users, groupId)) {
            GroupTreeNode& user = child(MakeUserKey(userId, groupId), group.key, NodeUser,
                                        name.empty() ? vb::Trim(userId) : name);
            user.picture = 2;
            user.userId = userId;
        }

        const std::string reportsFolder = ReportsFolderKey(suffix);
        GroupTreeNode& reports =
            child(reportsFolder, group.key, NodeReportsFolder, "Reports Allowed");
        reports.picture = 5;
        reports.bold = true;
        for (GroupTreeNode& report :
             ReportNodes(reportsFolder, groupId, admin, rowsOf(lists.reports, groupId)))
            nodes.push_back(std::move(report));

        const std::string clientsFolder = ClientsFolderKey(suffix);
        GroupTreeNode& clients =
            child(clientsFolder, group.key, NodeClientsFolder, "Clients Allowed");
        clients.picture = 5;
        clients.bold = true;
        const auto& clientRows = rowsOf(lists.clients, groupId);
        if (clientRows.empty()) child(NoClientsKey(suffix), clientsFolder, NodeNoClients, "None");
        for (const auto& [code, name] : clientRows) {
            GroupTreeNode& client = child(MakeClientKey(code, groupId), clientsFolder, NodeClient,
                                          ClientCaption(code, name));
            client.accountCode = code;
        }
    }
    return true;
}

}  // namespace tavo
