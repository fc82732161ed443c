#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QStyledItemDelegate>

#include "datasources/COdbcAdministrator.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FOdbcDataSources;
}

namespace tavo {

/// The value cells of the attribute grid: a password (Password, PWD) is shown
/// masked and edited in a password field; its value stays as typed.
class FOdbcValueDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    /// The text the cell shows.
    QString ShownText(const QModelIndex& index) const;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

/// "ODBC Data Sources": the system and user ODBC data sources with their
/// drivers; adds one (a name and an installed driver), removes the selected
/// one after a question that names the TAVO data sources connecting through
/// it, and edits its attributes as name/value pairs. An
/// entry shown is offered the keywords its driver reads that it lacks
/// (server, port, database, ... for PostgreSQL) as rows with their defaults;
/// values are saved without blanks at either end, as the driver manager reads
/// them; a password is shown masked, and saving one into the system odbc.ini,
/// which every account reads, asks first. Every change is written through the
/// administrator at once; a refused write is shown with its text and changes
/// nothing. Save writes only the values its user changed, added or removed
/// since the entry was shown (and the offered defaults the entry still
/// lacks), so another administrator's change of another value stays. Each
/// row stands for its own key: a row added for a name the entry holds in
/// another letter case is a second key, which the save refuses as one key to
/// the driver manager (nothing written), and a row whose name is cleared
/// removes exactly the key it showed, as a changed value changes exactly its
/// key, also of a name the entry holds twice.
class FOdbcDataSources : public CFormWindow {
    Q_OBJECT
  public:
    explicit FOdbcDataSources(IOdbcAdministrator& administrator, QWidget* parent = nullptr);
    ~FOdbcDataSources() override;

    /// Refills the list and selects the data source `name` when given: the
    /// one of the scope `system` names, else the one a connection by that name
    /// reaches (the user's before a system one of the same name).
    void FillList(const std::string& name = "", std::optional<bool> system = std::nullopt);

  protected:
    void FormLoad() override;

  private:
    void ShowAttributes();
    /// Adds a row for each keyword `driver` reads that the grid lacks, with
    /// the driver's default, ready to fill and save.
    void OfferKeywords(const std::string& driver);
    void onAdd();
    void onRemove();
    /// The lines before the question of removing `name` of the scope
    /// `system` that name the TAVO data sources connecting through it; "" when
    /// none does, or when the user's entry of that name stays for them.
    std::string UsersOf(const std::string& name, bool system) const;
    void onSave();

    std::unique_ptr<Ui::FOdbcDataSources> ui;
    IOdbcAdministrator& administrator_;
    /// The attributes of the entry shown, as they were read: Save writes only
    /// what its user changed from them.
    std::vector<std::pair<std::string, std::string>> read_;
};

}  // namespace tavo
