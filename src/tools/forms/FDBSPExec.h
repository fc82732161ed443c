#pragma once

#include <string>

#include "tools/CProcedureList.h"
#include "utilities/forms/CFormWindow.h"

class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavo {

/// "Stored Procedure Execute": the stored procedures of the lent connection,
/// the input parameters of the selected one (their last values remembered per
/// user under "DBSPExec"), and a run's output values, first result set and
/// messages on the "Results" tab.
class FDBSPExec : public CFormWindow {
    // No signals or slots of its own: it connects to functions, so it needs no meta-object code.
  public:
    explicit FDBSPExec(QWidget* parent = nullptr);
    ~FDBSPExec() override;

    /// Clears the parameters and results and fills the procedure list: True
    /// when the catalog could be read (with or without procedures).
    bool RefreshList();
    const CProcedureList& Procedures() const { return procedures_; }

  protected:
    void FormLoad() override;
    void FormActivate() override;
    void FormUnload() override;

  private:
    void ClearParameters();
    void ClearResults();
    void AddResultMessage(const std::string& text);
    bool FillProcedureList();
    /// The selected item's key ("" when none).
    std::string SelectedKey() const;
    void SelectKey(const std::string& key);
    void onSelectionChanged();
    void onExecute();

    CProcedureList procedures_;

    QTabWidget* SSTab1 = nullptr;
    QTreeWidget* lvwSPList = nullptr;
    QLabel* lblParamInfo = nullptr;
    QTableWidget* flxParams = nullptr;
    QPushButton* btnExecuteSP = nullptr;
    QTreeWidget* lvwResultsParams = nullptr;
    QTableWidget* flxResultsRecordset = nullptr;
    QTreeWidget* lvwResultsMessages = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* StatusBar = nullptr;
    QMenu* mnuView = nullptr;
};

}  // namespace tavo
