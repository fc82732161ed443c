#include "datasources/forms/FOdbcDataSources.h"

#include <QPushButton>
#include <QTableWidget>

#include "host/Host.h"
#include "ui_FOdbcDataSources.h"

namespace tavo {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

constexpr int ValueName = 0;
constexpr int ValueScope = 1;
const char* const SystemScope = "System";

QString KeyOf(const TOdbcSource& source) {
    return Q((source.system ? "S#" : "U#") + source.name);
}

}  // namespace

FOdbcDataSources::FOdbcDataSources(IOdbcAdministrator& administrator, QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FOdbcDataSources>()),
      administrator_(administrator) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("odbc");
    ui->lvwSources->SetColumns({{"Data Source Name"}, {"ODBC Driver"}, {"Scope"}});
    connect(ui->lvwSources->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FOdbcDataSources::ShowAttributes);
    connect(ui->btnAdd, &QPushButton::clicked, this, &FOdbcDataSources::onAdd);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FOdbcDataSources::onRemove);
    connect(ui->btnSave, &QPushButton::clicked, this, &FOdbcDataSources::onSave);
    connect(ui->btnAddAttribute, &QPushButton::clicked, this,
            [this] { ui->grdAttributes->insertRow(ui->grdAttributes->rowCount()); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

FOdbcDataSources::~FOdbcDataSources() = default;

void FOdbcDataSources::FormLoad() {
    ui->cmbDriver->clear();
    for (const std::string& driver : administrator_.Drivers()) ui->cmbDriver->addItem(Q(driver));
    FillList();
}

void FOdbcDataSources::FillList(const std::string& name) {
    CKeyedList& list = *ui->lvwSources;
    {
        auto fill = list.Refill();
        for (const TOdbcSource& source : administrator_.DataSources())
            fill.Add(KeyOf(source),
                     {Q(source.name), Q(source.driver), source.system ? SystemScope : "User"},
                     {source.name, source.system ? SystemScope : "User"});
    }
    if (!name.empty()) {
        for (int row = 0; row < list.Count(); ++row)
            if (list.Value(row, ValueName) == name) {
                list.SelectRow(row);
                break;
            }
    }
    if (list.SelectedRow() < 0 && list.Count() > 0) list.SelectRow(0);
    ShowAttributes();
}

void FOdbcDataSources::ShowAttributes() {
    QTableWidget& grid = *ui->grdAttributes;
    grid.setRowCount(0);
    const int row = ui->lvwSources->SelectedRow();
    if (row < 0) return;
    const bool system = ui->lvwSources->Value(row, ValueScope) == SystemScope;
    for (const auto& [key, value] :
         administrator_.Attributes(system, ui->lvwSources->Value(row, ValueName))) {
        const int at = grid.rowCount();
        grid.insertRow(at);
        grid.setItem(at, 0, new QTableWidgetItem(Q(key)));
        grid.setItem(at, 1, new QTableWidgetItem(Q(value)));
    }
}

void FOdbcDataSources::onAdd() {
    const std::string name = ui->txtName->text().trimmed().toStdString();
    const bool system = ui->cmbScope->currentText() == SystemScope;
    if (!administrator_.AddDataSource(system, name, ui->cmbDriver->currentText().toStdString())) {
        host::MsgBox("Unable to add the ODBC data source '" + name +
                         "': " + administrator_.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    ui->txtName->clear();
    FillList(name);
}

void FOdbcDataSources::onRemove() {
    const int row = ui->lvwSources->SelectedRow();
    if (row < 0) return;
    const std::string name = ui->lvwSources->Value(row, ValueName);
    const bool system = ui->lvwSources->Value(row, ValueScope) == SystemScope;
    if (host::MsgBox("Do you want to remove the ODBC data source '" + name + "'?",
                     host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return;
    if (!administrator_.RemoveDataSource(system, name)) {
        host::MsgBox("Unable to remove the ODBC data source '" + name +
                         "': " + administrator_.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    FillList();
}

void FOdbcDataSources::onSave() {
    const int row = ui->lvwSources->SelectedRow();
    if (row < 0) return;
    const std::string name = ui->lvwSources->Value(row, ValueName);
    const bool system = ui->lvwSources->Value(row, ValueScope) == SystemScope;
    std::vector<std::pair<std::string, std::string>> values;
    const QTableWidget& grid = *ui->grdAttributes;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QTableWidgetItem* key = grid.item(r, 0);
        const QTableWidgetItem* value = grid.item(r, 1);
        const QString keyText = key != nullptr ? key->text().trimmed() : QString();
        if (keyText.isEmpty()) continue;  // an empty line is no attribute
        values.emplace_back(keyText.toStdString(),
                            value != nullptr ? value->text().toStdString() : std::string());
    }
    if (!administrator_.SetAttributes(system, name, values)) {
        host::MsgBox("Unable to save the attributes of the ODBC data source '" + name +
                         "': " + administrator_.LastErrorMessage(),
                     host::vbCritical);
        ShowAttributes();
        return;
    }
    FillList(name);
}

}  // namespace tavo
