#pragma once

#include <string>
#include <unordered_map>

#include "tools/CEventTreeBuilder.h"
#include "utilities/forms/CFormWindow.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavo {

/// "Event Viewer": the product's event-log entries of the last days, under
/// one root per category, a node per date and, once a date is expanded, a
/// node per process with its entries. A click shows an entry's message lines,
/// a double click its full detail. The second tab registers the product's
/// message files. A read shows its progress with Cancel; while it runs only
/// Cancel acts, and the close box cancels the read instead of closing.
class FEventViewer : public CFormWindow {
    // No signals or slots of its own: it connects to functions, so it needs no meta-object code.
  public:
    /// Machine-hive value under SOFTWARE\TAVO\Admin: the command line of the
    /// event-log program "Windows Event Viewer" starts, without a shell. The
    /// button is hidden when none is configured.
    static constexpr const char* EventViewerCommandValue = "EventViewerCommand";

    explicit FEventViewer(QWidget* parent = nullptr);
    ~FEventViewer() override;

    bool ShowAdministration() const { return showAdministration_; }
    void ShowAdministration(bool value) { showAdministration_ = value; }
    bool ShowProcessing() const { return showProcessing_; }
    void ShowProcessing(bool value) { showProcessing_ = value; }
    bool ShowReporting() const { return showReporting_; }
    void ShowReporting(bool value) { showReporting_ = value; }
    bool ShowAdminOptions() const { return showAdminOptions_; }
    /// Stored, and the message-files tab shown or hidden at once.
    void ShowAdminOptions(bool value);

    /// The machine becomes "(local)", the number of days the stored one (or
    /// "7"). Always True.
    bool RefreshFilter();
    /// Stores the filter, reads the entries of the period and rebuilds the
    /// tree; True when the read succeeded, with or without entries.
    bool RefreshForm();
    /// The label of the entry at a 1-based list index, with its process name
    /// and id ("" when it has none).
    std::string BuildDisplayLine(long index, std::string& processName, std::string& processId) const;
    /// True while a read runs.
    bool Reading() const { return reading_; }

  protected:
    void FormLoad() override;
    void FormActivate() override;
    void FormUnload() override;
    void FormCloseBox() override;

  private:
    void SaveFilterSettings();
    void SetReading(bool reading);
    void ReadProgress(long recordsRead, long entriesKept, long records, bool& cancel);
    void AddNodes(const std::vector<CEventTreeBuilder::Node>& nodes);
    void onExpanded(QTreeWidgetItem* item);
    void onTreeClick();
    void onTreeDoubleClick();
    void ShowEventMessage(long index);
    void onApplyFilters();
    void onBrowseMachine();
    void onBrowseMessageFiles();
    void onUpdateMessageFiles();
    void onWindowsEventViewer();
    void onTabChanged(int index);

    bool showAdministration_ = true;
    bool showProcessing_ = true;
    bool showReporting_ = true;
    bool showAdminOptions_ = false;
    bool cancel_ = false;
    bool reading_ = false;
    CEventTreeBuilder builder_;
    std::unordered_map<std::string, QTreeWidgetItem*> nodes_;
    std::string eventViewerCommand_;

    QTabWidget* sstMain = nullptr;
    QWidget* messageFilesTab_ = nullptr;
    QGroupBox* fraFilters = nullptr;
    QLineEdit* txtMachine = nullptr;
    QPushButton* btnBrowseForMachine = nullptr;
    QLineEdit* txtFilterDateEnd = nullptr;
    QCheckBox* chkReverseChronOrder = nullptr;
    QPushButton* btnRefresh = nullptr;
    QGroupBox* fraResults = nullptr;
    QTreeWidget* tvwMain = nullptr;
    QTableWidget* grdEventDetails = nullptr;
    QGroupBox* fraApplyFilterStatus = nullptr;
    QProgressBar* pgApplyFilterStatus = nullptr;
    QLabel* lblApplyFilterMsg1 = nullptr;
    QLabel* lblApplyFilterMsg2 = nullptr;
    QPushButton* btnFilterCancel = nullptr;
    QLineEdit* txtMessageFilesPath = nullptr;
    QPushButton* btnWinEventViewer = nullptr;
    QPushButton* btnOK = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* mnuView = nullptr;
};

}  // namespace tavo
