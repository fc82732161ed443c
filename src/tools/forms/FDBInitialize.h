#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FDBInitialize;
}

namespace tavo {

class CDatabaseInitialize;
class CProgressLines;
class ICalendarYears;
class IReportServer;
class IWebReportsVersion;

/// "Database Initialization": after the administrator warning and a question
/// (the stronger one when the configuration table exists or its existence
/// cannot be told) drops and re-creates the whole database with its initial
/// data, showing the progress as a tree of headings with their detail lines
/// collapsed under them. During a run the button and the close box do
/// nothing.
class FDBInitialize : public CFormWindow {
    Q_OBJECT
  public:
    explicit FDBInitialize(QWidget* parent = nullptr);
    ~FDBInitialize() override;

    /// The chooser of the web report version and the calendar that the
    /// initialisation fills (lent to its CDatabaseInitialize).
    void WebReportsVersion(std::shared_ptr<IWebReportsVersion> chooser);
    void CalendarRef(std::shared_ptr<ICalendarYears> calendar);
    /// The report server the reports go to when the chosen version deploys them.
    void ReportServer(std::shared_ptr<IReportServer> server);

    /// True while the initialisation runs.
    bool Running() const { return running_; }

  protected:
    void FormLoad() override;
    void FormCloseBox() override;

  private:
    void InitializeDatabase();
    /// Whether the configuration table exists; true too when that cannot be told.
    bool ConfigTableMayExist();

    std::unique_ptr<Ui::FDBInitialize> ui;
    std::unique_ptr<CDatabaseInitialize> initialize_;
    std::unique_ptr<CProgressLines> lines_;
    bool running_ = false;
};

}  // namespace tavo
