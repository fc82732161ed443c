/*
 * Lets the user pick an ODBC data source and edit the login values that go with it.
 * FillDataSourceList reads the sources of the machine in the box and selects the first row, and
 * RowClicked then proposes a prefix for it. The property setters write to both state_ and the text
 * boxes, while typed text reaches state_ only when OK or Cancel passes it CurrentBoxes. The two
 * ODBC paths open FOdbcDataSources and refill the list afterwards, because the rows may be out of
 * date by then.
 */
#include "datasources/forms/FSelectDSN.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include "datasources/forms/FOdbcDataSources.h"
#include "datasources/forms/MDataSourceList.h"
#include "ui_FSelectDSN.h"
#include "utilities/CODBCDataSourceList.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Strings.h"

namespace tavo {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Positions in the value list of a row. FillDataSourceList adds the name first and the driver
// second, so a change of order there must be made here too.
constexpr int ValueName = 0;
constexpr int ValueDriver = 1;

}  // namespace

FSelectDSN::FSelectDSN(QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FSelectDSN>()),
      odbc_(std::make_unique<COdbcAdministrator>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("odbc");
    ui->lvwSystemDSN->SetColumns({{"ODBC Data Source Name"}, {"ODBC Driver Description"}});
    QAction* refresh = MDataSourceList::AddViewRefreshMenu(*this, "mnuViewRefresh");
    connect(refresh, &QAction::triggered, this, &FSelectDSN::FillDataSourceList);
    connect(ui->lvwSystemDSN, &QAbstractItemView::clicked, this, &FSelectDSN::RowClicked);
    connect(ui->lvwSystemDSN, &QAbstractItemView::doubleClicked, this, &FSelectDSN::onConfigureRow);
    connect(ui->btnGotoODBC, &QPushButton::clicked, this, &FSelectDSN::onGotoOdbc);
    connect(ui->btnOK, &QPushButton::clicked, this, [this] {
        state_.Ok(CurrentBoxes());
        UserCancel(false);
        hide();
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        state_.Cancel(CurrentBoxes());
        UserCancel(true);
        hide();
    });
    for (QLineEdit* box : {ui->txtUserID, ui->txtPassword, ui->txtPrefix, ui->txtParams})
        MTextBoxes::SelectAllOnFocus(*box);
}

FSelectDSN::~FSelectDSN() = default;

void FSelectDSN::FormLoad() {
    state_.Loaded();
    UserCancel(false);
    ui->cmbMachine->Reset();
    FillDataSourceList();
}

void FSelectDSN::FormCloseBox() {
    state_.CloseBox();
    UserCancel(true);
    hide();
}

void FSelectDSN::AllowMachineSelection(bool allow) {
    ui->cmbMachine->setEnabled(allow);
}

void FSelectDSN::DataSourceName(const std::string& name) {
    state_.PresetName(name);
    CKeyedList& list = *ui->lvwSystemDSN;
    for (int row = 0; row < list.Count(); ++row) {
        if (vb::UCase(list.Value(row, ValueName)) == vb::UCase(name)) {
            list.SelectRow(row);
            // Qt emits clicked for mouse clicks only, so selecting a row in code needs this call
            // to bring the prefix box up to date.
            RowClicked();
            return;
        }
    }
}

void FSelectDSN::DataSourceParams(const std::string& value) {
    state_.PresetParams(value);
    ui->txtParams->setText(Q(value));
}

void FSelectDSN::DataSourcePassword(const std::string& value) {
    state_.PresetPassword(value);
    ui->txtPassword->setText(Q(value));
}

void FSelectDSN::DataSourcePrefix(const std::string& value) {
    state_.PresetPrefix(value);
    ui->txtPrefix->setText(Q(value));
}

void FSelectDSN::DataSourceUserID(const std::string& value) {
    state_.PresetUserId(value);
    ui->txtUserID->setText(Q(value));
}

std::string FSelectDSN::MachineName() const {
    return ui->cmbMachine->MachineName();
}

void FSelectDSN::MachineName(const std::string& name) {
    ui->cmbMachine->setEditText(Q(name));
    FillDataSourceList();
}

void FSelectDSN::FillDataSourceList() {
    CKeyedList& list = *ui->lvwSystemDSN;
    list.Clear();
    {
        // The inner block destroys the refill object before the list is sorted and a row is
        // selected, so both steps work on the complete set of rows.
        auto fill = list.Refill();
        CODBCDataSourceList sources;
        sources.SetMachineName(MachineName());
        sources.SetIncludeUserSources(true);
        sources.Refresh();
        // Entries are numbered from 1, so with three sources i runs 1, 2, 3.
        for (long i = 1; i <= sources.SystemCount(); ++i) {
            const CODBCDataSource& source = *sources.SystemListEntry(i);
            fill.Add(Q(source.Name()), {Q(source.Name()), Q(source.Driver())},
                     {source.Name(), source.Driver()});
        }
    }
    // The sort goes back to the name column but keeps the direction in use. A list sorted by
    // driver, descending, returns sorted by name, descending; a negative sort column gives
    // ascending.
    const Qt::SortOrder order =
        list.SortColumn() >= 0 ? list.SortOrder() : Qt::SortOrder::AscendingOrder;
    list.SortByColumn(0, order);
    if (list.Count() > 0) {
        list.SelectRow(0);
        RowClicked();
    }
    // This also runs from FormLoad and the MachineName setter, when the window may not be on
    // screen yet.
    if (isVisible()) list.setFocus();
}

void FSelectDSN::RowClicked() {
    const int row = ui->lvwSystemDSN->SelectedRow();
    if (row < 0) return;
    // Replaces whatever is in the prefix box, including typed text, with the proposal for the
    // selected name.
    ui->txtPrefix->setText(Q(state_.ProposedPrefix(ui->lvwSystemDSN->Value(row, ValueName))));
}

CSelectDSNState::Boxes FSelectDSN::CurrentBoxes() const {
    CSelectDSNState::Boxes boxes;
    const int row = ui->lvwSystemDSN->SelectedRow();
    // Row 0 is a real selection, so the test is for a negative number. The flag tells "no row"
    // apart from a row with an empty name.
    boxes.rowSelected = row >= 0;
    if (row >= 0) boxes.rowName = ui->lvwSystemDSN->Value(row, ValueName);
    boxes.userId = ui->txtUserID->text().toStdString();
    boxes.password = ui->txtPassword->text().toStdString();
    boxes.params = ui->txtParams->text().toStdString();
    boxes.prefix = ui->txtPrefix->text().toStdString();
    return boxes;
}

void FSelectDSN::onGotoOdbc() {
    {
        FOdbcDataSources dialog(*odbc_);
        MFormHelper::ShowFormOver(dialog, 1, this);
        MFormHelper::UnloadForm(dialog);
    }
    FillDataSourceList();
}

void FSelectDSN::onConfigureRow() {
    const int row = ui->lvwSystemDSN->SelectedRow();
    if (row >= 0) {
        // The name is copied because the refill below rebuilds the rows, after which the old row
        // number may belong to another source. For a source "Sales" the request reads "DSN=Sales".
        const std::string name = ui->lvwSystemDSN->Value(row, ValueName);
        // The installer's configure request on the data source; its result is
        // not reported, and the dialog shows the data source as it stands.
        odbc_->ConfigureDataSource(IOdbcAdministrator::ConfigSystemDsn,
                                   ui->lvwSystemDSN->Value(row, ValueDriver), "DSN=" + name);
        FOdbcDataSources dialog(*odbc_);
        dialog.Load();
        dialog.FillList(name);
        MFormHelper::ShowFormOver(dialog, 1, this);
        MFormHelper::UnloadForm(dialog);
        // The window may have added, removed or changed data sources: the list
        // shows them as they are now, on the row configured while it is there.
        FillDataSourceList();
        // Rows are keyed by source name, so the name finds its row again even if sorting has moved
        // it. The refill left the prefix of the first row in the box, hence the second RowClicked.
        if (ui->lvwSystemDSN->SelectKey(Q(name))) RowClicked();
    }
    ui->lvwSystemDSN->setFocus();
}

}  // namespace tavo
