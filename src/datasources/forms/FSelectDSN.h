#pragma once

#include <memory>
#include <string>

#include "datasources/COdbcAdministrator.h"
#include "datasources/CSelectDSNState.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FSelectDSN;
}

namespace tavo {

/// "Configure TAVO Data Source": picks an ODBC data source of a machine (the
/// system and the user data sources as the driver manager resolves them) and
/// takes its user id, password, owner/schema prefix and parameters. It writes
/// nothing; OK and Cancel store the selection and the boxes and hide it (Cancel
/// also sets UserCancelFlag); the close box is Cancel without storing. "ODBC
/// Data Source Administrator ..." and a double click on a row open the ODBC
/// data-source dialog (FOdbcDataSources); the list is refilled after the first.
class FSelectDSN : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectDSN(QWidget* parent = nullptr);
    ~FSelectDSN() override;

    void AllowMachineSelection(bool allow);
    const std::string& DataSourceName() const { return state_.Name(); }
    /// Stores the name, remembers its database type and selects its row
    /// (any letter case); a name not listed leaves the selection as it is.
    void DataSourceName(const std::string& name);
    const std::string& DataSourceParams() const { return state_.Params(); }
    void DataSourceParams(const std::string& value);
    const std::string& DataSourcePassword() const { return state_.Password(); }
    void DataSourcePassword(const std::string& value);
    const std::string& DataSourcePrefix() const { return state_.Prefix(); }
    void DataSourcePrefix(const std::string& value);
    const std::string& DataSourceUserID() const { return state_.UserId(); }
    void DataSourceUserID(const std::string& value);
    std::string MachineName() const;
    /// Puts the name into the machine box and fills the list again.
    void MachineName(const std::string& name);
    bool UserCancelFlag() const { return state_.UserCancelFlag(); }

    /// Lists the data sources of the machine in the box, sorted by the first
    /// column, and selects the first row as if it were clicked.
    void FillDataSourceList();

  protected:
    void FormLoad() override;
    void FormCloseBox() override;

  private:
    CSelectDSNState::Boxes CurrentBoxes() const;
    void RowClicked();
    void onGotoOdbc();
    void onConfigureRow();

    std::unique_ptr<Ui::FSelectDSN> ui;
    CSelectDSNState state_;
    std::unique_ptr<IOdbcAdministrator> odbc_;
};

}  // namespace tavo
