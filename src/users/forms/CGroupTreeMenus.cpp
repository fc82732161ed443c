/*
 * Decides from a few facts about the selected node which menu entries are usable and which menu
 * pops up, without touching a widget. Both functions depend on their arguments alone.
 */
#include "users/forms/CGroupTreeMenus.h"

namespace tavo {

using namespace MGroupTreeKeys;

CGroupTreeMenus::State CGroupTreeMenus::For(const Node& node, const State& previous) {
    // Starting from the previous state keeps the entries of menus the node does not enable. Going
    // from a report to a user turns reportMenu off but leaves reportEdit true.
    State s = previous;
    s.groupMenu = node.type == NodeGroup;
    s.groupMemberEntries = node.type == NodeGroup && !node.root;
    s.userMenu = node.type == NodeUser;
    s.reportMenu = node.type == NodeReport || node.type == NodeReportsFolder;
    if (s.reportMenu) {
        s.reportAdd = node.type == NodeReportsFolder && !node.adminGroup;
        s.reportEdit = s.reportRemove = node.type == NodeReport;
    }
    s.clientMenu = node.type == NodeClient || node.type == NodeClientsFolder;
    if (s.clientMenu) {
        s.clientAdd = node.type == NodeClientsFolder;
        s.clientEdit = node.type == NodeClient && !node.blankCode;
        s.clientRemove = node.type == NodeClient;
        s.clientAllowAll = node.type == NodeClientsFolder && !node.holdsAllClients;
    }
    return s;
}

CGroupTreeMenus::Popup CGroupTreeMenus::PopupFor(const Node& node) {
    switch (node.type) {
        case NodeGroup: return Popup::Groups;
        case NodeUser: return Popup::Users;
        case NodeReport:
        case NodeReportsFolder: return node.adminGroup ? Popup::None : Popup::Reports;
        case NodeClient:
        case NodeClientsFolder: return Popup::Clients;
        default: return Popup::None;
    }
}

}  // namespace tavo
