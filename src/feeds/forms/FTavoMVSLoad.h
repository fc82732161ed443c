#pragma once

#include <array>
#include <memory>
#include <vector>

#include "feeds/CTavoMVSLoad.h"
#include "feeds/forms/CFeedLoadWindow.h"
#include "feeds/forms/MFeedLoadWindow.h"

class QRadioButton;

namespace Ui {
class FTavoMVSLoad;
}

namespace tavo {

/// "TAVO Mainframe File Load": an administrator loads one mainframe file
/// (client, rate or summary) by hand, with its progress, its status messages
/// and the summary duplicate question; for rate files, whether the subtotal
/// lines become rate groups. The last file of each type is remembered per
/// user. During a load the close button, Esc and the close box cancel it; a
/// second load cannot start.
class FTavoMVSLoad : public CFeedLoadWindow, private IMVSLoadEvents {
    Q_OBJECT
  public:
    explicit FTavoMVSLoad(QWidget* parent = nullptr);
    ~FTavoMVSLoad() override;

    /// Keeps the settings object and shows its data source as the destination.
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    using CFormWindow::ConfigSettingsRef;

  protected:
    void FormLoad() override;

  private:
    void OnFileType(int index);
    void OnLoad();
    void SetLoading(bool loading) override;
    MFeedLoadWindow::LoadControls Controls() const override;

    void SummaryBreakMismatch(std::vector<long>& DefaultBreaks, std::vector<long>& SummaryBreaks,
                              long NumMismatches, bool& CancelFlag) override;
    void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& SourceSystem,
                              bool& CancelFlag) override;
    void PercentDone(long PctDone, bool& CancelFlag) override;
    void StatusMessage(const std::string& Msg) override;

    std::unique_ptr<Ui::FTavoMVSLoad> ui;
    std::array<QRadioButton*, 3> options_{};
    std::unique_ptr<CTavoMVSLoad> loader_;
};

}  // namespace tavo
