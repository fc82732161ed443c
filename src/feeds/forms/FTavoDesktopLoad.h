#pragma once

#include <array>
#include <memory>

#include "feeds/IFeedLoadProgress.h"
#include "feeds/forms/CFeedLoadWindow.h"
#include "feeds/forms/MFeedLoadWindow.h"

class QRadioButton;

namespace Ui {
class FTavoDesktopLoad;
}

namespace tavo {

class CTavoDesktopLoad;

/// "TAVO Desktop Table Load": an administrator copies the Client, Rate or
/// Summary table of the desktop product's database (file, user id and
/// password typed in) into the server database, with its progress and
/// status messages. The database file is remembered per user, the password
/// never; with none remembered the file of the ODBC data source "TAVO" is
/// offered. During a load the cancel button, Esc and a close request cancel
/// it; a second load cannot start.
class FTavoDesktopLoad : public CFeedLoadWindow, private IFeedLoadProgress {
    Q_OBJECT
  public:
    explicit FTavoDesktopLoad(QWidget* parent = nullptr);
    ~FTavoDesktopLoad() override;

    /// Keeps the settings object and shows its data source as the destination.
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    using CFormWindow::ConfigSettingsRef;

    /// The database file of the ODBC data source "TAVO" (system data sources
    /// first, then the user's); "" without one.
    static std::string DataSourceDatabase();

  protected:
    void FormLoad() override;

  private:
    void OnSelectFile();
    void OnLoad();
    void CancelRequested() override;
    void SetLoading(bool loading) override;
    MFeedLoadWindow::LoadControls Controls() const override;

    void PercentDone(long PctDone, bool& CancelFlag) override;
    void StatusMessage(const std::string& Msg) override;

    std::unique_ptr<Ui::FTavoDesktopLoad> ui;
    std::array<QRadioButton*, 3> options_{};
    std::unique_ptr<CTavoDesktopLoad> loader_;
};

}  // namespace tavo
