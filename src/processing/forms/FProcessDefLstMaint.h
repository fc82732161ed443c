#pragma once

#include <memory>
#include <string>

#include "processing/CProcessRunState.h"
#include "processing/CProcessTAVO.h"
#include "utilities/forms/CFormWindow.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

namespace tavo {

class CKeyedList;

/// "Process Definitions List Maintenance": the definitions of the configured
/// definitions folder, with Add, Remove, Edit, Rename, and Process, which
/// runs the selected definition through the window's one run object while
/// the status bar shows its progress. During a run only "Cancel Processing"
/// works; the close box then counts as a click on it.
class FProcessDefLstMaint : public CFormWindow, private IProcessRunView {
    // No signals or slots of its own: it connects to functions.
  public:
    explicit FProcessDefLstMaint(QWidget* parent = nullptr);
    ~FProcessDefLstMaint() override;

    /// Refills the list from the definitions folder the settings store now
    /// (read again), selecting the definition selected before (else the
    /// first in sort order); False after showing a failed read. When the
    /// settings read before cannot be read again, the list keeps the folder
    /// and the definitions it shows, and a box says why.
    bool RefreshList();

    /// Whether a run is going on (for the tests and the close box).
    bool Running() const { return runState_.Running(); }

  protected:
    void FormCloseBox() override;

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    void onRename();
    void onProcess();
    /// Reads the settings again, so that the list names the folder they
    /// store now. False, with the box that says why, when settings read
    /// before cannot be read again while the list shows a folder.
    bool ReadSettingsAgain();
    /// Adds a definition's item, selected and scrolled into view.
    void AddItem(const std::string& name);
    /// Opens the definition editor on a definition; when the editor finds
    /// the definition gone, the list is read again.
    void OpenEditor(const std::string& name);
    /// The selected definition's name; empty when none is selected.
    std::string SelectedName() const;
    /// The definitions folder the list shows, which every action works in
    /// ("" until a refresh could name it).
    const std::string& DefinitionPath() const { return shownPath_; }
    /// A store of the definitions in the folder the list shows.
    void PrepareStore(class CProcessDefList& store) const;
    /// Enables or disables everything but the Process button.
    void EnableIdleControls(bool enabled);

    void StatusText(const std::string& text) override;
    void Repaint() override;

    CKeyedList* lvwMain_ = nullptr;
    QLabel* lblDefinitionPath_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnRemove_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QPushButton* btnRename_ = nullptr;
    QPushButton* btnProcess_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QMenu* mnuRC_ = nullptr;
    QMenu* mnuView_ = nullptr;

    std::string shownPath_;
    CProcessRunState runState_{*this};
    CProcessTAVO processor_;
};

}  // namespace tavo
