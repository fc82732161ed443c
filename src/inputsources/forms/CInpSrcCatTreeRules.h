#pragma once

#include <cstdint>
#include <string>

namespace tavo {

/// The rules of the input-source category trees (the category window and
/// the picker by category), without widgets: node keys, node kinds, which
/// buttons a selected node enables, label editing and the pop-up menu.
/// Nodes keep their ids beside the key; the key is only their name in the
/// tree, never read back for an id.
class CInpSrcCatTreeRules {
  public:
    enum class NodeKind { Category, InputSource };

    /// The key of the root node, "C000000P000000".
    static std::string RootKey();
    /// A number in six digits with leading zeros; a longer number keeps all
    /// its digits.
    static std::string SixDigits(int32_t Number);
    /// "C" + the category id in six digits + "P" + the parent's id in six digits.
    static std::string CategoryKey(int32_t CategoryId, int32_t ParentId);
    /// "I" + the input-source id + "P" + the category's id in six digits.
    static std::string InputSourceKey(const std::string& SrcUID, int32_t CategoryId);
    /// A key beginning "C" is a category node (the root is one, id 0); any
    /// other key an input-source node.
    static NodeKind KindOfKey(const std::string& Key);

    /// The enabled state of the category window's buttons for a selected node.
    struct Buttons {
        bool addCategory = true;
        bool renameCategory = false;
        bool removeCategory = false;
        bool addInputSource = false;
        bool removeInputSource = false;
        bool files = true;  ///< the two Load and two Save buttons
    };
    /// Rename, Remove and Add input source for a category node (the root
    /// included), Remove input source for an input-source node.
    static Buttons ButtonsFor(NodeKind Kind);
    /// Whether a node's label may be edited: category nodes other than the root.
    static bool CanEditLabel(NodeKind Kind, bool IsRoot);
    /// Whether Rename and Remove category act on the node: the same rule.
    static bool CanRenameOrRemove(NodeKind Kind, bool IsRoot) { return CanEditLabel(Kind, IsRoot); }
    /// The pop-up menu of a node: "Category Operations" for a category node,
    /// "Input Source Operations" for an input-source node.
    static const char* PopupMenuFor(NodeKind Kind);
};

}  // namespace tavo
