#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "usage/CTableLoadTracking.h"
#include "usage/forms/MLoadTrackingMaint.h"
#include "utilities/forms/CFormWindow.h"

class QAction;
class QCheckBox;

namespace Ui {
class FLoadTrackingMaint;
}

namespace tavo {

/// "Load Tracking": the loads of the load registry, filtered by type, source
/// folder, end date, loading time and deletion, listed in their load groups
/// (a separator row between groups) and ordered by the registry through the
/// column headers. From the selected rows it shows a load's rows in the table
/// viewer, deletes a load's data (each load in one transaction with its
/// deletion mark), deletes the registry entry of a deleted load and copies
/// the rows to the clipboard. The filters and the copy format are remembered
/// per user under "LoadTrackingMaint".
///
/// While the list is rebuilt the filters, the actions and the menus are
/// disabled, so nothing can start a second fill or act on a half-built list.
class FLoadTrackingMaint : public CFormWindow {
    Q_OBJECT
  public:
    /// The table viewer: (connection string, SELECT text, owner window).
    using TableViewerHook =
        std::function<void(const std::string&, const std::string&, QWidget*)>;

    explicit FLoadTrackingMaint(QWidget* parent = nullptr);
    ~FLoadTrackingMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and handed on to its load registry object.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);
    /// What View Load opens; without one View Load says the viewer is not
    /// available in this build.
    void TableViewer(TableViewerHook viewer) { viewer_ = std::move(viewer); }

    /// Refills the source-folder list and updates the buttons; always False
    /// (the result carries no outcome).
    bool RefreshFilter();
    /// Restores the remembered filters and applies them. While the folder
    /// list was never read no list is read: the count says it is not known.
    void LoadInitialList();
    /// Refills the source-folder list, keeping the chosen folder (before a
    /// first read: the remembered one) when it is still listed. False, with a
    /// box that says why and the list as it was, when the folders cannot be
    /// read.
    bool RefreshFilterSourceLocation();
    /// Rebuilds the list in the order of `sortSpec` (empty: the registry's
    /// default order), after reading the folder list when it was never read.
    /// True when the list was built; False after a failure (shown) or while
    /// a rebuild is running.
    bool RefreshList(const std::string& sortSpec);

  protected:
    void FormLoad() override;
    void FormActivate() override;
    void FormUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildMenus();
    QCheckBox* TypeBox(int index) const;
    void ApplyFilters();
    void ShowAllLoads();
    void HeaderClicked(int column, Qt::SortOrder order);
    void UpdateButtons();
    void SelectAllButton();
    void SelectAllLoads();
    void OptionChosen();
    void TypeBoxClicked(int index);
    void TabChanged(int index);
    void ViewLoad();
    void DeleteLoads();
    void DeleteEntries();
    void Copy();
    void ChooseCopyFormat(QAction* chosen);
    MLoadTrackingMaint::ListRow RowAt(int row) const;
    std::pair<vb::Date, vb::Date> OptionRange(bool endDate) const;
    void SetBusy(bool busy);
    void FocusList();
    /// Says why the list could not be read. On a connection the database
    /// has ended the list is emptied and the count claims no number (the box
    /// adds how to connect anew, as every box of such a failure does).
    void ListNotRead(const std::string& failure);

    std::unique_ptr<Ui::FLoadTrackingMaint> ui;
    CTableLoadTracking registry_;
    TableViewerHook viewer_;
    std::array<QCheckBox*, 4> typeBoxes_{};
    QAction* mnuEditCopyFormatSpreadsheet_ = nullptr;
    QAction* mnuEditCopyFormatReportWide_ = nullptr;
    QAction* mnuEditCopyFormatReportNarrow_ = nullptr;
    QWidget* menuBar_ = nullptr;
    bool busy_ = false;
    /// Whether the folder list was read; until it is, closing keeps the
    /// remembered folder `unreadFolder_`.
    bool foldersRead_ = false;
    std::string unreadFolder_;
};

}  // namespace tavo
