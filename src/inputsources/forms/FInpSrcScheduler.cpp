/*
 * Shows the scheduled tasks of a chosen machine and lets the user add, edit, run and remove them.
 * Choosing a machine connects the shared CTavoTaskScheduler to it and then refills the list; the
 * timer and the View menu repeat the refill. Timer1 acts as a single shot in practice: a refresh
 * stops it and RestartTimer starts it again if automatic refresh is on. Handlers that open a
 * dialog also stop it first, so that no timeout refills the list underneath, and so each of their
 * exits must restart it or refresh.
 */
#include "inputsources/forms/FInpSrcScheduler.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "host/Host.h"
#include "inputsources/CInpSrcManager.h"
#include "inputsources/CTavoTaskScheduler.h"
#include "inputsources/forms/CFSelectInpSrcFromCat.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "utilities/CServiceControl.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MListViewHelper.h"
#include "vb/Strings.h"
#include "win/CronTaskScheduler.h"

namespace tavo {
namespace {

// Twelve seconds; onSetInterval offers it as 12000 / 1000 = 12.
constexpr int DefaultIntervalMs = 12000;

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(const char* text, const char* name) {
    auto* button = Named(new QPushButton(QString::fromUtf8(text)), name);
    // In a dialog Qt lets a focused auto-default button take the Enter key. Switching this off
    // keeps Enter with the Close button, which is made without this helper and set as default.
    button->setAutoDefault(false);
    return button;
}

/// The number a text holds, or false when it holds none.
bool NumberOf(const std::string& text, double& value) {
    const std::string trimmed = vb::Trim(text);
    if (trimmed.empty()) return false;
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    // The whole trimmed text must be used up: " 12 " gives 12, while "12x" stops at the x and is
    // refused. The finite check is needed because strtod also accepts "inf" and "nan".
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

}  // namespace

FInpSrcScheduler::FInpSrcScheduler(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FInpSrcScheduler");
    setWindowTitle("Input Sources Scheduler");
    HelpTopic("schedule_input");
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    // The editor gets its owner window here, before Scheduler() can hand it to the task library.
    editor_.Owner(this);

    Label1 = Named(new QLabel("Machine:"), "Label1");
    cmbMachineList = Named(new QComboBox, "cmbMachineList");
    cmbMachineList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Label1->setBuddy(cmbMachineList);
    btnAddMachine = Button("&Add Machine ...", "btnAddMachine");
    chkForceStart = Named(new QCheckBox("Start Scheduler Service"), "chkForceStart");
    fraScheduledSources =
        Named(new QGroupBox("[ Current Scheduled Input Sources ]"), "fraScheduledSources");
    lvwScheduledSources = Named(new CKeyedList, "lvwScheduledSources");
    // RefreshTaskListView fills its cells in this order, so a column moved here must be moved
    // there too.
    lvwScheduledSources->SetColumns({{"Task Name"},
                                     {"Description"},
                                     {"Status"},
                                     {"Next Run Time"},
                                     {"Last Run Time"},
                                     {"Last Run Result Code"},
                                     {"Schedule"}});
    btnRunTask = Button("&Run Task", "btnRunTask");
    btnAddTask = Button("Add &Task", "btnAddTask");
    btnRemoveTask = Button("R&emove Task", "btnRemoveTask");
    btnEditTask = Button("E&dit Task", "btnEditTask");
    btnOK = Named(new QPushButton("C&lose"), "btnOK");
    btnOK->setDefault(true);
    StatusBar1 = Named(new QStatusBar, "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");

    auto* machine = new QHBoxLayout;
    machine->addWidget(Label1);
    machine->addWidget(cmbMachineList, 1);
    machine->addWidget(btnAddMachine);
    machine->addWidget(chkForceStart);
    auto* taskButtons = new QHBoxLayout;
    for (QPushButton* b : {btnRunTask, btnAddTask, btnRemoveTask, btnEditTask})
        taskButtons->addWidget(b);
    taskButtons->addStretch(1);
    auto* frame = new QVBoxLayout(fraScheduledSources);
    frame->addWidget(lvwScheduledSources, 1);
    frame->addLayout(taskButtons);
    auto* close = new QHBoxLayout;
    close->addStretch(1);
    close->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(machine);
    layout->addWidget(fraScheduledSources, 1);
    layout->addLayout(close);
    layout->addWidget(StatusBar1);

    auto* menuBar = Named(new QMenuBar(this), "mnuMain");
    QMenu* view = menuBar->addMenu("&View");
    view->setObjectName("mnuView");
    QAction* refresh = view->addAction("Refresh Task List");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuViewAutoRefresh = view->addAction("Auto Refresh Task List");
    mnuViewAutoRefresh->setObjectName("mnuViewAutoRefresh");
    mnuViewAutoRefresh->setCheckable(true);
    mnuViewAutoRefresh->setChecked(true);
    QAction* interval = view->addAction("Set Task List Refresh Interval");
    interval->setObjectName("mnuViewSetInterval");
    view->addSeparator();
    QAction* machines = view->addAction("Refresh Machine List");
    machines->setObjectName("mnuViewRefreshMachines");
    layout->setMenuBar(menuBar);
    resize(860, 420);

    connect(refresh, &QAction::triggered, this, &FInpSrcScheduler::RefreshTaskListView);
    // The item's check has already changed when `triggered` arrives.
    connect(mnuViewAutoRefresh, &QAction::triggered, this, &FInpSrcScheduler::onAutoRefresh);
    connect(interval, &QAction::triggered, this, &FInpSrcScheduler::onSetInterval);
    connect(machines, &QAction::triggered, this, &FInpSrcScheduler::LoadMachineList);
    connect(Timer1, &QTimer::timeout, this, &FInpSrcScheduler::RefreshTaskListView);
    connect(cmbMachineList, &QComboBox::currentIndexChanged, this,
            &FInpSrcScheduler::onMachineChanged);
    connect(btnAddMachine, &QPushButton::clicked, this, &FInpSrcScheduler::onAddMachine);
    connect(btnAddTask, &QPushButton::clicked, this, &FInpSrcScheduler::onAddTask);
    connect(btnEditTask, &QPushButton::clicked, this, &FInpSrcScheduler::onEditTask);
    connect(lvwScheduledSources, &QAbstractItemView::doubleClicked, this,
            &FInpSrcScheduler::onEditTask);
    connect(btnRemoveTask, &QPushButton::clicked, this, &FInpSrcScheduler::onRemoveTask);
    connect(btnRunTask, &QPushButton::clicked, this, &FInpSrcScheduler::onRunTask);
    connect(btnOK, &QPushButton::clicked, this, &QWidget::hide);
}

FInpSrcScheduler::~FInpSrcScheduler() = default;

// Builds the scheduler on first use and returns the same object afterwards, so the machine set by
// onMachineChanged still holds for later calls. The library receives a callback that starts a
// service by its unit name, and the address of editor_, which must therefore live as long as the
// library may use it.
CTavoTaskScheduler& FInpSrcScheduler::Scheduler() {
    if (!scheduler_) {
        auto library = std::make_shared<win::CronTaskScheduler>(
            [](const std::string& unit) {
                CServiceControl service;
                service.ServiceName(unit);
                service.ServiceStart();
            },
            &editor_);
        scheduler_ = std::make_unique<CTavoTaskScheduler>(std::move(library));
    }
    return *scheduler_;
}

void FInpSrcScheduler::FormLoad() {
    // The interval must be set before the machines are loaded. Loading can change the combo box
    // index, which runs onMachineChanged and a refresh, and RestartTimer at its end does nothing
    // while the interval is still 0.
    Timer1->setInterval(DefaultIntervalMs);
    LoadMachineList();
}

// Without this, timeouts would go on refilling the list after the window is unloaded.
void FInpSrcScheduler::FormUnload() { Timer1->stop(); }

void FInpSrcScheduler::SetStatusText(const std::string& text) {
    StatusBar1->showMessage(QString::fromStdString(text));
    // Paints at once, because the callers often go straight on to work that keeps the event loop
    // from running; the message would otherwise appear only after that work.
    StatusBar1->repaint();
}

std::string FInpSrcScheduler::GetSelectedMachine() const {
    return MInpSrcForms::MachineOf(cmbMachineList->currentText());
}

void FInpSrcScheduler::LoadMachineList() {
    MInpSrcForms::LoadMachineList(*cmbMachineList, AdoConnectionRef(), ConfigSettingsRef().get(),
                                  StatusBar1);
}

void FInpSrcScheduler::onMachineChanged() {
    const CWaitCursor wait;
    const std::string text = cmbMachineList->currentText().toStdString();
    // An emptied combo box also reports a change; there is no machine to connect to then.
    if (text.empty()) return;
    SetStatusText("Connecting to machine '" + text + "'...");
    failure_.clear();
    // Only this path passes the state of the "Start Scheduler Service" box on; onAddTask passes
    // false when it sets the machine again.
    if (!Scheduler().SetMachineName(GetSelectedMachine(), TaskPrefix, chkForceStart->isChecked()))
        failure_ = Scheduler().LastErrorMessage();
    SetStatusText("");
    RefreshTaskListView();
}

// Starts the timer only with automatic refresh checked and an interval above 0. The second
// condition matters because a QTimer with interval 0 fires whenever the event loop is idle, which
// would refresh without pause.
void FInpSrcScheduler::RestartTimer() {
    if (mnuViewAutoRefresh->isChecked() && Timer1->interval() > 0) Timer1->start();
}

void FInpSrcScheduler::RefreshTaskListView() {
    Timer1->stop();
    SetStatusText("Retrieving task list ...");
    CTavoTaskScheduler& scheduler = Scheduler();
    // Takes over the connection failure and empties the member in one step, so it is shown by this
    // refresh and not repeated by the next. It also wins over a failure to read the list, which is
    // recorded only when no earlier one is waiting.
    std::string failure = std::exchange(failure_, std::string());
    {
        auto fill = lvwScheduledSources->Refill();
        if (!scheduler.RefreshTaskList() && failure.empty()) failure = scheduler.LastErrorMessage();
        // Task numbers run from 1 to Count() inclusive, unlike the list's rows, which start at 0.
        for (long i = 1; i <= scheduler.Count(); ++i) {
            const std::string name = scheduler.TaskName(i);
            QStringList cells{QString::fromStdString(name)};
            std::string d, s, n, l, r, sc;
            // A task whose details cannot be read still gets a row, with its name alone, so it can
            // be selected and removed.
            if (scheduler.GetTaskInformation(name, d, s, n, l, r, sc)) {
                for (const std::string* cell : {&d, &s, &n, &l, &r, &sc})
                    cells << QString::fromStdString(*cell);
            }
            // The key is the name with a "T" in front, but the value is the plain name, which
            // SelectedTask hands to the scheduler.
            fill.Add(QString::fromStdString("T" + name), cells, {name});
        }
        fill.End();
    }
    MListViewHelper::AutoSizeColumns(*lvwScheduledSources, true);
    // This comes last so that it replaces "Retrieving task list"; with no failure the text is
    // empty and the bar is cleared.
    SetStatusText(failure);
    RestartTimer();
}

std::string FInpSrcScheduler::SelectedTask() const {
    const int row = lvwScheduledSources->SelectedRow();
    // The empty string stands for no selection, and the edit, remove and run handlers return on it
    // before they touch the timer.
    return row < 0 ? std::string() : lvwScheduledSources->Value(row, 0);
}

void FInpSrcScheduler::onAddTask() {
    Timer1->stop();
    // The machine is read once, so the picker, the manager and the scheduler all work on the same
    // one.
    const std::string machine = GetSelectedMachine();
    std::string id;
    {
        // The block ends the picker's life once its id is copied out, before the next box opens.
        CFSelectInpSrcFromCat picker;
        picker.AdoConnectionRef(AdoConnectionRef());
        picker.ConfigSettingsRef(ConfigSettingsRef());
        picker.TargetMachine(machine);
        {
            const CWaitCursor wait;
            if (!picker.TreeRead()) return RestartTimer();
            picker.ShowForm(1);
        }
        if (picker.UserCancelFlag()) return RestartTimer();
        id = picker.InputSourceID();
    }
    CInpSrcManager manager;
    manager.TargetMachine(machine);
    std::vector<std::string> info;
    if (!manager.GetInputSourceInfo(id, info)) {
        host::MsgBox("Unable to get input source information: " + manager.LastErrorMessage(),
                     host::vbCritical | host::vbOKOnly);
        return RestartTimer();
    }
    CFInputBox box;
    box.Title("Input Source Description");
    box.Prompt("Enter a descriptive title for this input source:");
    box.MaxValueLength(255);
    box.Value(info[CInpSrcManager::InfoDescription]);
    box.ShowForm(1);
    // Cancel and an emptied title are treated alike: both give an empty name, and no task is
    // added.
    const std::string name = box.UserCancel() ? std::string() : box.Value();
    if (name.empty()) return RestartTimer();
    CTavoTaskScheduler& scheduler = Scheduler();
    // Points the shared scheduler at the machine the picker used; without it AddTask would rely on
    // whatever connection the last machine change left, which may have failed.
    if (!scheduler.SetMachineName(machine, TaskPrefix, false)) {
        host::MsgBox("Unable to set machine name for task scheduler.",
                     host::vbCritical | host::vbOKOnly);
        return RestartTimer();
    }
    // The task is created with the input source's path and four empty arguments; the editor opened
    // next is where the user completes it.
    if (!scheduler.AddTask(name, info[CInpSrcManager::InfoPath], "", "", "", "")) {
        host::MsgBox("Unable to add the task to the task scheduler: " + scheduler.LastErrorMessage(),
                     host::vbCritical | host::vbOKOnly);
        return RestartTimer();
    }
    if (!scheduler.EditTask(name))
        host::MsgBox("Unable to edit task '" + name + "'.\r\n\r\n" + scheduler.LastErrorMessage(),
                     host::vbCritical | host::vbOKOnly);
    // Runs even when the editor failed, because the task exists by then and has to appear in the
    // list. The refresh restarts the timer itself.
    RefreshTaskListView();
}

void FInpSrcScheduler::onEditTask() {
    const std::string name = SelectedTask();
    if (name.empty()) return;
    Timer1->stop();
    CTavoTaskScheduler& scheduler = Scheduler();
    if (!scheduler.EditTask(name))
        host::MsgBox("Unable to edit task '" + name + "'.\r\n\r\n" + scheduler.LastErrorMessage(),
                     host::vbCritical | host::vbOKOnly);
    // The rows are not refilled here, so an edited schedule shows up with the next refresh.
    RestartTimer();
}

void FInpSrcScheduler::onRemoveTask() {
    const std::string name = SelectedTask();
    if (name.empty()) return;
    Timer1->stop();
    if (host::MsgBox("Do you want to remove the task '" + name + "'?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return RestartTimer();
    CTavoTaskScheduler& scheduler = Scheduler();
    // The refresh drops the removed row and restarts the timer, so this exit needs no
    // RestartTimer. After a failure the list is left alone and only the timer resumes.
    if (scheduler.RemoveTask(name)) return RefreshTaskListView();
    host::MsgBox("Unable to remove task '" + name + "'.\r\n\r\n" + scheduler.LastErrorMessage(),
                 host::vbCritical | host::vbOKOnly);
    RestartTimer();
}

void FInpSrcScheduler::onRunTask() {
    const std::string name = SelectedTask();
    if (name.empty()) return;
    Timer1->stop();
    if (host::MsgBox("Do you want to run the task '" + name + "' now?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return RestartTimer();
    CTavoTaskScheduler& scheduler = Scheduler();
    if (scheduler.RunTask(name))
        SetStatusText("Task '" + name + "' has been sent a request to run.");
    else
        host::MsgBox("Unable to run task '" + name + "'.\r\n\r\n" + scheduler.LastErrorMessage(),
                     host::vbCritical | host::vbOKOnly);
    // Restarts the timer without an immediate refresh, which would end by overwriting the "sent a
    // request" message.
    RestartTimer();
}

void FInpSrcScheduler::onAutoRefresh() {
    if (mnuViewAutoRefresh->isChecked()) {
        SetStatusText("Auto refresh of task list enabled.");
        // Starts a full interval from now; with an interval of 0 it does nothing, although the
        // menu item stays checked.
        RestartTimer();
    } else {
        SetStatusText("Auto refresh of task list disabled.");
        Timer1->stop();
    }
}

void FInpSrcScheduler::onSetInterval() {
    Timer1->stop();
    CFInputBox box;
    box.Title("Task List Refresh Interval");
    box.Prompt("Enter refresh interval in seconds (0-300):");
    // Three characters are enough for the upper limit, "300", but also let "999" or "-1" through,
    // so the range is checked below.
    box.MaxValueLength(3);
    box.Value(std::to_string(Timer1->interval() / 1000));
    box.ShowForm(1);
    double seconds = 0;
    // Cancel and a text that is no number both leave the interval as it was, the latter without a
    // box.
    if (box.UserCancel() || !NumberOf(box.Value(), seconds)) return RestartTimer();
    // Rounding comes before the range check: 2.5 becomes 2, 3.5 becomes 4, and 0.5 becomes 0,
    // which is accepted and means no timed refresh.
    seconds = std::nearbyint(seconds);  // halves to the even neighbour
    if (seconds < 0 || seconds > 300) {
        host::MsgBox("The interval must be between 0 and 300 seconds.",
                     host::vbInformation | host::vbOKOnly);
        return RestartTimer();
    }
    // Whole seconds become milliseconds: 45 gives 45000, and the largest value, 300, gives 300000,
    // well within an int.
    Timer1->setInterval(static_cast<int>(seconds) * 1000);
    // One refresh follows the new interval whether or not automatic refresh
    // is on; an interval of 0 never fires.
    if (seconds > 0) Timer1->start();
}

void FInpSrcScheduler::onAddMachine() {
    Timer1->stop();
    MInpSrcForms::ShowAddMachine(this, AdoConnectionRef(), ConfigSettingsRef());
    LoadMachineList();
    // Needed for the case where reloading leaves the selection unchanged, as no machine change
    // then triggers a refresh that would restart the timer.
    RestartTimer();
}

}  // namespace tavo
