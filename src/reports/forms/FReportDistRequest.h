#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reports/CTableReportDistribution.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FReportDistRequest;
}

namespace tavo {

/// "Report Cycle Distribution Request": one request of a cycle (report,
/// format, one user or one user group), with the two parameter buttons. The
/// boxes keep exact values (`CDistRequestChoices`): OK writes the chosen
/// format's TypeID, and a stored user or group that is no longer listed is
/// kept as its own entry. OK refuses with a text naming an empty box; it adds
/// a request not stored yet to its cycle (refused once the cycle is gone) and
/// writes what its user changed of a stored one (never bringing back one
/// removed meanwhile); a save that fails is shown and the window stays open
/// with the entries, the report box read again (a report removed meanwhile
/// leaves it, and the window's own report is chosen in its place). Cancel and
/// the close box leave without writing.
class FReportDistRequest : public CFormWindow {
    Q_OBJECT
  public:
    explicit FReportDistRequest(QWidget* parent = nullptr);
    ~FReportDistRequest() override;

    /// The cycle's link type (1 UNC, 2 URL), held for the caller.
    void LinkType(int16_t linkType) { linkType_ = linkType; }
    int16_t LinkType() const { return linkType_; }

    /// Fills the window from the stored request (a request not stored yet
    /// shows the defaults). False, after a box that says why, when any of
    /// the window's reads fails: nothing is filled from it.
    bool RefreshDistribution(int32_t CycleID, int32_t RequestID);

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();
    void onUserOption(int index);
    void onParameters(bool allUsers);
    int32_t ChosenReport() const;
    /// Fills the report box from the catalogue, choosing `wanted`, else
    /// `otherwise`, else the first report. False with `reason`, the box
    /// unchanged, when the catalogue cannot be read.
    bool FillReports(int32_t wanted, int32_t otherwise, std::string& reason);
    /// The request as the window shows it, in the form OK writes it.
    CTableReportDistribution::RequestValues Chosen() const;

    std::unique_ptr<Ui::FReportDistRequest> ui;
    int32_t cycle_ = 0;
    int32_t request_ = 0;
    int16_t linkType_ = 1;
    /// Whether the request was stored when the window read it, and as what.
    bool stored_ = false;
    CTableReportDistribution::RequestValues read_;
};

}  // namespace tavo
