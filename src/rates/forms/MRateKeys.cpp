/*
 * Builds and reads the fixed-width keys of rate list items and tree nodes, and decides which
 * commands suit a selected node. The Make functions write each field at a set position and the Get
 * functions cut it out by that position, so both sides have to change together. SelectionOf
 * condenses a key and a group title into a TreeSelection, from which ButtonsFor, PopupFor and
 * DeleteKeyCommand derive their answers. Only UniqueKeys keeps state: the counters of the keys it
 * has given out.
 */
#include "rates/forms/MRateKeys.h"

#include <cstdio>

#include "utilities/forms/MFormHelper.h"
#include "vb/Strings.h"

namespace tavo::MRateKeys {

namespace {

/// A number of six digits, zero-padded ("%06ld"; wider numbers keep all
/// their digits).
std::string Six(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%06ld", value);
    return text;
}

/// The characters from position `from` (counted from 1) on, at most `count`.
std::string Mid(const std::string& text, std::size_t from, std::size_t count) {
    // The test keeps substr from throwing on a short key: a position past the end gives "".
    // Position 0 wraps to the largest size_t and gives "" too.
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

/// A run of digits as a number; 0 when the text is no whole number.
long Number(const std::string& digits) {
    if (digits.empty()) return 0;
    long value = 0;
    for (char c : digits) {
        // A sign or a blank is no digit either, so "-00012" gives 0.
        if (c < '0' || c > '9') return 0;
        // The callers pass at most six characters, so the value cannot overflow.
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string PadRight(const std::string& text, std::size_t length) {
    if (text.size() >= length) return text.substr(0, length);
    return text + std::string(length - text.size(), ' ');
}

std::string RateCodeItemKey(const std::string& rateTable, const std::string& rateCode) {
    return "R#" + PadRight(rateTable, 8) + PadRight(rateCode, 8);
}

std::string CpuNormKey(const std::string& systemId, const std::string& workId) {
    return "S" + PadRight(systemId, 32) + "W" + PadRight(workId, 32);
}

std::string SystemIdFromKey(const std::string& key) {
    return vb::Trim(Mid(key, 2, 32));
}

std::string WorkIdFromKey(const std::string& key) {
    // "S" is character 1, the SystemID fills 2 to 33 and "W" is character 34, so the WorkID starts
    // at 35.
    return vb::Trim(Mid(key, 35, 32));
}

std::string PadRateCode(const std::string& rateCode) {
    return PadRight(rateCode, 8);
}

std::string MakeGroupNodeKey(long rateGroup, long parentGroup, const std::string& title) {
    // Group 12 under parent 3 with the title "Disk" gives "G000012P000003TDisk". The title comes
    // last because its length varies; the readers rely on both numbers taking six characters.
    return "G" + Six(rateGroup) + "P" + Six(parentGroup) + "T" + title;
}

std::string MakeRateNodeKey(const std::string& rateCode, long rateGroup) {
    // "CPU" in group 12 gives "RCPU     P000012", with "P" at character 10 and the number from 11
    // on.
    return "R" + PadRateCode(rateCode) + "P" + Six(rateGroup);
}

NodeType GetNodeType(const std::string& key) {
    if (key.starts_with('G')) return NodeType::Group;
    if (key.starts_with('R')) return NodeType::RateCode;
    return NodeType::Unknown;
}

std::string GetNodeRateCode(const std::string& key) {
    return GetNodeType(key) == NodeType::RateCode ? Mid(key, 2, 8) : std::string();
}

long GetNodeRateGroup(const std::string& key) {
    switch (GetNodeType(key)) {
        case NodeType::Group:
            return Number(Mid(key, 2, 6));
        case NodeType::RateCode:
            return Number(Mid(key, 11, 6));
        case NodeType::Unknown:
            break;
    }
    return 0;
}

std::string GetNodeGroupTitle(const std::string& key) {
    return GetNodeType(key) == NodeType::Group ? Mid(key, 16, std::string::npos) : std::string();
}

long GetNodeParentGroup(const std::string& key) {
    // The node kind is not tested: in a rate-code key these characters include the "P" at position
    // 10, so the result is 0.
    return Number(Mid(key, 9, 6));
}

std::string UniqueKeys::Make(const std::string& key) {
    // The counter holds the last number used for this key; 1 means the key was given out
    // unchanged.
    const int seen = ++counts_[key];
    if (seen == 1) return key;
    // A made key may itself have been given before ("X#2" as a title): count on.
    for (int n = seen;; ++n) {
        // If "X" and "X#2" were both given before, a second "X" finds "X#2" taken and becomes
        // "X#3".
        std::string candidate = key + "#" + std::to_string(n);
        if (counts_.find(candidate) == counts_.end()) {
            // Keeping n rather than `seen` lets the next repeat start after the numbers already
            // tried.
            counts_[key] = n;
            // The made key is recorded as well, so a later request for "X#2" itself is seen as a
            // repeat and gives "X#2#2".
            counts_[candidate] = 1;
            return candidate;
        }
    }
}

bool IsUnassignedTitle(const std::string& title) {
    return vb::UCase(title) == UnassignedTitle;
}

TreeSelection SelectionOf(const std::string& key, const std::string& groupTitle) {
    TreeSelection selection;
    selection.any = true;
    selection.type = GetNodeType(key);
    // GetNodeType reports the root as a group, so this flag is what sets it apart from the other
    // groups.
    selection.root = key == RootKey;
    selection.unassigned = IsUnassignedTitle(groupTitle);
    return selection;
}

TreeButtons ButtonsFor(const TreeSelection& s) {
    TreeButtons buttons;
    // With nothing selected the defaults stand: every button is off except changeSequence, which
    // this function leaves on in all cases.
    if (!s.any) return buttons;
    const bool group = s.type == NodeType::Group;
    const bool ownGroup = group && !s.root && !s.unassigned;
    buttons.addRateGroup = s.root;
    buttons.removeRateGroup = ownGroup;
    buttons.changeTitle = ownGroup;
    buttons.changeDescription = ownGroup;
    buttons.addRateCode = ownGroup;
    buttons.removeRateCode = s.type == NodeType::RateCode && !s.unassigned;
    return buttons;
}

TreePopup PopupFor(const TreeSelection& s) {
    TreePopup popup;
    if (!s.any) return popup;
    if (s.type == NodeType::Group) {
        const bool ownGroup = !s.root && !s.unassigned;
        popup.menu = TreePopup::GroupOperations;
        popup.add = s.root;
        popup.changeTitle = popup.changeDescription = popup.addRate = popup.remove = ownGroup;
        popup.separator1 = popup.changeTitle && popup.changeDescription && popup.addRate;
        popup.separator2 = popup.remove;
    } else if (s.type == NodeType::RateCode && !s.unassigned) {
        // A code in the unassigned group gets no menu, in line with ButtonsFor, which keeps
        // removeRateCode off for it.
        popup.menu = TreePopup::CodeOperations;
    }
    return popup;
}

DeleteCommand DeleteKeyCommand(const TreeSelection& s) {
    if (!s.any) return DeleteCommand::None;
    switch (s.type) {
        case NodeType::Group:
            return DeleteCommand::RemoveRateGroup;
        case NodeType::RateCode:
            return DeleteCommand::RemoveRateCode;
        case NodeType::Unknown:
            break;
    }
    return DeleteCommand::None;
}

int ScrollDirectionAt(int y, int height) {
    const int yTwips = y * MFormHelper::TwipsPerPixel;
    const int heightTwips = height * MFormHelper::TwipsPerPixel;
    // The bounds are exclusive, so a drag exactly on the top or bottom edge does not scroll. In a
    // tree lower than 1200 twips the zones overlap, and the upper one wins because it is tested
    // first.
    if (yTwips > 0 && yTwips < 400) return -1;
    if (yTwips > heightTwips - 800 && yTwips < heightTwips) return 1;
    return 0;
}

}  // namespace tavo::MRateKeys
