#pragma once

#include <cstdint>
#include <memory>

#include "reports/CTableReport.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportMaint;
}

namespace tavo {

/// "Report Maintenance": one report's name, definition file (chosen with
/// "..." from the report folders, kept without its folder), template file and
/// description. OK writes them and hides, or shows why it could not and
/// stays open with the entries; a saved definition whose name ends in "RDL"
/// is then deployed to the report server (folder structure, data source,
/// the file) and the outcome shown. A failed deployment never undoes the
/// save. Cancel hides and sets `UserCancel`. No remembered placement.
class FReportMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportMaint(QWidget* parent = nullptr);
    ~FReportMaint() override;

    /// Fills the controls from the stored report. False, after a box that
    /// says why ("Unable to load report: " + the reason, "Report <id> no
    /// longer exists." for a removed one), when it cannot be read.
    bool RefreshReport(int32_t ReportID);
    /// Whether the last RefreshReport failed because the report is no longer
    /// stored.
    bool Removed() const { return removed_; }

  private:
    void onBrowse();
    void onOk();
    void onCancel();
    /// Deploys the saved definition and shows the outcome.
    void DeployReport(const std::string& reportFile);
    /// The report as the window shows it, in the form OK writes it.
    CTableReport::ReportValues Edited() const;

    std::unique_ptr<Ui::FReportMaint> ui;
    /// The report as read: OK writes only what differs from it.
    CTableReport::ReportValues read_;
    bool removed_ = false;
};

}  // namespace tavo
