#pragma once

#include <memory>

#include "rates/CTableRate.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FRateGroupSequence;
}

namespace tavo {

/// "Rate Group Display Sequence": the rate groups of one parent in their
/// stored order, numbered 1 to n. The selected group moves up or down one
/// place at a time; OK writes every group's number as its PrintIndex in one
/// transaction, so either every group gets its new number or none does.
class FRateGroupSequence : public CFormWindow {
    Q_OBJECT
  public:
    explicit FRateGroupSequence(QWidget* parent = nullptr);
    ~FRateGroupSequence() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableRate.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Lists the child groups of `RateGroup` (0: the top level) numbered 1 to
    /// n. False after showing "Unable to load Rate list: …" or a run-time
    /// error ("Error#…").
    bool RefreshList(long RateGroup);

  private:
    void Resequence();
    void Move(int step);
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::FRateGroupSequence> ui;
    CTableRate rates_;
};

}  // namespace tavo
