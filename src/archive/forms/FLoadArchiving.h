#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "archive/CLoadArchiveActionState.h"
#include "archive/CLoadArchiveEntry.h"
#include "archive/CLoadArchiveFilterState.h"
#include "archive/CLoadArchiveListRows.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "utilities/forms/CFormWindow.h"
#include "utilities/forms/CSizeBeforeRun.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QGroupBox;

namespace Ui {
class FLoadArchiving;
}

namespace tavo {

class CKeyedList;

/// "Load Archive": one filter shared by the tabs Archive, Restore and Purge,
/// each with its list of loads, from which the administrator archives loads
/// into archive files (and purges them), restores archived loads and purges
/// loads. The Archive and Purge lists come from the load registry, the Restore
/// list from the archive files. A list is filled on Apply Filters, F5, a tab
/// change and after an action; any change of the filter empties all three.
/// The filter is remembered per user under "LoadArchiving".
///
/// An action runs in the window's own call: the progress frame takes the
/// place of the filter and the tabs, and every progress event of the run
/// repaints it and lets pending events through, which is when "Cancel" (or
/// the close box, which acts as Cancel) is seen. Nothing else acts while a
/// run works: the menu is disabled, and the window stays until the run's call
/// has returned.
class FLoadArchiving : public CFormWindow, private ILoadArchiveRunEvents {
    Q_OBJECT
  public:
    explicit FLoadArchiving(QWidget* parent = nullptr);
    ~FLoadArchiving() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;

    /// Refill one tab's list from the current filter; True on success
    /// (failures are shown).
    bool RefreshLoadListArchive();
    bool RefreshLoadListPurge();
    bool RefreshLoadListRestore();

    /// True while an action's run works.
    bool IsRunning() const { return running_; }

  protected:
    void FormLoad() override;
    void FormActivate() override;
    void FormUnload() override;
    void FormCloseBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Filter {
        vb::Date start, end;
        std::string sourceLocation;
        CLoadArchiveFilterState::LoadTypes types;
    };

    void BuildMenu();
    QCheckBox* TypeBox(int index) const;
    CKeyedList* List(ELoadArchiveTab tab) const;
    QPushButton* SelectAllButton(ELoadArchiveTab tab) const;
    QGroupBox* ListFrame(ELoadArchiveTab tab) const;
    ELoadArchiveTab ShownTab() const;

    // Filter
    Filter LoadFilter() const;
    void LoadFilterSettings();
    void SaveFilterSettings();
    /// Refills the source locations when they may be out of date, keeping
    /// the chosen one (else the remembered one) when it is offered. False,
    /// with a box that says why and the locations as they were, when they
    /// cannot be read.
    bool FillSourceLocations();
    void DateEntryChosen();
    void StartDateChanged();
    void EmptyLists();

    // Lists
    bool FetchList(ELoadArchiveTab tab, std::vector<CLoadArchiveEntry>& list, std::string& error);
    bool RefreshList(ELoadArchiveTab tab);
    /// The list of `tab` could not be read (`error` says why): it is emptied
    /// with its entries, without a count, its buttons off; the Archive tab
    /// says "Unable to get archive list: " and then, as the other tabs do,
    /// "Unable to retrieve load tracking list: ", each with the reason (the
    /// sentence of another program's lock where that lock refused).
    void ListNotRead(ELoadArchiveTab tab, const std::string& error);
    /// Enables or disables the buttons that act on the loads of `tab`'s list.
    void EnableButtons(ELoadArchiveTab tab, bool enabled);
    void RefreshShown();
    /// Names the archives the Restore list passed over in the status line,
    /// "Not listed: " and each text, cut to the line's width with "…"; the
    /// line's tooltip holds every text on a line of its own.
    void ShowNotListed(const std::vector<std::string>& texts);
    /// Cuts the "Not listed: ..." line anew to the status bar's width.
    void FitNotListed();
    /// Another status text replaced the "Not listed: ..." line.
    void StatusChanged(const QString& text);
    void TabChanged(int index);
    void ListClicked(ELoadArchiveTab tab, const QModelIndex& index);
    void SelectAllClicked(ELoadArchiveTab tab);
    void HeaderClicked(ELoadArchiveTab tab, int column, Qt::SortOrder order);
    void FocusList(ELoadArchiveTab tab);
    static bool IsSeparator(const CKeyedList& list, int row);

    // Actions
    std::vector<CLoadArchiveEntry> CollectSelected(ELoadArchiveTab tab) const;
    void RunAction(ELoadArchiveAction action);
    bool CallRun(ELoadArchiveAction action, std::vector<CLoadArchiveEntry>& loads, bool purge);
    /// The progress frame in place of the lists, for a run over `loads` loads.
    void EnterProgress(ELoadArchiveAction action, long loads);
    void BackToLists(ELoadArchiveAction action);
    void CancelClicked();
    void ShowProgress(const CLoadArchiveActionState::ProgressDisplay& display, bool& CancelFlag);
    /// ShowProgress's change of the labels and the bar, without repainting.
    void ShowDisplay(const CLoadArchiveActionState::ProgressDisplay& display);
    /// The progress frame's labels of the current load, in the order of
    /// ProgressDisplay::details.
    QLabel* DetailLabel(std::size_t index) const;

    // The run's events
    void EventArchiveProgress(int32_t PctDone, const std::string& ActionMsg,
                              const CLoadArchiveEntry* LoadEntry, int32_t TotalLoadsToArchive,
                              int32_t LoadsArchived, int64_t CurrentFileSizeInBytes,
                              bool& CancelFlag) override;
    void EventRestoreProgress(int32_t PctDone, const std::string& ActionMsg,
                              const CLoadArchiveEntry* LoadEntry, int32_t TotalLoadsToRestore,
                              int32_t LoadsRestored, bool& CancelFlag) override;
    void EventUnexpectedArchivePath(const std::string& ArchivePathDataSource,
                                    const std::string& ExpectedArchivePathDataSource,
                                    const std::string& FullArchivePath,
                                    const std::string& ExpectedArchivePath,
                                    bool& CancelFlag) override;
    /// Shown in the progress frame, and kept for the box that ends the run.
    void EventMessage(const std::string& Msg) override;

    std::unique_ptr<Ui::FLoadArchiving> ui;
    std::array<QCheckBox*, 4> typeBoxes_{};
    /// The entries of the Archive, Restore and Purge lists, as their managers
    /// returned them; a row's values hold its entry's index.
    std::array<std::vector<CLoadArchiveEntry>, 3> lists_;
    CLoadArchiveFilterState filter_;
    /// Whether the source locations were read; until they are, closing keeps
    /// the remembered location.
    bool locationsRead_ = false;
    QMenuBar* menuBar_ = nullptr;
    int shownTab_ = 0;
    bool cancel_ = false;
    bool running_ = false;
    /// The progress frame may make the window grow; it shrinks back after a run.
    CSizeBeforeRun sizeBeforeRun_;
    std::unique_ptr<CLoadArchiveRestorePurge> run_;
    /// The texts the current load's labels have until a run names a load.
    std::array<QString, 3> designDetails_;
    /// What the current run told through EventMessage, in order.
    std::vector<std::string> runMessages_;
    /// While the status line names passed-over archives: the whole line, and
    /// the part of it that fits.
    QString notListed_;
    QString notListedShown_;
};

}  // namespace tavo
