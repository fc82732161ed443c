#pragma once

#include <memory>
#include <string>

#include "datasources/COdbcAdministrator.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FOdbcDataSources;
}

namespace tavo {

/// "ODBC Data Sources": the system and user ODBC data sources with their
/// drivers; adds one (a name and an installed driver), removes the selected
/// one after a question, and edits its attributes as name/value pairs. Every
/// change is written through the administrator at once; a refused write is
/// shown with its text and changes nothing.
class FOdbcDataSources : public CFormWindow {
    Q_OBJECT
  public:
    explicit FOdbcDataSources(IOdbcAdministrator& administrator, QWidget* parent = nullptr);
    ~FOdbcDataSources() override;

    /// Refills the list; selects the data source of `name` when given.
    void FillList(const std::string& name = "");

  protected:
    void FormLoad() override;

  private:
    void ShowAttributes();
    void onAdd();
    void onRemove();
    void onSave();

    std::unique_ptr<Ui::FOdbcDataSources> ui;
    IOdbcAdministrator& administrator_;
};

}  // namespace tavo
