#pragma once

#include "users/forms/MGroupTreeKeys.h"

namespace tavo {

/// The group tree's four node menus per selected node, without widgets.
class CGroupTreeMenus {
  public:
    /// What the menus need to know of the selected node.
    struct Node {
        MGroupTreeKeys::ENodeType type = MGroupTreeKeys::NodeNone;
        bool root = false;
        /// The node's group is an Administrator group.
        bool adminGroup = false;
        /// A client node whose account code is blank ("All Clients").
        bool blankCode = false;
        /// A "Clients Allowed" folder holding a child with a blank code.
        bool holdsAllClients = false;
    };

    struct State {
        bool groupMenu = false;
        /// "Add User", "Remove" and the two separators of the group menu.
        bool groupMemberEntries = false;
        bool userMenu = false;
        bool reportMenu = false;
        bool reportAdd = false;
        bool reportEdit = false;
        bool reportRemove = false;
        bool clientMenu = false;
        bool clientAdd = false;
        bool clientAllowAll = false;
        bool clientEdit = false;
        bool clientRemove = false;
    };

    /// The menus' enabling and visibility for the node. Entries of a menu that
    /// the node does not enable keep `previous`'s values, as the window leaves
    /// them; "Allow All Reports" is never changed (always enabled).
    static State For(const Node& node, const State& previous);

    enum class Popup { None, Groups, Users, Reports, Clients };
    /// The context menu of the node: groups (the root included), users,
    /// reports for a report or "Reports Allowed" of a group that is not an
    /// Administrator group, clients for a client or "Clients Allowed"; none
    /// for the placeholders.
    static Popup PopupFor(const Node& node);
};

}  // namespace tavo
