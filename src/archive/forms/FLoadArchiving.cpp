/*
 * Runs a window that lists loads on three tabs and archives, restores or purges the selected ones.
 * The filter controls are read into one filter, a manager fetches the matching entries into
 * `lists_`, and the rows built from them carry a tag that leads back to their entry. An action
 * copies the selected entries, asks, swaps the lists for a progress frame, runs, and then returns
 * to a refreshed list. The run reports back through the event methods, which let window events
 * through; `running_` therefore blocks refreshes and second actions meanwhile, and `cancel_`
 * carries a Cancel to the run.
 */
#include "archive/forms/FLoadArchiving.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CLoadArchiveMgrZip.h"
#include "archive/forms/CDropDownComboBox.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "ui_FLoadArchiving.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CKeyedList.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MErrorBox.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MListViewHelper.h"
#include "vb/Regional.h"

namespace tavo {
namespace {

using Rows = CLoadArchiveListRows;
using Actions = CLoadArchiveActionState;

// The two captions are also the state of a select-all button: SelectAllClicked compares the
// button's text with this one to decide between selecting and clearing. Whatever changes the
// selection or the rows in another way has to put this caption back.
constexpr const char* kSelectAll = "&Select All";
constexpr const char* kUnselectAll = "&Unselect All";
constexpr const char* kReady = "Ready.";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Takes over the calendar day only; a time of day in `d` is dropped.
QDate ToQDate(vb::Date d) {
    return QDate(vb::Year(d), vb::Month(d), vb::Day(d));
}

vb::Date FromQDate(const QDate& d) {
    return vb::DateSerial(d.year(), d.month(), d.day());
}

void Critical(const std::string& text) {
    host::MsgBox(text, host::vbCritical);
}

/// The box of a list the window could not read over `conn`: `what` ("Unable
/// to retrieve load tracking list: ") and the reason, which, when another
/// program's lock kept the database from answering or the server ended the
/// session, is the sentence that says so.
void UnreadList(const ado::Connection* conn, const std::string& what, const std::string& reason) {
    // The second check works on what the first returned and needs a connection to ask; without one
    // the text of the first stands.
    std::string said = MAdoHelper::OtherProgramsLockReason(
        reason, "the list could not be read. Refresh it when that program has finished.");
    if (conn != nullptr) said = MAdoHelper::LostConnectionReason(*conn, said);
    Critical(what + said);
}

/// Draws the cells of the right-aligned columns of one list to the right.
class AlignedCells : public QStyledItemDelegate {
  public:
    // The flags are read once, in the column order that SetColumns uses for the same tab, so a
    // column number means the same column in both.
    AlignedCells(ELoadArchiveTab tab, QObject* parent) : QStyledItemDelegate(parent) {
        for (const Rows::Column& column : Rows::Columns(tab)) right_.push_back(column.rightAligned);
    }

  protected:
    // The base class fills the option from the model, alignment included, so it must run first or
    // it would overwrite the alignment set here. A column beyond the known flags keeps the base
    // alignment; a column of -1 becomes a huge unsigned number and fails the same bounds test.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto column = static_cast<std::size_t>(index.column());
        if (column < right_.size() && right_[column])
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

  private:
    std::vector<bool> right_;
};

constexpr std::array<ELoadArchiveTab, 3> kTabs{ELoadArchiveTab::Archive, ELoadArchiveTab::Restore,
                                               ELoadArchiveTab::Purge};

// Index into `lists_`, so the enumerators must count up from 0 without gaps. ShownTab relies on
// the same numbers being the page order of the tab widget.
std::size_t IndexOf(ELoadArchiveTab tab) {
    return static_cast<std::size_t>(tab);
}

const char* HelpTopicOf(ELoadArchiveTab tab) {
    switch (tab) {
        case ELoadArchiveTab::Archive:
            return "archive";
        case ELoadArchiveTab::Restore:
            return "restore";
        case ELoadArchiveTab::Purge:
            return "purge";
    }
    // Reached only by a value outside the three enumerators; the lookups by tab further down fall
    // back to the Archive tab in the same way.
    return "archive";
}

// A column that sorts neither as a date nor as a number is passed on with an empty type.
void SetColumns(CKeyedList& list, ELoadArchiveTab tab) {
    std::vector<CKeyedList::Column> columns;
    for (const Rows::Column& column : Rows::Columns(tab)) {
        QString type;
        if (column.sortKind == Rows::SortDate) type = MListViewHelper::ColumnTypeDate;
        if (column.sortKind == Rows::SortLong) type = MListViewHelper::ColumnTypeLong;
        columns.push_back({Q(column.header), type});
    }
    list.SetColumns(columns);
}

}  // namespace

// Sets the widgets to their starting state first and connects the filter, tab and status bar
// signals afterwards, so that none of the set-up reaches a handler before the window is complete.
FLoadArchiving::FLoadArchiving(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FLoadArchiving>()) {
    // Must come first: the pointers in `ui` are not set until this has created the widgets.
    ui->setupUi(this);
    // The type boxes are a control array: their names carry their index.
    typeBoxes_ = {ui->chkMainLoadTypes_0_, ui->chkMainLoadTypes_1_, ui->chkMainLoadTypes_2_,
                  ui->chkMainLoadTypes_3_};
    for (int i = 0; i < 4; ++i)
        TypeBox(i)->setObjectName(QStringLiteral("chkMainLoadTypes(%1)").arg(i));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic(HelpTopicOf(ELoadArchiveTab::Archive));
    RememberPlacement("LoadArchiving");
    BuildMenu();
    ui->StatusBar1->showMessage(kReady);
    ui->fraProgressStatus->hide();
    ui->lblRestoreNoLoads->hide();
    // Keeps the texts the detail labels have by design, so EnterProgress can put them back over
    // those a previous run left.
    for (std::size_t i = 0; i < designDetails_.size(); ++i)
        designDetails_[i] = DetailLabel(i)->text();

    for (ELoadArchiveTab tab : kTabs) {
        CKeyedList* list = List(tab);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->KeepSortOnRefill(false);
        // The Restore list drops its separator rows before it sorts.
        list->HeaderClickSorts(tab != ELoadArchiveTab::Restore);
        // A view does not take ownership of its delegate; the list as parent is what deletes it.
        list->setItemDelegate(new AlignedCells(tab, list));
        // Lets eventFilter catch Ctrl+A before the list handles it.
        list->installEventFilter(this);
        SetColumns(*list, tab);
        // `tab` is captured by value, so each connection keeps the tab of its own turn of the
        // loop.
        connect(list, &QAbstractItemView::clicked, this,
                [this, tab](const QModelIndex& index) { ListClicked(tab, index); });
        connect(
            list, &CKeyedList::headerClicked, this,
            [this, tab](int column, Qt::SortOrder order) { HeaderClicked(tab, column, order); });
        connect(SelectAllButton(tab), &QPushButton::clicked, this,
                [this, tab] { SelectAllClicked(tab); });
    }

    connect(ui->btnOK, &QPushButton::clicked, this, &FLoadArchiving::hide);
    // A run lets window events through, so a refresh can be asked for in the middle of one. It is
    // dropped; BackToLists refreshes when the run is over.
    connect(ui->btnMainRefresh, &QPushButton::clicked, this, [this] {
        if (!running_) RefreshShown();
    });
    connect(ui->btnArchive, &QPushButton::clicked, this,
            [this] { RunAction(ELoadArchiveAction::Archive); });
    connect(ui->btnPurge, &QPushButton::clicked, this,
            [this] { RunAction(ELoadArchiveAction::Purge); });
    connect(ui->btnRestore, &QPushButton::clicked, this,
            [this] { RunAction(ELoadArchiveAction::Restore); });
    connect(ui->btnProgressStatusCancel, &QPushButton::clicked, this,
            &FLoadArchiving::CancelClicked);
    connect(ui->sstMain, &QTabWidget::currentChanged, this, &FLoadArchiving::TabChanged);
    connect(ui->StatusBar1, &QStatusBar::messageChanged, this, &FLoadArchiving::StatusChanged);
    // The resize events of the bar are needed to cut the "Not listed" line anew to its width.
    ui->StatusBar1->installEventFilter(this);
    connect(ui->cmbMainDateKeyword, &QComboBox::currentIndexChanged, this,
            &FLoadArchiving::DateEntryChosen);
    connect(ui->dtpMainDateStart, &QDateEdit::dateChanged, this, &FLoadArchiving::StartDateChanged);
    connect(ui->dtpMainDateEnd, &QDateEdit::dateChanged, this, &FLoadArchiving::EmptyLists);
    for (int i = 0; i < 4; ++i)
        connect(TypeBox(i), &QCheckBox::toggled, this, &FLoadArchiving::EmptyLists);
    connect(ui->cmbMainSourceFileLocation, &QComboBox::currentIndexChanged, this,
            &FLoadArchiving::EmptyLists);
    connect(ui->cmbMainSourceFileLocation, &CDropDownComboBox::droppingDown, this,
            &FLoadArchiving::FillSourceLocations);
    // Besides the loads, this box decides which source locations the database is asked for, so the
    // location list has to be read again at the next drop-down.
    connect(ui->chkMainShowArchivedLoads, &QCheckBox::toggled, this, [this] {
        EmptyLists();
        filter_.MarkSourceLocationsStale();
    });
}

// Defined here, where the generated header makes the `Ui` class complete; the unique_ptr cannot
// delete an incomplete type.
FLoadArchiving::~FLoadArchiving() = default;

void FLoadArchiving::BuildMenu() {
    QMenu* view = MFormMenus::AddViewRefresh(*this, [this] {
        if (!running_) RefreshShown();
    });
    // The View menu has to be a direct child of the menu bar: from any other parent the cast gives
    // null, and EnterProgress and BackToLists use `menuBar_` without a test.
    menuBar_ = qobject_cast<QMenuBar*>(view->parentWidget());
    view->addSeparator();
    view->addAction("Reset Form Position to Default", this,
                    [this] {
                        if (!running_ && FormSettings())
                            FormSettings()->FormPositionInitial_Restore();
                    })
        ->setObjectName("mnuViewResetForm");
}

// `index` runs from 0 to 3 and is not checked. The boxes stand for summary, detail, ident and
// resource loads in that order, as FetchList unpacks them.
QCheckBox* FLoadArchiving::TypeBox(int index) const {
    return typeBoxes_[static_cast<std::size_t>(index)];
}

CKeyedList* FLoadArchiving::List(ELoadArchiveTab tab) const {
    switch (tab) {
        case ELoadArchiveTab::Archive:
            return ui->lvwArchive;
        case ELoadArchiveTab::Restore:
            return ui->lvwRestore;
        case ELoadArchiveTab::Purge:
            return ui->lvwPurge;
    }
    return ui->lvwArchive;
}

QPushButton* FLoadArchiving::SelectAllButton(ELoadArchiveTab tab) const {
    switch (tab) {
        case ELoadArchiveTab::Archive:
            return ui->btnArchiveSelectAll;
        case ELoadArchiveTab::Restore:
            return ui->btnRestoreSelectAll;
        case ELoadArchiveTab::Purge:
            return ui->btnPurgeSelectAll;
    }
    return ui->btnArchiveSelectAll;
}

QGroupBox* FLoadArchiving::ListFrame(ELoadArchiveTab tab) const {
    switch (tab) {
        case ELoadArchiveTab::Archive:
            return ui->fraArchiveLoadList;
        case ELoadArchiveTab::Restore:
            return ui->fraRestoreLoadList;
        case ELoadArchiveTab::Purge:
            return ui->fraPurgeLoadList;
    }
    return ui->fraArchiveLoadList;
}

// A plain cast from the page number, so moving a page in the form means moving its enumerator too.
ELoadArchiveTab FLoadArchiving::ShownTab() const {
    return static_cast<ELoadArchiveTab>(ui->sstMain->currentIndex());
}

// ---- Load, activation, unload, close box ---------------------------------------

void FLoadArchiving::FormLoad() {
    ui->dtpMainDateStart->setDisplayFormat(Q(vb::Regional().shortDateFormat));
    ui->dtpMainDateEnd->setDisplayFormat(Q(vb::Regional().shortDateFormat));
    {
        // Clearing and filling the box would otherwise fire DateEntryChosen on the way. It is
        // called once by hand after the block, when the box has its final entry.
        const QSignalBlocker blocker(ui->cmbMainDateKeyword);
        ui->cmbMainDateKeyword->clear();
        for (const std::string& entry : CLoadArchiveFilterState::DateEntries())
            ui->cmbMainDateKeyword->addItem(Q(entry));
        ui->cmbMainDateKeyword->setCurrentIndex(CLoadArchiveFilterState::EntryAllDates);
    }
    DateEntryChosen();
    LoadFilterSettings();
    // LoadFilterSettings has by now refreshed whichever tab was shown. If that is already the
    // Archive tab, this changes nothing and no second refresh follows.
    ui->sstMain->setCurrentIndex(static_cast<int>(ELoadArchiveTab::Archive));
}

void FLoadArchiving::FormActivate() {
    if (isVisible() && ui->lvwArchive->isVisible()) ui->lvwArchive->setFocus();
}

void FLoadArchiving::FormUnload() {
    SaveFilterSettings();
}

void FLoadArchiving::FormCloseBox() {
    // During a run the close box cancels it; the window stays until the run returns.
    if (running_) {
        CancelClicked();
        return;
    }
    hide();
}

// ---- The filter ------------------------------------------------------------------

FLoadArchiving::Filter FLoadArchiving::LoadFilter() const {
    Filter filter;
    // The two date fields are passed along with the chosen entry, and DateRange works out the
    // start and end from the three together.
    std::tie(filter.start, filter.end) = CLoadArchiveFilterState::DateRange(
        ui->cmbMainDateKeyword->currentIndex(), FromQDate(ui->dtpMainDateStart->date()),
        FromQDate(ui->dtpMainDateEnd->date()));
    // The text shown in the box is not used as the filter directly; it is first turned into one,
    // the same way FillSourceLocations does when it compares locations.
    filter.sourceLocation = CLoadArchiveFilterState::SourceLocationFilter(
        ui->cmbMainSourceFileLocation->currentText().toStdString());
    for (int i = 0; i < 4; ++i) filter.types[static_cast<std::size_t>(i)] = TypeBox(i)->isChecked();
    return filter;
}

// Restores the filter of an earlier session, or sets the first-use filter when nothing is
// remembered, and then reads the shown list. Without form settings every value reads as an empty
// string.
void FLoadArchiving::LoadFilterSettings() {
    const CFormSettings* settings = FormSettings();
    const auto remembered = CLoadArchiveFilterState::Read([settings](const std::string& name) {
        return settings ? settings->GetSettingValue(name) : std::string();
    });
    if (remembered) {
        if (const auto entry = CLoadArchiveFilterState::EntryOfText(remembered->dateEntry))
            ui->cmbMainDateKeyword->setCurrentIndex(*entry);
        // Tests the box and not the remembered text: a text that matches no entry leaves the box
        // as FormLoad set it, on all dates, and the remembered dates are then left out.
        if (ui->cmbMainDateKeyword->currentIndex() == CLoadArchiveFilterState::EntrySpecificDates) {
            // Setting the start can push the end forward through StartDateChanged. With the end
            // set second, a remembered end is the one that stays.
            if (remembered->start) ui->dtpMainDateStart->setDate(ToQDate(*remembered->start));
            if (remembered->end) ui->dtpMainDateEnd->setDate(ToQDate(*remembered->end));
        }
        // The remembered location is not set in this method: FillSourceLocations looks it up
        // itself and chooses it while filling the box.
        const bool located = FillSourceLocations();
        for (int i = 0; i < 4; ++i)
            TypeBox(i)->setChecked(remembered->loadTypes[static_cast<std::size_t>(i)]);
        // If this changes the box, its handler marks the locations stale, and the next drop-down
        // reads them with the new setting.
        ui->chkMainShowArchivedLoads->setChecked(remembered->showArchived);
        // Without the locations the remembered one cannot be chosen: no list
        // is read, so none passes for the loads of that filter.
        if (!located) return;
    } else {
        // Choosing this entry also enables both date fields, through DateEntryChosen.
        ui->cmbMainDateKeyword->setCurrentIndex(CLoadArchiveFilterState::EntrySpecificDates);
        const auto [start, end] = CLoadArchiveFilterState::FirstUseDates(host::Today());
        ui->dtpMainDateStart->setDate(ToQDate(start));
        ui->dtpMainDateEnd->setDate(ToQDate(end));
        for (int i = 0; i < 4; ++i) TypeBox(i)->setChecked(true);
        ui->cmbMainSourceFileLocation->clear();
        ui->chkMainShowArchivedLoads->setChecked(true);
    }
    // Has to come last, since changes to the filter controls above empty the lists through their
    // signals.
    RefreshShown();
}

// Uses the same helper as LoadFilterSettings, so the setting names and value formats are kept in
// one place. Without form settings nothing is saved.
void FLoadArchiving::SaveFilterSettings() {
    CFormSettings* settings = FormSettings();
    if (!settings) return;
    CLoadArchiveFilterState::LoadTypes types{};
    for (int i = 0; i < 4; ++i) types[static_cast<std::size_t>(i)] = TypeBox(i)->isChecked();
    // Locations that were never read show no location the user chose: the
    // remembered one stays.
    const std::string location = locationsRead_
                                     ? ui->cmbMainSourceFileLocation->currentText().toStdString()
                                     : settings->GetSettingValue("MainSourceFileLocation");
    for (const auto& [name, value] : CLoadArchiveFilterState::Write(
             ui->cmbMainDateKeyword->currentText().toStdString(),
             FromQDate(ui->dtpMainDateStart->date()), FromQDate(ui->dtpMainDateEnd->date()), types,
             location, ui->chkMainShowArchivedLoads->isChecked()))
        settings->UpdateSettingValue(name, value);
}

// Reads the source locations again if they are marked stale and refills the box; locations that
// are still current count as success without a read. The Restore tab asks the archives, the other
// two ask the database, which is why TabChanged marks the locations stale. False means the read
// failed and the user has been told.
bool FLoadArchiving::FillSourceLocations() {
    if (!filter_.TakeSourceLocationsStale()) return true;
    std::vector<std::string> locations;
    bool listed = false;
    std::string failure;
    const std::shared_ptr<CConfigSettings>& settings = ConfigSettingsRef();
    if (ShownTab() == ELoadArchiveTab::Restore) {
        CLoadArchiveMgrZip manager;
        manager.SetAdoConnectionRef(AdoConnectionRef());
        manager.SetConfigSettingsRef(settings.get());
        listed = manager.GetSourceLocationList(locations);
        if (!listed) failure = manager.LastErrorMessage();
    } else {
        CLoadArchiveMgrDB manager;
        manager.SetAdoConnectionRef(AdoConnectionRef());
        manager.SetConfigSettingsRef(settings.get());
        // The Purge tab takes in archived loads whatever the box says; on the Archive tab the box
        // decides. FetchList applies the same rule, and the two must agree or the box would offer
        // locations whose loads the list leaves out.
        const bool showArchived =
            ShownTab() == ELoadArchiveTab::Purge || ui->chkMainShowArchivedLoads->isChecked();
        listed = manager.GetSourceLocationList(showArchived, locations);
        if (!listed) failure = manager.LastErrorMessage();
    }
    if (!listed) {
        // The locations as last read (none before a first read) stay offered,
        // and the next drop-down asks again.
        filter_.MarkSourceLocationsStale();
        UnreadList(AdoConnectionRef().get(), "Unable to retrieve source file locations: ", failure);
        return false;
    }
    // From here on SaveFilterSettings may store the text of the box; until then it writes the old
    // value back.
    locationsRead_ = true;
    // The location chosen now stays chosen while it is offered; otherwise the
    // remembered one is chosen.
    QComboBox* box = ui->cmbMainSourceFileLocation;
    // Copied now because the refill below wipes the box; it is needed again for the comparison at
    // the end.
    const QString before = box->currentText();
    // Index 0, the first entry, and -1, no entry at all, both count as no location chosen, and the
    // remembered one is tried instead.
    std::string preferred = box->currentIndex() > 0 ? before.toStdString() : std::string();
    if (preferred.empty() && FormSettings())
        preferred = FormSettings()->GetSettingValue("MainSourceFileLocation");
    const auto entries = CLoadArchiveFilterState::SourceLocationEntries(locations, preferred);
    {
        // Without the blocker, clearing and filling would fire EmptyLists even when the same
        // location ends up chosen again. The comparison after the block decides that instead.
        const QSignalBlocker blocker(box);
        box->clear();
        for (const std::string& entry : entries.entries) box->addItem(Q(entry));
        box->setCurrentIndex(entries.selected);
    }
    // The lists are emptied only when the refill changed the location they filter by.
    if (CLoadArchiveFilterState::SourceLocationFilter(box->currentText().toStdString()) !=
        CLoadArchiveFilterState::SourceLocationFilter(before.toStdString()))
        EmptyLists();
    return true;
}

void FLoadArchiving::DateEntryChosen() {
    const bool specific =
        ui->cmbMainDateKeyword->currentIndex() == CLoadArchiveFilterState::EntrySpecificDates;
    ui->dtpMainDateStart->setEnabled(specific);
    ui->dtpMainDateEnd->setEnabled(specific);
    EmptyLists();
}

// Keeps the end from falling behind a start that is moved: with the end on 5 March, a start of 10
// March takes the end to 10 March as well.
void FLoadArchiving::StartDateChanged() {
    if (ui->dtpMainDateEnd->date() < ui->dtpMainDateStart->date())
        ui->dtpMainDateEnd->setDate(ui->dtpMainDateStart->date());
    EmptyLists();
}

// Clears the rows of all three lists, because they share one filter. The entries in `lists_` stay
// until the next refresh, but without rows none can be selected, so an action started before then
// finds no loads.
void FLoadArchiving::EmptyLists() {
    for (ELoadArchiveTab tab : kTabs) {
        List(tab)->Clear();
        // No count stands over a list emptied until its next refresh.
        ListFrame(tab)->setTitle(Q(Rows::EmptiedFrameCaption()));
    }
}

// ---- The lists -------------------------------------------------------------------

bool FLoadArchiving::RefreshLoadListArchive() {
    return RefreshList(ELoadArchiveTab::Archive);
}

bool FLoadArchiving::RefreshLoadListPurge() {
    return RefreshList(ELoadArchiveTab::Purge);
}

bool FLoadArchiving::RefreshLoadListRestore() {
    return RefreshList(ELoadArchiveTab::Restore);
}

// The result can be dropped, as RefreshList has already shown the user any failure.
void FLoadArchiving::RefreshShown() {
    RefreshList(ShownTab());
}

// Reads the loads that pass the current filter into `list`, without touching the rows on screen.
// On failure it returns false with the manager's message in `error` and leaves the showing to the
// caller.
bool FLoadArchiving::FetchList(ELoadArchiveTab tab, std::vector<CLoadArchiveEntry>& list,
                               std::string& error) {
    const Filter filter = LoadFilter();
    // Binds by position, so these names must keep the order of the type boxes 0 to 3.
    const auto& [summary, detail, ident, resource] = filter.types;
    const std::shared_ptr<CConfigSettings>& settings = ConfigSettingsRef();
    if (tab == ELoadArchiveTab::Restore) {
        CLoadArchiveMgrZip manager;
        manager.SetAdoConnectionRef(AdoConnectionRef());
        manager.SetConfigSettingsRef(settings.get());
        if (!manager.GetFilteredLoadList(filter.sourceLocation, filter.start, filter.end, summary,
                                         detail, ident, resource, list)) {
            error = manager.LastErrorMessage();
            return false;
        }
        // A damaged archive hides none of the others; it is named once, here.
        if (!manager.SkippedArchives().empty()) ShowNotListed(manager.SkippedArchives());
        return true;
    }
    CLoadArchiveMgrDB manager;
    manager.SetAdoConnectionRef(AdoConnectionRef());
    manager.SetConfigSettingsRef(settings.get());
    const bool showArchived =
        tab == ELoadArchiveTab::Purge || ui->chkMainShowArchivedLoads->isChecked();
    if (manager.GetFilteredLoadList(filter.sourceLocation, filter.start, filter.end, summary,
                                    detail, ident, resource, showArchived, list))
        return true;
    error = manager.LastErrorMessage();
    return false;
}

// Builds the same news twice: the texts "A" and "B" give the line "Not listed: A  B" for the bar
// and a tool tip with the heading and each text on its own line, where nothing is cut off.
void FLoadArchiving::ShowNotListed(const std::vector<std::string>& texts) {
    std::string line;
    QString details = "Not listed:";
    for (const std::string& text : texts) {
        line += (line.empty() ? "Not listed: " : "  ") + text;
        details += "\n" + Q(text);
    }
    // The full line is kept, so a wider bar can show more of it again.
    notListed_ = Q(line);
    ui->StatusBar1->setToolTip(details);
    FitNotListed();
}

void FLoadArchiving::FitNotListed() {
    QStatusBar& bar = *ui->StatusBar1;
    // The status bar draws its message from 6 pixels in to 12 before its
    // right edge.
    const int width = std::max(0, bar.width() - 18);
    // Must be set before showMessage, which emits messageChanged at once: StatusChanged compares
    // the new text with this one and would otherwise take the line for someone else's message and
    // drop it. A bar 400 pixels wide leaves 382 for the text.
    notListedShown_ = bar.fontMetrics().elidedText(notListed_, Qt::ElideRight, width);
    bar.showMessage(notListedShown_);
}

// Another message, such as "Ready.", ends the "Not listed" line: the kept text goes, so a later
// resize does not bring it back, and so does the tool tip.
void FLoadArchiving::StatusChanged(const QString& text) {
    if (notListed_.isEmpty() || text == notListedShown_) return;
    notListed_.clear();
    notListedShown_.clear();
    ui->StatusBar1->setToolTip({});
}

// Fetches the loads of one tab and rebuilds its list, caption, buttons and focus. The entries and
// the rows must change together, since a row finds its entry by position. False means that the
// read or the rebuild failed and a box has said so.
bool FLoadArchiving::RefreshList(ELoadArchiveTab tab) {
    CKeyedList& list = *List(tab);
    std::vector<CLoadArchiveEntry>& entries = lists_[IndexOf(tab)];
    // Optional so that the wait cursor can be ended early, before an error box opens.
    std::optional<CWaitCursor> hourglass;
    hourglass.emplace();
    host::Yield();
    try {
        // Fetched into a separate vector, so an exception during the read leaves the old entries
        // beside the old rows.
        std::vector<CLoadArchiveEntry> fetched;
        std::string error;
        if (!FetchList(tab, fetched, error)) {
            hourglass.reset();
            ListNotRead(tab, error);
            return false;
        }
        // An earlier refresh that found nothing may have hidden this list.
        if (tab == ELoadArchiveTab::Restore) list.show();
        SetColumns(list, tab);
        entries = std::move(fetched);
        // Built from the stored entries, because CollectSelected uses the tag of a row as an index
        // into that same vector.
        const std::vector<Rows::Row> rows = Rows::Build(tab, entries);
        {
            CKeyedList::Fill fill = list.Refill();
            for (const Rows::Row& row : rows) {
                QStringList texts;
                for (const std::string& cell : row.cells) texts << Q(cell);
                // A separator gets no values at all, which is how IsSeparator knows it later. A
                // load gets its tag as value 0, where CollectSelected reads it.
                fill.Add(Q(row.key), std::move(texts),
                         row.IsSeparator() ? std::vector<std::string>{}
                                           : std::vector<std::string>{row.tag, row.loadKey});
                for (std::size_t c = 0; c < row.dates.size(); ++c)
                    if (row.dates[c]) fill.SortValue(static_cast<int>(c), *row.dates[c]);
            }
            fill.End();
        }
        MListViewHelper::AutoSizeColumns(list, /*useHeader=*/true);
        // Counts separator rows too, unlike the caption further down.
        const bool any = list.Count() > 0;
        EnableButtons(tab, any);
        // The Purge tab has no field for the archive path.
        if (tab != ELoadArchiveTab::Purge && ConfigSettingsRef()) {
            QPlainTextEdit* path = tab == ELoadArchiveTab::Archive ? ui->txtArchiveArchivePath
                                                                   : ui->txtRestoreArchivePath;
            path->setPlainText(Q(ConfigSettingsRef()->ArchivePath()));
        }
        if (tab == ELoadArchiveTab::Restore) {
            list.setVisible(any);
            ui->lblRestoreNoLoads->setText(any ? QString() : Q(Rows::RestoreNoLoadsText()));
            ui->lblRestoreNoLoads->setVisible(!any);
            // Drops the current row as well as the selection.
            list.selectionModel()->clear();
        }
        // The loads listed, which on the Restore tab leave out those that are
        // in the database again.
        const auto listed = std::count_if(rows.begin(), rows.end(),
                                          [](const Rows::Row& row) { return !row.IsSeparator(); });
        // With two separators and five loads the caption gets 5, although the list holds 7 rows.
        ListFrame(tab)->setTitle(Q(Rows::FrameCaption(static_cast<long>(listed))));
        SelectAllButton(tab)->setText(kSelectAll);
        FocusList(tab);
    } catch (const std::exception& e) {
        // Ended before the box opens, so the user does not answer it under a wait cursor.
        hourglass.reset();
        MErrorBox::ShowRunTimeError(e);
        return false;
    }
    return true;
}

// On the Archive tab this covers the purge check box and leaves the select-all button as it is; on
// the other two the select-all button follows the action button.
void FLoadArchiving::EnableButtons(ELoadArchiveTab tab, bool enabled) {
    switch (tab) {
        case ELoadArchiveTab::Archive:
            ui->btnArchive->setEnabled(enabled);
            ui->chkArchivePurge->setEnabled(enabled);
            return;
        case ELoadArchiveTab::Purge:
            ui->btnPurge->setEnabled(enabled);
            ui->btnPurgeSelectAll->setEnabled(enabled);
            return;
        case ELoadArchiveTab::Restore:
            ui->btnRestore->setEnabled(enabled);
            ui->btnRestoreSelectAll->setEnabled(enabled);
            return;
    }
}

void FLoadArchiving::ListNotRead(ELoadArchiveTab tab, const std::string& error) {
    // No load of the list before stands for one stored now (a run may have
    // archived or purged it), and no count over the empty list.
    CKeyedList& list = *List(tab);
    // Entries and rows are cleared together, so no tag is left pointing into an older list.
    lists_[IndexOf(tab)].clear();
    list.Clear();
    ListFrame(tab)->setTitle(Q(Rows::EmptiedFrameCaption()));
    EnableButtons(tab, false);
    SelectAllButton(tab)->setText(kSelectAll);
    if (tab == ELoadArchiveTab::Restore) {
        // Not "no loads to restore": the archives were not read.
        list.show();
        ui->lblRestoreNoLoads->hide();
    }
    // The message comes after the reset, so the window behind the open box already shows the
    // emptied list.
    const ado::Connection* conn = AdoConnectionRef().get();
    if (tab == ELoadArchiveTab::Archive) UnreadList(conn, "Unable to get archive list: ", error);
    UnreadList(conn, "Unable to retrieve load tracking list: ", error);
}

void FLoadArchiving::TabChanged(int index) {
    // A repeated report of the same page would cost another read of the list.
    if (index == shownTab_) return;
    shownTab_ = index;
    const ELoadArchiveTab tab = ShownTab();
    HelpTopic(HelpTopicOf(tab));
    filter_.MarkSourceLocationsStale();
    // Only the Archive tab depends on this box: Purge includes archived loads anyway, and Restore
    // reads the archives without it.
    ui->chkMainShowArchivedLoads->setVisible(tab == ELoadArchiveTab::Archive);
    if (!running_) RefreshList(tab);
}

// Rests on RefreshList giving a separator an empty value vector and a load two values.
bool FLoadArchiving::IsSeparator(const CKeyedList& list, int row) {
    return list.Values(row).empty();
}

// A click changes the selection, so the button goes back to offering "select all". The list has
// already selected the clicked row by then, so a separator has to be taken out again afterwards.
void FLoadArchiving::ListClicked(ELoadArchiveTab tab, const QModelIndex& index) {
    SelectAllButton(tab)->setText(kSelectAll);
    CKeyedList& list = *List(tab);
    if (index.isValid() && IsSeparator(list, index.row()))
        list.selectionModel()->select(index,
                                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void FLoadArchiving::SelectAllClicked(ELoadArchiveTab tab) {
    if (running_) return;
    CKeyedList& list = *List(tab);
    QPushButton* button = SelectAllButton(tab);
    if (button->text() == kSelectAll) {
        button->setText(kUnselectAll);
        QItemSelection selection;
        // Each range runs from the first to the last column, so whole rows are selected.
        const int last = list.ColumnCount() - 1;
        for (int row = 0; row < list.Count(); ++row)
            if (!IsSeparator(list, row))
                selection.select(list.Model().index(row, 0), list.Model().index(row, last));
        // One call with the collected ranges replaces the old selection in a single step.
        list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    } else {
        button->setText(kSelectAll);
        list.selectionModel()->clearSelection();
    }
    FocusList(tab);
}

void FLoadArchiving::HeaderClicked(ELoadArchiveTab tab, int column, Qt::SortOrder order) {
    if (tab != ELoadArchiveTab::Restore) return;  // the list sorted itself
    CKeyedList& list = *List(tab);
    // Goes from the bottom up because removing a row moves the later ones up. With separators in
    // rows 2 and 3, going down would remove row 2, find the other one now in row 2 and step past
    // it. The separators return with the next refresh.
    for (int row = list.Count() - 1; row >= 0; --row)
        if (IsSeparator(list, row)) list.RemoveRow(row);
    list.SortByColumn(column, order);
}

void FLoadArchiving::FocusList(ELoadArchiveTab tab) {
    CKeyedList* list = List(tab);
    if (isVisible() && list->isVisible()) list->setFocus();
}

bool FLoadArchiving::eventFilter(QObject* watched, QEvent* event) {
    // Only refits the line; the event is not consumed and goes on to the bar.
    if (watched == ui->StatusBar1 && event->type() == QEvent::Resize && !notListed_.isEmpty())
        FitNotListed();
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (!key) return CFormWindow::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    // The modifiers must be Ctrl alone, so Ctrl+Shift+A passes through.
    if (press->key() != Qt::Key_A || press->modifiers() != Qt::ControlModifier)
        return CFormWindow::eventFilter(watched, event);
    for (ELoadArchiveTab tab : kTabs) {
        if (watched != List(tab)) continue;
        // Ctrl+A acts as the tab's select-all button (which leaves separators out).
        if (event->type() == QEvent::KeyRelease && !press->isAutoRepeat()) SelectAllClicked(tab);
        // The key press is swallowed as well as the release; otherwise the list's own Ctrl+A would
        // select the separators too. Acting on the release, and not on auto-repeat, makes a held
        // key count once.
        return true;
    }
    return CFormWindow::eventFilter(watched, event);
}

// ---- Actions ------------------------------------------------------------------------

std::vector<CLoadArchiveEntry> FLoadArchiving::CollectSelected(ELoadArchiveTab tab) const {
    // Hands out copies, because the refresh after a run replaces the vector they come from.
    const CKeyedList& list = *List(tab);
    const std::vector<CLoadArchiveEntry>& entries = lists_[IndexOf(tab)];
    std::vector<CLoadArchiveEntry> selected;
    for (int row : list.SelectedRows()) {
        const std::string tag = list.Value(row, 0);
        // A separator caught in a range selection has no tag and is passed over.
        if (tag.empty()) continue;
        const std::size_t index = std::stoul(tag);
        if (index >= entries.size()) continue;
        CLoadArchiveEntry copy;
        entries[index].Clone(copy);
        selected.push_back(std::move(copy));
    }
    return selected;
}

// Takes one action from the selection to the closing message. An empty selection is reported at
// once, or, for an action that asks regardless, only after a Yes. Past EnterProgress, each way out
// must remove the override cursor once and end in BackToLists, or the window stays locked in its
// progress view.
void FLoadArchiving::RunAction(ELoadArchiveAction action) {
    if (running_) return;
    const ELoadArchiveTab tab = Actions::TabOf(action);
    std::vector<CLoadArchiveEntry> loads = CollectSelected(tab);
    // The purge box counts for the Archive action only, even if it is still checked when another
    // one runs.
    const bool purge = action == ELoadArchiveAction::Archive && ui->chkArchivePurge->isChecked();
    if (loads.empty() && !Actions::AsksWithoutSelection(action)) {
        host::MsgBox(Actions::NoSelectionText(action), host::vbInformation,
                     Actions::NoSelectionTitle(action));
        if (action == ELoadArchiveAction::Purge) BackToLists(action);
        return;
    }
    // The second button, No, is the default, so a stray Enter starts nothing. Anything but Yes
    // declines.
    if (host::MsgBox(Actions::Question(action, static_cast<long>(loads.size()), purge),
                     host::vbQuestion | host::vbYesNo | host::vbDefaultButton2,
                     Actions::QuestionTitle(action, purge)) != host::vbYes) {
        if (Actions::RefreshesAfterNo(action)) BackToLists(action);
        return;
    }
    EnterProgress(action, static_cast<long>(loads.size()));
    if (loads.empty()) {
        QApplication::restoreOverrideCursor();
        host::MsgBox(Actions::NoSelectionText(action), host::vbInformation,
                     Actions::NoSelectionTitle(action));
        BackToLists(action);
        return;
    }
    bool ok = false;
    try {
        ok = CallRun(action, loads, purge);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        MErrorBox::ShowRunTimeError(e);
        BackToLists(action);
        return;
    }
    // Removed before the closing box, so the box has a normal cursor. `run_` is still alive here;
    // its results must be read before BackToLists destroys it.
    QApplication::restoreOverrideCursor();
    // Beside its outcome the box says what the run did: the loads a restore
    // brought back or passed over, or a purge purged, and what the run told
    // (an older archive it removed).
    const std::string text = Actions::ClosingText(
        action, ok, run_->LastErrorMessage(),
        action == ELoadArchiveAction::Restore ? run_->RestoredLoads() : run_->PurgedLoads(),
        run_->SkippedLoads(), runMessages_);
    if (ok)
        host::MsgBox(text, host::vbInformation, Actions::SuccessTitle(action));
    else
        Critical(text);
    BackToLists(action);
}

bool FLoadArchiving::CallRun(ELoadArchiveAction action, std::vector<CLoadArchiveEntry>& loads,
                             bool purge) {
    // A new object for each run, so no counts or errors carry over. It is a member and not a local
    // because RunAction reads its results after this returns.
    run_ = std::make_unique<CLoadArchiveRestorePurge>();
    run_->SetAdoConnectionRef(AdoConnectionRef());
    run_->SetConfigSettingsRef(ConfigSettingsRef().get());
    // Makes the run report to the Event methods at the end of this class.
    run_->SetEvents(this);
    runMessages_.clear();
    switch (action) {
        case ELoadArchiveAction::Archive:
            return run_->ArchiveLoadsByEntryList(loads, purge);
        case ELoadArchiveAction::Purge:
            return run_->PurgeLoadsByEntryList(loads);
        case ELoadArchiveAction::Restore:
            return run_->RestoreLoadsByEntryList(loads);
    }
    return false;
}

void FLoadArchiving::EnterProgress(ELoadArchiveAction action, long loads) {
    // Set before anything lets events through, so that a click delivered meanwhile cannot start a
    // second run.
    running_ = true;
    sizeBeforeRun_.Remember(*this);
    // Cleared before the first events are let through, so a Cancel clicked
    // as soon as the progress frame shows is not lost.
    cancel_ = false;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ui->StatusBar1->showMessage(Q(Actions::StatusText(action)));
    ui->btnOK->setEnabled(false);
    ui->btnProgressStatusCancel->setEnabled(true);
    menuBar_->setEnabled(false);
    // A disabled action does not answer its shortcut either. BackToLists enables these actions
    // again without regard to their state before the run.
    for (QAction* entry : menuBar_->findChildren<QAction*>()) entry->setEnabled(false);
    ui->fraMainFilters->hide();
    ui->sstMain->hide();
    if (action == ELoadArchiveAction::Archive) ui->lblProgressStatusCurrentFile->hide();
    ui->fraProgressStatus->show();
    ui->pgbProgressStatus->setRange(0, 100);
    // Until its first event the run has done nothing: no count, percentage or
    // load of the run before stands for it (a run that fails before its
    // first step shows that nothing was processed).
    ShowDisplay(Actions::Progress(0, "", nullptr, loads, 0, 0));
    // With no load given, the display may leave the detail labels alone, so the design texts are
    // put back by hand.
    for (std::size_t i = 0; i < designDetails_.size(); ++i)
        DetailLabel(i)->setText(designDetails_[i]);
    host::Yield();
}

// Undoes EnterProgress and refreshes the list of the action. It also serves paths on which no
// progress was shown, such as a No to the question. The override cursor is not removed here; that
// is left to RunAction.
void FLoadArchiving::BackToLists(ELoadArchiveAction action) {
    const ELoadArchiveTab tab = Actions::TabOf(action);
    if (action == ELoadArchiveAction::Archive) ui->lblProgressStatusCurrentFile->hide();
    ui->fraMainFilters->show();
    ui->sstMain->show();
    // Comes after the tabs are shown, since FocusList skips a hidden list. `running_` is still
    // true, so clicks let through during the refresh start nothing.
    RefreshList(tab);
    ui->btnOK->setEnabled(true);
    ui->StatusBar1->showMessage(kReady);
    SelectAllButton(tab)->setText(kSelectAll);
    ui->fraProgressStatus->hide();
    sizeBeforeRun_.Restore(*this);
    // The results of the run are gone from here on.
    run_.reset();
    menuBar_->setEnabled(true);
    for (QAction* entry : menuBar_->findChildren<QAction*>()) entry->setEnabled(true);
    running_ = false;
    FocusList(tab);
}

// Only raises the flag; the run learns of it at its next progress event, through ShowProgress. The
// disabled button shows that the click was taken.
void FLoadArchiving::CancelClicked() {
    cancel_ = true;
    ui->btnProgressStatusCancel->setEnabled(false);
    ui->btnProgressStatusCancel->repaint();
    host::Yield();
}

// `index` runs from 0 to 2 and is not checked. The order has to match the details in a progress
// display: load type, date range, record count.
QLabel* FLoadArchiving::DetailLabel(std::size_t index) const {
    const std::array<QLabel*, 3> labels{ui->lblProgressStatusDetLoadTypeUID,
                                        ui->lblProgressStatusDetDateRange,
                                        ui->lblProgressStatusDetRecCnt};
    return labels[index];
}

void FLoadArchiving::ShowProgress(const Actions::ProgressDisplay& display, bool& CancelFlag) {
    ShowDisplay(display);
    repaint();
    host::Yield();
    // A Cancel clicked while events were let through counts at once.
    CancelFlag = cancel_;
}

// A part the display does not hold keeps what is on screen. The file size is the exception:
// without one its label is hidden.
void FLoadArchiving::ShowDisplay(const Actions::ProgressDisplay& display) {
    if (display.message) ui->lblProgressStatus->setText(Q(*display.message));
    if (display.percent) {
        // Painted at once, as the run holds the thread between events.
        ui->pgbProgressStatus->setValue(*display.percent);
        ui->pgbProgressStatus->repaint();
        ui->lblProgressStatusPctDone->setText(QString::number(*display.percent) + "%");
        ui->lblProgressStatusPctDone->repaint();
    }
    if (display.loadCounts) ui->lblProgressStatusLoadCounts->setText(Q(*display.loadCounts));
    if (display.fileSize) ui->lblProgressStatusCurrentFile->setText(Q(*display.fileSize));
    ui->lblProgressStatusCurrentFile->setVisible(display.fileSize.has_value());
    if (display.details)
        for (std::size_t i = 0; i < display.details->size(); ++i)
            DetailLabel(i)->setText(Q((*display.details)[i]));
}

void FLoadArchiving::EventArchiveProgress(int32_t PctDone, const std::string& ActionMsg,
                                          const CLoadArchiveEntry* LoadEntry,
                                          int32_t TotalLoadsToArchive, int32_t LoadsArchived,
                                          int64_t CurrentFileSizeInBytes, bool& CancelFlag) {
    ShowProgress(Actions::Progress(PctDone, ActionMsg, LoadEntry, TotalLoadsToArchive,
                                   LoadsArchived, CurrentFileSizeInBytes),
                 CancelFlag);
}

void FLoadArchiving::EventRestoreProgress(int32_t PctDone, const std::string& ActionMsg,
                                          const CLoadArchiveEntry* LoadEntry,
                                          int32_t TotalLoadsToRestore, int32_t LoadsRestored,
                                          bool& CancelFlag) {
    // A restore event brings no file size, so 0 is passed in its place.
    ShowProgress(Actions::Progress(PctDone, ActionMsg, LoadEntry, TotalLoadsToRestore,
                                   LoadsRestored, /*fileSizeInBytes=*/0),
                 CancelFlag);
}

void FLoadArchiving::EventMessage(const std::string& Msg) {
    // Kept for the closing box, where ClosingText gets them together. An empty message is kept too
    // but leaves the text on screen alone.
    runMessages_.push_back(Msg);
    if (Msg.empty()) return;
    ui->lblProgressStatus->setText(Q(Msg));
    ui->lblProgressStatus->repaint();
}

void FLoadArchiving::EventUnexpectedArchivePath(const std::string& ArchivePathDataSource,
                                                const std::string&, const std::string&,
                                                const std::string&, bool& CancelFlag) {
    const std::string dataSource =
        ConfigSettingsRef() ? ConfigSettingsRef()->DataSourceName() : std::string();
    // Anything but Yes cancels, and No is the default. The answer goes straight to the run;
    // `cancel_` is not touched.
    CancelFlag =
        host::MsgBox(Actions::UnexpectedArchivePathQuestion(ArchivePathDataSource, dataSource),
                     host::vbQuestion | host::vbYesNo | host::vbDefaultButton2,
                     Actions::UnexpectedArchivePathTitle) != host::vbYes;
}

}  // namespace tavo
