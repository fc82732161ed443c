#pragma once

#include <array>
#include <string>

#include "clients/forms/CClientBudgetState.h"
#include "utilities/forms/CFormWindow.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavo {

/// "Client Budget Maintenance": the budgets of one account, year by year: a
/// tree of the whole-account budget and its rate code budgets, the year list
/// and, for the budget shown, the yearly total and the periods of the amount
/// and the units. Apply and OK save the budget shown in one transaction; a
/// failed save keeps the window open with the edits. Leaving a budget with
/// changes asks to save them first; when that save does not happen the
/// budget stays on screen.
class FClientBudgetMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FClientBudgetMaint(QWidget* parent = nullptr);
    ~FClientBudgetMaint() override;

    /// Fills the window for the account (the code and title kept as given).
    /// False after a failure box when the budget list, which then stays as
    /// it was, or the budget shown cannot be read: the window is then not
    /// to be shown.
    bool RefreshBudget(const std::string& accountCode, const std::string& accountTitle);
    /// Refills the boxes for the year and node on screen; False after a
    /// failure box.
    bool RefreshBudgetDetail();

    /// Ctrl+Shift+R offers to reset the periods of both columns to 0.
    bool PreviewKeyRelease(QKeyEvent& e) override;

  protected:
    void FormCloseBox() override;
    /// The tree's nodes are chosen by a press: a move with a button held
    /// chooses none of the nodes it passes.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using Column = CClientBudgetState::Column;

    void ShowBoxes();
    std::string SelectedKey() const;
    /// Selects the node of `key`; false when the tree has none.
    bool SelectKey(const std::string& key);
    void UpdateMenus();
    /// Asks to save pending changes; false when the shown budget must stay
    /// (the save was refused or failed).
    bool AskSaveBudgetChanges();
    /// Puts the year list and the tree back on the budget shown; false when
    /// no budget is shown or its year or node is not listed.
    bool ReturnToShownBudget();
    /// Makes the current node the one selected node of the tree. A mouse
    /// press makes the pressed node current before it selects it, so a node
    /// change refused or failed during the press, which put the tree back
    /// on the budget shown, would leave the pressed node highlighted over
    /// the budget shown.
    void SelectCurrentNode();
    bool Apply();
    void onOk();
    void onCancel();
    void onNodeChanged();
    void onYearChanged();
    void onDivide(Column column);
    void onSum(Column column);
    void onAddYear();
    void onRemoveYear();
    void onAddResourceBudget();
    void onRemoveResourceBudget();
    void onTreeMenu(const QPoint& pos);

    CClientBudgetState state_;
    QLabel* lblAccountCode_ = nullptr;
    QComboBox* cmbYear_ = nullptr;
    QTreeWidget* tvwBudgets_ = nullptr;
    std::array<std::array<QLineEdit*, CClientBudgetState::BoxCount>, 2> boxes_{};
    std::array<QWidget*, 3> period13_{};
    QMenu* mnuBudget_ = nullptr;
    QAction* mnuAddResourceBudget_ = nullptr;
    QAction* mnuRemoveResourceBudget_ = nullptr;
    bool filling_ = false;
};

}  // namespace tavo
