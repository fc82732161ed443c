#pragma once

#include <functional>
#include <memory>

#include "datasources/CWebServerRestart.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FRestartIIS;
}

namespace tavo {

/// "Restart IIS": restarts the web server of the chosen machine (its
/// dependents stopped and started around it) with progress and status texts,
/// and opens the services manager program. It has no close box: "C&lose" is
/// the way out, and it is disabled while a restart runs.
class FRestartIIS : public CFormWindow {
    Q_OBJECT
  public:
    /// Machine-hive value under SOFTWARE\TAVO\Admin: the services manager's
    /// command line, started without a shell.
    static constexpr const char* ServicesManagerValue = "ServicesManagerCommand";

    explicit FRestartIIS(QWidget* parent = nullptr);
    ~FRestartIIS() override;

    /// The services the restart works on (CRestartServices unless replaced).
    void Services(std::unique_ptr<IRestartServices> services);

    /// The restart, as the button runs it.
    void RunRestart();

  protected:
    void FormLoad() override;
    void FormCloseBox() override {}

  private:
    class Progress;
    void SetIdle(bool idle);
    void onServicesManager();

    std::unique_ptr<Ui::FRestartIIS> ui;
    std::unique_ptr<IRestartServices> services_;
};

}  // namespace tavo
