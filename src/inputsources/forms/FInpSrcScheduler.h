#pragma once

#include <memory>
#include <string>

#include "inputsources/forms/CFScheduledTaskEdit.h"
#include "utilities/forms/CFormWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTimer;

namespace tavo {

class CKeyedList;
class CTavoTaskScheduler;

/// "Input Sources Scheduler": the scheduled tasks that run input sources on
/// the chosen machine ("(local)" or one of the machine list), with Add (an
/// input source picked from a category, named in an input box, then set up
/// in the task editor), Edit, Run and Remove, and a list refreshed by a timer
/// (every 12 seconds while "Auto Refresh Task List" is checked). The timer
/// rests while an action's editor or box is open. Failures the back end
/// reports are shown: in a box for an action, in the status bar for a
/// machine change or a refresh. No remembered placement.
class FInpSrcScheduler : public CFormWindow {
    Q_OBJECT
  public:
    static constexpr const char* TaskPrefix = "TavoInpSrc_";

    explicit FInpSrcScheduler(QWidget* parent = nullptr);
    ~FInpSrcScheduler() override;

    /// Reads the task list again (the timer's tick, F5).
    void RefreshTaskListView();

  protected:
    void FormLoad() override;
    void FormUnload() override;

  private:
    CTavoTaskScheduler& Scheduler();
    void SetStatusText(const std::string& text);
    std::string GetSelectedMachine() const;
    void LoadMachineList();
    void onMachineChanged();
    /// Starts the timer when automatic refresh is checked and the interval
    /// is not 0.
    void RestartTimer();
    std::string SelectedTask() const;
    void onAddTask();
    void onEditTask();
    void onRemoveTask();
    void onRunTask();
    void onAutoRefresh();
    void onSetInterval();
    void onAddMachine();

    CFScheduledTaskEdit editor_;
    std::unique_ptr<CTavoTaskScheduler> scheduler_;
    std::string failure_;  // a machine change's failure, shown after its refresh

    QLabel* Label1;
    QComboBox* cmbMachineList;
    QPushButton* btnAddMachine;
    QCheckBox* chkForceStart;
    QGroupBox* fraScheduledSources;
    CKeyedList* lvwScheduledSources;
    QPushButton* btnRunTask;
    QPushButton* btnAddTask;
    QPushButton* btnRemoveTask;
    QPushButton* btnEditTask;
    QPushButton* btnOK;
    QStatusBar* StatusBar1;
    QTimer* Timer1;
    QAction* mnuViewAutoRefresh;
};

}  // namespace tavo
