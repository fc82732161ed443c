/*
 * Shows the event log entries of a machine as a tree, with the message of the clicked entry below
 * it. RefreshForm reads the log for the filter's machine and days, gives the records to builder_,
 * and AddNodes turns the nodes it builds into tree items. Each item carries a key, through which
 * later clicks and expansions find their record or their children in builder_. SetReading brackets
 * a read and locks the controls; meanwhile ReadProgress lets events in, so that Cancel can set
 * cancel_. nodes_ maps keys to items owned by the tree, so both must be cleared together.
 */
#include "tools/forms/FEventViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "host/Host.h"
#include "tools/CEventViewerFilter.h"
#include "utilities/CExecWin32.h"
#include "utilities/CTavoEventLog.h"
#include "utilities/forms/CDlgBrowseForFolder.h"
#include "utilities/forms/CFBrowseForMachines.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Strings.h"
#include "win/Registry.h"

namespace tavo {

namespace {

// Each tree item stores its builder key under this role; the visible text is not used to find a
// record.
constexpr int KeyRole = Qt::UserRole;

QString Q(const std::string& text) { return QString::fromStdString(text); }

/// The tree's six pictures, drawn at 16 × 16: information, warning, error,
/// calendar, log book, gear wheel.
QIcon TreeImage(int image) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("Sans");
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    switch (image) {
    case CEventTreeBuilder::ImageInformation:
        p.setBrush(QColor(30, 90, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "i");
        break;
    // The braces give the path a scope of its own; without them the later case labels would jump
    // over its initialisation, which C++ forbids.
    case CEventTreeBuilder::ImageWarning: {
        QPainterPath triangle;
        triangle.moveTo(8, 1);
        triangle.lineTo(15, 15);
        triangle.lineTo(1, 15);
        triangle.closeSubpath();
        p.setPen(QColor(120, 90, 0));
        p.setBrush(QColor(250, 210, 0));
        p.drawPath(triangle);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 3, 16, 13), Qt::AlignCenter, "!");
        break;
    }
    case CEventTreeBuilder::ImageError:
        p.setBrush(QColor(210, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 14, 14);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
        break;
    case CEventTreeBuilder::ImageCalendar:
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 14, 13);
        p.fillRect(2, 3, 13, 3, QColor(200, 40, 40));
        p.setPen(Qt::gray);
        // Draws the days as dots: y takes 8 and 11 (14 is past the limit), x takes 3, 6, 9 and 12,
        // which makes two rows of four.
        for (int y = 8; y <= 13; y += 3)
            for (int x = 3; x <= 12; x += 3) p.drawPoint(x, y);
        break;
    case CEventTreeBuilder::ImageLogBook:
        p.setPen(QColor(60, 40, 20));
        p.setBrush(QColor(140, 90, 40));
        p.drawRect(2, 1, 12, 14);
        p.fillRect(4, 3, 8, 3, QColor(240, 230, 200));
        break;
    case CEventTreeBuilder::ImageGear:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 120));
        // Eight teeth, 45 degrees apart. The origin moves to the centre (8, 8), where a tooth
        // reaches from 8 to 4 pixels above it; with i = 2 the turn is 90 degrees and the tooth
        // points right. save and restore keep the turns from adding up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(45.0 * i);
            p.drawRect(-1, -8, 3, 4);
            p.restore();
        }
        // The body has a radius of 5 around the centre, so it covers the inner ends of the teeth,
        // which stop at 4. The white circle on top makes the hole.
        p.drawEllipse(3, 3, 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(6, 6, 4, 4);
        break;
    // An unknown number gives an empty, transparent picture.
    default:
        break;
    }
    return QIcon(pixmap);
}

}  // namespace

FEventViewer::FEventViewer(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FEventViewer");
    setWindowTitle("Event Viewer");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    HelpTopic("viewing_events");
    RememberPlacement("EventViewer");
    QFont arial("Arial");
    arial.setPointSizeF(8.25);
    setFont(arial);
    resize(720, 560);

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    mnuView = menuBar->addMenu("&View");
    mnuView->setObjectName("mnuView");
    QAction* apply = mnuView->addAction("Apply Filters");
    apply->setObjectName("mnuViewApplyFilters");
    apply->setShortcut(Qt::Key_F5);
    addAction(apply);
    mnuView->addSeparator();
    MFormMenus::AddResetFormPosition(*mnuView, *this, "mnuViewResetPosition");
    layout->setMenuBar(menuBar);

    sstMain = new QTabWidget(this);
    sstMain->setObjectName("sstMain");
    layout->addWidget(sstMain);

    // Tab 0: filter, results and the progress of a read.
    auto* eventsTab = new QWidget;
    auto* eventsLayout = new QVBoxLayout(eventsTab);
    fraFilters = new QGroupBox("[ Filter ]");
    fraFilters->setObjectName("fraFilters");
    auto* filters = new QGridLayout(fraFilters);
    filters->addWidget(new QLabel("Machine Name:"), 0, 0);
    txtMachine = new QLineEdit;
    txtMachine->setObjectName("txtMachine");
    filters->addWidget(txtMachine, 0, 1);
    btnBrowseForMachine = new QPushButton("&Browse...");
    btnBrowseForMachine->setObjectName("btnBrowseForMachine");
    filters->addWidget(btnBrowseForMachine, 0, 2);
    filters->addWidget(new QLabel("Number of Days:"), 1, 0);
    // Stands until RefreshFilter puts in the stored number of days.
    txtFilterDateEnd = new QLineEdit("7");
    txtFilterDateEnd->setObjectName("txtFilterDateEnd");
    // Four digits make 9999 the largest number. The validator below also lets an empty box pass,
    // so RefreshForm still has CheckDays judge the text.
    txtFilterDateEnd->setMaxLength(4);
    txtFilterDateEnd->setAlignment(Qt::AlignRight);
    txtFilterDateEnd->setMaximumWidth(60);
    // Only digits can be typed; backspace still deletes.
    txtFilterDateEnd->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), txtFilterDateEnd));
    filters->addWidget(txtFilterDateEnd, 1, 1, Qt::AlignLeft);
    // Never shown; the window owns it.
    chkReverseChronOrder = new QCheckBox("Reverse Chronological Order", fraFilters);
    chkReverseChronOrder->setObjectName("chkReverseChronOrder");
    chkReverseChronOrder->setVisible(false);
    btnRefresh = new QPushButton("&Apply Filters");
    btnRefresh->setObjectName("btnRefresh");
    filters->addWidget(btnRefresh, 1, 2);
    eventsLayout->addWidget(fraFilters);

    fraResults = new QGroupBox("[ Results ]");
    fraResults->setObjectName("fraResults");
    auto* results = new QVBoxLayout(fraResults);
    tvwMain = new QTreeWidget;
    tvwMain->setObjectName("tvwMain");
    tvwMain->setHeaderHidden(true);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(8.25);
    tvwMain->setFont(fixed);
    results->addWidget(tvwMain, 3);
    auto* title = new QLabel("Event Message:");
    title->setObjectName("lblEventMessageTitle");
    results->addWidget(title);
    // One column only: each line of the event message becomes a row of its own.
    grdEventDetails = new QTableWidget(0, 1);
    grdEventDetails->setObjectName("grdEventDetails");
    grdEventDetails->horizontalHeader()->hide();
    grdEventDetails->verticalHeader()->hide();
    grdEventDetails->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdEventDetails->setWordWrap(true);
    grdEventDetails->setShowGrid(false);
    grdEventDetails->setSelectionMode(QAbstractItemView::NoSelection);
    grdEventDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEventDetails->setFocusPolicy(Qt::NoFocus);
    results->addWidget(grdEventDetails, 1);
    eventsLayout->addWidget(fraResults, 1);

    fraApplyFilterStatus = new QGroupBox("[ Applying filters... ]");
    fraApplyFilterStatus->setObjectName("fraApplyFilterStatus");
    auto* status = new QVBoxLayout(fraApplyFilterStatus);
    pgApplyFilterStatus = new QProgressBar;
    pgApplyFilterStatus->setObjectName("pgApplyFilterStatus");
    status->addWidget(pgApplyFilterStatus);
    lblApplyFilterMsg1 = new QLabel;
    lblApplyFilterMsg1->setObjectName("lblApplyFilterMsg1");
    lblApplyFilterMsg1->setAlignment(Qt::AlignCenter);
    status->addWidget(lblApplyFilterMsg1);
    lblApplyFilterMsg2 = new QLabel;
    lblApplyFilterMsg2->setObjectName("lblApplyFilterMsg2");
    lblApplyFilterMsg2->setAlignment(Qt::AlignCenter);
    status->addWidget(lblApplyFilterMsg2);
    btnFilterCancel = new QPushButton("&Cancel");
    btnFilterCancel->setObjectName("btnFilterCancel");
    btnFilterCancel->setCursor(Qt::BusyCursor);
    status->addWidget(btnFilterCancel, 0, Qt::AlignCenter);
    // Stays hidden until the first progress report of a read shows it.
    fraApplyFilterStatus->hide();
    eventsLayout->addWidget(fraApplyFilterStatus);
    sstMain->addTab(eventsTab, "TAVO Events");

    // Tab 1: the message files.
    messageFilesTab_ = new QWidget;
    auto* files = new QGridLayout(messageFilesTab_);
    auto* pathLabel = new QLabel("Message Files Path:");
    pathLabel->setObjectName("lblMessageFilesPath");
    files->addWidget(pathLabel, 0, 0);
    txtMessageFilesPath = new QLineEdit;
    txtMessageFilesPath->setObjectName("txtMessageFilesPath");
    files->addWidget(txtMessageFilesPath, 0, 1);
    auto* browse = new QPushButton("B&rowse");
    browse->setObjectName("btnMessageFilesPathBrowse");
    files->addWidget(browse, 0, 2);
    auto* update = new QPushButton("&Update");
    update->setObjectName("btnMessageFilesPathUpdate");
    files->addWidget(update, 1, 2);
    files->setRowStretch(2, 1);
    sstMain->addTab(messageFilesTab_, "TAVO Event Message Files");
    // The number is the position given by the order of the addTab calls. ShowAdminOptions makes
    // the tab visible.
    sstMain->setTabVisible(1, false);

    auto* buttons = new QHBoxLayout;
    btnWinEventViewer = new QPushButton("&Windows Event Viewer");
    btnWinEventViewer->setObjectName("btnWinEventViewer");
    buttons->addWidget(btnWinEventViewer);
    buttons->addStretch();
    btnOK = new QPushButton("C&lose");
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    layout->addWidget(StatusBar1);

    connect(apply, &QAction::triggered, this, &FEventViewer::onApplyFilters);
    connect(btnRefresh, &QPushButton::clicked, this, &FEventViewer::onApplyFilters);
    connect(btnBrowseForMachine, &QPushButton::clicked, this, &FEventViewer::onBrowseMachine);
    // Only raises the flag and greys the button. The read itself stops later, when ReadProgress
    // hands the flag over with its next report.
    connect(btnFilterCancel, &QPushButton::clicked, this, [this] {
        cancel_ = true;
        btnFilterCancel->setEnabled(false);
        repaint();
        host::Yield();
    });
    connect(tvwMain, &QTreeWidget::itemExpanded, this, &FEventViewer::onExpanded);
    connect(tvwMain, &QTreeWidget::itemClicked, this, &FEventViewer::onTreeClick);
    connect(tvwMain, &QTreeWidget::itemDoubleClicked, this, &FEventViewer::onTreeDoubleClick);
    connect(browse, &QPushButton::clicked, this, &FEventViewer::onBrowseMessageFiles);
    connect(update, &QPushButton::clicked, this, &FEventViewer::onUpdateMessageFiles);
    connect(btnWinEventViewer, &QPushButton::clicked, this, &FEventViewer::onWindowsEventViewer);
    connect(btnOK, &QPushButton::clicked, this, &QWidget::hide);
    // tabBarClicked comes from the user's clicks only, so the setCurrentIndex call in SetReading
    // does not move the focus through this handler.
    connect(sstMain, &QTabWidget::tabBarClicked, this, &FEventViewer::onTabChanged);
    // Texts that get the focus are selected whole.
    for (QLineEdit* edit : {txtFilterDateEnd, txtMessageFilesPath})
        MTextBoxes::SelectAllOnFocus(*edit);
}

FEventViewer::~FEventViewer() = default;

void FEventViewer::FormLoad() {
    txtMachine->setText(CEventViewerFilter::LocalMachine);
    txtMessageFilesPath->setText(Q(CTavoEventLog().MessageFilePath()));
    // A result of 0 means the value was read. Otherwise the command stays as it was, and with an
    // empty or blank command the button is hidden.
    win::RegData command;
    if (win::Registry::QueryValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                  EventViewerCommandValue, command) == 0)
        eventViewerCommand_ = vb::Trim(command.text);
    btnWinEventViewer->setVisible(!eventViewerCommand_.empty());
}

void FEventViewer::FormActivate() {
    if (FormSettings()) FormSettings()->FormPositionSettings_Restore(false);
}

// Releases the records and forgets the item pointers. nodes_ does not own the items, so clearing
// it deletes nothing in the tree.
void FEventViewer::FormUnload() {
    builder_.Reset({});
    nodes_.clear();
}

// The read runs further up the call stack and still uses this window, so closing it now only asks
// the read to stop.
void FEventViewer::FormCloseBox() {
    // A read in progress is cancelled first; the window stays until it ended.
    if (reading_) {
        cancel_ = true;
        btnFilterCancel->setEnabled(false);
        return;
    }
    hide();
}

// The value is also kept, because SetReading needs it to decide whether the second tab may be
// chosen again after a read.
void FEventViewer::ShowAdminOptions(bool value) {
    showAdminOptions_ = value;
    sstMain->setTabVisible(1, value);
}

// Only the number of days comes back from the settings; the machine box is set to the local
// machine. Without form settings RestoredDays gets an empty text and decides on the number.
bool FEventViewer::RefreshFilter() {
    txtMachine->setText(CEventViewerFilter::LocalMachine);
    const std::string stored =
        FormSettings() ? FormSettings()->GetSettingValue("FilterNumberOfDays") : "";
    txtFilterDateEnd->setText(Q(CEventViewerFilter::RestoredDays(stored)));
    return true;
}

// Stores nothing when the window has no form settings. RefreshForm calls this before it checks the
// days, so StoredDays has to cope with whatever the box holds.
void FEventViewer::SaveFilterSettings() {
    CFormSettings* settings = FormSettings();
    if (!settings) return;
    settings->UpdateSettingValue("FilterMachineName", txtMachine->text().toStdString());
    settings->UpdateSettingValue(
        "FilterNumberOfDays", CEventViewerFilter::StoredDays(txtFilterDateEnd->text().toStdString()));
    settings->UpdateSettingValue("FilterReverseChronOrder",
                                 chkReverseChronOrder->isChecked() ? "Y" : "N");
}

// Calls must come in pairs, true and then false: the override cursor is a stack, and each true
// pushes one entry that the matching false takes off.
void FEventViewer::SetReading(bool reading) {
    reading_ = reading;
    // The element type is spelled out because the controls are pointers to different classes, from
    // which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{txtMachine, btnWinEventViewer, btnOK,
                                                     btnRefresh, btnBrowseForMachine,
                                                     txtFilterDateEnd, chkReverseChronOrder})
        w->setEnabled(!reading);
    mnuView->setEnabled(!reading);
    // F5 belongs to the action and not to the menu, so the actions are switched one by one as
    // well.
    for (QAction* action : mnuView->actions()) action->setEnabled(!reading);
    // The tabs themselves cannot be chosen; the page stays enabled for Cancel.
    sstMain->tabBar()->setTabEnabled(0, !reading);
    sstMain->tabBar()->setTabEnabled(1, !reading && showAdminOptions_);
    fraResults->setVisible(!reading);
    if (reading) {
        // The progress frame and its Cancel button are on the first tab, so that tab has to be in
        // front during a read.
        sstMain->setCurrentIndex(0);
        grdEventDetails->setRowCount(0);
        StatusBar1->showMessage("Refreshing ...");
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        StatusBar1->clearMessage();
        QApplication::restoreOverrideCursor();
        // Hiding the frame also prepares the next read: ReadProgress sets up the bar anew when it
        // finds the frame hidden.
        fraApplyFilterStatus->hide();
        tvwMain->setEnabled(true);
        grdEventDetails->setEnabled(true);
        if (isVisible()) tvwMain->setFocus();
    }
    repaint();
    host::Yield();
}

// Every path from here reaches SetReading(false), which gives the controls back. True means that
// the log was read and its tree built; days that are not accepted and a failed read both give
// false after a message box.
bool FEventViewer::RefreshForm() {
    SetReading(true);
    // Clearing the tree deletes its items, so the pointers in nodes_ must go at the same time;
    // otherwise AddNodes could attach new items to deleted parents.
    tvwMain->clear();
    nodes_.clear();
    builder_.ClearDates();
    SaveFilterSettings();

    CTavoEventLog log;
    const std::string machine = CEventViewerFilter::MachineToRead(txtMachine->text().toStdString());
    // An empty result stands for the local machine, so the box then shows its name.
    if (machine.empty()) txtMachine->setText(CEventViewerFilter::LocalMachine);
    log.MachineName(machine);

    bool result = false;
    long days = 0;
    std::string message;
    if (!CEventViewerFilter::CheckDays(txtFilterDateEnd->text().toStdString(), days, message)) {
        // The wait cursor is taken off for the message box and put back afterwards, because
        // SetReading(false) removes one entry again.
        QApplication::restoreOverrideCursor();
        host::MsgBox(message, host::vbCritical);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        const vb::Date oldest = CEventViewerFilter::OldestDate(host::Today(), days);
        // Reset before the read, or a cancel from an earlier read would end this one at its first
        // report.
        cancel_ = false;
        btnFilterCancel->setEnabled(true);
        log.ReadProgress() = [this](long read, long kept, long records, bool& cancel) {
            ReadProgress(read, kept, records, cancel);
        };
        std::vector<WinEventLogRecord> list;
        long count = 0;
        const bool read = log.ReadAllEvents(-1, true, oldest, list, count);
        // Cuts the list to the number of entries reported: with a count of 3 and a list of 5, the
        // last two go. A negative count or a failed read leaves no records.
        list.resize(read ? static_cast<std::size_t>(std::max(0L, count)) : 0);
        // The records move into the builder, which answers all later clicks and expansions by
        // index; the local list is not used after this.
        builder_.Reset(std::move(list));
        if (!read) {
            // After a failure the tree is still built, but from an empty list and with the three
            // optional parts switched off.
            AddNodes(builder_.Build(false, false, false));
            QApplication::restoreOverrideCursor();
            host::MsgBox("Unable to read event list: " + log.LastErrorMessage(), host::vbCritical);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            AddNodes(builder_.Build(showAdministration_, showProcessing_, showReporting_));
            result = true;
        }
    }
    SetReading(false);
    return result;
}

// Called by the log reader during ReadAllEvents. It updates the bar and the texts, lets waiting
// events in and then answers whether to stop.
void FEventViewer::ReadProgress(long recordsRead, long entriesKept, long records, bool& cancel) {
    // isHidden asks only whether the frame itself was hidden. isVisible would also be false while
    // the window is not showing, and the bar would then start again with each report.
    if (fraApplyFilterStatus->isHidden()) {
        fraApplyFilterStatus->show();
        pgApplyFilterStatus->setRange(0, static_cast<int>(records));
        pgApplyFilterStatus->setValue(0);
    }
    lblApplyFilterMsg1->setText(QString("Read %1 of %2 event log entries,")
                                    .arg(recordsRead)
                                    .arg(records));
    lblApplyFilterMsg2->setText(QString("found %1 TAVO events.").arg(entriesKept));
    // The total can differ between reports: if the bar was set to 200 and 250 records are
    // reported, its end moves to 250. The value is capped in turn, so 205 read of 200 shows as
    // 200.
    if (pgApplyFilterStatus->maximum() < records)
        pgApplyFilterStatus->setMaximum(static_cast<int>(records));
    pgApplyFilterStatus->setValue(static_cast<int>(std::min(recordsRead, records)));
    fraApplyFilterStatus->repaint();
    // Yielding comes before the flag is copied, so a Cancel click handled right here already
    // counts for this report.
    host::Yield();
    cancel = cancel_;
}

// Adds nodes to the existing tree, both for a whole build and for the children of one expanded
// node. Parents must come before their children, or already be in nodes_.
void FEventViewer::AddNodes(const std::vector<CEventTreeBuilder::Node>& nodes) {
    // Drawn once, at the first call, and then reused. The pictures are looked up by number, so
    // their order must match the Image constants; the first slot is empty because 0 means no
    // picture.
    static const QIcon images[] = {QIcon(),
                                   TreeImage(CEventTreeBuilder::ImageInformation),
                                   TreeImage(CEventTreeBuilder::ImageWarning),
                                   TreeImage(CEventTreeBuilder::ImageError),
                                   TreeImage(CEventTreeBuilder::ImageCalendar),
                                   TreeImage(CEventTreeBuilder::ImageLogBook),
                                   TreeImage(CEventTreeBuilder::ImageGear)};
    // Expanding waits until all nodes are in place. setExpanded calls onExpanded, which looks at
    // the children, and those are not there yet when the item is created.
    std::vector<QTreeWidgetItem*> expand;
    for (const auto& node : nodes) {
        QTreeWidgetItem* item = nullptr;
        if (node.parentKey.empty()) {
            item = new QTreeWidgetItem(tvwMain);
        } else {
            const auto parent = nodes_.find(node.parentKey);
            // A node whose parent is unknown is left out instead of appearing at the top level.
            if (parent == nodes_.end()) continue;
            item = new QTreeWidgetItem(parent->second);
        }
        item->setText(0, Q(node.text));
        item->setData(0, KeyRole, Q(node.key));
        if (node.image > 0 && node.image <= CEventTreeBuilder::ImageGear)
            item->setIcon(0, images[node.image]);
        if (node.red) item->setForeground(0, QColor(Qt::red));
        // A repeated key points to the newest item from here on, so later children go there.
        nodes_[node.key] = item;
        if (node.expanded) expand.push_back(item);
    }
    for (QTreeWidgetItem* item : expand) item->setExpanded(true);
}

// Loads children only when they are needed. A single child with the placeholder text marks a node
// that is not filled yet; at the next expansion the real children are there and the method returns
// early. Top-level items are skipped.
void FEventViewer::onExpanded(QTreeWidgetItem* item) {
    if (!item->parent()) return;
    tvwMain->setCurrentItem(item);
    tvwMain->scrollToItem(item);
    if (item->childCount() != 1 ||
        item->child(0)->text(0) != CEventTreeBuilder::PlaceholderText)
        return;
    // The key is copied and its map entry removed before the item is deleted, so nodes_ keeps no
    // pointer to a deleted item.
    const std::string placeholderKey = item->child(0)->data(0, KeyRole).toString().toStdString();
    nodes_.erase(placeholderKey);
    // takeChild passes the ownership to the caller, so the placeholder has to be deleted here.
    delete item->takeChild(0);
    AddNodes(builder_.Expand(item->data(0, KeyRole).toString().toStdString()));
}

// Items that stand for a log entry have an index above 0 in their key. For other items, such as
// the groups, the message of the previous entry is cleared.
void FEventViewer::onTreeClick() {
    QTreeWidgetItem* item = tvwMain->currentItem();
    const long index =
        item ? CEventTreeBuilder::EntryIndexOfKey(item->data(0, KeyRole).toString().toStdString())
             : 0;
    if (index > 0 && builder_.Record(index)) {
        ShowEventMessage(index);
    } else {
        grdEventDetails->setRowCount(0);
    }
}

// The caller must have checked that the index has a record, since the result of Record is
// dereferenced without a test.
void FEventViewer::ShowEventMessage(long index) {
    const auto rows = CEventTreeBuilder::MessageRows(*builder_.Record(index));
    // Going down to no rows first drops the old cells, so nothing of the previous message is left
    // over.
    grdEventDetails->setRowCount(0);
    grdEventDetails->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        grdEventDetails->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(rows[i])));
    // Has to follow the filling, because the height of a wrapped row depends on its text. The
    // table owns the new cells and deletes them.
    grdEventDetails->resizeRowsToContents();
}

// The null test on the record also covers items that stand for no entry, so double-clicking a
// group shows no box.
void FEventViewer::onTreeDoubleClick() {
    QTreeWidgetItem* item = tvwMain->currentItem();
    if (!item) return;
    const long index =
        CEventTreeBuilder::EntryIndexOfKey(item->data(0, KeyRole).toString().toStdString());
    const WinEventLogRecord* record = builder_.Record(index);
    if (!record) return;
    int icon = 0;
    // Called only for the icon it puts into its second argument; the name it returns is not needed
    // here.
    CEventTreeBuilder::DetailTypeName(record->EventType, icon);
    host::MsgBox(CEventTreeBuilder::DetailText(*record), icon, "Event Log Detail");
}

std::string FEventViewer::BuildDisplayLine(long index, std::string& processName,
                                           std::string& processId) const {
    // Both outputs are emptied first, so for an index without a record the caller gets three empty
    // texts and no leftovers.
    processName.clear();
    processId.clear();
    const WinEventLogRecord* record = builder_.Record(index);
    return record ? CEventTreeBuilder::BuildDisplayLine(*record, processName, processId) : "";
}

// Serves the button, the menu item and F5. The test keeps a second read from starting while the
// first one is letting events in.
void FEventViewer::onApplyFilters() {
    if (reading_) return;
    SaveFilterSettings();
    RefreshForm();
}

void FEventViewer::onBrowseMachine() {
    CFBrowseForMachines browser;
    browser.ShowForm(1, nullptr);
    const std::string machine = browser.MachineName();
    // An empty name leaves the box as it was. A new name only changes the filter; the log is read
    // again when the filters are applied.
    if (!machine.empty()) txtMachine->setText(Q(machine));
}

void FEventViewer::onBrowseMessageFiles() {
    CDlgBrowseForFolder dialog;
    dialog.DialogTitle(
        "Specify location of the TAVO message files for the Windows Event Log Viewer:");
    const std::string path = txtMessageFilesPath->text().toStdString();
    // The dialog starts in the folder already entered, or in the current directory when the box is
    // empty.
    dialog.InitDir(!path.empty() ? path : QDir::currentPath().toStdString());
    dialog.WindowHandle(this);
    dialog.ShowBrowseForFolder();
    if (dialog.FolderName().empty()) return;
    txtMessageFilesPath->setText(Q(dialog.FolderName()));
    // With the cursor at the end, the last part of a long path is the part in view.
    txtMessageFilesPath->setCursorPosition(txtMessageFilesPath->text().size());
    txtMessageFilesPath->setFocus();
}

// A blank path is ignored. The registration is made for the machine named in the filter on the
// first tab, not necessarily for the local one.
void FEventViewer::onUpdateMessageFiles() {
    const std::string path = txtMessageFilesPath->text().toStdString();
    if (vb::Trim(path).empty()) return;
    CTavoEventLog log;
    log.MachineName(CEventViewerFilter::MachineToRead(txtMachine->text().toStdString()));
    if (log.RegisterMessageFiles(path)) {
        host::MsgBox("Event Log Message Files were successfully registered.",
                     host::vbInformation);
    } else {
        host::MsgBox(log.LastErrorMessage(), host::vbCritical);
    }
}

// Runs the command that FormLoad read from the registry; the test guards against a call while
// there is none.
void FEventViewer::onWindowsEventViewer() {
    if (!eventViewerCommand_.empty()) CExecWin32::Execute(eventViewerCommand_, /*AsyncFlag=*/true);
}

void FEventViewer::onTabChanged(int index) {
    if (!isVisible()) return;
    // The tab is switched after the click; the focus follows it then.
    QTimer::singleShot(0, this, [this, index] {
        if (index == 0) tvwMain->setFocus();
        if (index == 1) txtMessageFilesPath->setFocus();
    });
}

}  // namespace tavo
