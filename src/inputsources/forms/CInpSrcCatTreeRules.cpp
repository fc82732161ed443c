/*
 * Builds the text keys that name tree nodes, and decides from a node's kind which buttons, label
 * edits and menu title apply. Nothing is stored here: the first letter written by CategoryKey or
 * InputSourceKey is what KindOfKey tests later.
 */
#include "inputsources/forms/CInpSrcCatTreeRules.h"

namespace tavo {

std::string CInpSrcCatTreeRules::RootKey() {
    return CategoryKey(0, 0);
}

std::string CInpSrcCatTreeRules::SixDigits(int32_t Number) {
    // Widened to 64 bits before negating, because the lowest int32_t has no positive counterpart.
    // The sign is added after the padding, so -42 becomes "-000042".
    std::string digits = std::to_string(Number < 0 ? -static_cast<int64_t>(Number) : Number);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return Number < 0 ? "-" + digits : digits;
}

std::string CInpSrcCatTreeRules::CategoryKey(int32_t CategoryId, int32_t ParentId) {
    return "C" + SixDigits(CategoryId) + "P" + SixDigits(ParentId);
}

std::string CInpSrcCatTreeRules::InputSourceKey(const std::string& SrcUID, int32_t CategoryId) {
    return "I" + SrcUID + "P" + SixDigits(CategoryId);
}

CInpSrcCatTreeRules::NodeKind CInpSrcCatTreeRules::KindOfKey(const std::string& Key) {
    // Just the first letter counts, so an empty key is taken as an input source.
    return Key.starts_with('C') ? NodeKind::Category : NodeKind::InputSource;
}

CInpSrcCatTreeRules::Buttons CInpSrcCatTreeRules::ButtonsFor(NodeKind Kind) {
    Buttons buttons;
    const bool category = Kind == NodeKind::Category;
    buttons.renameCategory = category;
    buttons.removeCategory = category;
    buttons.addInputSource = category;
    buttons.removeInputSource = !category;
    return buttons;
}

bool CInpSrcCatTreeRules::CanEditLabel(NodeKind Kind, bool IsRoot) {
    return Kind == NodeKind::Category && !IsRoot;
}

const char* CInpSrcCatTreeRules::PopupMenuFor(NodeKind Kind) {
    return Kind == NodeKind::Category ? "Category Operations" : "Input Source Operations";
}

}  // namespace tavo
