#include "usage/forms/FLoadTrackingMaint.h"

#include <cmath>
#include <exception>
#include <vector>

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "ui_FLoadTrackingMaint.h"
#include "usage/MLoadListCopy.h"
#include "usage/forms/MLoadTrackingActions.h"
#include "utilities/MVBHelper.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MFormMenus.h"
#include "utilities/forms/MListViewHelper.h"
#include "vb/OleDate.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace rules = MLoadTrackingMaint;

constexpr int kFiltersTab = 0;
constexpr int kLoadsTab = 1;
constexpr long kProgressFrom = 250;
constexpr int kProgressStep = 256;
constexpr int kShownFolderLength = 50;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QDate ToQDate(vb::Date d) {
    return QDate(vb::Year(d), vb::Month(d), vb::Day(d));
}

vb::Date FromQDate(const QDate& d) {
    return vb::DateSerial(d.year(), d.month(), d.day());
}

void Critical(const std::string& text) {
    host::MsgBox(text, host::vbCritical);
}

/// The folder list's text of a folder: up to 50 characters as they are, a
/// longer one as "..." and its last 47.
QString ShownFolder(const std::string& folder) {
    const QString text = Q(folder);
    if (text.size() <= kShownFolderLength) return text;
    return QStringLiteral("...") + text.right(kShownFolderLength - 3);
}

}  // namespace

FLoadTrackingMaint::FLoadTrackingMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FLoadTrackingMaint>()) {
    ui->setupUi(this);
    // The type boxes are a control array: their names carry their index.
    typeBoxes_ = {ui->chkFilterLoadTypes_0_, ui->chkFilterLoadTypes_1_, ui->chkFilterLoadTypes_2_,
                  ui->chkFilterLoadTypes_3_};
    for (int i = 0; i < 4; ++i)
        typeBoxes_[static_cast<std::size_t>(i)]->setObjectName(
            QStringLiteral("chkFilterLoadTypes(%1)").arg(i));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("tracking_filters");
    RememberPlacement("LoadTrackingMaint");
    BuildMenus();

    std::vector<CKeyedList::Column> columns;
    for (const std::string& header : rules::ColumnHeaders()) columns.push_back({Q(header)});
    for (int c : {3, 4, 6, 7, 8}) columns[static_cast<std::size_t>(c)].type = MListViewHelper::ColumnTypeDate;
    columns[5].type = MListViewHelper::ColumnTypeLong;
    ui->lvwLoadTracking->SetColumns(columns);
    // The registry orders the rows; a header click asks it for another order.
    ui->lvwLoadTracking->HeaderClickSorts(false);
    ui->lvwLoadTracking->KeepSortOnRefill(false);
    ui->lvwLoadTracking->installEventFilter(this);

    connect(ui->btnOK, &QPushButton::clicked, this, &FLoadTrackingMaint::hide);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &FLoadTrackingMaint::ApplyFilters);
    connect(ui->btnSelectAll, &QPushButton::clicked, this, &FLoadTrackingMaint::SelectAllButton);
    connect(ui->btnView, &QPushButton::clicked, this, &FLoadTrackingMaint::ViewLoad);
    connect(ui->btnRemoveLoad, &QPushButton::clicked, this, &FLoadTrackingMaint::DeleteLoads);
    connect(ui->btnRemoveEntry, &QPushButton::clicked, this, &FLoadTrackingMaint::DeleteEntries);
    connect(ui->lvwLoadTracking, &CKeyedList::headerClicked, this,
            &FLoadTrackingMaint::HeaderClicked);
    connect(ui->lvwLoadTracking->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FLoadTrackingMaint::UpdateButtons);
    connect(ui->lvwLoadTracking, &QAbstractItemView::clicked, this,
            [this] { ui->btnSelectAll->setText("&Select All"); });
    connect(ui->lvwLoadTracking, &QAbstractItemView::doubleClicked, this, [this] {
        ui->btnSelectAll->setText("&Select All");
        ViewLoad();
    });
    for (QComboBox* option : {ui->cmbFilterEndDateOption, ui->cmbFilterDateLoadedOption})
        connect(option, &QComboBox::currentIndexChanged, this, &FLoadTrackingMaint::OptionChosen);
    for (int i = 0; i < 4; ++i)
        connect(TypeBox(i), &QCheckBox::clicked, this, [this, i] { TypeBoxClicked(i); });
    connect(ui->chkFilterShowDeletedLoads, &QCheckBox::clicked, this,
            &FLoadTrackingMaint::RefreshFilterSourceLocation);
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &FLoadTrackingMaint::TabChanged);
}

FLoadTrackingMaint::~FLoadTrackingMaint() = default;

void FLoadTrackingMaint::BuildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("mnuBar");
    menuBar_ = bar;
    layout()->setMenuBar(bar);

    QMenu* view = bar->addMenu("&View");
    view->setObjectName("mnuView");
    QAction* apply = view->addAction("Apply Filters", this, &FLoadTrackingMaint::ApplyFilters);
    apply->setObjectName("mnuViewApplyFilters");
    apply->setShortcut(QKeySequence(Qt::Key_F5));
    view->addAction("Show All Loads", this, &FLoadTrackingMaint::ShowAllLoads)
        ->setObjectName("mnuViewShowAllLoads");
    view->addSeparator();
    view->addAction("Refresh Filter List", this, [this] { RefreshFilter(); })
        ->setObjectName("mnuViewRefreshFilter");
    view->addSeparator();
    MFormMenus::AddResetFormPosition(*view, *this, "mnuViewResetForm");

    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    QAction* selectAll = edit->addAction("Select All", this, &FLoadTrackingMaint::SelectAllLoads);
    selectAll->setObjectName("mnuEditSelectAll");
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    edit->addSeparator();
    QAction* copy = edit->addAction("Copy", this, &FLoadTrackingMaint::Copy);
    copy->setObjectName("mnuEditCopy");
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QMenu* format = edit->addMenu("Copy Format");
    format->setObjectName("mnuEditCopyFormat");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const auto formatEntry = [format, group](const char* text, const char* name) {
        QAction* entry = format->addAction(text);
        entry->setObjectName(name);
        entry->setCheckable(true);
        group->addAction(entry);
        return entry;
    };
    mnuEditCopyFormatSpreadsheet_ =
        formatEntry("Spreadsheet Format", "mnuEditCopyFormatSpreadsheet");
    mnuEditCopyFormatReportWide_ =
        formatEntry("Report Format - Wide", "mnuEditCopyFormatReportWide");
    mnuEditCopyFormatReportNarrow_ =
        formatEntry("Report Format - Narrow", "mnuEditCopyFormatReportNarrow");
    mnuEditCopyFormatSpreadsheet_->setChecked(true);
    connect(group, &QActionGroup::triggered, this, &FLoadTrackingMaint::ChooseCopyFormat);
}

QCheckBox* FLoadTrackingMaint::TypeBox(int index) const {
    return typeBoxes_[static_cast<std::size_t>(index)];
}

void FLoadTrackingMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    registry_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FLoadTrackingMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    registry_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

// ---- Load, activation, unload --------------------------------------------

void FLoadTrackingMaint::FormLoad() {
    if (FormSettings()) {
        const ELoadListCopyFormat format = LoadListCopyFormatFromText(
            FormSettings()->GetSettingValue(rules::CopyFormatValueName));
        ChooseCopyFormat(format == ELoadListCopyFormat::ReportWide ? mnuEditCopyFormatReportWide_
                         : format == ELoadListCopyFormat::ReportNarrow
                             ? mnuEditCopyFormatReportNarrow_
                             : mnuEditCopyFormatSpreadsheet_);
    }
    const auto [first, last] = rules::PreviousMonth(host::Today());
    const QString dateFormat = Q(vb::Regional().shortDateFormat);
    for (QDateEdit* start : {ui->dtpFilterEndDateStart, ui->dtpFilterDateLoadedStart}) {
        start->setDisplayFormat(dateFormat);
        start->setDate(ToQDate(first));
    }
    for (QDateEdit* end : {ui->dtpFilterEndDateEnd, ui->dtpFilterDateLoadedEnd}) {
        end->setDisplayFormat(dateFormat);
        end->setDate(ToQDate(last));
    }
    const auto fill = [](QComboBox* list, const std::vector<std::string>& entries) {
        list->clear();
        for (const std::string& entry : entries) list->addItem(Q(entry));
        list->setCurrentIndex(0);
    };
    fill(ui->cmbFilterEndDateOption, rules::EndDateOptions());
    fill(ui->cmbFilterDateLoadedOption, rules::DateLoadedOptions());
    OptionChosen();
    ui->SSTab1->setCurrentIndex(kFiltersTab);
}

void FLoadTrackingMaint::FormActivate() {
    if (ui->SSTab1->currentIndex() == kLoadsTab) FocusList();
}

void FLoadTrackingMaint::FormUnload() {
    CFormSettings* settings = FormSettings();
    if (!settings) return;
    rules::RememberedFilters filters;
    for (int i = 0; i < 4; ++i) filters.loadTypes[static_cast<std::size_t>(i)] = TypeBox(i)->isChecked();
    // A folder list that was never read shows no folder the user chose: the
    // remembered one stays.
    filters.sourceLocation =
        foldersRead_ ? ui->cmbFilterSourceLocation->currentText().toStdString() : unreadFolder_;
    filters.endDateOption = ui->cmbFilterEndDateOption->currentText().toStdString();
    filters.endDateStart = FromQDate(ui->dtpFilterEndDateStart->date());
    filters.endDateEnd = FromQDate(ui->dtpFilterEndDateEnd->date());
    filters.dateLoadedOption = ui->cmbFilterDateLoadedOption->currentText().toStdString();
    filters.dateLoadedStart = FromQDate(ui->dtpFilterDateLoadedStart->date());
    filters.dateLoadedEnd = FromQDate(ui->dtpFilterDateLoadedEnd->date());
    filters.showDeleted = ui->chkFilterShowDeletedLoads->isChecked();
    filters.copyFormat = LoadListCopyFormatText(
        mnuEditCopyFormatReportWide_->isChecked()     ? ELoadListCopyFormat::ReportWide
        : mnuEditCopyFormatReportNarrow_->isChecked() ? ELoadListCopyFormat::ReportNarrow
                                                      : ELoadListCopyFormat::Spreadsheet);
    for (const auto& [name, value] : rules::EncodeRemembered(filters))
        settings->UpdateSettingValue(name, value);
}

// ---- Filters ----------------------------------------------------------------

bool FLoadTrackingMaint::RefreshFilter() {
    RefreshFilterSourceLocation();
    UpdateButtons();
    return false;
}

bool FLoadTrackingMaint::RefreshFilterSourceLocation() {
    vb::Variant list;
    long count = 0;
    if (!registry_.GetSourceLocationList(list, count, ui->chkFilterShowDeletedLoads->isChecked())) {
        // The folders as last read (none before a first read) stay listed.
        Critical("Unable to retrieve source file locations: " + registry_.LastErrorMessage());
        return false;
    }
    QComboBox* folders = ui->cmbFilterSourceLocation;
    const QString chosen = folders->count() > 0 && folders->currentIndex() > 0
                               ? folders->currentText()
                           : foldersRead_ ? QString()
                                          : Q(unreadFolder_);
    foldersRead_ = true;
    const QSignalBlocker blocker(folders);
    folders->clear();
    folders->addItem("All");
    folders->setCurrentIndex(0);
    for (long i = 1; i <= count; ++i) {
        folders->addItem(ShownFolder(vb::CStr(list.Array().At(i))));
        if (!chosen.isEmpty() && folders->itemText(folders->count() - 1) == chosen)
            folders->setCurrentIndex(folders->count() - 1);
    }
    return true;
}

void FLoadTrackingMaint::LoadInitialList() {
    const CFormSettings* settings = FormSettings();
    const std::optional<rules::RememberedFilters> remembered =
        settings ? rules::DecodeRemembered([settings](const std::string& name) {
            return settings->GetSettingValue(name);
        })
                 : std::nullopt;
    if (remembered) {
        const auto choose = [](QComboBox* list, const std::string& text) {
            const int at = list->findText(Q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0) list->setCurrentIndex(at);
        };
        const auto setDate = [](QDateEdit* picker, vb::Date date) {
            if (!date.IsNoDate()) picker->setDate(ToQDate(date));
        };
        for (int i = 0; i < 4; ++i)
            TypeBox(i)->setChecked(remembered->loadTypes[static_cast<std::size_t>(i)]);
        unreadFolder_ = remembered->sourceLocation;
        choose(ui->cmbFilterSourceLocation, remembered->sourceLocation);
        choose(ui->cmbFilterEndDateOption, remembered->endDateOption);
        setDate(ui->dtpFilterEndDateStart, remembered->endDateStart);
        setDate(ui->dtpFilterEndDateEnd, remembered->endDateEnd);
        choose(ui->cmbFilterDateLoadedOption, remembered->dateLoadedOption);
        setDate(ui->dtpFilterDateLoadedStart, remembered->dateLoadedStart);
        setDate(ui->dtpFilterDateLoadedEnd, remembered->dateLoadedEnd);
        ui->chkFilterShowDeletedLoads->setChecked(remembered->showDeleted);
    } else {
        ui->cmbFilterEndDateOption->setCurrentIndex(0);
        for (int i = 0; i < 4; ++i) TypeBox(i)->setChecked(true);
    }
    // Without the folder list the remembered filter cannot be applied: no
    // list is read, so none passes for the loads of that filter.
    if (!foldersRead_) {
        ui->lblLoadCount->setText("Matching Loads: not known");
        return;
    }
    ApplyFilters();
}

void FLoadTrackingMaint::ApplyFilters() {
    if (busy_) return;
    RefreshList("");
    ui->SSTab1->setCurrentIndex(kLoadsTab);
    FocusList();
}

void FLoadTrackingMaint::ShowAllLoads() {
    if (busy_) return;
    for (int i = 0; i < 4; ++i) TypeBox(i)->setChecked(true);
    ui->cmbFilterSourceLocation->setCurrentIndex(0);
    ui->cmbFilterEndDateOption->setCurrentIndex(0);
    ui->cmbFilterDateLoadedOption->setCurrentIndex(0);
    ui->chkFilterShowDeletedLoads->setChecked(false);
    RefreshFilterSourceLocation();
    ApplyFilters();
}

void FLoadTrackingMaint::OptionChosen() {
    const bool endSpecific = ui->cmbFilterEndDateOption->currentIndex() == rules::OptionSpecificDates;
    ui->dtpFilterEndDateStart->setEnabled(endSpecific);
    ui->dtpFilterEndDateEnd->setEnabled(endSpecific);
    const bool loadedSpecific =
        ui->cmbFilterDateLoadedOption->currentIndex() == rules::OptionSpecificDates;
    ui->dtpFilterDateLoadedStart->setEnabled(loadedSpecific);
    ui->dtpFilterDateLoadedEnd->setEnabled(loadedSpecific);
}

void FLoadTrackingMaint::TypeBoxClicked(int index) {
    for (int i = 0; i < 4; ++i)
        if (TypeBox(i)->isChecked()) return;
    Critical("At least one load type must be selected.");
    TypeBox(index)->setChecked(true);
}

void FLoadTrackingMaint::TabChanged(int index) {
    HelpTopic(index == kLoadsTab ? "tracking_loads" : "tracking_filters");
    if (busy_) return;
    if (index == kFiltersTab)
        RefreshFilterSourceLocation();
    else
        FocusList();
}

std::pair<vb::Date, vb::Date> FLoadTrackingMaint::OptionRange(bool endDate) const {
    if (endDate)
        return rules::DateRangeOfOption(ui->cmbFilterEndDateOption->currentIndex(),
                                        FromQDate(ui->dtpFilterEndDateStart->date()),
                                        FromQDate(ui->dtpFilterEndDateEnd->date()));
    return rules::DateRangeOfOption(ui->cmbFilterDateLoadedOption->currentIndex(),
                                    FromQDate(ui->dtpFilterDateLoadedStart->date()),
                                    FromQDate(ui->dtpFilterDateLoadedEnd->date()));
}

// ---- The list -----------------------------------------------------------------

void FLoadTrackingMaint::SetBusy(bool busy) {
    busy_ = busy;
    ui->SSTab1->setEnabled(!busy);
    menuBar_->setEnabled(!busy);
    ui->btnOK->setEnabled(!busy);
}

bool FLoadTrackingMaint::RefreshList(const std::string& sortSpec) {
    if (busy_) return false;
    // The remembered folder is chosen only from a folder list that was read:
    // until then no list is read, as "All" would stand for it.
    if (!foldersRead_ && !RefreshFilterSourceLocation()) return false;
    CKeyedList& list = *ui->lvwLoadTracking;
    ui->lblLoadCount->setText("Matching Loads: 0");
    SetBusy(true);
    struct Idle {
        FLoadTrackingMaint* window;
        ~Idle() { window->SetBusy(false); }
    } idle{this};
    CWaitCursor hourglass;
    host::Yield();

    const QString selectedKey = list.SelectedKey();
    list.Clear();
    QProgressBar& progress = *ui->pgApplyFilterStatus;
    try {
        const bool showDeleted = ui->chkFilterShowDeletedLoads->isChecked();
        const auto [loadedStart, loadedEnd] = OptionRange(/*endDate=*/false);
        const auto [endStart, endEnd] = OptionRange(/*endDate=*/true);
        const int folder = ui->cmbFilterSourceLocation->currentIndex();
        // Registrations of loads that were killed are never completed: they
        // go once nothing runs them.
        long abandoned = 0;
        registry_.RemoveAbandonedLoads(abandoned);
        CTableLoadTracking::LoadListFilter filter;
        if (folder > 0)
            filter.SourceFileLocation = ui->cmbFilterSourceLocation->currentText().toStdString();
        filter.FileTypeSummary = TypeBox(0)->isChecked();
        filter.FileTypeDetail = TypeBox(1)->isChecked();
        filter.FileTypeIdent = TypeBox(2)->isChecked();
        filter.FileTypeResource = TypeBox(3)->isChecked();
        filter.DateLoadedStart = loadedStart;
        filter.DateLoadedEnd = loadedEnd;
        filter.ToDateStart = endStart;
        filter.ToDateEnd = endEnd;
        filter.ShowDeletedLoadsFlag = showDeleted;
        filter.SortFieldsSpec = sortSpec;
        // The rows are made while the registry is read, with no array between.
        std::vector<rules::ListRow> rows;
        std::string groupBefore;
        long count = 0;
        long index = 0;
        const bool read = registry_.ReadFilteredLoadList(
            filter,
            [&](CTableLoadTracking::LoadListCells& cells) {
                rules::AppendLoadRows(
                    ++index,
                    [&cells](long column) {
                        return std::move(cells[static_cast<std::size_t>(column - 1)]);
                    },
                    showDeleted, groupBefore, rows);
            },
            count);
        if (!read) {
            ListNotRead("Unable to retrieve load tracking list: " + registry_.LastErrorMessage());
            return false;
        }
        if (count > 0) {
            if (count >= kProgressFrom) {
                ui->fraApplyFilterStatus->setTitle(
                    QStringLiteral("[ Building list for %1 loads... ]").arg(count));
                ui->fraApplyFilterStatus->show();
                progress.setRange(0, 1);
                progress.setValue(0);
                ui->fraApplyFilterStatus->repaint();
                host::Yield();
            }
            progress.setRange(0, static_cast<int>(count));
            MListViewHelper::SetItemCount(list, std::lround(count * 1.5));
            auto fill = list.Refill();
            fill.Reserve(rows.size());
            int done = 0;
            for (const rules::ListRow& row : rows) {
                QStringList texts;
                texts.reserve(static_cast<int>(row.cells.size()));
                for (const std::string& cell : row.cells) texts << Q(cell);
                fill.Add(Q(row.key), std::move(texts));
                if (row.IsLoad() && ++done % kProgressStep == 0) progress.setValue(done);
            }
            progress.setValue(static_cast<int>(count));
            fill.End();  // the columns fitted to the rows
            ui->fraApplyFilterStatus->hide();
        } else {
            MListViewHelper::AutoSizeColumns(list, /*useHeader=*/true);
        }
        if (list.Count() > 0 && !list.SelectKey(selectedKey)) list.SelectRow(0);
        UpdateButtons();
        ui->lblLoadCount->setText(QStringLiteral("Matching Loads: %1").arg(count));
        ui->btnSelectAll->setEnabled(count != 0);
        ui->btnSelectAll->setText("&Select All");
    } catch (const vb::RuntimeError& e) {
        ui->fraApplyFilterStatus->hide();
        ListNotRead("Error#" + std::to_string(e.Number) + ": " + e.Description);
        return false;
    }
    list.repaint();
    host::Yield();
    return true;
}

void FLoadTrackingMaint::ListNotRead(const std::string& failure) {
    if (MAdoHelper::IsConnectionLost(AdoConnectionRef())) {
        // No rows are not no loads: the database was not reached.
        ui->lvwLoadTracking->Clear();
        ui->lblLoadCount->setText("Matching Loads: not known");
        ui->btnSelectAll->setEnabled(false);
    }
    Critical(failure);
}

void FLoadTrackingMaint::HeaderClicked(int column, Qt::SortOrder order) {
    const std::optional<std::string> sortKeys =
        rules::SortOrderOfColumn(column, order == Qt::DescendingOrder);
    if (!sortKeys) {
        Critical("Sort not available on this column.");
        return;
    }
    RefreshList(*sortKeys);
}

rules::ListRow FLoadTrackingMaint::RowAt(int row) const {
    const CKeyedList& list = *ui->lvwLoadTracking;
    rules::ListRow shown{list.Key(row).toStdString(), {}};
    if (!shown.IsLoad()) return shown;
    for (int c = 0; c < list.ColumnCount(); ++c)
        shown.cells.push_back(list.Text(row, c).toStdString());
    return shown;
}

void FLoadTrackingMaint::UpdateButtons() {
    const int row = ui->lvwLoadTracking->SelectedRow();
    const rules::ListRow selected = RowAt(row);
    const std::optional<rules::ActionButtons> buttons = rules::ButtonsForRow(
        row >= 0 ? &selected : nullptr, ui->chkFilterShowDeletedLoads->isChecked());
    if (!buttons) return;
    ui->btnRemoveLoad->setEnabled(buttons->removeLoad);
    ui->btnRemoveEntry->setEnabled(buttons->removeEntry);
    ui->btnView->setEnabled(buttons->view);
}

void FLoadTrackingMaint::SelectAllLoads() {
    if (busy_) return;
    CKeyedList& list = *ui->lvwLoadTracking;
    QItemSelection selection;
    const int lastColumn = list.ColumnCount() - 1;
    for (int row = 0; row < list.Count(); ++row)
        if (RowAt(row).IsLoad())
            selection.select(list.Model().index(row, 0), list.Model().index(row, lastColumn));
    list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void FLoadTrackingMaint::SelectAllButton() {
    if (busy_) return;
    if (ui->btnSelectAll->text() == "&Select All") {
        SelectAllLoads();
        ui->btnSelectAll->setText("&Unselect All");
    } else {
        ui->lvwLoadTracking->selectionModel()->clearSelection();
        ui->btnSelectAll->setText("&Select All");
    }
    FocusList();
}

bool FLoadTrackingMaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->lvwLoadTracking && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier &&
            ui->btnSelectAll->isEnabled() && !busy_)
            SelectAllButton();
    }
    return CFormWindow::eventFilter(watched, event);
}

void FLoadTrackingMaint::FocusList() {
    if (isVisible() && ui->lvwLoadTracking->isEnabled()) ui->lvwLoadTracking->setFocus();
}

// ---- Actions ------------------------------------------------------------------

void FLoadTrackingMaint::ViewLoad() {
    if (busy_) return;
    const rules::ListRow row = RowAt(ui->lvwLoadTracking->SelectedRow());
    const std::optional<long> id = rules::LoadIdOfKey(row.key);
    if (id) {
        const std::string caption = row.cells[rules::ColumnLoadType];
        const std::optional<rules::ELoadKind> kind = rules::LoadKindOfCaption(caption);
        if (!kind) {
            Critical("Viewer not available for the load type '" + caption + "'");
        } else if (!viewer_) {
            host::MsgBox("This window is not available in this build.",
                         host::vbInformation | host::vbOKOnly);
        } else {
            const std::shared_ptr<CConfigSettings>& settings = ConfigSettingsRef();
            viewer_(settings ? settings->ConnectionString() : std::string(),
                    MLoadTrackingActions::ViewQuery(
                        *kind, *id, settings ? settings->DatabaseObjectPrefix() : std::string()),
                    this);
        }
    }
    FocusList();
}

void FLoadTrackingMaint::DeleteLoads() {
    if (busy_) return;
    CKeyedList& list = *ui->lvwLoadTracking;
    const bool showDeleted = ui->chkFilterShowDeletedLoads->isChecked();
    const auto isLoadToDelete = [showDeleted](const rules::ListRow& row) {
        return row.IsLoad() && !(showDeleted && !row.cells[rules::ColumnDateDeleted].empty());
    };
    std::vector<rules::ListRow> chosen;
    for (int row : list.SelectedRows())
        if (rules::ListRow shown = RowAt(row); isLoadToDelete(shown)) chosen.push_back(shown);
    if (chosen.empty()) {
        FocusList();
        return;
    }
    if (chosen.size() > 1 &&
        host::MsgBox("Okay to delete all data associated with the selected loads from the database?",
                     host::vbQuestion | host::vbYesNo | host::vbDefaultButton2) != host::vbYes) {
        FocusList();
        return;
    }
    list.selectionModel()->clearSelection();
    for (const rules::ListRow& row : chosen) {
        const std::string& caption = row.cells[rules::ColumnLoadType];
        if (chosen.size() == 1) {
            const host::MsgBoxResult answer = host::MsgBox(
                "Okay to delete all data associated with the " + caption + " load from " +
                    row.cells[rules::ColumnDateLoaded] + "?",
                host::vbQuestion | host::vbYesNoCancel | host::vbDefaultButton2);
            if (answer == host::vbCancel || answer == host::vbNo) break;
        }
        const std::optional<rules::ELoadKind> kind = rules::LoadKindOfCaption(caption);
        if (!kind) {
            host::MsgBox("Unable to remove load type '" + caption + "'", host::vbInformation);
            continue;
        }
        std::string error;
        bool removed = false;
        {
            CWaitCursor hourglass;
            removed = MLoadTrackingActions::DeleteLoad(*kind, *rules::LoadIdOfKey(row.key),
                                                       AdoConnectionRef(), ConfigSettingsRef().get(),
                                                       registry_, error);
        }
        if (!removed) Critical("Unable to remove load: " + error);
    }
    RefreshList("");
    FocusList();
}

void FLoadTrackingMaint::DeleteEntries() {
    if (busy_) return;
    CKeyedList& list = *ui->lvwLoadTracking;
    const bool showDeleted = ui->chkFilterShowDeletedLoads->isChecked();
    std::vector<rules::ListRow> chosen;
    for (int row : list.SelectedRows())
        if (rules::ListRow shown = RowAt(row);
            shown.IsLoad() && showDeleted && !shown.cells[rules::ColumnDateDeleted].empty())
            chosen.push_back(shown);
    if (chosen.empty()) {
        FocusList();
        return;
    }
    if (chosen.size() > 1 &&
        host::MsgBox("Okay to delete the load entries for the selected loads?",
                     host::vbQuestion | host::vbYesNo) != host::vbYes) {
        FocusList();
        return;
    }
    list.selectionModel()->clearSelection();
    for (const rules::ListRow& row : chosen) {
        if (chosen.size() == 1) {
            const host::MsgBoxResult answer = host::MsgBox(
                "Okay to delete the load entry for " + row.cells[rules::ColumnLoadType] +
                    " load from " + row.cells[rules::ColumnDateLoaded] + "?",
                host::vbQuestion | host::vbYesNoCancel | host::vbDefaultButton2);
            if (answer == host::vbCancel || answer == host::vbNo) break;
        }
        bool removed = false;
        {
            CWaitCursor hourglass;
            removed = registry_.RemoveLoadEntry(static_cast<int32_t>(*rules::LoadIdOfKey(row.key)));
        }
        if (!removed) Critical("Unable to remove load entry: " + registry_.LastErrorMessage());
    }
    RefreshList("");
    FocusList();
}

// ---- Copy -----------------------------------------------------------------------

void FLoadTrackingMaint::ChooseCopyFormat(QAction* chosen) {
    for (QAction* entry : {mnuEditCopyFormatSpreadsheet_, mnuEditCopyFormatReportWide_,
                           mnuEditCopyFormatReportNarrow_})
        entry->setChecked(entry == chosen);
}

void FLoadTrackingMaint::Copy() {
    if (busy_) return;
    MVBHelper::CopyToClipboard("");
    const CKeyedList& list = *ui->lvwLoadTracking;
    std::vector<std::vector<std::string>> rows;
    for (int row : list.SelectedRows()) {
        rules::ListRow shown = RowAt(row);
        if (shown.cells.empty()) shown.cells.emplace_back();
        rows.push_back(std::move(shown.cells));
    }
    const ELoadListCopyFormat format =
        mnuEditCopyFormatReportWide_->isChecked()     ? ELoadListCopyFormat::ReportWide
        : mnuEditCopyFormatReportNarrow_->isChecked() ? ELoadListCopyFormat::ReportNarrow
                                                      : ELoadListCopyFormat::Spreadsheet;
    MVBHelper::CopyToClipboard(FormatLoadListCopy(rules::ColumnHeaders(), rows, format));
}

}  // namespace tavo
