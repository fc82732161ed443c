#pragma once

#include <array>

#include "inputsources/forms/CScheduledTaskEditRules.h"
#include "utilities/forms/CFormWindow.h"
#include "win/TaskScheduler.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace tavo {

/// "Scheduled Task - <name>": a task's program, parameters, working folder,
/// comment, whether it runs, and its schedule as a preset ("Daily", "Weekly",
/// "Monthly", "Every N minutes") or a cron expression ("Custom"), with the
/// schedule's readable text. OK checks the record (a box names the field at
/// fault) and keeps the window open until it is right; Cancel and the close
/// box leave with UserCancel.
class FScheduledTaskEdit : public CFormWindow {
    Q_OBJECT
  public:
    explicit FScheduledTaskEdit(QWidget* parent = nullptr);
    ~FScheduledTaskEdit() override;

    /// Shows `task` in the controls.
    void SetTask(const win::ScheduledTask& task);
    /// The task with the values of the controls.
    win::ScheduledTask Task() const;

  protected:
    void FormCloseBox() override;

  private:
    CScheduledTaskEditRules::Schedule CurrentSchedule() const;
    void ShowSchedule(const CScheduledTaskEditRules::Schedule& schedule);
    void onScheduleTypeChanged();
    void onScheduleEdited();
    void onBrowseApplication();
    void onBrowseWorkingDirectory();
    void onOK();
    void onCancel();

    win::ScheduledTask task_;
    bool filling_ = false;
    QLineEdit* txtApplication;
    QPushButton* btnBrowseApplication;
    QLineEdit* txtParameters;
    QLineEdit* txtWorkingDirectory;
    QPushButton* btnBrowseWorkingDirectory;
    QLineEdit* txtComment;
    QCheckBox* chkEnabled;
    QComboBox* cmbScheduleType;
    QTimeEdit* tmeScheduleTime;
    std::array<QCheckBox*, 7> chkDay;
    QSpinBox* spnDayOfMonth;
    QSpinBox* spnMinutes;
    QLineEdit* txtCronExpression;
    QLabel* lblScheduleText;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

}  // namespace tavo
