#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

/// Keys of the rate windows' list items and tree nodes, and the rules of the
/// rate group tree that depend on the kind of node selected.
///
/// A key is the identity of an item among its siblings; it is never read back
/// to find a stored value. Every item also keeps the exact stored values it
/// stands for (rate table, rate code, group number, CPU ids), and actions pass
/// those: a padded or cut value read from a key matches nothing in the
/// database. Where a value longer than its width makes two keys equal, the
/// list (CKeyedList) or the tree (UniqueKeys) appends a counter.
namespace tavo::MRateKeys {

/// `text` brought to exactly `length` characters: blanks appended when it is
/// shorter, its first `length` characters when it is longer.
std::string PadRight(const std::string& text, std::size_t length);

/// Key of a rate code list item: "R#" + table padded to 8 + code padded to 8.
std::string RateCodeItemKey(const std::string& rateTable, const std::string& rateCode);

/// Key of a CPU normalisation factor: "S" + SystemID padded to 32 + "W" +
/// WorkID padded to 32 (66 characters).
std::string CpuNormKey(const std::string& systemId, const std::string& workId);
/// The SystemID and WorkID read back from a CPU key (each the 32 characters
/// of its place, trimmed of blanks at both ends); only for display.
std::string SystemIdFromKey(const std::string& key);
std::string WorkIdFromKey(const std::string& key);

// ---- the rate group tree ---------------------------------------------------

/// The root node's key: read as a group key it is group 0, parent 0, "Root".
inline constexpr const char* RootKey = "G000000R000000TRoot";
/// The title of the group that holds the rate codes without a group of their
/// own (compared without regard to letter case).
inline constexpr const char* UnassignedTitle = "ALL UNASSIGNED";

enum class NodeType { Unknown = 0, Group = 1, RateCode = 2 };

/// A rate code padded or cut to 8 characters.
std::string PadRateCode(const std::string& rateCode);
/// "G" + group "000000" + "P" + parent "000000" + "T" + title.
std::string MakeGroupNodeKey(long rateGroup, long parentGroup, const std::string& title);
/// "R" + code padded to 8 + "P" + group "000000".
std::string MakeRateNodeKey(const std::string& rateCode, long rateGroup);

/// Group for a key beginning with "G" (the root too), rate code for "R".
NodeType GetNodeType(const std::string& key);
/// Characters 2 to 9 of a rate-code key (the code as padded); "" otherwise.
std::string GetNodeRateCode(const std::string& key);
/// The group number of a group key (characters 2 to 7) or of a rate-code key
/// (characters 11 to 16); 0 otherwise or when they are no number.
long GetNodeRateGroup(const std::string& key);
/// Every character of a group key after the first fifteen; "" otherwise.
std::string GetNodeGroupTitle(const std::string& key);
/// Characters 9 to 14 of the key as a number (0 when they are no number).
long GetNodeParentGroup(const std::string& key);

/// Makes tree keys unique: a key given again gets "#2", "#3", … appended
/// (two long codes of one group that agree in their first 8 characters).
class UniqueKeys {
  public:
    std::string Make(const std::string& key);
    void Clear() { counts_.clear(); }

  private:
    std::unordered_map<std::string, int> counts_;
};

/// Whether a group title names the unassigned group, in any letter case.
bool IsUnassignedTitle(const std::string& title);

/// What is selected in the tree: the node's kind, whether it is the root, and
/// whether the group in question (the node itself, or a code's group) is the
/// unassigned group.
struct TreeSelection {
    bool any = false;
    NodeType type = NodeType::Unknown;
    bool root = false;
    bool unassigned = false;
};
/// The selection of a node given its key and the title of the group in
/// question (the node's own title, or the title of a code's group node).
TreeSelection SelectionOf(const std::string& key, const std::string& groupTitle);

/// The enabled state of the tree window's buttons.
struct TreeButtons {
    bool addRateGroup = false;
    bool removeRateGroup = false;
    bool changeTitle = false;
    bool changeDescription = false;
    bool addRateCode = false;
    bool removeRateCode = false;
    bool changeSequence = true;
};
TreeButtons ButtonsFor(const TreeSelection& selection);

/// The popup menu offered on a right-button release, and its visible entries.
struct TreePopup {
    enum Menu { None, GroupOperations, CodeOperations } menu = None;
    bool add = false, changeTitle = false, changeDescription = false, separator1 = false,
         addRate = false, separator2 = false, remove = false;
};
TreePopup PopupFor(const TreeSelection& selection);

/// The command of the Delete key (run whatever the buttons' state; the
/// command makes its own checks).
enum class DeleteCommand { None, RemoveRateGroup, RemoveRateCode };
DeleteCommand DeleteKeyCommand(const TreeSelection& selection);

/// The scroll direction of a drag resting at `y` pixels from the top of a
/// tree `height` pixels high: -1 within the upper zone (400 twips), 1 within
/// the lower zone (800 twips), 0 elsewhere (the scroll timer stops).
int ScrollDirectionAt(int y, int height);

}  // namespace tavo::MRateKeys
