/*
 * Lists the ODBC data sources of both scopes and edits the selected one's attributes in a grid.
 * Selecting a row makes ShowAttributes read the entry into read_ and the grid, and OfferKeywords
 * then adds the driver's keywords it lacks. Item data roles record where each grid row came from,
 * and onSave uses them with read_ to send only the differences to the administrator. After a write
 * the list and grid are filled again, so read_ and the rows' positions in it stay in step.
 */
#include "datasources/forms/FOdbcDataSources.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "datasources/CDataSourceRows.h"
#include "datasources/COdbcDriverKeywords.h"
#include "host/Host.h"
#include "platform/CWebDSN.h"
#include "ui_FOdbcDataSources.h"
#include "utilities/COdbcIniFile.h"

#include <algorithm>

namespace tavo {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Positions in the second list that FillList passes to fill.Add: name, scope, driver. The shown
// columns have another order: name, driver, scope.
constexpr int ValueName = 0;
constexpr int ValueScope = 1;
constexpr int ValueDriver = 2;
const char* const SystemScope = "System";

// The scope is part of the key, so one name can stand in the list twice: "Sales" gives "U#Sales"
// for the user and "S#Sales" for the system. The driver plays no part, which is why lookups pass
// it as "".
QString KeyOf(const TOdbcSource& source) {
    return Q((source.system ? "S#" : "U#") + source.name);
}

constexpr int NameColumn = 0;
constexpr int ValueColumn = 1;
/// Marks a row the window offers for the driver's keyword, not yet saved: left
/// empty, it is not written.
constexpr int OfferedRole = Qt::UserRole + 1;
/// The default of an offered row's keyword, on its name.
constexpr int DefaultRole = Qt::UserRole + 2;
/// On the name of a row shown for a key of the entry: the key's place in the
/// attributes as read. A row without it was added in the window.
constexpr int ReadRole = Qt::UserRole + 3;
// The same text for every password, so the mask does not tell its length.
const char* const Masked = "********";

// Whether the row of a cell holds a password.
bool SecretRow(const QModelIndex& index) {
    // Looks at the name beside the cell as it is now, so a value becomes masked as soon as its row
    // is named as a password. Blanks are trimmed as onSave trims them.
    return IsOdbcSecretKeyword(
        index.siblingAtColumn(NameColumn).data().toString().trimmed().toStdString());
}

}  // namespace

QString FOdbcValueDelegate::ShownText(const QModelIndex& index) const {
    const QString text = index.data().toString();
    // An empty password stays visibly empty, so the user can tell that none is set.
    return SecretRow(index) && !text.isEmpty() ? QString(Masked) : text;
}

void FOdbcValueDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Changes only the text to be painted. The model keeps the real value, which onSave reads from
    // the item.
    option->text = ShownText(index);
}

QWidget* FOdbcValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The base class chooses the editor, so the cast is checked before the echo mode is set.
    if (line != nullptr && SecretRow(index)) line->setEchoMode(QLineEdit::Password);
    return editor;
}

// The administrator is kept by reference and must outlive the window.
FOdbcDataSources::FOdbcDataSources(IOdbcAdministrator& administrator, QWidget* parent)
    : CFormWindow(parent),
      ui(std::make_unique<Ui::FOdbcDataSources>()),
      administrator_(administrator) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("odbc");
    ui->lvwSources->SetColumns({{"Data Source Name"}, {"ODBC Driver"}, {"Scope"}});
    QHeaderView& header = *ui->grdAttributes->horizontalHeader();
    header.setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    header.setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    ui->grdAttributes->setWordWrap(false);
    // The view does not take ownership of a delegate; the grid as its parent deletes it.
    ui->grdAttributes->setItemDelegateForColumn(ValueColumn,
                                                new FOdbcValueDelegate(ui->grdAttributes));
    connect(ui->lvwSources->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FOdbcDataSources::ShowAttributes);
    connect(ui->btnAdd, &QPushButton::clicked, this, &FOdbcDataSources::onAdd);
    connect(ui->btnRemove, &QPushButton::clicked, this, &FOdbcDataSources::onRemove);
    connect(ui->btnSave, &QPushButton::clicked, this, &FOdbcDataSources::onSave);
    // The new row has no items yet, so code that walks the grid must expect null cells.
    connect(ui->btnAddAttribute, &QPushButton::clicked, this,
            [this] { ui->grdAttributes->insertRow(ui->grdAttributes->rowCount()); });
    // Only hides the window; edits not yet saved are not written.
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::hide);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
FOdbcDataSources::~FOdbcDataSources() = default;

void FOdbcDataSources::FormLoad() {
    ui->cmbDriver->clear();
    for (const std::string& driver : administrator_.Drivers()) ui->cmbDriver->addItem(Q(driver));
    FillList();
}

void FOdbcDataSources::FillList(const std::string& name, std::optional<bool> system) {
    CKeyedList& list = *ui->lvwSources;
    {
        auto fill = list.Refill();
        for (const TOdbcSource& source : administrator_.DataSources())
            fill.Add(KeyOf(source),
                     {Q(source.name), Q(source.driver), source.system ? SystemScope : "User"},
                     {source.name, source.system ? SystemScope : "User", source.driver});
    }
    if (!name.empty()) {
        // Returns whether the key was found, which the fallback from the user's to the system's
        // entry relies on.
        const auto select = [&](bool inSystem) { return list.SelectKey(KeyOf({name, "", inSystem})); };
        // Without a scope the user's entry first: the driver manager reads it
        // before the system one.
        if (system)
            select(*system);
        else if (!select(false))
            select(true);
    }
    // Falls back to the first row when no name was given or the name is no longer listed.
    if (list.SelectedRow() < 0 && list.Count() > 0) list.SelectRow(0);
    // Called directly as well as through selectionChanged, so the attributes are read again even
    // when the refill leaves the selection as it was, as after a save.
    ShowAttributes();
}

// Empties the grid and read_ together before looking at the selection, so with no row selected
// neither keeps anything of the previous entry.
void FOdbcDataSources::ShowAttributes() {
    QTableWidget& grid = *ui->grdAttributes;
    grid.setRowCount(0);
    read_.clear();
    const int row = ui->lvwSources->SelectedRow();
    if (row < 0) return;
    const bool system = ui->lvwSources->Value(row, ValueScope) == SystemScope;
    read_ = administrator_.Attributes(system, ui->lvwSources->Value(row, ValueName));
    for (std::size_t i = 0; i < read_.size(); ++i) {
        const int at = grid.rowCount();
        grid.insertRow(at);
        auto* name = new QTableWidgetItem(Q(read_[i].first));
        // Ties the row to its place in read_. The link survives a change of the name cell, so
        // onSave still knows which key the row stood for.
        name->setData(ReadRole, static_cast<int>(i));
        grid.setItem(at, NameColumn, name);
        grid.setItem(at, ValueColumn, new QTableWidgetItem(Q(read_[i].second)));
    }
    OfferKeywords(ui->lvwSources->Value(row, ValueDriver));
}

// Has to run after the entry's own rows are in the grid, since it compares against them. Case is
// ignored: if the entry holds "SERVER", a keyword "Server" is not offered again.
void FOdbcDataSources::OfferKeywords(const std::string& driver) {
    QTableWidget& grid = *ui->grdAttributes;
    for (const TOdbcDriverKeyword& keyword : OdbcDriverKeywords(driver)) {
        bool present = false;
        for (int r = 0; r < grid.rowCount() && !present; ++r) {
            const QTableWidgetItem* name = grid.item(r, NameColumn);
            present = name != nullptr &&
                      name->text().trimmed().compare(Q(keyword.name), Qt::CaseInsensitive) == 0;
        }
        if (present) continue;
        const int at = grid.rowCount();
        grid.insertRow(at);
        auto* name = new QTableWidgetItem(Q(keyword.name));
        name->setData(OfferedRole, true);
        // Kept apart from the value cell, which the user may edit, so onSave can tell an untouched
        // default from a typed value.
        name->setData(DefaultRole, Q(keyword.defaultValue));
        name->setToolTip(Q(keyword.meaning));
        grid.setItem(at, NameColumn, name);
        auto* value = new QTableWidgetItem(Q(keyword.defaultValue));
        value->setToolTip(Q(keyword.meaning));
        grid.setItem(at, ValueColumn, value);
    }
}

void FOdbcDataSources::onAdd() {
    const std::string name = ui->txtName->text().trimmed().toStdString();
    // Any text other than "System" means the user scope.
    const bool system = ui->cmbScope->currentText() == SystemScope;
    const std::string driver = ui->cmbDriver->currentText().toStdString();
    if (!administrator_.AddDataSource(system, name, driver)) {
        host::MsgBox("Unable to add the ODBC data source '" + name +
                         "': " + administrator_.LastErrorMessage(),
                     host::vbCritical);
        // The typed name stays in its box, so the user can correct it and try again.
        return;
    }
    ui->txtName->clear();
    FillList(name, system);
}

void FOdbcDataSources::onRemove() {
    const int row = ui->lvwSources->SelectedRow();
    if (row < 0) return;
    const std::string name = ui->lvwSources->Value(row, ValueName);
    const bool system = ui->lvwSources->Value(row, ValueScope) == SystemScope;
    // The question opens with the data sources affected, if there are any, and has No as its
    // default button.
    if (host::MsgBox(
            UsersOf(name, system) + "Do you want to remove the ODBC data source '" + name + "'?",
            host::vbYesNo | host::vbQuestion | host::vbDefaultButton2) != host::vbYes)
        return;
    if (!administrator_.RemoveDataSource(system, name)) {
        host::MsgBox("Unable to remove the ODBC data source '" + name +
                         "': " + administrator_.LastErrorMessage(),
                     host::vbCritical);
        return;
    }
    // Called without a name, as the entry is gone; the first remaining row gets selected.
    FillList();
}

std::string FOdbcDataSources::UsersOf(const std::string& name, bool system) const {
    const std::vector<std::string> ids = CDataSourceRows::IdsUsing(CWebDSN(), name);
    if (ids.empty()) return {};
    // The driver manager reads the user's entry of a name before the system's.
    const bool userEntry = ui->lvwSources->Row(KeyOf({name, "", false})) >= 0;
    const bool systemEntry = ui->lvwSources->Row(KeyOf({name, "", true})) >= 0;
    // Connections by this name already reach the user's entry, so removing the system's changes
    // nothing for them.
    if (system && userEntry) return {};
    std::string names;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Puts " and " before the last id and ", " before the ones between. With three ids, i = 1
        // gives 2 < 3 and a comma, i = 2 gives 3 < 3, which is false, and " and ": 'A', 'B' and
        // 'C'.
        if (i > 0) names += i + 1 < ids.size() ? ", " : " and ";
        names += "'" + ids[i] + "'";
    }
    const bool one = ids.size() == 1;
    std::string text = std::string(one ? "The TAVO data source " : "The TAVO data sources ") +
                       names + (one ? " connects" : " connect") + " through it: ";
    // With the user's entry gone, the driver manager falls through to the system's entry of the
    // same name.
    if (!system && systemEntry)
        text += std::string(one ? "it" : "they") + " will reach the system's ODBC data source '" +
                name + "' instead.";
    else
        text += std::string(one ? "it" : "they") + " can no longer connect once it is removed.";
    return text + "\r\n\r\n";
}

void FOdbcDataSources::onSave() {
    const int row = ui->lvwSources->SelectedRow();
    if (row < 0) return;
    const std::string name = ui->lvwSources->Value(row, ValueName);
    const bool system = ui->lvwSources->Value(row, ValueScope) == SystemScope;
    // Only what the user changed from the entry as read is written: another
    // administrator may have changed the entry since. Each row stands for its
    // own key: a row added in the window is a key of its own, even where the
    // entry holds its name in another letter case (the save then refuses the
    // two), and a row cleared or changed reaches exactly the key it showed,
    // also where the entry holds that name twice.
    TOdbcAttributeChanges changes;
    const QTableWidget& grid = *ui->grdAttributes;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QTableWidgetItem* key = grid.item(r, NameColumn);
        const QTableWidgetItem* value = grid.item(r, ValueColumn);
        const QString keyText = key != nullptr ? key->text().trimmed() : QString();
        // The driver manager drops blanks at either end of a value, as of a name.
        const std::string valueText =
            value != nullptr ? value->text().trimmed().toStdString() : std::string();
        std::pair<std::string, std::string> entry(keyText.toStdString(), valueText);
        const QVariant read = key != nullptr ? key->data(ReadRole) : QVariant();
        // A row read from the entry ends in one of four ways: name cleared, the key is removed
        // whatever its value; name changed, the old key is removed and the new one added; only the
        // value changed, that key is changed; neither changed, nothing is recorded. Names are
        // compared with case, so "port" edited to "Port" counts as a new name.
        if (read.isValid()) {
            TOdbcKeyAsRead shown = OdbcKeyAsRead(read_, static_cast<std::size_t>(read.toInt()));
            if (keyText.isEmpty()) {
                changes.removed.push_back(std::move(shown));
            } else if (entry.first != shown.key) {
                changes.removed.push_back(std::move(shown));
                changes.added.push_back(std::move(entry));
            } else if (valueText != shown.value) {
                changes.changed.emplace_back(std::move(shown), valueText);
            }
            continue;
        }
        if (keyText.isEmpty()) continue;  // an empty line is no attribute
        // A missing name cell gave an empty keyText and was skipped above, so key is not null
        // here. A row the user added is recorded even when its value is empty, unlike an offered
        // one.
        if (!key->data(OfferedRole).toBool()) {
            changes.added.push_back(std::move(entry));
            continue;
        }
        // An offered keyword left empty is left to the driver's default.
        if (valueText.empty()) continue;
        // An untouched default is listed apart from a value the user chose. With an offered
        // default of 5432, leaving it puts the pair into defaults, while typing 5433 puts it into
        // set.
        if (Q(valueText) == key->data(DefaultRole).toString())
            changes.defaults.push_back(std::move(entry));
        else
            changes.set.push_back(std::move(entry));
    }
    const auto secret = [](const auto& entry) {
        return IsOdbcSecretKeyword(entry.first) && !entry.second.empty();
    };
    // Looks through the four lists that carry a value to write. Removed keys carry none, and a
    // password left as it was is in no list, so neither brings up the question.
    const bool password = std::any_of(changes.changed.begin(), changes.changed.end(),
                                      [&](const auto& change) {
                                          return secret(std::pair(change.first.key, change.second));
                                      }) ||
                          std::any_of(changes.set.begin(), changes.set.end(), secret) ||
                          std::any_of(changes.defaults.begin(), changes.defaults.end(), secret) ||
                          std::any_of(changes.added.begin(), changes.added.end(), secret);
    // Asked before anything is written. On No the method returns without refilling, so the edits
    // stay in the grid.
    if (system && password &&
        host::MsgBox("The password of the ODBC data source '" + name + "' would be written into " +
                         COdbcIniFile::PathOf(true) +
                         ", the system's odbc.ini, which every account on this machine can "
                         "read.\r\n\r\nSave it there all the same? (A user data source keeps "
                         "it in your own odbc.ini.)",
                     host::vbYesNo | host::vbExclamation | host::vbDefaultButton2) != host::vbYes)
        return;
    if (!administrator_.ChangeAttributes(system, name, changes)) {
        host::MsgBox("Unable to save the attributes of the ODBC data source '" + name +
                         "': " + administrator_.LastErrorMessage(),
                     host::vbCritical);
        // Shows the entry as it is stored now. The edits in the grid are dropped, and the next
        // save compares with this fresh reading.
        FillList(name, system);
        return;
    }
    // Reads the entry back, so rows just added become rows with a place in read_. Without this, a
    // second save would send them as additions again.
    FillList(name, system);
}

}  // namespace tavo
