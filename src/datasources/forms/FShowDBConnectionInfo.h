#pragma once

#include <memory>
#include <optional>
#include <string>

#include "datasources/CConnectionInfoLayout.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FShowDBConnectionInfo;
}

namespace tavo {

/// "Database Connection Information": the data source, driver, connection
/// type, login and parameters of the main window's connection as it passes
/// them (the password and the connection string already masked). A click on
/// "ODBC Data Source Name:" shows the password and connection-string rows and
/// grows the window; a second click hides them and gives back the layout
/// recorded at load.
class FShowDBConnectionInfo : public CFormWindow {
    Q_OBJECT
  public:
    explicit FShowDBConnectionInfo(QWidget* parent = nullptr);
    ~FShowDBConnectionInfo() override;

    void InfoConnectionString(const std::string& text);
    void InfoConnectionType(const std::string& text);
    void InfoDataSourceName(const std::string& text);
    /// The database file of a file database; "<none>" for a database server.
    void InfoDatabaseFile(const std::string& text);
    void InfoDriver(const std::string& text);
    void InfoParameters(const std::string& text);
    void InfoPassword(const std::string& text);
    void InfoUserId(const std::string& text);

    /// The caption click: expands or collapses.
    void ToggleDetails();

    /// The window sees key strokes but reacts to none (no help key).
    bool PreviewKeyRelease(QKeyEvent&) override { return false; }

  protected:
    void FormLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<Ui::FShowDBConnectionInfo> ui;
    std::optional<CConnectionInfoLayout> layout_;
};

}  // namespace tavo
