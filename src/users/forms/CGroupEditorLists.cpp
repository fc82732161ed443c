/*
 * Moves structure names between a selected and an available list and turns the result into what is
 * saved for a group. Load fills both lists and resets the rows, where -1 stands for no row. Adding
 * and removing shift names across and then recompute the button states from what is left. The rows
 * are plain indexes into the lists, so each change of a list has to correct them as well.
 */
#include "users/forms/CGroupEditorLists.h"

#include <algorithm>
#include <cstdlib>

#include "vb/Strings.h"

namespace tavo {

namespace {

/// Whether a stored default flag reads as the number 1.
bool IsDefaultFlag(const std::string& flag) {
    // The whole text must be the number: "1" and " 01 " count, "1x" does not, since parsing stops
    // before its end.
    const std::string text = vb::Trim(flag);
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && value == 1.0;
}

}  // namespace

void CGroupEditorLists::Load(
    const std::vector<std::pair<std::string, std::string>>& groupStructures,
    const std::vector<std::string>& definedStructures) {
    selected_.clear();
    available_.clear();
    read_.clear();
    // Keeps the structures as they were read; the moves below change only the two lists.
    for (const auto& [name, flag] : groupStructures) read_.emplace_back(name, IsDefaultFlag(flag));
    selectedRow_ = -1;
    availableRow_ = -1;
    boldRow_ = -1;
    // If several structures carry the flag, the last one sets both rows.
    for (const auto& [name, flag] : groupStructures) {
        selected_.push_back(name);
        if (IsDefaultFlag(flag)) {
            selectedRow_ = static_cast<int>(selected_.size()) - 1;
            boldRow_ = selectedRow_;
        }
    }
    for (const std::string& name : definedStructures)
        if (std::find(selected_.begin(), selected_.end(), name) == selected_.end())
            available_.push_back(name);
    if (!available_.empty()) availableRow_ = 0;
    // Not derived from the lists just filled; UpdateButtons does that after a move.
    buttons_ = Buttons{};
}

void CGroupEditorLists::SelectSelectedRow(int row) {
    selectedRow_ = row >= 0 && row < static_cast<int>(selected_.size()) ? row : -1;
}

void CGroupEditorLists::SelectAvailableRow(int row) {
    availableRow_ = row >= 0 && row < static_cast<int>(available_.size()) ? row : -1;
}

void CGroupEditorLists::AddSelected() {
    if (available_.empty() || availableRow_ < 0) return;
    selected_.push_back(available_[static_cast<std::size_t>(availableRow_)]);
    available_.erase(available_.begin() + availableRow_);
    availableRow_ = available_.empty() ? -1 : 0;
    UpdateButtons();
}

void CGroupEditorLists::RemoveSelected() {
    if (selected_.empty() || selectedRow_ < 0) return;
    available_.push_back(selected_[static_cast<std::size_t>(selectedRow_)]);
    selected_.erase(selected_.begin() + selectedRow_);
    // The bold row follows its name: with row 3 bold, removing row 1 makes it 2, and removing row
    // 3 itself leaves none.
    if (boldRow_ == selectedRow_)
        boldRow_ = -1;
    else if (boldRow_ > selectedRow_)
        --boldRow_;
    selectedRow_ = selected_.empty() ? -1 : 0;
    UpdateButtons();
}

void CGroupEditorLists::AddAll() {
    if (available_.empty()) return;
    selected_.insert(selected_.end(), available_.begin(), available_.end());
    available_.clear();
    availableRow_ = -1;
    UpdateButtons();
}

void CGroupEditorLists::MakeDefault() {
    if (selectedRow_ >= 0) boldRow_ = selectedRow_;
}

void CGroupEditorLists::UpdateButtons() {
    buttons_.makeDefault = buttons_.remove = !selected_.empty();
    buttons_.add = buttons_.addAll = !available_.empty();
}

vb::Variant CGroupEditorLists::SavedList() const {
    const long n = SavedCount();
    // Index 0 stays unfilled, as names start at 1: list index i holds selected_[i - 1].
    vb::VariantArray list({{0, n}, {0, 1}});
    for (long i = 1; i <= n; ++i) {
        list.At(i, 0) = selected_[static_cast<std::size_t>(i - 1)];
        list.At(i, 1) = std::string(i - 1 == selectedRow_ ? "1" : "0");
    }
    return vb::Variant(std::move(list));
}

std::vector<CTableUserGroup::GroupStructure> CGroupEditorLists::SavedStructures() const {
    std::vector<CTableUserGroup::GroupStructure> structures;
    for (std::size_t i = 0; i < selected_.size(); ++i)
        structures.emplace_back(selected_[i], static_cast<int>(i) == selectedRow_);
    return structures;
}

bool CGroupEditorLists::ParseMaxLevels(const std::string& text, int16_t& levels) {
    const std::string trimmed = vb::Trim(text);
    if (trimmed.empty() || !std::all_of(trimmed.begin(), trimmed.end(),
                                        [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Drops leading zeros but keeps the last digit, so "00012" becomes "12" and "000" becomes "0".
    const std::string digits = trimmed.substr(std::min(trimmed.find_first_not_of('0'),
                                                       trimmed.size() - 1));
    // Checked before the conversion, so strtol gets at most 99999 and cannot overflow; `levels` is
    // written only on success.
    if (digits.size() > 5) return false;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    if (value > 32767) return false;
    levels = static_cast<int16_t>(value);
    return true;
}

}  // namespace tavo
