#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"

class QAction;

namespace Ui {
class FProcessVersions;
}

namespace tavo {

/// "Process Engines Version Information": the files and versions of the
/// account engine (with its resource library), the bill engine and the sort
/// that a processing run would use. Each refresh looks every file up afresh;
/// an engine that is not registered shows "Not found". F5 refreshes, "Close"
/// hides the window.
class FProcessVersions : public CFormWindow {
    Q_OBJECT
  public:
    explicit FProcessVersions(QWidget* parent = nullptr);
    ~FProcessVersions() override;

    /// Looks the engines up and shows them; always True.
    bool RefreshList();

  private:
    std::unique_ptr<Ui::FProcessVersions> ui;
    QAction* refreshAction_ = nullptr;
};

}  // namespace tavo
