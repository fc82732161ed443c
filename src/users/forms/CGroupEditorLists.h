#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "users/CTableUserGroup.h"
#include "vb/Variant.h"

namespace tavo {

/// The group editor without widgets: the account code structures assigned to
/// the group ("selected", one of them shown bold as the default) and the other
/// defined structures ("available"), each list with its selected row, the
/// moves between them, the buttons' enabling, the list that OK saves, and the
/// encodings of the group's privileges and options.
class CGroupEditorLists {
  public:
    /// Fills both lists: the group's structures in the order given (a default
    /// flag reading as the number 1 makes the row selected and bold), then
    /// every defined structure not exactly equal to one of them, the first
    /// one selected. All four buttons start enabled.
    void Load(const std::vector<std::pair<std::string, std::string>>& groupStructures,
              const std::vector<std::string>& definedStructures);

    const std::vector<std::string>& Selected() const { return selected_; }
    const std::vector<std::string>& Available() const { return available_; }
    /// The selected row of each list, -1 for none.
    int SelectedRow() const { return selectedRow_; }
    int AvailableRow() const { return availableRow_; }
    /// The bold row of the selected list, -1 for none.
    int BoldRow() const { return boldRow_; }
    void SelectSelectedRow(int row);
    void SelectAvailableRow(int row);

    /// "< Add": the available list's selected row goes to the end of the
    /// selected list (not selected, not bold); the first available row is
    /// selected. Nothing without a selected available row.
    void AddSelected();
    /// "Remove >": the selected list's selected row goes to the end of the
    /// available list (the default goes with it); the first remaining row of
    /// the selected list is selected.
    void RemoveSelected();
    /// "<<< Add All": every available row, in order, to the selected list; the
    /// selection of the selected list is kept.
    void AddAll();
    /// "Make Default": the selected row becomes the only bold row.
    void MakeDefault();

    struct Buttons {
        bool add = true;
        bool remove = true;
        bool addAll = true;
        bool makeDefault = true;
    };
    const Buttons& ButtonsEnabled() const { return buttons_; }

    /// What OK saves: (row, column) with rows 1 to n (row 0 empty), column 0
    /// the name, column 1 "1" for the row selected when OK is pressed (not the
    /// bold one) and "0" for the others.
    vb::Variant SavedList() const;
    long SavedCount() const { return static_cast<long>(selected_.size()); }
    /// What OK saves as (name, default) pairs, the default as `SavedList`.
    std::vector<CTableUserGroup::GroupStructure> SavedStructures() const;
    /// The group's structures as `Load` read them, each default when its
    /// stored flag reads as the number 1: what OK compares with.
    const std::vector<CTableUserGroup::GroupStructure>& ReadStructures() const { return read_; }

    // ---- Encodings of the group's values ----------------------------------------
    /// A privilege box is ticked for "9"; a ticked box saves "9", else "0".
    static bool PrivilegeChecked(const std::string& stored) { return stored == "9"; }
    static std::string PrivilegeText(bool checked) { return checked ? "9" : "0"; }
    /// "Administrative Access" is ticked for type 9 and saves 9, else 1.
    static bool AdminChecked(EGroupType type) { return type == EGroupType_Administrator; }
    static EGroupType GroupTypeOf(bool checked) {
        return checked ? EGroupType_Administrator : EGroupType_Normal;
    }
    /// The split box is ticked for "Y" exactly and saves "Y" or "N".
    static bool SplitChecked(const std::string& stored) { return stored == "Y"; }
    static std::string SplitText(bool checked) { return checked ? "Y" : "N"; }
    /// The maximum-levels box: a whole number from 0 to 32767 (blanks around it
    /// allowed); false for any other text.
    static bool ParseMaxLevels(const std::string& text, int16_t& levels);

  private:
    void UpdateButtons();

    std::vector<CTableUserGroup::GroupStructure> read_;
    std::vector<std::string> selected_;
    std::vector<std::string> available_;
    int selectedRow_ = -1;
    int availableRow_ = -1;
    int boldRow_ = -1;
    Buttons buttons_;
};

}  // namespace tavo
