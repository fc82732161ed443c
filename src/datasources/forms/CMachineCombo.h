#pragma once

#include <QComboBox>

namespace tavo {

/// The machine box of the data-source and restart windows: an editable combo
/// whose first entry is "(local)". Opening its list refills it with "(local)"
/// and the machines of CNTMachineList (only "(local)" when that fails or
/// finds none) and selects "(local)", or, when ReselectExactName is set, the
/// entry whose name equals the text it held before exactly. Rebuilding() is
/// true during the refill, so a window can tell a choice from the refill.
///
/// In a window's `.ui` it is the promoted widget `tavo::CMachineCombo`
/// (header "datasources/forms/CMachineCombo.h") in place of a QComboBox.
class CMachineCombo : public QComboBox {
    Q_OBJECT
  public:
    static constexpr const char* LocalName = "(local)";

    explicit CMachineCombo(QWidget* parent = nullptr);

    /// Empties the box, adds "(local)" and selects it.
    void Reset();
    /// The refill of a drop-down, without showing the list.
    void Rebuild();

    void SetReselectExactName(bool reselect) { reselectExact_ = reselect; }
    bool Rebuilding() const { return rebuilding_; }
    /// The box's text as the window passes it on.
    std::string MachineName() const;

    void showPopup() override;

  private:
    bool reselectExact_ = false;
    bool rebuilding_ = false;
};

}  // namespace tavo
