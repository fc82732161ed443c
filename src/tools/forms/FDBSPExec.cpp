/*
 * Builds a window in code that runs one stored procedure and shows what came back. The catalogue
 * is read into procedures_, and each procedure's list row carries a key that leads to its entry
 * there. Selecting a row clears old results and lays out one grid row per input parameter;
 * executing reads that grid back in the same order, stores the texts as form settings, runs the
 * command and fills the second tab. The two parameter loops must therefore skip the same
 * directions, or values would reach the wrong parameters.
 */
#include "tools/forms/FDBSPExec.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ado/Catalog.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Host.h"
#include "tools/CProcedureResult.h"
#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/MFormMenus.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr int KeyRole = Qt::UserRole;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QTreeWidget* OneColumnList(QWidget* parent, const char* name, const char* header) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setColumnCount(1);
    list->setHeaderLabels({header});
    return list;
}

/// "Error#" + number + ": " + description, or "Error: " + description.
std::string DescriptionOf(const std::exception& e, long* number) {
    // Other exceptions carry no number and give 0; a caller that does not want the number passes
    // null.
    if (auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e)) {
        if (number) *number = runtime->Number;
        return runtime->Description;
    }
    if (number) *number = 0;
    return e.what();
}

}  // namespace

FDBSPExec::FDBSPExec(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FDBSPExec");
    setWindowTitle("Stored Procedure Execute");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    HelpTopic("execute_stored_procedure");
    RememberPlacement("DBSPExec");
    resize(560, 520);

    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    mnuView = menuBar->addMenu("&View");
    mnuView->setObjectName("mnuView");
    QAction* refresh = mnuView->addAction("Refresh");
    refresh->setObjectName("mnuViewRefresh");
    refresh->setShortcut(Qt::Key_F5);
    addAction(refresh);
    mnuView->addSeparator();
    MFormMenus::AddResetFormPosition(*mnuView, *this, "mnuViewResetPosition");
    layout->setMenuBar(menuBar);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    layout->addWidget(SSTab1, 1);

    auto* procedures = new QWidget(SSTab1);
    auto* procLayout = new QVBoxLayout(procedures);
    lvwSPList = OneColumnList(procedures, "lvwSPList", "Stored Procedure Name");
    // The list sorts itself as rows are added, so a row's position says nothing about its place in
    // procedures_; the key stored in the row does.
    lvwSPList->setSortingEnabled(true);
    lvwSPList->sortByColumn(0, Qt::AscendingOrder);
    procLayout->addWidget(lvwSPList, 2);
    lblParamInfo = new QLabel("Input Parameters:", procedures);
    lblParamInfo->setObjectName("lblParamInfo");
    procLayout->addWidget(lblParamInfo);
    flxParams = new QTableWidget(procedures);
    flxParams->setObjectName("flxParams");
    flxParams->horizontalHeader()->setVisible(false);
    flxParams->verticalHeader()->setVisible(false);
    procLayout->addWidget(flxParams, 1);
    auto* executeRow = new QHBoxLayout;
    executeRow->addStretch(1);
    btnExecuteSP = new QPushButton("E&xecute", procedures);
    btnExecuteSP->setObjectName("btnExecuteSP");
    btnExecuteSP->setDefault(true);
    executeRow->addWidget(btnExecuteSP);
    procLayout->addLayout(executeRow);
    SSTab1->addTab(procedures, "Stored Procedures");

    auto* results = new QWidget(SSTab1);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(new QLabel("Output Parameter Values:", results));
    lvwResultsParams = OneColumnList(results, "lvwResultsParams", "Output Parameters");
    resultsLayout->addWidget(lvwResultsParams, 1);
    resultsLayout->addWidget(new QLabel("Output Recordset:", results));
    flxResultsRecordset = new QTableWidget(results);
    flxResultsRecordset->setObjectName("flxResultsRecordset");
    flxResultsRecordset->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flxResultsRecordset->verticalHeader()->setVisible(false);
    resultsLayout->addWidget(flxResultsRecordset, 2);
    resultsLayout->addWidget(new QLabel("Messages:", results));
    lvwResultsMessages = OneColumnList(results, "lvwResultsMessages", "Messages");
    resultsLayout->addWidget(lvwResultsMessages, 1);
    SSTab1->addTab(results, "Results");

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnClose = new QPushButton("C&lose", this);
    btnClose->setObjectName("btnClose");
    btnClose->setAutoDefault(false);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    layout->addWidget(StatusBar);

    connect(refresh, &QAction::triggered, this, [this] { RefreshList(); });
    connect(lvwSPList, &QTreeWidget::itemSelectionChanged, this, [this] { onSelectionChanged(); });
    connect(btnExecuteSP, &QPushButton::clicked, this, [this] { onExecute(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { hide(); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && isVisible()) lvwSPList->setFocus();
    });
}

FDBSPExec::~FDBSPExec() = default;

void FDBSPExec::FormLoad() {
    ClearResults();
    SSTab1->setCurrentIndex(0);
}

void FDBSPExec::FormActivate() {
    if (FormSettings()) FormSettings()->FormPositionSettings_Restore(false);
}

void FDBSPExec::FormUnload() {
    procedures_.Clear();
}

// The grids are emptied before the catalogue is read; if that read fails, FillProcedureList lays
// out the selected procedure's parameter rows again.
bool FDBSPExec::RefreshList() {
    ClearParameters();
    ClearResults();
    return FillProcedureList();
}

void FDBSPExec::ClearParameters() {
    flxParams->clear();
    flxParams->setColumnCount(2);
    flxParams->setRowCount(0);
}

void FDBSPExec::ClearResults() {
    flxResultsRecordset->clear();
    flxResultsRecordset->setRowCount(0);
    flxResultsRecordset->setColumnCount(0);
    lvwResultsParams->clear();
    lvwResultsParams->setHeaderLabels({"Output Parameters"});
    lvwResultsMessages->clear();
    lvwResultsMessages->setHeaderLabels({"Messages"});
}

void FDBSPExec::AddResultMessage(const std::string& text) {
    new QTreeWidgetItem(lvwResultsMessages, QStringList{Q(text)});
}

std::string FDBSPExec::SelectedKey() const {
    const auto selected = lvwSPList->selectedItems();
    return selected.isEmpty() ? std::string() : selected.front()->data(0, KeyRole).toString().toStdString();
}

void FDBSPExec::SelectKey(const std::string& key) {
    // A key without a row leaves the selection as it was, which in FillProcedureList is the first
    // row.
    for (int i = 0; i < lvwSPList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvwSPList->topLevelItem(i);
        if (item->data(0, KeyRole).toString().toStdString() != key) continue;
        lvwSPList->setCurrentItem(item);
        lvwSPList->scrollToItem(item);
        return;
    }
}

bool FDBSPExec::FillProcedureList() {
    bool result = false;
    std::string previous;
    // The name is copied now, because the entry goes away when procedures_ is cleared, and a key
    // is a position that may mean another procedure after the read.
    if (const auto* entry = procedures_.EntryOfKey(SelectedKey())) previous = entry->CatalogName;
    try {
        const std::string active =
            FormSettings() ? FormSettings()->GetSettingValue(CProcedureList::ActiveValueName) : "";
        // Thrown rather than returned, so that a missing connection takes the same way as a failed
        // read: a box, the kept list and false.
        if (!AdoConnectionRef())
            throw vb::RuntimeError(91, "The connection reference has not been set.");
        // The procedures are read before the list is emptied: a list that
        // cannot be read keeps the procedures it showed, and the box says
        // why, rather than an empty list.
        ado::Catalog catalog(AdoConnectionRef());
        std::vector<ado::CatalogProcedure> read = catalog.Procedures();
        lvwSPList->hide();
        // Emptying and filling the list would report selection changes while the keys and
        // procedures_ do not match yet. The single call of onSelectionChanged at the end replaces
        // those signals.
        const QSignalBlocker quiet(lvwSPList);
        lvwSPList->clear();
        procedures_.Clear();
        procedures_.Fill(read);
        const auto& entries = procedures_.Entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto* item = new QTreeWidgetItem(lvwSPList, QStringList{Q(entries[i].DisplayName)});
            // The key is set through the item pointer, which stays valid when sorting moves the
            // row. Entry 0 gets the key for 1.
            item->setData(0, KeyRole, Q(CProcedureList::Key(i + 1)));
        }
        lvwSPList->resizeColumnToContents(0);
        if (lvwSPList->topLevelItemCount() > 0) {
            // The first row is selected as a fallback; the names of the procedure selected before
            // and of the one last run may then move the selection.
            lvwSPList->setCurrentItem(lvwSPList->topLevelItem(0));
            lvwSPList->scrollToItem(lvwSPList->topLevelItem(0));
            const std::string key = procedures_.KeyToSelect(previous, active);
            if (!key.empty()) SelectKey(key);
        } else {
            auto* item = new QTreeWidgetItem(lvwSPList, QStringList{CProcedureList::NoneText});
            item->setData(0, KeyRole, CProcedureList::PlaceholderKey);
            lvwSPList->setCurrentItem(item);
        }
        onSelectionChanged();
        result = true;
    } catch (const std::exception& e) {
        long number = 0;
        const std::string description = DescriptionOf(e, &number);
        // A missing connection reads "Error#91: The connection reference has not been set."; an
        // exception without a number shows 0.
        host::MsgBox("Error#" + std::to_string(number) + ": " + description, host::vbCritical);
        // The procedure still selected gets its parameter rows back.
        onSelectionChanged();
    }
    lvwSPList->show();
    if (isVisible()) lvwSPList->setFocus();
    return result;
}

void FDBSPExec::onSelectionChanged() {
    ClearParameters();
    ClearResults();
    const CProcedureList::Entry* entry = procedures_.EntryOfKey(SelectedKey());
    if (!entry) return;
    // InputCount has to match the number of adParamInput parameters, since row counts exactly
    // those below.
    flxParams->setRowCount(static_cast<int>(entry->InputCount));
    int row = 0;
    for (const ado::Parameter& p : entry->Parameters) {
        // Parameters of another direction, those both in and out included, get no row.
        if (p.Direction() != ado::adParamInput) continue;
        auto* name = new QTableWidgetItem(Q(p.Name()));
        name->setFlags(Qt::ItemIsEnabled);
        name->setBackground(palette().button());
        // The nullable bit is tested inside the attribute mask; without it the parameter takes no
        // null and its name is red.
        if ((p.Attributes() & ado::adParamNullable) == 0) name->setForeground(QColor(255, 0, 0));
        flxParams->setItem(row, 0, name);
        const std::string remembered =
            FormSettings() ? FormSettings()->GetSettingValue(
                                 CProcedureList::ValueName(entry->DisplayName, p.Name()))
                           : "";
        flxParams->setItem(row, 1, new QTableWidgetItem(Q(remembered)));
        ++row;
    }
    flxParams->resizeColumnsToContents();
    // Gives both columns the wider of the two widths: 80 and 120 become 120 and 120.
    const int width = std::max(flxParams->columnWidth(0), flxParams->columnWidth(1));
    flxParams->setColumnWidth(0, width);
    flxParams->setColumnWidth(1, width);
    // A count of 3 gives "Stored Procedure Parameters (3):", a count of 0 gives "Stored Procedure
    // Parameters (None):".
    lblParamInfo->setText(Q("Stored Procedure Parameters (" +
                            (entry->InputCount == 0 ? std::string("None")
                                                    : std::to_string(entry->InputCount)) +
                            "):"));
}

void FDBSPExec::onExecute() {
    ClearResults();
    const CProcedureList::Entry* entry = procedures_.EntryOfKey(SelectedKey());
    // The old results are gone already at this point, even if nothing can be run.
    if (!entry || !AdoConnectionRef()) return;
    const auto& connection = AdoConnectionRef();
    // The server the connection reports decides how the procedure's name is quoted.
    const ado::Property* dbms = connection->Properties().Find("DBMS Name");
    // A provider that does not report the property, or not as a string, is treated as another
    // server.
    const bool sqlServer = dbms && dbms->Value().IsString() &&
                           vb::CStr(dbms->Value()) == "Microsoft SQL Server";
    // Tells whether the wait cursor is set. Override cursors are stacked, so a restore without a
    // matching set could take away a cursor set elsewhere, and an exception can come before the
    // cursor is set.
    bool waiting = false;
    try {
        ado::Command command(connection);
        command.CommandType(ado::adCmdStoredProc);
        command.CommandText(CProcedureList::CommandText(*entry, sqlServer));
        // Works on copies, so values put in here and values the procedure returns do not end up in
        // the entry.
        command.Parameters().assign(entry->Parameters.begin(), entry->Parameters.end());
        int row = 0;
        // row moves on only for input parameters. With the directions output, input, input the two
        // inputs read grid rows 0 and 1, where onSelectionChanged put them.
        for (ado::Parameter& p : command.Parameters()) {
            if (p.Direction() != ado::adParamInput) continue;
            const QTableWidgetItem* cell = flxParams->item(row, 1);
            // The trimmed text is both converted and remembered, so " 12 " comes back as "12" the
            // next time.
            const std::string text = vb::Trim(cell ? cell->text().toStdString() : std::string());
            p.Value(CProcedureList::ValueOfCell(p, text));
            // Stored before the run, so the texts are kept even when the procedure fails.
            if (FormSettings())
                FormSettings()->UpdateSettingValue(
                    CProcedureList::ValueName(entry->DisplayName, p.Name()), text);
            ++row;
        }
        if (FormSettings())
            FormSettings()->UpdateSettingValue(CProcedureList::ActiveValueName, entry->DisplayName);

        QApplication::setOverrideCursor(Qt::WaitCursor);
        waiting = true;
        StatusBar->showMessage(Q("Running " + entry->DisplayName + "..."));
        // Execute holds up the window until it returns, so the message has to be painted
        // beforehand.
        StatusBar->repaint();
        host::Yield();
        auto records = command.Execute();
        StatusBar->clearMessage();
        StatusBar->repaint();
        host::Yield();

        // Built after Execute, when the output parameters have their values. records stays the
        // owner of the recordset that is passed as a plain pointer.
        const CProcedureResult result =
            CProcedureResult::Of(command.Parameters(), connection->Errors(), records.get());
        for (const std::string& item : result.OutputItems)
            new QTreeWidgetItem(lvwResultsParams, QStringList{Q(item)});
        lvwResultsParams->resizeColumnToContents(0);
        if (result.HasTable) {
            flxResultsRecordset->setColumnCount(static_cast<int>(result.Columns.size()));
            QStringList headers;
            for (const std::string& c : result.Columns) headers << Q(c);
            flxResultsRecordset->setHorizontalHeaderLabels(headers);
            // The table needs its rows and columns before setItem can place a cell in them.
            flxResultsRecordset->setRowCount(static_cast<int>(result.Rows.size()));
            for (std::size_t r = 0; r < result.Rows.size(); ++r)
                for (std::size_t c = 0; c < result.Rows[r].size(); ++c)
                    flxResultsRecordset->setItem(static_cast<int>(r), static_cast<int>(c),
                                                 new QTableWidgetItem(Q(result.Rows[r][c])));
            flxResultsRecordset->resizeColumnsToContents();
        }
        for (const std::string& message : result.Messages) AddResultMessage(message);
        lvwResultsMessages->resizeColumnToContents(0);
        // The switch comes last, so a failure on the way leaves the user on the tab with the
        // inputs.
        SSTab1->setCurrentIndex(1);
    } catch (const std::exception& e) {
        StatusBar->clearMessage();
        // The cursor is put back before the box opens, and waiting is reset so that the line after
        // the catch does not restore it a second time.
        if (waiting) QApplication::restoreOverrideCursor();
        waiting = false;
        host::MsgBox("Error: " + DescriptionOf(e, nullptr), host::vbCritical);
    }
    if (waiting) QApplication::restoreOverrideCursor();
}

}  // namespace tavo
