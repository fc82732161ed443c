#pragma once

#include <array>
#include <memory>

#include "feeds/ICBSLoadEvents.h"
#include "feeds/forms/CFeedLoadWindow.h"
#include "feeds/forms/MFeedLoadWindow.h"

class QRadioButton;

namespace Ui {
class FTavoCBSLoad;
}

namespace tavo {

class CTavoCBSLoad;

/// "TAVO Server File Load": an administrator loads one server file (ident,
/// resource utilisation, detail or summary) by hand, in a load group of its
/// own, with its progress, its status messages and the duplicate questions.
/// The last file of each type is remembered per user. During a load the
/// close button, Esc and the close box cancel it; a second load cannot start.
class FTavoCBSLoad : public CFeedLoadWindow, private ICBSLoadEvents {
    Q_OBJECT
  public:
    explicit FTavoCBSLoad(QWidget* parent = nullptr);
    ~FTavoCBSLoad() override;

    /// Keeps the settings object and shows its data source as the destination.
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    using CFormWindow::ConfigSettingsRef;

  protected:
    void FormLoad() override;

  private:
    void OnFileType(int index);
    void OnSelectFile();
    void OnViewFile();
    void OnLoad();
    void SetLoading(bool loading) override;
    MFeedLoadWindow::LoadControls Controls() const override;

    void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& SourceSystem,
                              bool& CancelFlag) override;
    void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& AccountCode,
                             bool& CancelFlag) override;
    void PercentDone(long PctDone, bool& CancelFlag) override;
    void StatusMessage(const std::string& Msg) override;

    std::unique_ptr<Ui::FTavoCBSLoad> ui;
    std::array<QRadioButton*, 4> options_{};
    std::unique_ptr<CTavoCBSLoad> loader_;
};

}  // namespace tavo
