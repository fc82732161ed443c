/*
 * Lets the user edit one scheduled task and hands back a changed copy of it. A caller passes the
 * task to SetTask, shows the window, checks the cancel flag and then reads Task. The schedule is
 * kept in the controls themselves: CurrentSchedule reads it from them and ShowSchedule writes it
 * back, so an edit makes a round trip that renews the cron text, the readable text and the set of
 * usable controls. The filling_ flag keeps that round trip from starting itself again. Converting,
 * checking and wording a schedule is left to CScheduledTaskEditRules.
 */
#include "inputsources/forms/FScheduledTaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "host/Host.h"
#include "utilities/forms/CDlgBrowseForFolder.h"
#include "utilities/forms/CDlgFileOpenSave.h"

namespace tavo {
namespace {

using Rules = CScheduledTaskEditRules;

// Indexed like chkDay and Schedule::days, with 0 for Sunday, which is also cron's numbering of
// weekdays.
const char* const DayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

// Hands back the same pointer with its concrete type, so a widget can be created, named and stored
// in its member in one expression.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The row starts without a parent and takes over both widgets through its layout; the form layout
// it is added to then takes over the row.
QWidget* WithButton(QLineEdit* edit, QPushButton* button) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    button->setFixedWidth(32);
    layout->addWidget(button);
    return row;
}

}  // namespace

FScheduledTaskEdit::FScheduledTaskEdit(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FScheduledTaskEdit");
    HelpTopic("schedule_input");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    txtApplication = Named(new QLineEdit, "txtApplication");
    btnBrowseApplication = Named(new QPushButton("..."), "btnBrowseApplication");
    txtParameters = Named(new QLineEdit, "txtParameters");
    txtWorkingDirectory = Named(new QLineEdit, "txtWorkingDirectory");
    btnBrowseWorkingDirectory = Named(new QPushButton("..."), "btnBrowseWorkingDirectory");
    txtComment = Named(new QLineEdit, "txtComment");
    chkEnabled = Named(new QCheckBox("Enabled (the task runs on its schedule)"), "chkEnabled");
    cmbScheduleType = Named(new QComboBox, "cmbScheduleType");
    // CurrentSchedule casts the list index straight to Rules::Preset, so the names must come in
    // the order of that enum's values.
    for (const std::string& name : Rules::PresetNames())
        cmbScheduleType->addItem(QString::fromStdString(name));
    tmeScheduleTime = Named(new QTimeEdit, "tmeScheduleTime");
    tmeScheduleTime->setDisplayFormat("HH:mm");
    spnDayOfMonth = Named(new QSpinBox, "spnDayOfMonth");
    // A spin box pulls a value outside its range to the nearest limit, so a day of 0 would show as
    // 1.
    spnDayOfMonth->setRange(1, 31);
    spnMinutes = Named(new QSpinBox, "spnMinutes");
    spnMinutes->setRange(1, 59);
    txtCronExpression = Named(new QLineEdit, "txtCronExpression");
    txtCronExpression->setPlaceholderText("minute hour day-of-month month day-of-week");
    lblScheduleText = Named(new QLabel, "lblScheduleText");
    lblScheduleText->setWordWrap(true);
    btnOK = Named(new QPushButton("OK"), "btnOK");
    btnCancel = Named(new QPushButton("Cancel"), "btnCancel");
    btnOK->setDefault(true);

    auto* task = new QGroupBox("[ Task ]");
    auto* taskForm = new QFormLayout(task);
    taskForm->addRow("Application:", WithButton(txtApplication, btnBrowseApplication));
    taskForm->addRow("Parameters:", txtParameters);
    taskForm->addRow("Working folder:", WithButton(txtWorkingDirectory, btnBrowseWorkingDirectory));
    taskForm->addRow("Comment:", txtComment);
    taskForm->addRow("", chkEnabled);

    auto* schedule = new QGroupBox("[ Schedule ]");
    auto* scheduleForm = new QFormLayout(schedule);
    scheduleForm->addRow("Run:", cmbScheduleType);
    scheduleForm->addRow("At:", tmeScheduleTime);
    auto* days = new QWidget;
    auto* daysLayout = new QGridLayout(days);
    daysLayout->setContentsMargins(0, 0, 0, 0);
    for (int d = 0; d < 7; ++d) {
        // Monday first, as a week is read.
        const int index = (d + 1) % 7;
        const std::string name = "chkDay" + std::to_string(index);
        chkDay[static_cast<std::size_t>(index)] =
            Named(new QCheckBox(DayNames[index]), name.c_str());
        // Four boxes to a row: d = 0 gives index 1, Monday, at row 0, column 0; d = 6 gives index
        // 0, Sunday, at row 1, column 2.
        daysLayout->addWidget(chkDay[static_cast<std::size_t>(index)], d / 4, d % 4);
    }
    scheduleForm->addRow("On:", days);
    scheduleForm->addRow("Day of month:", spnDayOfMonth);
    scheduleForm->addRow("Every (minutes):", spnMinutes);
    scheduleForm->addRow("Cron expression:", txtCronExpression);
    scheduleForm->addRow("", lblScheduleText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(task);
    layout->addWidget(schedule);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(520, 520);
    SetCancelButton(btnCancel);

    // The signals are connected last because filling the preset list and setting the ranges above
    // already change values, and the handlers read controls that did not all exist at that point.
    connect(cmbScheduleType, &QComboBox::currentIndexChanged, this,
            &FScheduledTaskEdit::onScheduleTypeChanged);
    connect(tmeScheduleTime, &QTimeEdit::timeChanged, this, &FScheduledTaskEdit::onScheduleEdited);
    for (QCheckBox* box : chkDay)
        connect(box, &QCheckBox::toggled, this, &FScheduledTaskEdit::onScheduleEdited);
    connect(spnDayOfMonth, &QSpinBox::valueChanged, this, &FScheduledTaskEdit::onScheduleEdited);
    connect(spnMinutes, &QSpinBox::valueChanged, this, &FScheduledTaskEdit::onScheduleEdited);
    connect(txtCronExpression, &QLineEdit::textChanged, this,
            &FScheduledTaskEdit::onScheduleEdited);
    connect(btnBrowseApplication, &QPushButton::clicked, this,
            &FScheduledTaskEdit::onBrowseApplication);
    connect(btnBrowseWorkingDirectory, &QPushButton::clicked, this,
            &FScheduledTaskEdit::onBrowseWorkingDirectory);
    connect(btnOK, &QPushButton::clicked, this, &FScheduledTaskEdit::onOK);
    connect(btnCancel, &QPushButton::clicked, this, &FScheduledTaskEdit::onCancel);
}

FScheduledTaskEdit::~FScheduledTaskEdit() = default;

// Keeps a full copy of the task beside the controls, so that Task can return the fields that have
// no control here, such as the name.
void FScheduledTaskEdit::SetTask(const win::ScheduledTask& task) {
    task_ = task;
    setWindowTitle(QString::fromStdString("Scheduled Task - " + task.name));
    txtApplication->setText(QString::fromStdString(task.application));
    txtParameters->setText(QString::fromStdString(task.parameters));
    txtWorkingDirectory->setText(QString::fromStdString(task.workingDirectory));
    txtComment->setText(QString::fromStdString(task.comment));
    chkEnabled->setChecked(task.enabled);
    ShowSchedule(Rules::FromExpression(task.schedule));
    // The window counts as cancelled until onOK says otherwise.
    UserCancel(true);
}

// Starts from the copy made by SetTask and overwrites what the controls cover. It reads the
// controls as they stand and checks nothing; the check belongs to onOK.
win::ScheduledTask FScheduledTaskEdit::Task() const {
    win::ScheduledTask task = task_;
    // Outer blanks are dropped from the two paths, while the parameters and the comment are kept
    // exactly as typed.
    task.application = txtApplication->text().trimmed().toStdString();
    task.parameters = txtParameters->text().toStdString();
    task.workingDirectory = txtWorkingDirectory->text().trimmed().toStdString();
    task.comment = txtComment->text().toStdString();
    task.enabled = chkEnabled->isChecked();
    task.schedule = Rules::ToExpression(CurrentSchedule());
    return task;
}

// Reads every schedule control, including those the current preset disables. Days ticked under
// "Weekly" therefore survive a change to another preset and back.
Rules::Schedule FScheduledTaskEdit::CurrentSchedule() const {
    Rules::Schedule s;
    // A combo box without a current item reports -1, which is taken as the first preset.
    s.preset = static_cast<Rules::Preset>(std::max(0, cmbScheduleType->currentIndex()));
    s.hour = tmeScheduleTime->time().hour();
    s.minute = tmeScheduleTime->time().minute();
    for (std::size_t d = 0; d < 7; ++d) s.days[d] = chkDay[d]->isChecked();
    s.dayOfMonth = spnDayOfMonth->value();
    s.minutes = spnMinutes->value();
    s.expression = txtCronExpression->text().toStdString();
    return s;
}

// Puts a schedule into the controls, then sets which of them the preset lets the user change. Both
// change handlers and SetTask end here, so the cron text and the readable text follow every
// accepted edit.
void FScheduledTaskEdit::ShowSchedule(const Rules::Schedule& s) {
    // The setters below emit change signals at once. Without the flag, the first of them would
    // call back into this method with a mix of new and old control values.
    filling_ = true;
    cmbScheduleType->setCurrentIndex(s.preset);
    tmeScheduleTime->setTime(QTime(s.hour, s.minute));
    for (std::size_t d = 0; d < 7; ++d) chkDay[d]->setChecked(s.days[d]);
    spnDayOfMonth->setValue(s.dayOfMonth);
    spnMinutes->setValue(s.minutes);
    // Under a preset the cron text is derived from the other controls; under Custom it is the
    // source and is shown as typed. That is why a switch to Custom finds the previous preset's
    // expression ready to be changed.
    txtCronExpression->setText(QString::fromStdString(
        s.preset == Rules::Custom ? s.expression : Rules::ToExpression(s)));
    filling_ = false;
    const Rules::Controls c = Rules::ControlsFor(s.preset);
    tmeScheduleTime->setEnabled(c.time);
    for (QCheckBox* box : chkDay) box->setEnabled(c.days);
    spnDayOfMonth->setEnabled(c.dayOfMonth);
    spnMinutes->setEnabled(c.minutes);
    // Read-only rather than disabled, so the derived expression can still be selected and copied.
    txtCronExpression->setReadOnly(!c.expression);
    lblScheduleText->setText(QString::fromStdString(Rules::ScheduleText(s)));
}

void FScheduledTaskEdit::onScheduleTypeChanged() {
    if (filling_) return;
    Rules::Schedule s = CurrentSchedule();
    if (s.preset == Rules::Custom) {
        // Custom starts from the expression the controls showed.
        s.expression = txtCronExpression->text().toStdString();
    } else if (s.preset == Rules::Weekly && Rules::ToExpression(s).back() == '*') {
        // The last cron field is the day of the week, so an expression ending in '*' means that no
        // day is ticked. The test relies on ToExpression returning a non-empty string, as back()
        // needs one.
        s.days[1] = true;  // a week needs a day: Monday
    }
    ShowSchedule(s);
}

// Shared by the time, day, minute and cron text controls. Reading the controls and showing them
// again leaves the user's values in place and renews what is derived from them.
void FScheduledTaskEdit::onScheduleEdited() {
    if (filling_) return;
    ShowSchedule(CurrentSchedule());
}

void FScheduledTaskEdit::onBrowseApplication() {
    CDlgFileOpenSave dialog;
    dialog.Title("Select Application");
    dialog.hwndOwner(this);
    dialog.Flags(CDlgFileOpenSave::OpenFlags);
    dialog.FileName(vb::Variant(txtApplication->text().toStdString()));
    dialog.ShowOpen();
    // An empty result leaves the field as it was.
    if (!dialog.FileName().empty())
        txtApplication->setText(QString::fromStdString(dialog.FileName()));
}

// Opens at the folder now in the field, and replaces the field when a folder name comes back.
void FScheduledTaskEdit::onBrowseWorkingDirectory() {
    CDlgBrowseForFolder dialog;
    dialog.WindowHandle(this);
    dialog.InitDir(txtWorkingDirectory->text().toStdString());
    dialog.ShowBrowseForFolder();
    if (!dialog.FolderName().empty())
        txtWorkingDirectory->setText(QString::fromStdString(dialog.FolderName()));
}

// A problem is shown and the window stays open with the input untouched. Otherwise the window is
// hidden, not destroyed, so the caller can still read the controls through Task.
void FScheduledTaskEdit::onOK() {
    const std::string problem =
        Rules::Validate(txtApplication->text().toStdString(), CurrentSchedule());
    if (!problem.empty()) {
        host::MsgBox(problem, host::vbExclamation | host::vbOKOnly);
        return;
    }
    // Set before hiding, so code that reacts to the window going away reads the final answer.
    UserCancel(false);
    hide();
}

// The controls keep the abandoned edits, so a caller has to look at the cancel flag before using
// Task.
void FScheduledTaskEdit::onCancel() {
    UserCancel(true);
    hide();
}

// The close box must leave the same answer as the Cancel button.
void FScheduledTaskEdit::FormCloseBox() { onCancel(); }

}  // namespace tavo
